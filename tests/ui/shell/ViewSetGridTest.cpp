/*
 * Checks the grid of view-set buttons: how it lays them out for a width, and how clicking,
 * dragging and its menu change the window manager's sets. The fixture's bar shows the same
 * manager's sets, so several tests compare both after one action. makeSets() comes before
 * openGrid(), which works out the grid's height from the sets there are at that moment. One test
 * opens the grid from the bar instead, in a call-out box.
 */
#include "ViewSetBarFixture.h"

#include "ui/shell/ViewSetGrid.h"

using velmora::test::ChangeCounter;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;
using viewsettest::ActionRecorder;
using viewsetbartest::ViewSetBarFixture;

namespace
{
    /** The bar of the fixture and a grid of the same window manager, 400 wide, in a window of its own. */
    struct ViewSetGridTest  : public ViewSetBarFixture
    {
        void openGrid()
        {
            // An earlier window goes before the grid it shows is replaced; the destructor keeps
            // the same order.
            gridWindow.reset();
            grid = std::make_unique<ViewSetGrid> (windows());
            grid->setSize (400, grid->getHeightForWidth (400));
            gridWindow = std::make_unique<widgettest::Window> (*grid, grid->getBounds(), juce::Point<int> (100, 300));
        }

        ~ViewSetGridTest() override
        {
            gridWindow.reset();
            grid.reset();
        }

        juce::String gridButtons()
        {
            return describe ([this] (int i) { return grid->getButton (i); }, grid->getNumButtons());
        }

        /** Drags the grid's button at one index onto the one at another, and waits for the drag to end. */
        void dragButton (int from, int to)
        {
            // Drops at the middle of the target, as a cell is 96 x 42.
            widgettest::drag (*grid->getButton (from), { 30, 20 }, *grid->getButton (to), { 48, 21 });
            EXPECT_TRUE (dispatchMessagesUntil ([this] { return ! grid->isDragAndDropActive(); }, 10000));
            dispatchMessages();
        }

        std::unique_ptr<ViewSetGrid> grid;
        std::unique_ptr<widgettest::Window> gridWindow;
    };
}

TEST_F (ViewSetGridTest, ShowsEverySetRowsFirstInCellsOf96By42)
{
    makeSets ({ "A", "B", "C", "D", "E", "F", "G" });
    windows().recallViewSet (5);
    dispatchMessages();
    openGrid();

    // 7 sets 400 wide: 4 columns, 2 rows.
    EXPECT_EQ (grid->getHeight(), 84);
    EXPECT_EQ (gridButtons(), "A/1 B/2 C/3 D/4 E/5 *F/6 G/7");

    // Cells start at x 1 and step by 96 across and 42 down; the fifth set, index 4, opens the
    // second row at (1, 42).
    const juce::Point<int> positions[] = { { 1, 0 }, { 97, 0 }, { 193, 0 }, { 289, 0 }, { 1, 42 }, { 97, 42 }, { 193, 42 } };

    for (int i = 0; i < 7; ++i)
    {
        auto* button = grid->getButton (i);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (positions[i].x, positions[i].y, 96, 42)) << i;
        EXPECT_EQ (button->viewSetId, windows().getViewSet (i)->getId());
        EXPECT_EQ (button->getName(), "button");
        EXPECT_EQ (button->getTooltip(), "Recall View Set, right click for options");
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff379bc0));
    }

    // The bar, too narrow for seven buttons, runs the last ones under its right-hand buttons and beyond.
    EXPECT_EQ (bar->getNumSetButtons(), 7);
    EXPECT_GT (bar->getSetButton (6)->getX(), bar->getWidth());
}

TEST_F (ViewSetGridTest, IsAsHighAsWholeRowsOfItsButtonsNeed)
{
    struct Case { int sets, width, height; };
    // The columns are the whole cells that fit, but at least one: 191 holds one column of 96, so 8
    // sets need 8 * 42 = 336, while 192 holds two and needs 4 * 42 = 168. At 50 wide a single
    // column still gives 3 * 42 = 126.
    const Case cases[] = { { 1, 400, 42 }, { 4, 400, 42 }, { 5, 400, 84 }, { 3, 50, 126 }, { 8, 96, 336 }, { 8, 191, 336 }, { 8, 192, 168 } };

    for (const auto& c : cases)
    {
        // The manager keeps its last set, so a case with 0 sets would never leave this loop.
        while (windows().getNumViewSets() > c.sets)
            windows().removeViewSet (*windows().getViewSet (0));

        while (windows().getNumViewSets() < c.sets)
            windows().addNewViewSet (false);

        ViewSetGrid sized (windows());
        EXPECT_EQ (sized.getHeightForWidth (c.width), c.height) << c.sets << " sets " << c.width << " wide";
    }
}

