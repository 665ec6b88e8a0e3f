#include "SnapshotFilterFixture.h"

#include "ui/panels/GSFilterProcessorsTree.h"

using filtertest::clickAt;

namespace
{
    using Item = LoadedProcessorsTree::ProcessorTreeViewItem;

    class ProcessorTreesTest  : public filtertest::SnapshotFilterFixture
    {
    protected:
        using gsTreeItemPtr = GSFilterProcessorsTree::gsTreeItem*;

        /** The tree as text: "Name" per item, "[...]" around an item's sub-items, "+" after an open one. */
        static juce::String describe (juce::TreeViewItem& parent)
        {
            juce::StringArray items;

            for (int i = 0; i < parent.getNumSubItems(); ++i)
            {
                auto* item = dynamic_cast<Item*> (parent.getSubItem (i));
                auto text = item->getProcessor() != nullptr ? item->getProcessor()->getName() : juce::String ("?");

                if (item->getNumSubItems() > 0)
                    text << (item->isOpen() ? "+" : "") << "[" << describe (*item) << "]";

                items.add (text);
            }

            return items.joinIntoString (" ");
        }

        juce::String describe()                     { return describe (tree.getRoot()); }

        gsTreeItemPtr itemOf (const VmProcessorBase& processor)
        {
            return dynamic_cast<GSFilterProcessorsTree::gsTreeItem*> (tree.findItemFor (&processor));
        }

        /** The navigator's message after chains were re-ordered. */
        static void announceChainOrder (ProcessorChain& chain)
        {
            chain.callListeners ([&chain] (vmProcessorListener& l) { l.processorStructureChanged (&chain, 3); });
        }

        GSFilterProcessorsTree tree { *dataModule };
    };
}

// Chains at the top level with their plug-ins in chain order, free plug-ins at the top level until the
// next chain-order change puts them below every chain; an added plug-in opens its chain's item.
TEST_F (ProcessorTreesTest, ListsChainsWithTheirPluginsAndFreePluginsAfterThem)
{
    EXPECT_EQ (tree.getName(), "pluginTree");
    EXPECT_FALSE (tree.isRootItemVisible());
    EXPECT_FALSE (tree.areOpenCloseButtonsVisible());
    EXPECT_EQ (tree.getIndentSize(), 10);

    auto a = addChain ("A");
    EXPECT_EQ (describe(), "A");

    addPlugin ("A1", a.get());
    addPlugin ("A2", a.get());
    auto free = addPlugin ("F");
    auto b = addChain ("B");
    addPlugin ("B1", b.get());
    auto a0 = addPlugin ("A0", nullptr);
    EXPECT_EQ (describe(), "A+[A1 A2] F B+[B1] A0");

    // Inserting at the front of a chain re-sorts the chain's items into chain order.
    auto a3 = processors().createPlugin (*gainType, 0, a.get(), false);
    a3->setName ("A3", false);
    EXPECT_EQ (describe(), "A+[A1 A2 A3] F B+[B1] A0") << "appended while the chain does not list it yet";
    a->addProcessor (a3, 0);
    EXPECT_EQ (describe(), "A+[A3 A1 A2] F B+[B1] A0");

    // The navigator re-orders the chains: B first, and the free plug-ins below all chains.
    b->setViewOrder (0);
    a->setViewOrder (1);
    announceChainOrder (*a);
    EXPECT_TRUE (describe().startsWith ("B+[B1] A+[A3 A1 A2] ")) << describe();
    EXPECT_TRUE (describe().contains ("F") && describe().contains ("A0"));

    // A plug-in moved within its chain.
    a->moveProcessor (2, a3, false);
    EXPECT_TRUE (describe().startsWith ("B+[B1] A+[A1 A2 A3] ")) << describe();

    // Removing a chain removes its plug-ins' items with it; a free plug-in goes on its own.
    chains().removeChain (b);
    processors().removeProcessor (free);
    EXPECT_EQ (describe(), "A+[A1 A2 A3] A0");
    EXPECT_EQ (tree.findItemFor (free.get()), nullptr);
}

