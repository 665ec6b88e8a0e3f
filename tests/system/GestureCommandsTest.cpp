/*
 * Starts the program once, opens two test windows in it and drives their components through mouse
 * gestures, hovers, pop-up menu choices and slider ranges, then compares the components' texts and
 * the replies' errors with exact strings. The checks are plain functions that share one running
 * program through the file-level pointer, so the test body must set that pointer and open both
 * windows before it calls them. State carries over from check to check: the pointer's position,
 * the texts and the slider values stay as the last command left them. After each check the body
 * makes sure that the program still runs, and at the end it expects a clean exit.
 */
#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SystemTestPlugins.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::SettingsXml;

namespace
{
    // These are window ids, and they also turn up in the texts a drop target shows: a drag out of
    // the first window reads "gestures/drag-source".
    const juce::String first = "gestures", second = "second";

    // Builds an array value for a command argument. The items can be of mixed types or arrays
    // themselves, which the malformed cases below need, such as a number next to a text.
    juce::var list (std::initializer_list<juce::var> items)
    {
        juce::Array<juce::var> array;

        for (auto& item : items)
            array.add (item);

        return array;
    }

    /** The program, started once for every check below. */
    AppDriver* app = nullptr;

    // Sets only the button, click count and modifiers; path and release keep their defaults, so
    // the gesture ends on the component where it began.
    AppDriver::Gesture gesture (const char* button, int clickCount, juce::StringArray modifiers = {})
    {
        AppDriver::Gesture g;
        g.button = button;
        g.clickCount = clickCount;
        g.modifiers = modifiers;
        return g;
    }

    // Describes a drag with the default button: two points along the path, then a release on a
    // component that may be in another window than the one the gesture starts in. The starting
    // component is not part of it; the caller passes that to mouseGesture.
    AppDriver::Gesture dragTo (const juce::String& componentId, const juce::String& windowId)
    {
        AppDriver::Gesture g;
        g.path.addArray ({ juce::Point<float> (30.0f, 12.0f), juce::Point<float> (60.0f, 30.0f) });
        g.releaseComponentId = componentId;
        g.releaseWindowId = windowId;
        return g;
    }

    //==============================================================================
    void pressesCarryTheirButtonModifiersAndClickCount()
    {
        struct Case { AppDriver::Gesture gesture; const char* log; };
        // A double click logs each press with its own count and then the double click, so a count
        // of 2 gives "left 1, left 2, double". Modifiers stand before the button, joined by plus
        // signs.
        const Case cases[] = {
            { gesture ("left", 1),                     "left 1" },
            { gesture ("left", 2),                     "left 1, left 2, double" },
            { gesture ("left", 1),                     "left 1" },    // a new gesture: not a third click
            { gesture ("right", 1, { "shift", "ctrl" }), "shift+ctrl+right 1" },
            { gesture ("middle", 2, { "alt" }),        "alt+middle 1, alt+middle 2, double" },
        };

        // Each expected text covers one gesture alone, so the cases also show that the counter's
        // log starts afresh with each gesture instead of growing.
        for (auto& c : cases)
        {
            ASSERT_TRUE (app->mouseGesture ("click-counter", c.gesture, first).ok());

            // The gesture runs in a message posted before its answer, so it is over when the next
            // command runs.
            EXPECT_EQ (app->getText ("click-counter", first), juce::String (c.log));
        }
    }

