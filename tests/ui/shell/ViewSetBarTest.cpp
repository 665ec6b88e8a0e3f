/*
 * Checks the bar of view-set buttons by clicking it as a user does and comparing it with the sets
 * held by the window manager. The buttons are mostly read through barButtons(), where "A/1 *B/2"
 * means two sets of which the second is current. A click or a menu entry changes the manager, and
 * the bar picks up the manager's changes when messages are run, so a direct recall, add or remove
 * is followed by dispatchMessages() before the bar is read. Set indices start at 0, the numbers on
 * the buttons at 1.
 */
#include "ViewSetBarFixture.h"

#include "app/Project.h"
#include "ui/shell/ViewSetGrid.h"

using velmora::test::ChangeCounter;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;
using viewsettest::ActionRecorder;
using viewsetbartest::ViewSetBarFixture;

namespace
{
    struct ViewSetBarTest  : public ViewSetBarFixture
    {
        juce::Component* child (const juce::String& name)
        {
            for (auto* c : bar->getChildren())
                if (c->getName() == name)
                    return c;

            return nullptr;
        }
    };
}

TEST_F (ViewSetBarTest, LaysOutTheIconButtonsAndOneNumberedButtonPerSetWithTheCurrentOneLit)
{
    makeSets ({ "Intro", "Verse", "Chorus" });
    windows().recallViewSet (1);
    dispatchMessages();

    ASSERT_NE (child ("addViewSetButton"), nullptr);
    ASSERT_NE (child ("dropDownButton"), nullptr);
    ASSERT_NE (child ("viewToggleButton"), nullptr);
    EXPECT_EQ (child ("addViewSetButton")->getBounds(), juce::Rectangle<int> (0, 0, 42, 40));
    // The bar is 500 wide and the icon buttons 42 each, so the right-hand two start at 500 - 84 =
    // 416 and 500 - 42 = 458.
    EXPECT_EQ (child ("dropDownButton")->getBounds(), juce::Rectangle<int> (416, 0, 42, 40));
    EXPECT_EQ (child ("viewToggleButton")->getBounds(), juce::Rectangle<int> (458, 0, 42, 40));
    EXPECT_EQ (child ("addViewSetButton")->findColour (IconButton::backgroundColourId), juce::Colour (0xff99eb3f));
    EXPECT_EQ (child ("viewToggleButton")->findColour (IconButton::backgroundOnColourId), juce::Colour (0xffff097a));

    EXPECT_EQ (barButtons(), "Intro/1 *Verse/2 Chorus/3");

    for (int i = 0; i < 3; ++i)
    {
        auto* button = bar->getSetButton (i);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (42 + 90 * i, 0, 90, 40));
        EXPECT_EQ (button->getName(), "button");
        EXPECT_EQ (button->getTooltip(), "Recall View Set, right click for options");
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff379bc0));
    }

    // Where no button stands, the bar's own fill shows.
    EXPECT_EQ (widgettest::pixelAt (*bar, { 380, 20 }), juce::Colour (0xff323232));
    // The three set buttons end at 42 + 3 * 90 = 312, so column 380 above is bare; column 142 here
    // is 10 pixels into the second button, the lit one.
    EXPECT_EQ (widgettest::pixelAt (*bar, { 42 + 90 + 10, 20 }), juce::Colour (0xff379bc0));
}

TEST_F (ViewSetBarTest, SetButtonsRunUnderTheTwoRightHandButtonsWhichStayInFront)
{
    makeSets ({ "1", "2", "3", "4", "5", "6" });
    // The seventh set comes after the bar has been built with its icon buttons, so its button must
    // be put behind them rather than simply added in front.
    windows().addNewViewSet (true);
    dispatchMessages();

    ASSERT_EQ (bar->getNumSetButtons(), 7);
    EXPECT_EQ (bar->getSetButton (6)->getX(), 42 + 90 * 6);

    const auto& children = bar->getChildren();
    const auto lastSetButton = children.indexOf (bar->getSetButton (6));

    EXPECT_GT (children.indexOf (child ("dropDownButton")), lastSetButton);
    EXPECT_GT (children.indexOf (child ("viewToggleButton")), lastSetButton);
    // The fifth set button spans 402 to 492, so it lies under both points, and the icon buttons
    // must win the click.
    EXPECT_EQ (bar->getComponentAt (470, 20), child ("viewToggleButton"));
    EXPECT_EQ (bar->getComponentAt (430, 20), child ("dropDownButton"));
}

