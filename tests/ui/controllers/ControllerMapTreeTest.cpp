/*
 * Drives the mapping tree of the controller window with real clicks and checks both the links in
 * the active map and what the rows draw. Almost every change to a link or to the mapped control
 * rebuilds the tree and replaces its row objects, so the helpers find a row by the processor's id
 * and name, open and scroll to it, let messages settle and then find it again. A row reference is
 * good only until the next rebuild. The tests therefore ask for the row anew after each step and
 * keep ids, names or points when something must outlive it.
 */
#include "ui/controllers/ControllerWindowKit.h"

#include "app/ScriptedDialogs.h"
#include "processors/ChainManager.h"
#include "processors/ChainRig.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/TestPluginTypes.h"
#include "ui/controllers/ControlTransformationEditor.h"
#include "ui/controllers/ControllerMapListComp.h"
#include "ui/controllers/ControllerMapParentItem.h"
#include "ui/controllers/ControllerMapPresetListBox.h"
#include "ui/shell/NamedParts.h"
#include "ui/controllers/ControllerMapTreeItem.h"
#include "ui/shell/WidgetWindow.h"

namespace
{
    using namespace controllertest;

    /** The map editor of the controller window in mapping mode, over two chains ("A" with two gain
        plug-ins of one type, "B" empty) and one free gain plug-in, with a MIDI controller's knob and
        fader; the knob is the control being mapped. */
    class ControllerMapTreeTest  : public ControllerWindowFixture
    {
    protected:
        void SetUp() override
        {
            // A null type means the test plug-in could not be registered. It also serves as the
            // mark that the set-up did not finish.
            gainType = processortest::addKnownTestPlugin (getDataModule(), "VelmoraTestGain");

            // The skip returns from here, but the tear-down still runs and has to cope with
            // members that were not filled.
            if (gainType == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins were not built";

            chainA = processortest::addStereoChain (chains(), "A");
            chainB = processortest::addStereoChain (chains(), "B");
            gain1 = addGain ("Gain 1", chainA.get());
            gain2 = addGain ("Gain 2", chainA.get());
            // A null chain leaves the plug-in free, so its row stands directly under "Plugins" and
            // not inside a chain.
            gain3 = addGain ("Gain 3", nullptr);

            controller = &addMidiController();
            knob = controller->addControl (VmControl::knob);
            fader = controller->addControl (VmControl::fader);
            show (true);
            editor().setController (controller);
            settle();

            // The rows must not be made anew under the test's feet by a rebuild its set-up requested.
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! tree().isRebuildPending(); }, 5000));
            tree().rebuild();
            // Opening follows the rebuild, since rows opened earlier would have been replaced.
            openAll (*tree().getRootItem());
            settle();
        }

        /** Every row open: more rows than the window shows, so the tree has a scroll bar. */
        static void openAll (juce::TreeViewItem& item)
        {
            // The row is opened before its sub-items are counted, so that any it adds on opening
            // are visited too.
            item.setOpen (true);

            for (int i = 0; i < item.getNumSubItems(); ++i)
                openAll (*item.getSubItem (i));
        }

        void TearDown() override
        {
            // After a skipped set-up there is no plug-in or chain to remove.
            if (gainType == nullptr)
                return;

            // The window is hidden and the chains removed before the plug-ins go, and the messages
            // of all this are delivered while the fixture still exists.
            window->setVisible (false);
            chains().removeAllChains();

            // The loop runs over a copy of the array, since each removal changes the manager's own
            // list. The copied shared pointers also keep each plug-in alive during its removal.
            for (const auto& plugin : juce::Array<std::shared_ptr<VmProcessorBase>> (processors().getPlugins()))
                processors().removeProcessor (plugin);

            settle();
        }

        std::shared_ptr<PluginContainer> addGain (const juce::String& name, ProcessorChain* chain)
        {
            // The chain is given to the creation as well as to the adding below; a null chain is
            // passed on unchanged and skips the adding.
            auto plugin = processors().createPlugin (*gainType, 0, chain, false);
            plugin->setName (name, false);

            if (chain != nullptr)
                chain->addProcessor (plugin, -1);

            return plugin;
        }

        static ProcessorManager& processors()   { return getDataModule().getProcessorManager(); }
        static ChainManager& chains()           { return processors().getChainManager(); }
        ControllerMapTree& tree()               { return editor().getControlMapEditor().getTree(); }

        static ControllerMapTreeItem& sub (juce::TreeViewItem& parent, int index)
        {
            // The cast is unchecked and the pointer is followed at once, so the index must be in
            // range and the parent's rows must be of this type.
            return *static_cast<ControllerMapTreeItem*> (parent.getSubItem (index));
        }

        // Index 0 is the commands row and index 1 the "Plugins" row; the root itself is not shown.
        ControllerMapTreeItem& top (int index)  { return sub (*tree().getRootItem(), index); }

        /** The processor's row under "Plugins", opened down to it. */
        ControllerMapTreeItem& processorRow (VmProcessorBase& processor)
        {
            auto& plugins = top (1);
            plugins.setOpen (true);
            // The name joins the id, the marker "--1" and the processor's name, as in "--1Gain 3"
            // after gain 3's id. The id keeps two plug-ins of one type apart.
            const auto name = processor.getControllableId() + "--1" + processor.getName();

            // Two levels are enough: chains and free plug-ins stand directly under "Plugins", and
            // a chain's plug-ins one level below it.
            for (int i = 0; i < plugins.getNumSubItems(); ++i)
            {
                auto& row = sub (plugins, i);

                if (row.getUniqueName() == name)
                    return row;

                for (int j = 0; j < row.getNumSubItems(); ++j)
                {
                    if (sub (row, j).getUniqueName() == name)
                    {
                        // The chain is opened on the way, as a row inside a closed parent has no
                        // place on the screen to click.
                        row.setOpen (true);
                        return sub (row, j);
                    }
                }
            }

            ADD_FAILURE() << "no row of " << name;
            // The failure is recorded and some valid row is returned, because a reference cannot
            // be null.
            return plugins;
        }

        /** The first parameter of the processor's "Processing State", its rows opened and scrolled to.
            It is looked up after the scroll has settled, as a rebuild may have made the rows anew. */
        ControllerMapTreeItem& parameterRow (VmProcessorBase& processor, int index = 0)
        {
            // A lambda, because the search has to be run twice: once to scroll and once more after
            // the scroll.
            const auto find = [&]() -> ControllerMapTreeItem&
            {
                // The processor's own group is its first sub-item, and the parameters are that
                // group's sub-items.
                auto& group = sub (processorRow (processor), 0);
                // The group's parent is the processor's row. Both must be open before the
                // parameter has a position to scroll to.
                group.getParentItem()->setOpen (true);
                group.setOpen (true);
                return sub (group, index);
            };

            tree().scrollToKeepItemVisible (&find());
            settle();
            // The second search replaces the reference used for scrolling, which a rebuild during
            // the settling would have left dangling.
            return find();
        }

        /** A point of the row in the tree's coordinates. */
        juce::Point<int> inTree (ControllerMapTreeItem& row, int x, int y = 12)
        {
            // The position is relative to the visible tree, so it already takes the scrolling into
            // account. The default y of 12 is the middle of a 24 pixel row.
            return row.getItemPosition (true).getPosition() + juce::Point<int> (x, y);
        }

        void clickRow (ControllerMapTreeItem& row, int x, juce::ModifierKeys keys = {})
        {
            // The x counts from the row's own left edge, so the same value hits the same part of a
            // row at any indent.
            widgettest::x11Click (tree(), inTree (row, x), juce::ModifierKeys::leftButtonModifier, keys);
        }

        // The default y of 2 is near the top of the row, above its vertically centred text, so the
        // pixel shows the background even where the name runs.
        juce::Colour rowPixel (ControllerMapTreeItem& row, int x, int y = 2)
        {
            tree().repaint();
            return widgettest::pixelAt (tree(), inTree (row, x, y));
        }

        /** The tools of a processor's row, scrolled to. A change of the mapped control (a new link, say)
            makes the rows anew as soon as its message arrives, so the row is looked up again once the
            messages are delivered. */
        ControllerMapParentItem& tools (VmProcessorBase& processor)
        {
            return toolsOf ([&]() -> ControllerMapTreeItem& { return processorRow (processor); });
        }

        /** The tools of the commands row. */
        ControllerMapParentItem& commandTools()
        {
            return toolsOf ([&]() -> ControllerMapTreeItem& { return top (0); });
        }

        // It takes a function and not a row, because the row is needed before and after messages
        // are handled and may be a different object each time.
        ControllerMapParentItem& toolsOf (const std::function<ControllerMapTreeItem&()>& findRow)
        {
            // Changes made just before the call are delivered first, so the scroll below works on
            // the rebuilt rows.
            velmora::test::dispatchMessages();
            tree().scrollToKeepItemVisible (&findRow());
            settle();
            // The tree makes a row's component when the row is in view, which is why the scroll
            // and the settling come first.
            auto* component = tree().getItemComponent (&findRow());
            // The tools are the first child of the row's component. A row without a component
            // gives null and fails the expectation.
            auto* found = component != nullptr ? dynamic_cast<ControllerMapParentItem*> (component->getChildComponent (0)) : nullptr;
            EXPECT_NE (found, nullptr);
            return *found;
        }

        std::unique_ptr<juce::PluginDescription> gainType;
        // The test shares ownership of the chains and plug-ins, so their ids can be read at any
        // point of a test, whatever the manager lists.
        std::shared_ptr<ProcessorChain> chainA, chainB;
        std::shared_ptr<PluginContainer> gain1, gain2, gain3;
        // The controller and its two controls are held as plain pointers; the test does not delete
        // them.
        MidiController* controller = nullptr;
        VmControl* knob = nullptr;
        VmControl* fader = nullptr;
    };

    //==============================================================================
    TEST_F (ControllerMapTreeTest, ListsTheCommandsThenEachChainWithItsPluginsThenTheFreePlugins)
    {
        EXPECT_EQ (tree().getName(), "mapTree");
        EXPECT_FALSE (tree().isRootItemVisible());
        EXPECT_EQ (tree().getIndentSize(), 10);
        ASSERT_EQ (tree().getRootItem()->getNumSubItems(), 2);
        EXPECT_EQ (top (0).getUniqueName(), "ProgramActions-0Velmora Commands");
        EXPECT_EQ (top (1).getUniqueName(), "unknown-0Plugins");
        EXPECT_EQ (top (1).getItemHeight(), 24);

        // The chains in their order, each with its own group then its plug-ins; then the free plug-in.
        auto& plugins = top (1);
        // Three rows: chains A and B, then the one free plug-in. The plug-ins inside chain A are
        // not repeated here.
        ASSERT_EQ (plugins.getNumSubItems(), 3) << "no built-in processor is listed";
        EXPECT_EQ (sub (plugins, 0).getUniqueName(), chainA->getControllableId() + "--1A");
        EXPECT_EQ (sub (plugins, 1).getUniqueName(), chainB->getControllableId() + "--1B");
        EXPECT_EQ (sub (plugins, 2).getUniqueName(), gain3->getControllableId() + "--1Gain 3");

        auto& a = sub (plugins, 0);
        // Chain A has its own group at index 0 and its two plug-ins at 1 and 2, which is why the
        // parameter search goes to index 0 of a processor's row.
        ASSERT_EQ (a.getNumSubItems(), 3);
        EXPECT_EQ (sub (a, 1).getUniqueName(), gain1->getControllableId() + "--1Gain 1");
        EXPECT_EQ (sub (a, 2).getUniqueName(), gain2->getControllableId() + "--1Gain 2");

        // Groups open and close with their own sign at the left.
        plugins.setOpen (false);
        settle();
        // An x of 5 lies within the 14 pixels at the row's left that hold the open mark.
        clickRow (plugins, 5);
        EXPECT_TRUE (plugins.isOpen());
        clickRow (plugins, 5);
        EXPECT_FALSE (plugins.isOpen());
    }

    TEST_F (ControllerMapTreeTest, TheMapsButtonOpensTheMapListWhoseMapEditorButtonClosesIt)
    {
        auto& mapsButton = childAs<juce::Button> (editor(), "ControllerMapsButton");
        ASSERT_TRUE (mapsButton.isShowing());
        widgettest::x11Click (mapsButton, { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
        // The list opens in a call-out box, which appears only once messages have run.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<ControllerMapListComp>() != nullptr; }, 5000));

        auto* list = findCallOutContent<ControllerMapListComp>();
        EXPECT_EQ (list->getNumRows(), manager().getMaps().size());
        widgettest::x11Click (list->mapEditorButton, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        // Either outcome counts as closed: the box may be hidden before it is deleted, or be gone
        // altogether by the time it is looked for.
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<ControllerMapListComp>() == nullptr
                                                                       || ! findCallOutContent<ControllerMapListComp>()->isShowing(); }, 5000));
    }

    //==============================================================================
    struct BadgeCase
    {
        const char* what;
        juce::ModifierKeys keys;
        bool onlyIfSelected;
        bool keepsTheOtherLink;
    };

    TEST_F (ControllerMapTreeTest, BadgePressesReplaceAddAndRemoveTheControlsLinks)
    {
        // The two adding cases reach the same result by different routes, one by the key held and
        // one by the map's flag for the plug-in.
        const BadgeCase cases[] = {
            { "a plain press replaces",             {},                                 false, false },
            { "Shift adds",                         juce::ModifierKeys::shiftModifier,  false, true },
            { "only-if-selected adds",              {},                                 true,  true },
        };

        const auto id1 = gain1->getControllableId();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // Each case starts from exactly one link of the knob, to gain 3, so the result does
            // not depend on the case before.
            activeMap().removeAssignmentsForControl (knob);
            activeMap().setSelectMode (id1, c.onlyIfSelected);
            activeMap().addAssignment (knob, gain3->getControllableId(), 0x3001);

            ASSERT_TRUE (parameterRow (*gain1).isParameter());
            // The row is asked for again on each use, since the first press changes the links and
            // so rebuilds the tree.
            clickRow (parameterRow (*gain1), 20, c.keys);
            EXPECT_TRUE (parameterRow (*gain1).isAssignedToCurrentControl());
            // With a plain press gain 1's link takes the place of gain 3's; with Shift or the flag
            // the knob holds both.
            EXPECT_EQ (activeMap().hasAssignment (knob, gain3->getControllableId(), 0x3001), c.keepsTheOtherLink);

            // A second press removes that one link only.
            clickRow (parameterRow (*gain1), 20, c.keys);
            // After the plain case the knob is left with no link; after the other two it still has
            // the one to gain 3. Removing does not clear the rest even where adding did.
            EXPECT_FALSE (parameterRow (*gain1).isAssignedToCurrentControl());
            EXPECT_EQ (activeMap().hasAssignment (knob, gain3->getControllableId(), 0x3001), c.keepsTheOtherLink);
        }

        // The last case leaves the flag on, so it is cleared before the checks that follow.
        activeMap().setSelectMode (id1, false);

        // A group row and a row without a controllable change no link.
        const auto before = activeMap().getNumAssignments();
        // The same x that hits a badge on a parameter row is used, so the difference lies in the
        // kind of row and not in the place.
        clickRow (processorRow (*gain1), 20);
        clickRow (top (1), 20);
        EXPECT_EQ (activeMap().getNumAssignments(), before);

        // Without a current control nothing changes either.
        tree().setCurrentControl (nullptr);
        clickRow (parameterRow (*gain1), 20);
        EXPECT_EQ (activeMap().getNumAssignments(), before);
    }

    TEST_F (ControllerMapTreeTest, RowColoursBadgesAndTheTransformBoxShowWhatTheActiveMapDrives)
    {
        // A new link gives the control a listener, whose change message rebuilds the rows: each is found
        // again after every step.
        const auto row = [this]() -> ControllerMapTreeItem& { return parameterRow (*gain1); };
        const auto group = [this]() -> ControllerMapTreeItem& { return processorRow (*chainA); };
        // Only the width is used, so the position need not be relative to the visible part. It
        // counts from the row's left edge, as the x of the pixel helper does.
        const int width = row().getItemPosition (false).getWidth();

        // An x of 100 is to the right of the badge, which covers about 1 to 54, and so shows the
        // row's own background.
        EXPECT_EQ (rowPixel (row(), 100), juce::Colour (0xff282828));
        EXPECT_EQ (rowPixel (row(), 20, 3), juce::Colour (0xff3c3c3c)) << "the badge";
        EXPECT_EQ (rowPixel (group(), 100), juce::Colour (0xff595959));
        // Forty pixels from the right end lies inside the place where the transform box is drawn
        // once the knob drives the row.
        EXPECT_EQ (rowPixel (row(), width - 40, 3), juce::Colour (0xff282828)) << "no transform box";

        // Driven from another control.
        const auto parameter = row().getParameterId();
        // The fader is not the control being mapped, so this link marks the row as driven without
        // ticking its badge.
        activeMap().addAssignment (fader, gain1->getControllableId(), parameter);
        EXPECT_EQ (rowPixel (row(), 100), juce::Colour (0xff164725));
        // The chain's row takes the colour too, though the link is to a plug-in inside it.
        EXPECT_EQ (rowPixel (group(), 100), juce::Colour (0xff164725));

        // Driven from the current control: the chain above the plug-in shows it too.
        clickRow (row(), 20, juce::ModifierKeys::shiftModifier);
        ASSERT_TRUE (row().isAssignedToCurrentControl());
        EXPECT_EQ (rowPixel (row(), 100), juce::Colour (0xff99eb3f));
        EXPECT_EQ (rowPixel (row(), 20, 3), juce::Colour (0xff646464));
        EXPECT_EQ (rowPixel (group(), 100), juce::Colour (0xfffca525));
        EXPECT_EQ (rowPixel (row(), width - 40, 3), juce::Colour (0xff3c3c3c)) << "the transform box";

        // The box answers a press in the last 96 pixels of the tree's width, counted from the tree's left
        // edge whatever the row's indent, at any height of the row. The scroll bar narrows the rows, so
        // the left part of the box as drawn lies beyond that reach.
        const auto area = row().getItemPosition (true);
        ASSERT_LT (area.getRight(), tree().getWidth() - 4) << "the scroll bar narrows the rows";
        // For example, with a tree 400 wide and rows ending at 390, the box is drawn from 294,
        // while a press opens it only from 305 on, one past the reach of 304.
        const int reach = tree().getWidth() - 96;

        // A point to press, with x in the tree's coordinates and y counted from the row's top, and
        // whether the transform editor should open there.
        struct Press { const char* what; int x, y; bool opens; };
        const Press presses[] = {
            { "the drawn box's left edge",        area.getRight() - 96, 12, false },
            { "96 pixels from the tree's edge",   reach,                12, false },
            { "95 pixels from it, the row's top", reach + 1,            0,  true },
            { "the row's last pixel",             area.getRight() - 1,  23, true },
        };

        const auto transformOpen = [] { return findCallOutContent<ControlTransformationEditor>() != nullptr; };

        for (const auto& press : presses)
        {
            SCOPED_TRACE (press.what);
            widgettest::x11Click (tree(), { press.x, area.getY() + press.y }, juce::ModifierKeys::leftButtonModifier);

            // Nothing can be waited for when nothing should happen, so the messages are settled
            // and the absence is checked.
            if (! press.opens)
            {
                settle();
                EXPECT_FALSE (transformOpen());
                continue;
            }

            ASSERT_TRUE (velmora::test::dispatchMessagesUntil (transformOpen, 5000));
            // Each opened box is closed and seen to be gone before the next round; a box left over
            // would satisfy the next wait by itself.
            dynamic_cast<juce::CallOutBox*> (findCallOutContent<ControlTransformationEditor>()->getParentComponent())->dismiss();
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! transformOpen(); }, 5000));
        }

        // Here x counts from the row's left edge, so width - 4 is four pixels short of the row's
        // end and within the part that answers.
        clickRow (row(), width - 4);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil (transformOpen, 5000));
        auto* transformEditor = findCallOutContent<ControlTransformationEditor>();
        EXPECT_EQ (transformEditor->inputRange.getMaximum(), 1.0);
        // The click is triggered through a message, so the link's transform is read only after
        // settling.
        transformEditor->reverseButton.triggerClick();
        settle();
        EXPECT_TRUE (activeMap().findAssignment (knob, gain1->getControllableId(), parameter)->getTransform().Reverse);
        dynamic_cast<juce::CallOutBox*> (transformEditor->getParentComponent())->dismiss();
        settle();

        // A row the control does not drive opens nothing.
        auto& other = parameterRow (*gain1, 1);
        clickRow (other, other.getItemPosition (false).getWidth() - 40);
        settle();
        EXPECT_EQ (findCallOutContent<ControlTransformationEditor>(), nullptr);
    }

    // "Map" in its badge and the open mark of a group are centred across their areas, the row's name
    // starts at its left; the framework's text drawing centres each of them down its area (no vertical
    // placement given is centred). Measured on the tree as drawn, by where each text's ink lies.
    TEST_F (ControllerMapTreeTest, TheBadgeAndOpenMarkTextsAreCentredAcrossAndEveryTextDownItsArea)
    {
        // A piece of text to measure. The row is a function because finding it also opens and
        // scrolls the tree, which has to happen just before the picture is taken.
        struct Text
        {
            const char* what;
            std::function<ControllerMapTreeItem&()> row;
            juce::Rectangle<int> area;                      // in the row
            std::function<bool (juce::Colour)> isInk;
            bool centredAcross;
        };

        // The text colour has green 235 and red 153, a gap of 82 that passes the 30. A grey has
        // equal parts and fails, while softened edge pixels pass in part.
        const auto greenText = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 30; };     // 0xff99eb3f on grey
        // The threshold is 160; the two backgrounds have red 89 and 40 and stay well below it.
        const auto whiteText = [] (juce::Colour c) { return c.getRed() > 0xa0; };                  // on 0xff595959 or 0xff282828

        const Text texts[] = {
            { "\"Map\"",  [this]() -> ControllerMapTreeItem& { return parameterRow (*gain1); }, { 1, 1, 53, 22 },   greenText, true },
            { "\"-\"",    [this]() -> ControllerMapTreeItem& { return processorRow (*chainA); }, { 0, 0, 14, 24 },  whiteText, true },
            { "the name", [this]() -> ControllerMapTreeItem& { return parameterRow (*gain1); }, { 60, 0, 200, 24 }, whiteText, false },
        };

        for (const auto& text : texts)
        {
            SCOPED_TRACE (text.what);
            auto& row = text.row();
            tree().repaint();
            // The area is moved from the row's to the tree's coordinates. The picture's own origin
            // is then the area's corner, so the ink is measured relative to the area.
            const auto image = tree().createComponentSnapshot (text.area + row.getItemPosition (true).getPosition());

            juce::Rectangle<int> ink;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (text.isInk (image.getPixelAt (x, y)))
                        ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

            ASSERT_FALSE (ink.isEmpty()) << "no text drawn";
            // For example, ink from 8 to 17 in a height of 24 leaves 8 above and 7 below, a
            // difference of 1 and within the 2 allowed for the shapes of the letters.
            const auto roomAbove = ink.getY(), roomBelow = image.getHeight() - ink.getBottom();
            EXPECT_LE (std::abs (roomBelow - roomAbove), 2) << "ink from " << ink.getY() << " to " << ink.getBottom() << " of " << image.getHeight();

            if (text.centredAcross)
                EXPECT_LE (std::abs (ink.getCentreX() - image.getWidth() / 2), 2) << "ink from " << ink.getX() << " to " << ink.getRight();
            else
                EXPECT_LE (ink.getX(), 2) << "the name starts at its area's left";
        }
    }

    TEST_F (ControllerMapTreeTest, APressJustAfterARebuildReachesTheRowDrawnThere)
    {
        // The press arrives before any message: the new rows must already be laid out and scrolled
        // where the old ones were, or the press falls on no row and is lost.
        auto& before = parameterRow (*gain3);
        const auto viewPosition = tree().getViewport()->getViewPosition();
        ASSERT_GT (viewPosition.y, 0) << "the row is scrolled to";
        // The point and the name are taken now, as the rebuild below destroys the row they come
        // from.
        const auto point = inTree (before, 20);
        const auto name = before.getUniqueName();

        // Called directly, and with no messages delivered before the next check, so only what the
        // rebuild itself does can put the view back.
        tree().rebuild();
        EXPECT_EQ (tree().getViewport()->getViewPosition(), viewPosition);
        widgettest::x11Click (tree(), point, juce::ModifierKeys::leftButtonModifier);

        // Found again by the processor, and compared by name to show that the press reached the
        // same parameter's new row.
        auto& after = parameterRow (*gain3);
        EXPECT_EQ (after.getUniqueName(), name);
        EXPECT_TRUE (after.isAssignedToCurrentControl());
    }

    //==============================================================================
    TEST_F (ControllerMapTreeTest, ABurstOfChangesRebuildsOnceKeepingOpenRowsAndAHiddenTreeRebuildsToo)
    {
        // Called for its side effect: it makes sure that "Plugins" and chain A are open, which is
        // checked after the rebuilds.
        processorRow (*gain1);
        // Two rows of 24 pixels, an offset that differs from the top and can be recognised
        // afterwards.
        tree().getViewport()->setViewPosition (0, 48);
        // The returned pointer is dropped; the manager's own list keeps the plug-in, and the last
        // entry of that list is read below.
        addGain ("Gain 4", nullptr);
        velmora::test::dispatchMessages();
        ASSERT_FALSE (tree().isRebuildPending());
        ASSERT_EQ (top (1).getNumSubItems(), 3) << "a new plug-in waits for a rebuild";
        // Counts are compared with this starting value, since the set-up has already caused
        // rebuilds.
        const auto rebuilds = tree().getNumRebuilds();

        // Five change messages of the manager: the controller editor binds its rows again, so the
        // mapped control tells the map editor, which rebuilds at once; the countdown rebuilds once
        // more, 150 ms after the last message, and then no more.
        const auto lastMessage = juce::Time::getMillisecondCounterHiRes();

        // No messages are delivered inside the loop, so all five are sent before the first of them
        // can be handled.
        for (int i = 0; i < 5; ++i)
            manager().sendChangeMessage();

        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return tree().getNumRebuilds() >= rebuilds + 2; }, 5000));
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - lastMessage;
        // The lower limit shows that the second rebuild waited for the countdown, with some room
        // below its 150 ms. The upper limit is wide, for slow machines.
        EXPECT_GE (elapsed, 100.0);
        EXPECT_LT (elapsed, 3000.0);
        EXPECT_FALSE (tree().isRebuildPending());

        const auto start = juce::Time::getMillisecondCounter();
        // Keeps delivering messages for 400 ms, well over one countdown, so that a third rebuild
        // would have time to happen and be counted.
        velmora::test::dispatchMessagesUntil ([&] { return juce::Time::getMillisecondCounter() - start > 400; }, 1000);
        EXPECT_EQ (tree().getNumRebuilds(), rebuilds + 2);

        EXPECT_TRUE (top (1).isOpen());
        EXPECT_TRUE (sub (top (1), 0).isOpen()) << "chain A stayed open";
        EXPECT_EQ (tree().getViewport()->getViewPositionY(), 48);
        // Chains A and B, gain 3 and now gain 4: the burst's rebuild has picked up the plug-in
        // that was waiting.
        ASSERT_EQ (top (1).getNumSubItems(), 4);
        EXPECT_EQ (sub (top (1), 3).getUniqueName(), processors().getPlugins().getLast()->getControllableId() + "--1Gain 4");

        // In set-up mode the map editor is hidden: a change of its control rebuilds when the control's
        // message arrives, with no countdown...
        editor().setMappingMode (false);
        velmora::test::dispatchMessages();
        // A countdown started by the change of mode has to run out first, or its rebuild would be
        // added to the counts below.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! tree().isRebuildPending(); }, 5000));
        ASSERT_FALSE (tree().isShowing());
        auto& nameField = childAs<juce::TextEditor> (editor(), "editName");
        const auto hidden = tree().getNumRebuilds();
        // Typing into the name field changes the mapped control itself, not the manager.
        nameField.insertTextAtCaret ("!");
        EXPECT_EQ (tree().getNumRebuilds(), hidden) << "the control's change message is not delivered yet";
        settle();
        // Exactly one more, and none pending after it, tells the immediate path from the
        // countdown's.
        EXPECT_EQ (tree().getNumRebuilds(), hidden + 1);
        EXPECT_FALSE (tree().isRebuildPending());
        EXPECT_TRUE (knob->name.endsWith ("!"));

        // ...and the manager's change rebuilds the hidden tree, at once through the control and once
        // more when the countdown ends.
        manager().sendChangeMessage();
        // One rebuild came from the name, and the manager's change adds two more, which makes
        // three above the count taken while hidden.
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return tree().getNumRebuilds() >= hidden + 3; }, 5000));
        EXPECT_FALSE (tree().isRebuildPending());
        EXPECT_FALSE (tree().isShowing());
    }

    //==============================================================================
    TEST_F (ControllerMapTreeTest, OnlyIfSelectedFlipsTheMapsFlagAndEachLink)
    {
        auto& strip = tools (*gain1);
        const auto h = strip.getHeight();
        // The tools are placed from the right. In a strip 400 wide and 24 high, this button starts
        // at 295, load at 271, save at 247 and apply-to-all at 145, ending at 245 with a gap of 2.
        EXPECT_EQ (strip.selectedModeButton.getBounds(), juce::Rectangle<int> (strip.getWidth() - 105, 0, 100, h));
        EXPECT_EQ (strip.loadButton.getBounds(), juce::Rectangle<int> (strip.getWidth() - h - 105, 0, h, h));
        EXPECT_EQ (strip.saveButton.getBounds(), juce::Rectangle<int> (strip.getWidth() - 2 * h - 105, 0, h, h));
        EXPECT_EQ (strip.applyToAllButton.getBounds(), juce::Rectangle<int> (strip.getWidth() - 2 * h - 207, 0, 100, h));

        const auto id = gain1->getControllableId();
        // The link is made directly and before the flag is switched, to show that switching
        // reaches links that already exist.
        auto* link = activeMap().addAssignment (knob, id, parameterRow (*gain1, 2).getParameterId());
        // The new link rebuilds the rows, so the strip measured above is not used again and the
        // tools are fetched anew.
        EXPECT_FALSE (tools (*gain1).selectedModeButton.getToggleState());

        widgettest::x11Click (tools (*gain1).selectedModeButton, { 50, 10 }, juce::ModifierKeys::leftButtonModifier);
        EXPECT_TRUE (activeMap().getSelectMode (id));
        // The flag is kept in two places, for the plug-in in the map and in each of its links, and
        // both are expected to change together.
        EXPECT_TRUE (link->getTransform().selectMode);
        EXPECT_TRUE (tools (*gain1).selectedModeButton.getToggleState());

        // A badge press on that plug-in now adds.
        activeMap().addAssignment (knob, gain3->getControllableId(), 0x3001);
        clickRow (parameterRow (*gain1, 1), 20);
        // The first link, gain 3's and the one just pressed make three. A replacing press would
        // have dropped the knob's others and left one.
        EXPECT_EQ (activeMap().getNumAssignments(), 3);

        widgettest::x11Click (tools (*gain1).selectedModeButton, { 50, 10 }, juce::ModifierKeys::leftButtonModifier);
        EXPECT_FALSE (activeMap().getSelectMode (id));
        // The link can still be read through its first pointer because the press above added and
        // did not replace.
        EXPECT_FALSE (link->getTransform().selectMode);

        // The commands row carries only save and load.
        auto& commands = commandTools();
        EXPECT_FALSE (commands.selectedModeButton.isVisible());
        EXPECT_FALSE (commands.applyToAllButton.isVisible());
        EXPECT_TRUE (commands.saveButton.isVisible());
        EXPECT_TRUE (commands.loadButton.isVisible());
        EXPECT_EQ (processorRow (*gain1).createItemComponent() != nullptr, true);
        // Parameter rows draw themselves and take presses through the tree, so they have no
        // component of their own.
        EXPECT_EQ (parameterRow (*gain1).createItemComponent(), nullptr);
    }

    // A plug-in row's tools and the preset list its load button opens, part by part.
    TEST_F (ControllerMapTreeTest, TheToolsAndThePresetListNameEachPart)
    {
        auto& strip = tools (*gain2);
        // The strip's width depends on the window and the row's indent, so the expected places are
        // worked out from its actual size.
        const auto w = strip.getWidth(), h = strip.getHeight();
        using R = juce::Rectangle<int>;
        using T = juce::String;

        widgettest::expectNamedParts (strip, {
            { "SelectedModeButton", T ("Only If Selected"), R (w - 105, 0, 100, h) },
            { "LoadButton",         {},                     R (w - h - 105, 0, h, h) },
            { "SaveButton",         {},                     R (w - 2 * h - 105, 0, h, h) },
            { "ApplyToAllButton",   T ("Apply to all"),     R (w - 2 * h - 207, 0, 100, h) },
        });

        widgettest::expectTooltips (strip, {
            { "SelectedModeButton", "Only use this map if the plugin/chain is selected" },
            { "SaveButton",         "Save Map Preset. For later use with same plugin-type.\nThe presets are stored along with the controller" },
            { "LoadButton",         "Apply Map Preset" },
            { "ApplyToAllButton",   "Copy this mapping to all plugins of the same type" },
        });

        // Opens the preset list for this plug-in's row; the list is measured inside its box, from
        // its own top left corner.
        widgettest::x11Click (strip.loadButton, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<ControllerMapPresetListBox>() != nullptr; }, 5000));
        auto& presets = *findCallOutContent<ControllerMapPresetListBox>();

        widgettest::expectNamedParts (presets, {
            { "headLabel", T ("Map Presets:"), R (0, 3, 150, 24) },
            { "listBox",   {},                 R (2, 28, 296, 287) },
            { "buttonBar", {},                 R (2, 318, 296, 32) },
        });

        // The list's parent is the call-out box, which is dismissed and given its messages so that
        // it does not outlast the test.
        dynamic_cast<juce::CallOutBox*> (presets.getParentComponent())->dismiss();
        settle();
    }

    TEST_F (ControllerMapTreeTest, SavedPresetsApplyToPluginsOfTheSameTypeOnly)
    {
        const auto id1 = gain1->getControllableId(), id2 = gain2->getControllableId();
        activeMap().addAssignment (knob, id1, 0x3001)->getTransform().Reverse = true;
        activeMap().addAssignment (fader, id1, 0x3002);
        // A link to another plug-in of the same type, there to show that a preset takes only the
        // links of the row it is saved from.
        activeMap().addAssignment (fader, gain3->getControllableId(), 0x3003);
        activeMap().setSelectMode (id1, true);

        // The three answers serve the three save presses: the first cancels, and the other two
        // give the same name.
        velmora::test::ScriptedDialogs dialogs { "", "Gains", "Gains" };
        auto& presets = controller->getMapPresets();

        widgettest::x11Click (tools (*gain1).saveButton, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (presets.getNumRows(), 0) << "cancelled";
        EXPECT_EQ (dialogs.titles[0], "New Preset Name");

        widgettest::x11Click (tools (*gain1).saveButton, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        // Adding a link between the two saves makes them differ, so the stored preset shows which
        // of them was kept.
        activeMap().addAssignment (knob, id1, 0x3003);
        widgettest::x11Click (tools (*gain1).saveButton, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        ASSERT_EQ (presets.getNumRows(), 1) << "the same name overwrites";

        // The stored form is checked down to the order of its properties, so reordering or
        // renaming them fails here.
        const auto& stored = presets.presets[0]->presetTree;
        EXPECT_EQ (stored.getType().toString(), "ControllerMapPreset");
        ASSERT_EQ (stored.getNumProperties(), 4);
        EXPECT_EQ (stored.getPropertyName (0).toString(), "TypeId");
        EXPECT_EQ (stored.getPropertyName (1).toString(), "ControllerId");
        EXPECT_EQ (stored.getPropertyName (2).toString(), "Name");
        EXPECT_EQ (stored.getPropertyName (3).toString(), "SelectMode");
        EXPECT_EQ (stored["TypeId"].toString(), gain1->getControllableType());
        EXPECT_EQ ((juce::int64) stored["ControllerId"], (juce::int64) controller->getUid());
        EXPECT_TRUE ((bool) stored["SelectMode"]);
        ASSERT_EQ (stored.getNumChildren(), 1);
        // Parameters 0x3001 and 0x3003 from the knob and 0x3002 from the fader. Gain 3's link
        // would have made it four, and the first save alone two.
        EXPECT_EQ (stored.getChild (0).getNumChildren(), 3) << "the second save's links of this plug-in only";

        // A preset of another type, to be drawn grey; applying it only clears.
        auto* other = presets.presets.add (std::make_unique<MapPreset>());
        other->name = "Chains";
        other->typeId = "ProcessorChain";

        // The load button lists the presets for gain 2; a double-click applies one.
        activeMap().addAssignment (knob, id2, 0x3005);
        widgettest::x11Click (tools (*gain2).loadButton, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<ControllerMapPresetListBox>() != nullptr; }, 5000));
        auto& listBox = *findCallOutContent<ControllerMapPresetListBox>();
        EXPECT_EQ (listBox.getBounds().getWidth(), 300);
        EXPECT_EQ (listBox.getBounds().getHeight(), 350);
        auto& list = listBox.getList();
        ASSERT_EQ (listBox.getNumRows(), 2);

        // The row is painted into an empty, transparent picture and as not selected, so the
        // colours found come from the row's own painting.
        const auto rowImage = [&] (int row)
        {
            juce::Image image (juce::Image::ARGB, list.getWidth(), list.getRowHeight(), true);
            juce::Graphics g (image);
            listBox.paintListBoxItem (row, g, image.getWidth(), image.getHeight(), false);
            return image;
        };

        // Text is drawn with softened edges, so one pixel of the exact colour anywhere in the row
        // is enough to prove its use.
        const auto hasColour = [] (const juce::Image& image, juce::Colour colour)
        {
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y) == colour)
                        return true;

            return false;
        };

        EXPECT_TRUE (hasColour (rowImage (0), juce::Colours::white));
        EXPECT_FALSE (hasColour (rowImage (1), juce::Colours::white));
        EXPECT_TRUE (hasColour (rowImage (1), juce::Colour (0xff555555)));

        // The other type clears gain 2's links and adds none.
        const auto doubleClick = [&] (int row)
        {
            // The last argument is the click count; the point is the middle of the row relative to
            // the list.
            widgettest::click (list, list.getRowPosition (row, true).getCentre(), juce::ModifierKeys::leftButtonModifier, {}, 2);
        };

        // Made after the link above was added and just before the preset is applied, so it counts
        // what applying causes.
        velmora::test::ChangeCounter mapChanges (activeMap());
        doubleClick (1);
        EXPECT_TRUE (activeMap().getAssignmentsForControllable (id2).isEmpty());
        EXPECT_TRUE (activeMap().hasAssignment (knob, id1, 0x3001)) << "other plug-ins keep theirs";
        EXPECT_EQ (mapChanges.take(), 1);

        // The clearing took this link away as well, so it is put back to be replaced by the
        // matching preset.
        activeMap().addAssignment (knob, id2, 0x3005);
        // The list is still open after the first preset, so a second one can be applied from the
        // same box.
        doubleClick (0);
        EXPECT_FALSE (activeMap().hasAssignment (knob, id2, 0x3005));
        // The preset's three links now lead to gain 2, with the knob and fader in the same roles
        // they have for gain 1.
        EXPECT_TRUE (activeMap().hasAssignment (knob, id2, 0x3001));
        EXPECT_TRUE (activeMap().hasAssignment (fader, id2, 0x3002));
        EXPECT_TRUE (activeMap().hasAssignment (knob, id2, 0x3003));
        EXPECT_TRUE (activeMap().findAssignment (knob, id2, 0x3001)->getTransform().Reverse) << "with the preset's transforms";
        dynamic_cast<juce::CallOutBox*> (listBox.getParentComponent())->dismiss();
        settle();
    }

    TEST_F (ControllerMapTreeTest, ApplyToAllReachesEveryPluginOfTheTypeOrEveryChain)
    {
        const auto id1 = gain1->getControllableId();
        // Reverse is set on the source only, to show below that the copies start with default
        // transforms, unlike those from a preset.
        activeMap().addAssignment (knob, id1, 0x3001)->getTransform().Reverse = true;
        activeMap().addAssignment (fader, id1, 0x3002);
        // Gain 3 starts with a link of its own that the source does not have; were it kept, the
        // count below would be three.
        activeMap().addAssignment (fader, gain3->getControllableId(), 0x3003);

        widgettest::x11Click (tools (*gain1).applyToAllButton, { 50, 10 }, juce::ModifierKeys::leftButtonModifier);

        // One target shares the source's chain and the other is free, so the reach goes by type
        // and not by place.
        for (auto& target : { gain2, gain3 })
        {
            const auto id = target->getControllableId();
            SCOPED_TRACE (id);
            // The flag was not set for any plug-in beforehand; applying to all is what turns it
            // on, for the targets and their links.
            EXPECT_TRUE (activeMap().getSelectMode (id));
            auto links = activeMap().getAssignmentsForControllable (id);
            ASSERT_EQ (links.size(), 2) << "its own links replaced";
            EXPECT_TRUE (activeMap().hasAssignment (knob, id, 0x3001));
            EXPECT_TRUE (activeMap().hasAssignment (fader, id, 0x3002));
            EXPECT_FALSE (activeMap().findAssignment (knob, id, 0x3001)->getTransform().Reverse) << "default transforms";

            for (auto* link : links)
                EXPECT_TRUE (link->getTransform().selectMode);
        }

        // The source plug-in and its own links get the flag too, not only the copies.
        EXPECT_TRUE (activeMap().getSelectMode (id1));
        EXPECT_TRUE (activeMap().findAssignment (knob, id1, 0x3001)->getTransform().selectMode);
        EXPECT_TRUE (activeMap().getAssignmentsForControllable (chainA->getControllableId()).isEmpty()) << "no chain";

        // A chain reaches every other chain.
        activeMap().addAssignment (knob, chainB->getControllableId(), 0x3004);
        widgettest::x11Click (tools (*chainB).applyToAllButton, { 50, 10 }, juce::ModifierKeys::leftButtonModifier);
        EXPECT_TRUE (activeMap().hasAssignment (knob, chainA->getControllableId(), 0x3004));
        // Gain 1 sits inside chain A and still has just its two links, so a copy between chains
        // does not go down to their plug-ins.
        EXPECT_EQ (activeMap().getAssignmentsForControllable (id1).size(), 2) << "plug-ins untouched";
    }
}