    void aRightClickOpensThePopUpMenuWhoseItemsArePickedThroughSubMenus()
    {
        // With no menu open the choice has to fail. This also shows that no earlier check left a
        // menu behind, which would make the refusals below meaningless.
        EXPECT_EQ (app->choosePopupItem ("First").error, "No pop-up menu is open");
        ASSERT_TRUE (app->mouseGesture ("menu-target", gesture ("right", 1), first).ok());

        struct Case { juce::var item; const char* error; };
        // The error names the step of the path that failed. "Sub/Nope" gets as far as the
        // sub-menu, so the items listed are Item and Other, while "First/Item" stops at First,
        // which has nothing below it.
        const Case refused[] = {
            { "Nope",                         "Pop-up item not found: Nope (items: First, Sub, Disabled)" },
            { "Sub/Nope",                     "Pop-up item not found: Sub/Nope (items: Item, Other)" },
            { "Disabled",                     "Pop-up item is disabled: Disabled" },
            { "First/Item",                   "Pop-up item has no sub-menu: First" },
            { "Sub",                          "Pop-up item opens a sub-menu: Sub" },
            { list ({ "Sub", 3 }), "Invalid argument item: [\"Sub\", 3]" },
            { "",                             "Invalid argument item: \"\"" },
        };

        // All the refusals run against the one menu opened above. If a refused choice closed it,
        // the next case would report that no menu is open instead of its own error. The command is
        // sent directly because an item here can be an array as well as a text.
        for (auto& c : refused)
            EXPECT_EQ (app->send ("choose-popup-item", args ({ { "item", c.item } })).error, juce::String (c.error));

        // The target shows the path of the last choice, so the untouched text proves that no
        // refused item was picked after all.
        EXPECT_EQ (app->getText ("menu-target", first), "No choice");

        // A path as an array of texts works as well as one text.
        ASSERT_TRUE (app->send ("choose-popup-item", args ({ { "item", list ({ "Sub", "Item" }) } })).ok());
        // The menu's result can reach the component after the command has been answered, so the
        // text is waited for instead of read once.
        EXPECT_TRUE (app->waitForText ("menu-target", "Sub/Item", AppDriver::defaultTimeoutMs, first));

        // The successful choice closed the menu, so it takes another right click to open it for an
        // item at the top level.
        ASSERT_TRUE (app->mouseGesture ("menu-target", gesture ("right", 1), first).ok());
        ASSERT_TRUE (app->choosePopupItem ("First").ok());
        EXPECT_TRUE (app->waitForText ("menu-target", "First", AppDriver::defaultTimeoutMs, first));

        // A left click is no pop-up trigger.
        ASSERT_TRUE (app->mouseGesture ("menu-target", gesture ("left", 1), first).ok());
        EXPECT_EQ (app->choosePopupItem ("First").error, "No pop-up menu is open");
    }

    void aComboBoxListIsAPopUpMenuToo()
    {
        ASSERT_TRUE (app->click ("combo", first).ok());

        // The combo box opens its list in a message of its own.
        AppDriver::Reply chosen;
        // The choice is repeated until the list is there. Each attempt stores its reply outside
        // the lambda, so a timeout reports the error of the last attempt.
        EXPECT_TRUE (app->waitUntil ([&] { return (chosen = app->choosePopupItem ("Beta")).ok(); })) << chosen.error;
        EXPECT_TRUE (app->waitForText ("combo", "Beta", AppDriver::defaultTimeoutMs, first));
    }

    void aDragEndsInTheTargetsDropWithinAWindowAndBetweenWindows()
    {
        // A drag that has dropped ends a moment later; a new one from the same source waits for that.
        const auto dragEnded = [] (const juce::String& windowId)
        {
            // The source shows this text again once its drag is over, which makes it the sign that
            // another drag may start.
            return app->waitForText ("drag-source", "Drag me", AppDriver::defaultTimeoutMs, windowId);
        };

        // Source and target are in the same window here: the release names the first window, and
        // so does the last argument, which says where the gesture begins.
        ASSERT_TRUE (app->mouseGesture ("drag-source", dragTo ("drop-target", first), first).ok());
        EXPECT_EQ (app->getText ("drop-target", first), "dropped gestures/drag-source");
        ASSERT_TRUE (dragEnded (first));

        // Across windows the X server's pointer makes the drag, and the program reads it later; the
        // commands after it wait until it has.
        ASSERT_TRUE (app->mouseGesture ("drag-source", dragTo ("drop-target", second), first).ok());
        // The text names the window the drag came from, not the one it was dropped in, so a drop
        // in the second window still reads "gestures".
        EXPECT_EQ (app->getText ("drop-target", second), "dropped gestures/drag-source");
        ASSERT_TRUE (dragEnded (first));

        // The opposite direction. The first window's target still shows the drop from its own
        // window, so only a new drop can change the text to "second/drag-source".
        ASSERT_TRUE (app->mouseGesture ("drag-source", dragTo ("drop-target", first), second).ok());
        EXPECT_EQ (app->getText ("drop-target", first), "dropped second/drag-source");
        EXPECT_TRUE (dragEnded (second));
    }