TEST_F (ViewSetBarTest, FollowsTheWindowManagersSetsAndTheCommandButtonsRunItsCommands)
{
    makeSets ({ "A", "B" });
    EXPECT_EQ (barButtons(), "*A/1 B/2");

    // The add button runs "Add a new ViewSet", which recalls the new set.
    widgettest::click (*child ("addViewSetButton"), { 20, 20 });
    dispatchMessages();
    EXPECT_EQ (barButtons(), "A/1 B/2 *View Set 3/3");

    windows().recallViewSet (1);
    dispatchMessages();
    EXPECT_EQ (barButtons(), "A/1 *B/2 View Set 3/3");

    // B stays current although its index falls from 1 to 0, and the third set keeps its name while
    // its number drops to 2.
    windows().removeViewSet (*windows().getViewSet (0));
    dispatchMessages();
    EXPECT_EQ (barButtons(), "*B/1 View Set 3/2");

    // The toggle button hides and shows all windows through "Toggle Plugin Windows".
    ASSERT_FALSE (windows().areWindowsToggledOff());
    widgettest::click (*child ("viewToggleButton"), { 20, 20 });
    dispatchMessages();
    EXPECT_TRUE (windows().areWindowsToggledOff());
}

TEST_F (ViewSetBarTest, ALeftClickRecallsAndARightClickOnlyOffersTheMenu)
{
    makeSets ({ "A", "B", "C" });

    widgettest::click (*bar->getSetButton (2), { 45, 20 });
    dispatchMessages();
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 2);
    EXPECT_EQ (barButtons(), "A/1 B/2 *C/3");

    // Dismissed without a choice: nothing changes, and the right click recalled nothing.
    EXPECT_EQ (useMenu (*bar->getSetButton (0), {}), "Rename View Set, Renumber View Set, Clone View Set, Delete View Set");
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 2);
    EXPECT_EQ (setNames(), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (findCallOutBox(), nullptr);
}

TEST_F (ViewSetBarTest, CloneAndDeleteFromTheMenuWithoutAQuestionKeepingTheLastSet)
{
    makeSets ({ "A", "B", "C" });
    windows().recallViewSet (1);
    dispatchMessages();

    // The clone goes to the end of the list and becomes the current set.
    useMenu (*bar->getSetButton (0), "Clone View Set");
    EXPECT_EQ (barButtons(), "A/1 B/2 C/3 *A Copy/4");

    // Deleting the current set lights the neighbour the manager recalls.
    useMenu (*bar->getSetButton (3), "Delete View Set");
    EXPECT_EQ (barButtons(), "A/1 B/2 *C/3");

    useMenu (*bar->getSetButton (0), "Delete View Set");
    EXPECT_EQ (barButtons(), "B/1 *C/2");

    useMenu (*bar->getSetButton (1), "Delete View Set");
    // By now B is the only set left, so this delete has no effect.
    useMenu (*bar->getSetButton (0), "Delete View Set");
    EXPECT_EQ (barButtons(), "*B/1");
    EXPECT_EQ (windows().getNumViewSets(), 1);
}

// A rename from the bar tells no one but the project: no change message, no action message.
TEST_F (ViewSetBarTest, RenameCountsAsAProjectChangeButTellsTheControllersNothing)
{
    ASSERT_FALSE (project().changed);
    makeSets ({ "A", "B" });
    EXPECT_TRUE (project().changed) << "added sets are stored with the project";
    // Cleared here so that the flag checked after the rename can only have been set by the rename.
    project().changed = false;

    // Both recorders start after makeSets has run its messages, so what adding and naming the sets
    // announced isn't counted.
    ChangeCounter changes (windows());
    ActionRecorder actions (windows());

    useMenu (*bar->getSetButton (1), "Rename View Set", "Bridge");
    EXPECT_EQ (promptTitle, "Rename View Set");
    EXPECT_EQ (promptHeld, "B");
    EXPECT_EQ (setNames(), juce::StringArray ({ "A", "Bridge" }));
    EXPECT_EQ (barButtons(), "*A/1 Bridge/2");
    EXPECT_EQ (changes.take(), 0);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (actions.take(), juce::StringArray());

    // An empty name is taken; Cancel changes nothing.
    useMenu (*bar->getSetButton (0), "Rename View Set", "");
    EXPECT_EQ (setNames(), juce::StringArray ({ "", "Bridge" }));

    useMenu (*bar->getSetButton (1), "Rename View Set", "Ignored", "Cancel");
    EXPECT_EQ (setNames(), juce::StringArray ({ "", "Bridge" }));
    EXPECT_EQ (barButtons(), "*/1 Bridge/2");
}