// Chains read from a project, stored with the second chain first in the chain view, end up in
// chain-view order with their plug-ins in chain order and every chain's item open.
TEST_F (ProcessorTreesTest, ChainsReadFromAProjectFollowTheirStoredViewOrder)
{
    juce::Array<juce::ValueTree> stored;

    for (auto name : { "One", "Two" })
    {
        auto chain = addChain (name);

        for (int i = 1; i <= 3; ++i)
            addPlugin (juce::String (name) + juce::String (i), chain.get());

        juce::ValueTree element ("Chain");
        chain->writeToValueTree (element);
        stored.add (element);
    }

    chains().removeAllChains();
    EXPECT_EQ (describe(), "");

    stored.getReference (0).setProperty ("ChainViewOrder", 1, nullptr);
    stored.getReference (1).setProperty ("ChainViewOrder", 0, nullptr);

    for (auto& element : stored)
        ASSERT_NE (chains().addChain ("tmp", true, element, true, nullptr), nullptr);

    EXPECT_EQ (describe(), "Two+[Two1 Two2 Two3] One+[One1 One2 One3]");
}

// A tree made while processors exist lists them at once, as their additions would have: chains in
// chain-view order with their plug-ins in chain order and open, free plug-ins after the chains.
TEST_F (ProcessorTreesTest, ATreeMadeLaterListsTheProcessorsAlreadyThere)
{
    auto a = addChain ("A");
    auto b = addChain ("B");
    addPlugin ("F");
    addPlugin ("A1", a.get());
    addPlugin ("A2", a.get());
    addPlugin ("B1", b.get());
    b->setViewOrder (0);
    a->setViewOrder (1);

    GSFilterProcessorsTree later (*dataModule);
    EXPECT_EQ (describe (later.getRoot()), "B+[B1] A+[A1 A2] F");

    addPlugin ("B2", b.get());
    EXPECT_EQ (describe (later.getRoot()), "B+[B1 B2] A+[A1 A2] F");
}

// Plug-ins dropped into a chain from another one move under it at their new place.
TEST_F (ProcessorTreesTest, PluginDroppedIntoAnotherChainMovesUnderIt)
{
    auto a = addChain ("A");
    auto b = addChain ("B");
    auto moved = addPlugin ("A1", a.get());
    addPlugin ("A2", a.get());
    addPlugin ("B1", b.get());
    addPlugin ("B2", b.get());

    // As the chain view does it: out of A, into B at position 1, then the drop's own message.
    a->removeProcessor (moved);
    b->addProcessor (moved, 1);
    EXPECT_EQ (describe(), "A+[A1 A2] B+[B1 B2]") << "B's re-sort alone does not take items of other chains";

    b->callListeners ([&b] (vmProcessorListener& l) { l.processorStructureChanged (b.get(), 1); });
    EXPECT_EQ (describe(), "A+[A2] B+[B1 A1 B2]");

    // A second drop message finds everything in place.
    b->callListeners ([&b] (vmProcessorListener& l) { l.processorStructureChanged (b.get(), 1); });
    EXPECT_EQ (describe(), "A+[A2] B+[B1 A1 B2]");
}

// A click on a chain gives it and all its plug-ins the chain's flipped state, whatever they had; a
// second click flips them all back. Each change is undoable and reaches the snapshot listeners.
TEST_F (ProcessorTreesTest, ClickOnAChainSetsItAndItsPluginsToOneNewState)
{
    auto chain = addChain ("A");
    auto first = addPlugin ("A1", chain.get());
    auto second = addPlugin ("A2", chain.get());
    auto* snapshot = addSnapshot ("S");
    tree.setSnapshot (snapshot);
    changeLog.take();

    snapshot->getFilter().setProcessorFilterState (second->getUid(), 1);
    undo.clearUndoHistory();

    auto* chainItem = itemOf (*chain);
    ASSERT_NE (chainItem, nullptr);

    chainItem->itemClicked (clickAt (tree, 40.0f));
    EXPECT_EQ (stateOf (*snapshot, *chain), 1);
    EXPECT_EQ (stateOf (*snapshot, *first), 1);
    EXPECT_EQ (stateOf (*snapshot, *second), 1);
    EXPECT_GT (changeLog.take(), 0);

    chainItem->itemClicked (clickAt (tree, 40.0f));
    for (auto* p : { (VmProcessorBase*) chain.get(), (VmProcessorBase*) first.get(), (VmProcessorBase*) second.get() })
        EXPECT_EQ (stateOf (*snapshot, *p), 0) << p->getName();

    // A plug-in alone.
    itemOf (*second)->itemClicked (clickAt (tree, 40.0f));
    EXPECT_EQ (stateOf (*snapshot, *second), 1);
    EXPECT_EQ (stateOf (*snapshot, *first), 0);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*snapshot, *second), 0);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*snapshot, *chain), 1) << "the chain's second click undone as one step";
    EXPECT_EQ (stateOf (*snapshot, *first), 1);
}