    void aHoverOnlyButtonIsHoveredAndClickedButAHiddenParentsChildIsRefused()
    {
        // Moves the pointer to a known place away from the hover panel first, since the earlier
        // checks left it wherever their last gesture ended.
        ASSERT_TRUE (app->hover ("menu-target", first).ok());
        EXPECT_FALSE (app->isVisible ("hover-button", first));

        // The button is not visible at this moment, yet the click succeeds: the command has to
        // bring the pointer over it, which makes it appear, before it presses.
        ASSERT_TRUE (app->click ("hover-button", first).ok());
        EXPECT_TRUE (app->waitForText ("hover-button", "Clicked 1", AppDriver::defaultTimeoutMs, first));
        EXPECT_TRUE (app->isVisible ("hover-button", first)) << "the pointer stays where the click left it";

        ASSERT_TRUE (app->hover ("menu-target", first, juce::Point<float> (2.0f, 2.0f)).ok());
        EXPECT_FALSE (app->isVisible ("hover-button", first));
        // Hovering over the panel alone shows the button, without a click.
        ASSERT_TRUE (app->hover ("hover-panel", first).ok());
        EXPECT_TRUE (app->isVisible ("hover-button", first));

        // Hovering can't reveal this component because its parent is hidden, so both commands
        // refuse it, unlike the hover button, which was also invisible before its click.
        EXPECT_EQ (app->click ("hidden-child", first).error, "Component is not showing: hidden-child");
        EXPECT_EQ (app->hover ("hidden-child", first).error, "Component is not showing: hidden-child");
    }

    void theTwoValuesOfARangeSliderAreReadAndSet()
    {
        // Reads the slider's initial values, 20 and 80, so this has to come before the loop below
        // sets others.
        auto range = app->getSliderRange ("range-slider", first);
        ASSERT_TRUE (range.ok()) << range.error;
        EXPECT_EQ ((double) range["min"], 20.0);
        EXPECT_EQ ((double) range["max"], 80.0);

        struct Case { double min, max, expectedMin, expectedMax; };
        // The reply gives the values the slider settled on, not those asked for: 90 and 10 come
        // back as 10 and 90, and -5 and 200 as 0 and 100.
        const Case cases[] = {
            { 30.0, 70.0,  30.0, 70.0 },
            { 90.0, 10.0,  10.0, 90.0 },     // the slider orders them
            { -5.0, 200.0, 0.0,  100.0 },    // and keeps them in its range
        };

        for (auto& c : cases)
        {
            auto reply = app->setSliderRange ("range-slider", c.min, c.max, first);
            ASSERT_TRUE (reply.ok()) << reply.error;
            EXPECT_EQ ((double) reply["min"], c.expectedMin);
            EXPECT_EQ ((double) reply["max"], c.expectedMax);
            // Reads the range again with a separate command, so that the values in the reply are
            // not merely an echo of what the set command computed.
            EXPECT_EQ ((double) app->getSliderRange ("range-slider", first)["max"], c.expectedMax);
        }

        // Two different refusals: a slider with a single value is still a slider but has no range,
        // while a combo box is no slider at all.
        EXPECT_EQ (app->getSliderRange ("value-slider", first).error, "Slider has no range: value-slider");
        EXPECT_EQ (app->getSliderRange ("combo", first).error, "Component is not a slider: combo");
    }