TEST_F (ViewSetGridTest, AClickRecallsItsSetAndTheGridStaysOpen)
{
    makeSets ({ "A", "B", "C" });
    // Opened through the bar rather than openGrid(), because the point is whether the call-out box
    // survives the click.
    bar->showViewSetGrid();
    ASSERT_TRUE (dispatchMessagesUntil ([] { return findCallOutBox() != nullptr; }, 10000));

    auto* box = findCallOutBox();
    auto* shown = dynamic_cast<ViewSetGrid*> (box->getChildComponent (0));
    ASSERT_NE (shown, nullptr);
    // A click needs the grid on screen, so the test waits for that and not just for the box to
    // exist.
    ASSERT_TRUE (dispatchMessagesUntil ([shown] { return shown->isShowing(); }, 10000));

    widgettest::click (*shown->getButton (2), { 40, 20 });
    dispatchMessages();

    EXPECT_EQ (windows().getCurrentViewSetIndex(), 2);
    EXPECT_EQ (findCallOutBox(), box);
    EXPECT_TRUE (shown->getButton (2)->getToggleState());
    EXPECT_FALSE (shown->getButton (0)->getToggleState());
    EXPECT_EQ (barButtons(), "A/1 B/2 *C/3");
}

TEST_F (ViewSetGridTest, DraggingAButtonOntoAnotherMovesItsSetAndRenumbersGridAndBar)
{
    makeSets ({ "A", "B", "C", "D" });
    windows().recallViewSet (1);
    dispatchMessages();
    openGrid();

    struct Case { int from, to; juce::String sets, grid; };

    // The rounds build on each other. From A B C D, moving index 0 to 2 takes A out and puts it at
    // index 2, giving B C A D; the lit B stays lit and its number falls from 2 to 1. The last
    // round drops a button on itself and changes nothing.
    const Case cases[] = {
        { 0, 2, "B C A D", "*B/1 C/2 A/3 D/4" },
        { 3, 0, "D B C A", "D/1 *B/2 C/3 A/4" },
        { 1, 3, "D C A B", "D/1 C/2 A/3 *B/4" },
        { 2, 2, "D C A B", "D/1 C/2 A/3 *B/4" },
    };

    for (const auto& c : cases)
    {
        dragButton (c.from, c.to);
        EXPECT_EQ (setNames().joinIntoString (" "), c.sets) << c.from << " onto " << c.to;
        EXPECT_EQ (gridButtons(), c.grid) << c.from << " onto " << c.to;
        EXPECT_EQ (barButtons(), c.grid) << c.from << " onto " << c.to;

        // Each button still stands for the set at its place, and sits in its cell.
        for (int i = 0; i < grid->getNumButtons(); ++i)
        {
            EXPECT_EQ (grid->getButton (i)->viewSetId, windows().getViewSet (i)->getId());
            EXPECT_EQ (grid->getChildComponent (i), grid->getButton (i));
        }
    }

    // A click after the drags recalls the set the button shows.
    widgettest::click (*grid->getButton (0), { 40, 20 });
    dispatchMessages();
    EXPECT_EQ (windows().getCurrentViewSet()->getName(), "D");
}

TEST_F (ViewSetGridTest, TheMenuRenamesWithAnnouncementClonesAndDeletesButNeverRenumbers)
{
    makeSets ({ "A", "B", "C" });
    openGrid();

    ChangeCounter changes (windows());
    ActionRecorder actions (windows());

    // Unlike a rename from the bar, this one sends both a change message and an action message.
    EXPECT_EQ (useMenu (*grid->getButton (1), "Rename View Set", "Bridge"), "Rename View Set, Clone View Set, Delete View Set");
    EXPECT_EQ (promptTitle, "Rename View Set");
    EXPECT_EQ (promptHeld, "B");
    EXPECT_EQ (gridButtons(), "*A/1 Bridge/2 C/3");
    EXPECT_EQ (barButtons(), "*A/1 Bridge/2 C/3");
    EXPECT_GE (changes.take(), 1);
    EXPECT_EQ (actions.take(), juce::StringArray ({ "ViewSetRename" }));
    EXPECT_TRUE (project().changed);

    actions.take();
    useMenu (*grid->getButton (1), "Rename View Set", "Ignored", "Cancel");
    EXPECT_EQ (gridButtons(), "*A/1 Bridge/2 C/3");
    EXPECT_EQ (actions.take(), juce::StringArray());

    useMenu (*grid->getButton (2), "Clone View Set");
    EXPECT_EQ (gridButtons(), "A/1 Bridge/2 C/3 *C Copy/4");

    useMenu (*grid->getButton (0), "Delete View Set");
    EXPECT_EQ (gridButtons(), "Bridge/1 C/2 *C Copy/3");
    EXPECT_EQ (barButtons(), "Bridge/1 C/2 *C Copy/3");

    // The last set stays.
    for (int i = 0; i < 3; ++i)
        useMenu (*grid->getButton (0), "Delete View Set");

    // Three deletes met three sets, Bridge, C and C Copy: two were removed and the third had no
    // effect.
    EXPECT_EQ (grid->getNumButtons(), 1);
    EXPECT_EQ (windows().getNumViewSets(), 1);
}