TEST_F (ViewSetBarTest, RenumberMovesTheSetFirstForOneAndLastForAnythingOutsideTheList)
{
    // text is typed into the prompt for C, the third of A B C D, and order is the list expected
    // afterwards: "2" puts C second, giving A C B D, while "first" has no leading number and sends
    // it to the end like "0".
    struct Case { juce::String text; juce::StringArray order; };

    const Case cases[] = {
        { "1",     { "C", "A", "B", "D" } },
        { "2",     { "A", "C", "B", "D" } },
        { "3",     { "A", "B", "C", "D" } },
        { "4",     { "A", "B", "D", "C" } },
        { "0",     { "A", "B", "D", "C" } },
        { "-2",    { "A", "B", "D", "C" } },
        { "5",     { "A", "B", "D", "C" } },
        { "first", { "A", "B", "D", "C" } },
        { " 1st",  { "C", "A", "B", "D" } },   // the leading number counts
    };

    for (const auto& c : cases)
    {
        // Later rounds reuse the same four sets, named by position again, so the set called C may
        // be a different one each time and its id is taken afresh.
        makeSets ({ "A", "B", "C", "D" });
        const auto c0 = windows().getViewSet (2)->getId();
        windows().recallViewSet (2);
        dispatchMessages();

        useMenu (*bar->getSetButton (2), "Renumber View Set", c.text);
        EXPECT_EQ (promptTitle, "Change View Set Number");
        EXPECT_EQ (promptHeld, "3");

        // Names are given by position again by makeSets, so read the moved set by its id.
        juce::StringArray order;

        for (int i = 0; i < windows().getNumViewSets(); ++i)
            order.add (windows().getViewSet (i)->getId() == c0 ? "C" : windows().getViewSet (i)->getName());

        EXPECT_EQ (order.joinIntoString (" "), c.order.joinIntoString (" ")) << c.text;
        const auto moved = ViewSetGrid::indexOfSet (windows(), c0);
        // The moved set was current before the move, so it must still be lit at its new place.
        EXPECT_TRUE (bar->getSetButton (moved)->getToggleState()) << c.text;
        EXPECT_EQ (bar->getSetButton (moved)->cornerText, juce::String (moved + 1));
    }
}

TEST_F (ViewSetBarTest, AClickOnTheBackgroundOrTheDropDownButtonOpensTheGridAsWideAsTheBar)
{
    makeSets ({ "A", "B" });

    // The two set buttons end at 42 + 2 * 90 = 222, so a click at x 300 hits the bar itself.
    struct Case { juce::Component* target; juce::Point<int> point; juce::ModifierKeys::Flags button; };

    const Case cases[] = {
        { bar.get(),                  { 300, 20 }, juce::ModifierKeys::leftButtonModifier },
        { bar.get(),                  { 300, 20 }, juce::ModifierKeys::rightButtonModifier },
        { child ("dropDownButton"),   { 20, 20 },  juce::ModifierKeys::leftButtonModifier },
    };

    for (const auto& c : cases)
    {
        widgettest::click (*c.target, c.point, c.button);
        ASSERT_TRUE (dispatchMessagesUntil ([] { return findCallOutBox() != nullptr; }, 10000));

        auto* grid = dynamic_cast<ViewSetGrid*> (findCallOutBox()->getChildComponent (0));
        ASSERT_NE (grid, nullptr);
        EXPECT_EQ (grid->getWidth(), 500);
        // At 500 wide five cells of 96 fit in a row, so the two sets need one row of 42.
        EXPECT_EQ (grid->getHeight(), 42);
        EXPECT_EQ (grid->getNumButtons(), 2);
        // The box must be gone before the next round, or that round would find this one and pass
        // without opening its own.
        closeCallOutBoxes();
    }

    // No set was recalled by any of it.
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 0);
}