    void unknownNamesAndMalformedArgumentsAreRefusedWithoutHarm()
    {
        // Starts from arguments that name a real, showing component and adds or replaces some, so
        // that the added one is the only reason for a refusal. Every call builds a new object, so
        // no case sees another's properties.
        const auto counter = [] (std::initializer_list<std::pair<const char*, juce::var>> more)
        {
            auto a = args ({ { "window-id", first }, { "component-id", "click-counter" } });

            for (auto& [key, value] : more)
                a.getDynamicObject()->setProperty (key, value);

            return a;
        };

        struct Case { const char* type; juce::var arguments; const char* error; };
        // The error quotes the smallest value at fault: a path of [1, 2] and "x" reports only "x",
        // while a point of [1] is reported whole. Numbers given as text are not converted, so a
        // click count of "2" is refused just like 3. The last case relies on the test body having
        // opened the first window.
        const Case cases[] = {
            { "mouse-gesture",     args ({ { "window-id", "nowhere" }, { "component-id", "click-counter" } }), "Window not found: nowhere" },
            { "mouse-gesture",     args ({ { "component-id", "nothing" } }),                           "Component not found: nothing" },
            { "mouse-gesture",     args ({}),                                                          "Missing argument: component-id" },
            { "mouse-gesture",     args ({ { "window-id", first }, { "component-id", "hidden-child" } }), "Component is not showing: hidden-child" },
            { "mouse-gesture",     counter ({ { "point", "middle" } }),                                "Invalid argument point: \"middle\"" },
            { "mouse-gesture",     counter ({ { "point", list ({ 1 }) } }),            "Invalid argument point: [1]" },
            { "mouse-gesture",     counter ({ { "point", list ({ 1, "2" }) } }),       "Invalid argument point: [1, \"2\"]" },
            { "mouse-gesture",     counter ({ { "button", "fourth" } }),                               "Invalid argument button: \"fourth\"" },
            { "mouse-gesture",     counter ({ { "button", 1 } }),                                      "Invalid argument button: 1" },
            { "mouse-gesture",     counter ({ { "modifiers", list ({ "hyper" }) } }),  "Invalid argument modifiers: [\"hyper\"]" },
            { "mouse-gesture",     counter ({ { "modifiers", "shift" } }),                             "Invalid argument modifiers: \"shift\"" },
            { "mouse-gesture",     counter ({ { "click-count", 3 } }),                                 "Invalid argument click-count: 3" },
            { "mouse-gesture",     counter ({ { "click-count", "2" } }),                               "Invalid argument click-count: \"2\"" },
            { "mouse-gesture",     counter ({ { "path", list ({ list ({ 1, 2 }), "x" }) } }), "Invalid argument path: \"x\"" },
            { "mouse-gesture",     counter ({ { "path", 4 } }),                                        "Invalid argument path: 4" },
            { "mouse-gesture",     counter ({ { "release", "drop-target" } }),                         "Invalid argument release: \"drop-target\"" },
            { "mouse-gesture",     counter ({ { "release", args ({ { "component-id", "nothing" } }) } }), "Component not found: nothing" },
            { "mouse-gesture",     counter ({ { "release", args ({ { "window-id", "nowhere" } }) } }), "Window not found: nowhere" },
            { "mouse-gesture",     counter ({ { "release", args ({ { "component-id", "hidden-child" } }) } }), "Component is not showing: hidden-child" },
            { "mouse-gesture",     counter ({ { "release", args ({ { "point", true } }) } }),          "Invalid argument point: true" },
            { "hover",             args ({ { "window-id", "nowhere" }, { "component-id", "combo" } }), "Window not found: nowhere" },
            { "hover",             args ({ { "component-id", "nothing" } }),                           "Component not found: nothing" },
            { "hover",             counter ({ { "point", list ({}) } }),                "Invalid argument point: []" },
            { "choose-popup-item", args ({}),                                                          "Missing argument: item" },
            { "choose-popup-item", args ({ { "item", 7 } }),                                           "Invalid argument item: 7" },
            { "get-slider-range",  args ({ { "component-id", "nothing" } }),                           "Component not found: nothing" },
            { "get-slider-range",  args ({ { "window-id", "nowhere" }, { "component-id", "range-slider" } }), "Window not found: nowhere" },
            { "set-slider-range",  args ({ { "component-id", "range-slider" }, { "min", 1 } }),        "Missing argument: max" },
            { "set-slider-range",  args ({ { "component-id", "range-slider" }, { "min", "a" }, { "max", 2 } }), "Invalid argument min: \"a\"" },
            { "set-slider-range",  args ({ { "component-id", "nothing" }, { "min", 1 }, { "max", 2 } }), "Component not found: nothing" },
            { "open-test-window",  args ({}),                                                          "Missing argument: window-id" },
            { "open-test-window",  args ({ { "window-id", first } }),                                  "Window is already open: gestures" },
        };

        // Kept for comparison after the loop, because the counter still shows what an earlier
        // check's gesture logged.
        const auto logBefore = app->getText ("click-counter", first);

        for (auto& c : cases)
        {
            auto reply = app->send (c.type, c.arguments);
            // Checked apart from success, so that a command that got no answer is told from one
            // that was answered with a refusal.
            EXPECT_TRUE (reply.received) << c.type << " " << c.error;
            EXPECT_FALSE (reply.success) << c.type << " " << c.error;
            EXPECT_EQ (reply.error, juce::String (c.error)) << c.type;
        }

        EXPECT_EQ (app->getText ("click-counter", first), logBefore) << "no refused gesture reached the component";
        EXPECT_TRUE (app->isRunning());
    }
}

