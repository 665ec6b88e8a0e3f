/*
 * Drives the tree view through its items' own handlers, without a window or a real mouse. A
 * fixture builds a hidden root with a folder and a leaf and records what the double-click callback
 * receives. Separate tests follow the ownership of root items and the drawing of an item's text.
 */
#include "LookTestHelpers.h"

#include "ui/look/SimpleTreeView.h"

namespace
{
    using Item = SimpleTreeView::SimpleTreeViewItem;

    // An item that reports its deletion, to check who owns it.
    class WatchedItem : public Item
    {
    public:
        // Keeps a reference to the caller's flag and writes to it on deletion, so the flag has to
        // outlive the item.
        WatchedItem (bool& deletedFlag) : Item ("root", true, {}), deleted (deletedFlag) {}
        ~WatchedItem() override    { deleted = true; }

        bool& deleted;
    };

    // Builds a finished double-click: two clicks, no drag, and the same time for press and event.
    // The positions stay at zero.
    juce::MouseEvent doubleClickOn (juce::Component& component)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, {}, now, 2, false };
    }

    class SimpleTreeViewFixture : public ::testing::Test
    {
    protected:
        SimpleTreeViewFixture()
        {
            // `folder` and `leaf` are plain pointers to items that the tree owns: `addSubItem`
            // takes the children, and the view takes the root. They stay valid as long as `view`
            // keeps this root.
            auto root = std::make_unique<Item> ("root", true, juce::ValueTree ("Root"));
            folder = new Item ("Programs", true, juce::ValueTree ("Folder"));
            folder->addSubItem (new Item ("Inner", false, juce::ValueTree ("Inner")));
            leaf = new Item ("Preset 1", false, juce::ValueTree ("Preset"));
            root->addSubItem (folder);
            root->addSubItem (leaf);

            view.setRootItem (std::move (root));
            view.setRootItemVisible (false);
            view.onItemDoubleClicked = [this] (juce::ValueTree tree, bool hasSubItems)
            {
                // Stores the tree's type name in place of the tree, so that a whole list of calls
                // can be compared with the expected one.
                calls.push_back ({ tree.getType().toString(), hasSubItems });
            };
        }

        SimpleTreeView view { "presets" };
        Item* folder = nullptr;
        Item* leaf = nullptr;
        std::vector<std::pair<juce::String, bool>> calls;
    };

    TEST_F (SimpleTreeViewFixture, DoubleClickOnAFolderOpensItAndReportsIt)
    {
        ASSERT_FALSE (folder->isOpen());

        folder->itemDoubleClicked (doubleClickOn (view));
        EXPECT_TRUE (folder->isOpen());

        // The second double-click closes the folder again, yet it is reported just like the first,
        // hence two equal entries.
        folder->itemDoubleClicked (doubleClickOn (view));
        EXPECT_FALSE (folder->isOpen());

        const std::vector<std::pair<juce::String, bool>> expected { { "Folder", true }, { "Folder", true } };
        EXPECT_EQ (calls, expected);
    }

    TEST_F (SimpleTreeViewFixture, DoubleClickOnALeafReportsItWithoutSubItems)
    {
        leaf->itemDoubleClicked (doubleClickOn (view));

        EXPECT_FALSE (leaf->mightContainSubItems());
        const std::vector<std::pair<juce::String, bool>> expected { { "Preset", false } };
        EXPECT_EQ (calls, expected);
    }

    TEST_F (SimpleTreeViewFixture, DoubleClickWithoutCallbackOnlyOpens)
    {
        // Calling an empty `std::function` throws, so this passes only if the view checks the
        // callback before using it.
        view.onItemDoubleClicked = nullptr;
        folder->itemDoubleClicked (doubleClickOn (view));
        EXPECT_TRUE (folder->isOpen());
    }

    TEST (SimpleTreeView, OwnsItsRootAndDeletesTheOneItReplaces)
    {
        // The flags are declared outside the inner block because the items write to them when the
        // view is destroyed at its end.
        bool firstDeleted = false, secondDeleted = false;

        {
            SimpleTreeView view ("tree");
            view.setRootItem (std::make_unique<WatchedItem> (firstDeleted));
            auto second = std::make_unique<WatchedItem> (secondDeleted);
            // The address is taken before the move, which leaves `second` null.
            auto* secondItem = second.get();
            view.setRootItem (std::move (second));

            EXPECT_TRUE (firstDeleted);
            EXPECT_FALSE (secondDeleted);
            EXPECT_EQ (view.getRootItem(), secondItem);
        }

        EXPECT_TRUE (secondDeleted);
    }

    TEST (SimpleTreeView, ItemsShowTheirTextInWhite)
    {
        Item item ("Preset 1", false, {});
        const auto image = looktest::render (120, 20, [&] (juce::Graphics& g)
        {
            g.fillAll (juce::Colours::black);
            item.paintItem (g, 120, 20);
        });

        // The background is black and the text white, so the blue channel alone tells how far a
        // pixel is covered. 0xff needs at least one pixel that is covered fully.
        int brightest = 0;

        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
                brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getBlue());

        EXPECT_EQ (brightest, 0xff);
        // The text has to end before the last five columns, 115 to 119.
        EXPECT_EQ (looktest::countPixelsNotOf (image, { 115, 0, 5, 20 }, juce::Colours::black), 0);
    }
}