// Only the left button counts, and within the first 19 pixels it only opens or closes the item, on a
// plug-in without sub-items too. Without a snapshot a click changes nothing.
TEST_F (ProcessorTreesTest, ClicksThatOnlyOpenOrCloseOrDoNothing)
{
    auto chain = addChain ("A");
    auto plugin = addPlugin ("A1", chain.get());
    auto* snapshot = addSnapshot ("S");
    auto* chainItem = itemOf (*chain);
    auto* pluginItem = itemOf (*plugin);

    chainItem->itemClicked (clickAt (tree, 40.0f));
    EXPECT_EQ (stateOf (*snapshot, *chain), 0) << "no snapshot set yet";

    tree.setSnapshot (snapshot);

    struct Case { Item* item; float x; bool right; bool opensOrCloses; };
    const Case cases[] = {
        { chainItem,  10.0f, false, true },
        { chainItem,  19.0f, false, true },
        { pluginItem, 10.0f, false, true },
        { chainItem,  40.0f, true,  false },
        { pluginItem, 40.0f, true,  false },
    };

    for (const auto& c : cases)
    {
        const auto wasOpen = c.item->isOpen();
        c.item->itemClicked (clickAt (tree, c.x, c.right));

        EXPECT_EQ (c.item->isOpen(), c.opensOrCloses ? ! wasOpen : wasOpen) << c.x;
        EXPECT_EQ (stateOf (*snapshot, *chain), 0) << c.x;
        EXPECT_EQ (stateOf (*snapshot, *plugin), 0) << c.x;
    }
}

// A row shows the state colour; a processor the snapshot holds nothing of shows "No Data In Snapshot"
// on the right half; without a snapshot the row stays empty.
TEST_F (ProcessorTreesTest, RowsShowStateAndMissingData)
{
    auto held = addPlugin ("P");
    auto* snapshot = addSnapshot ("S");
    auto later = addPlugin ("Q");
    snapshot->getFilter().setProcessorFilterState (later->getUid(), 1);

    constexpr int width = 300, height = 40;

    const auto paint = [&] (VmProcessorBase& processor)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        itemOf (processor)->paintItem (g, width, height);
        return image;
    };

    // Dark pixels of text in the right quarter, away from the outline.
    const auto hasTextOnTheRight = [] (const juce::Image& image)
    {
        for (int y = 4; y < height - 4; ++y)
            for (int x = width * 3 / 4; x < width - 4; ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.3f)
                    return true;

        return false;
    };

    EXPECT_EQ (paint (*held).getPixelAt (width / 2, 2).getAlpha(), 0) << "nothing without a snapshot";

    tree.setSnapshot (snapshot);

    const auto heldRow = paint (*held);
    EXPECT_EQ (heldRow.getPixelAt (width / 2, 2), juce::Colour (0xff99eb3f));
    EXPECT_FALSE (hasTextOnTheRight (heldRow));

    const auto laterRow = paint (*later);
    EXPECT_EQ (laterRow.getPixelAt (width / 2, 2), juce::Colour (0xffff097a));
    EXPECT_TRUE (hasTextOnTheRight (laterRow));

    // Once captured the snapshot holds the new plug-in's data.
    snapshot->update();
    EXPECT_FALSE (hasTextOnTheRight (paint (*later)));

    tree.setSnapshot (nullptr);
    EXPECT_EQ (tree.getSnapshot(), nullptr);
}