//==============================================================================
// One start of the program serves every check: it opens two of the kit's test windows side by side, and
// the checks drive their components.
TEST (GestureCommands, EveryGestureCommandOnTheKitsTestWindows)
{
    AppDriver driver;
    // The checks take no parameters and reach the program through this pointer, so it has to be
    // set before the first one runs.
    app = &driver;
    // Written before the start, so that the program finds the settings when it launches.
    SettingsXml::write (driver.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (driver.start ({ "splash" })) << driver.getError() << driver.getProgramOutput();

    // Both windows have to be open before the checks run: the drags go from one to the other, in
    // both directions.
    ASSERT_TRUE (driver.openTestWindow (first, { 40, 40 }).ok());
    ASSERT_TRUE (driver.openTestWindow (second, { 600, 40 }).ok());

    const std::pair<const char*, void (*)()> checks[] = {
        { "pressesCarryTheirButtonModifiersAndClickCount", pressesCarryTheirButtonModifiersAndClickCount },
        { "aRightClickOpensThePopUpMenuWhoseItemsArePickedThroughSubMenus", aRightClickOpensThePopUpMenuWhoseItemsArePickedThroughSubMenus },
        { "aComboBoxListIsAPopUpMenuToo", aComboBoxListIsAPopUpMenuToo },
        { "aDragEndsInTheTargetsDropWithinAWindowAndBetweenWindows", aDragEndsInTheTargetsDropWithinAWindowAndBetweenWindows },
        { "aHoverOnlyButtonIsHoveredAndClickedButAHiddenParentsChildIsRefused", aHoverOnlyButtonIsHoveredAndClickedButAHiddenParentsChildIsRefused },
        { "theTwoValuesOfARangeSliderAreReadAndSet", theTwoValuesOfARangeSliderAreReadAndSet },
        { "unknownNamesAndMalformedArgumentsAreRefusedWithoutHarm", unknownNamesAndMalformedArgumentsAreRefusedWithoutHarm },
    };

    for (auto& [name, check] : checks)
    {
        // Adds the check's name to each failure reported inside it, as all of them run in a single
        // test.
        SCOPED_TRACE (name);
        // A fatal assertion inside a check returns from that check only, so the remaining ones
        // still run. The assertion after it ends the test if the program has died, since every
        // later command would fail as well.
        check();
        ASSERT_TRUE (driver.isRunning()) << driver.getProgramOutput();
    }

    EXPECT_TRUE (driver.quit().ok());
    // Quitting must also end the process with exit code 0, so a crash during shutdown fails the
    // test.
    EXPECT_EQ (driver.waitForExit (AppDriver::exitTimeoutMs), 0);
    // The driver is destroyed when the test body returns, so the pointer is cleared once the last
    // check is done.
    app = nullptr;
}
