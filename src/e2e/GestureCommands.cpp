/*
 * Runs commands that press, drag and hover with the pointer, choose items in open pop-up menus,
 * read and set two-value sliders, and open test windows. The entry point picks a function by the
 * command's type; that function checks the arguments, finds the component through CommandTarget,
 * and answers with data or with the reason it refused. A mouse gesture is only checked before the
 * answer and performed in a message posted after it, while hovering, menu choices and slider
 * changes happen before the answer is returned. The open test windows are the state kept from one
 * command to the next.
 */
#include "e2e/GestureCommands.h"

#include "e2e/CommandTarget.h"
#include "e2e/ComponentFinder.h"
#include "e2e/PointerGestures.h"

namespace vadozurev::e2e
{

namespace
{
    // A juce::var would convert the text "5" or the value true to a number without complaint, so
    // the type itself is tested: 5 and 5.5 pass, "5" and true do not.
    bool isNumber (const juce::var& value)
    {
        return value.isInt() || value.isInt64() || value.isDouble();
    }

    // The value is quoted as JSON on one line, so a text keeps its quotes: a button of "up" gives:
    // Invalid argument button: "up".
    juce::String invalidArgument (const juce::String& name, const juce::var& value)
    {
        return "Invalid argument " + name + ": " + juce::JSON::toString (value, true);
    }

    /** Reads a gesture's arguments; the first fault found is kept in error. */
    struct GestureReader
    {
        // Empty while no fault was found. The readers below return a usable default even after a
        // fault, so a caller must test this before acting on what they returned.
        juce::String error;

        void fail (const juce::String& name, const juce::var& value)
        {
            if (error.isEmpty())
                error = invalidArgument (name, value);
        }

        /** A point [x, y] of the component, or its centre when the argument is left out. */
        juce::Point<float> point (const Command& command, const char* name, juce::Component& component)
        {
            auto value = command.getArgument (name);
            return value.isVoid() ? component.getLocalBounds().getCentre().toFloat() : point (name, value);
        }

        // Takes exactly two numbers: [10, 20.5] gives the point (10, 20.5), while [10] or ["10",
        // 20] records a fault and gives (0, 0). The point is not compared with the component's
        // bounds here.
        juce::Point<float> point (const juce::String& name, const juce::var& value)
        {
            auto* array = value.getArray();

            // The order matters: the null and size tests must come before the elements are
            // touched, since getReference needs a valid index.
            if (array == nullptr || array->size() != 2 || ! isNumber (array->getReference (0)) || ! isNumber (array->getReference (1)))
            {
                fail (name, value);
                return juce::Point<float>();
            }

            return { (float) (double) array->getReference (0), (float) (double) array->getReference (1) };
        }

        // Gives no points when the argument is left out. A malformed item still adds (0, 0) to the
        // list, but the fault it records makes the caller refuse the whole gesture.
        juce::Array<juce::Point<float>> path (const Command& command)
        {
            auto value = command.getArgument ("path");
            juce::Array<juce::Point<float>> points;

            if (value.isVoid())
                return points;

            if (! value.isArray())
            {
                fail ("path", value);
                return points;
            }

            for (auto& item : *value.getArray())
                points.add (point ("path", item));

            return points;
        }

        // Left when the argument is left out. Names match exactly, so "Left" is a fault.
        juce::ModifierKeys::Flags button (const Command& command)
        {
            auto value = command.getArgument ("button");
            auto name = value.toString();

            if (value.isVoid() || (value.isString() && name == "left"))   return juce::ModifierKeys::leftButtonModifier;
            if (value.isString() && name == "right")                      return juce::ModifierKeys::rightButtonModifier;
            if (value.isString() && name == "middle")                     return juce::ModifierKeys::middleButtonModifier;

            fail ("button", value);
            return juce::ModifierKeys::leftButtonModifier;
        }

        // Combines the named keys as bit flags, so a repeated name changes nothing and an empty
        // array means no keys. One unknown name is a fault that quotes the whole array.
        juce::ModifierKeys keys (const Command& command)
        {
            auto value = command.getArgument ("modifiers");
            int flags = 0;

            if (value.isVoid())
                return {};

            if (! value.isArray())
            {
                fail ("modifiers", value);
                return juce::ModifierKeys();
            }

            for (auto& item : *value.getArray())
            {
                auto name = item.toString();

                if (item.isString() && name == "shift")      flags |= juce::ModifierKeys::shiftModifier;
                else if (item.isString() && name == "ctrl")  flags |= juce::ModifierKeys::ctrlModifier;
                else if (item.isString() && name == "alt")   flags |= juce::ModifierKeys::altModifier;
                else fail ("modifiers", value);
            }

            return juce::ModifierKeys (flags);
        }

        int clickCount (const Command& command)
        {
            auto value = command.getArgument ("click-count");

            if (value.isVoid())
                return 1;

            // Only an integer passes: 2 is a double click, while 2.0 is held as a double and is
            // refused, as are 0 and 3.
            if (! value.isInt() || ((int) value != 1 && (int) value != 2))
            {
                fail ("click-count", value);
                return 1;
            }

            return (int) value;
        }
    };

    /** Finds where the gesture's button is released: the release argument's component, or else the
        pressed one.
    */
    Response readRelease (const Command& command, juce::Component& pressed, GestureReader& reader,
                          PointerGestures::Gesture& gesture)
    {
        auto value = command.getArgument ("release");

        // Without the argument the gesture's release fields are left as they were constructed.
        if (value.isVoid())
            return Response::ok();

        if (value.getDynamicObject() == nullptr)
            return Response::fail (invalidArgument ("release", value));

        // Wrapping the nested object as a command of its own lets the same component lookup and
        // point reading serve it as serve the outer command.
        Command release ("release", value);
        auto* component = &pressed;

        // With neither id the pressed component stays the target: { "point": [50, 5] } releases at
        // (50, 5) of the component that was pressed.
        if (release.getString ("component-id").isNotEmpty() || release.getString ("window-id").isNotEmpty())
        {
            auto target = CommandTarget::find (release);

            if (target.component == nullptr)
                return Response::fail (target.error);

            if (! target.component->isShowing())
                return Response::fail ("Component is not showing: " + CommandTarget::describe (release));

            component = target.component;
        }

        gesture.releaseComponent = component;
        // A malformed point is only recorded in the reader, and this function still answers ok.
        // The caller therefore has to test the reader's error after this call, not before.
        gesture.releasePoint = reader.point (release, "point", *component);
        return Response::ok();
    }

    // Every check is made before the gesture is posted, because once the answer has gone a fault
    // can no longer be reported to the sender.
    Response mouseGesture (const Command& command)
    {
        return CommandTarget::withReachableComponent<juce::Component> (command, "a component", [&] (juce::Component& component)
        {
            // One reader serves all the arguments, so the reading order below decides which of
            // several faults is reported.
            GestureReader reader;
            PointerGestures::Gesture gesture;
            gesture.pressComponent = &component;
            gesture.pressPoint = reader.point (command, "point", component);
            gesture.button = reader.button (command);
            gesture.keys = reader.keys (command);
            gesture.clickCount = reader.clickCount (command);
            gesture.path = reader.path (command);

            // A release that is no object, or whose component is not found or not showing, is
            // answered at once, ahead of a fault the reader may already hold.
            if (auto release = readRelease (command, component, reader, gesture); ! release.isSuccess())
                return release;

            if (reader.error.isNotEmpty())
                return Response::fail (reader.error);

            // Asked last, when all the gesture's fields are filled in and known to be well formed.
            // An empty reason means that it can be performed.
            if (auto reason = PointerGestures::whyImpossible (gesture); reason.isNotEmpty())
                return Response::fail (reason);

            // The gesture is captured by value, since the local one is gone by the time the
            // message runs.
            CommandTarget::postAfterAnswer ([gesture]
            {
                // The answer has gone: a component deleted meanwhile ends the gesture unseen.
                PointerGestures::perform (gesture);
            });

            // Means that the gesture was accepted, not that it has finished; its effect shows only
            // after the posted message has run.
            return Response::ok();
        });
    }

    // Unlike a mouse gesture, the hover is carried out before the answer is returned.
    Response hover (const Command& command)
    {
        return CommandTarget::withComponent<juce::Component> (command, "a component", [&] (juce::Component& component)
        {
            auto* parent = component.getParentComponent();

            // A component hidden until the pointer is over it can be hovered where it will appear.
            if (! component.isShowing() && (parent == nullptr || ! parent->isShowing()))
                return Response::fail ("Component is not showing: " + CommandTarget::describe (command));

            GestureReader reader;
            auto point = reader.point (command, "point", component);

            if (reader.error.isNotEmpty())
                return Response::fail (reader.error);

            PointerGestures::hover (component, point);
            return Response::ok();
        });
    }

    //==============================================================================
    juce::AccessibilityHandler* handlerWithRole (juce::Component& component, juce::AccessibilityRole role)
    {
        // A component that is not showing gives null just as one without a handler or with another
        // role does, so callers have a single case to test.
        auto* handler = component.isShowing() ? component.getAccessibilityHandler() : nullptr;
        return handler != nullptr && handler->getRole() == role ? handler : nullptr;
    }

    /** The pop-up menus and combo-box lists open now (a combo box's list is a pop-up menu too). */
    juce::Array<juce::Component*> findOpenMenus()
    {
        juce::Array<juce::Component*> menus;

        ComponentFinder().visit ([&] (juce::Component& c)
        {
            if (handlerWithRole (c, juce::AccessibilityRole::popupMenu) != nullptr)
                menus.add (&c);

            // Returning false keeps the visit going, so that a menu and the sub-menus open beside
            // it are all collected.
            return false;
        });

        return menus;
    }

    /** The items of these menus with the given text; every text seen is added to seen. */
    juce::AccessibilityHandler* findItem (const juce::Array<juce::Component*>& menus, const juce::String& text,
                                          juce::StringArray& seen)
    {
        // The first match in menu order wins, but the loops run on after it so that seen lists
        // every title for the caller's error message.
        juce::AccessibilityHandler* found = nullptr;

        for (auto* menu : menus)
        {
            for (auto* child : menu->getChildren())
            {
                // JUCE leaves the role of a disabled item "ignored", yet it keeps its title.
                auto* item = handlerWithRole (*child, juce::AccessibilityRole::menuItem);

                // Finding disabled items too lets the caller answer that an item is disabled
                // instead of claiming that it does not exist.
                if (item == nullptr)
                    item = handlerWithRole (*child, juce::AccessibilityRole::ignored);

                // Entries without a title cannot be named by a command.
                if (item == nullptr || item->getTitle().isEmpty())
                    continue;

                seen.addIfNotAlreadyThere (item->getTitle());

                if (found == nullptr && item->getTitle() == text)
                    found = item;
            }
        }

        return found;
    }

    /** The texts of an item argument: one text, or an array of texts; empty when it is malformed. */
    juce::StringArray readItemTexts (const juce::var& value)
    {
        // "First" gives one text and ["Sub", "Item"] gives two; any other kind of value gives
        // none.
        juce::StringArray texts;

        if (value.isString())
            texts.add (value.toString());
        else if (auto* array = value.getArray())
            for (auto& text : *array)
                texts.add (text.isString() ? text.toString() : juce::String());

        // An array element that is not a text was added as an empty one above, so this single test
        // refuses both such elements and texts that are really empty.
        return texts.contains ({}) ? juce::StringArray() : texts;
    }

    /** One text names the path of its parts between "/", unless an open item has the whole text. */
    juce::StringArray splitPath (const juce::StringArray& texts, const juce::Array<juce::Component*>& menus)
    {
        juce::StringArray ignored;

        // An array of several texts is never split, so it can name items that contain "/". A
        // single text such as "Sub/Item" becomes Sub and Item only if no open menu has an item
        // titled "Sub/Item".
        if (texts.size() != 1 || findItem (menus, texts[0], ignored) != nullptr)
            return texts;

        return juce::StringArray::fromTokens (texts[0], "/", {});
    }

    // Walks down the open menus one level for each part of the path. For "Sub/Item" the first
    // round presses Sub and narrows the menus to the sub-menu that opened; the second finds Item
    // there, presses it and stops. Levels opened before a failure are not closed again here.
    Response choosePopupItem (const Command& command)
    {
        auto value = command.getArgument ("item");

        if (value.isVoid())
            return Response::fail ("Missing argument: item");

        auto texts = readItemTexts (value);

        if (texts.isEmpty())
            return Response::fail (invalidArgument ("item", value));

        auto menus = findOpenMenus();

        if (menus.isEmpty())
            return Response::fail ("No pop-up menu is open");

        auto path = splitPath (texts, menus);

        for (int level = 0; level < path.size(); ++level)
        {
            const bool isLast = level == path.size() - 1;
            // The path walked so far, for the messages: for a/b/c this is "a/b" at level 1.
            auto named = path.joinIntoString ("/", 0, level + 1);
            juce::StringArray seen;
            auto* item = findItem (menus, path[level], seen);

            if (item == nullptr)
                return Response::fail ("Pop-up item not found: " + named + " (items: " + seen.joinIntoString (", ") + ")");

            // The last item must not open a sub-menu and the earlier ones must, so equality is the
            // fault in both cases: true and last, or false and not last.
            if (item->getCurrentState().isExpandable() == isLast)
                return Response::fail ((isLast ? "Pop-up item opens a sub-menu: " : "Pop-up item has no sub-menu: ") + named);

            // The item's own accessibility action: it opens a sub-menu at once, and picks an item as a
            // user's click does, with the menu's callback following in a message of its own.
            // Safe pointers, since a sub-menu opened before is deleted and its memory may hold the new one.
            juce::Array<juce::Component::SafePointer<juce::Component>> before;

            // Has to be noted before the press, because the press itself opens the sub-menu that
            // is looked for afterwards.
            for (auto* menu : findOpenMenus())
                before.add (menu);

            // invoke returns false when the item offers no press action, which is how a disabled
            // item shows itself here.
            if (! item->getActions().invoke (juce::AccessibilityActionType::press))
                return Response::fail ("Pop-up item is disabled: " + named);

            if (isLast)
                break;

            menus = findOpenMenus();
            // What remains was opened by the press: with the main menu open before, and the main
            // menu and Sub open now, only Sub is left. The next part is then searched for there
            // alone, so an equal title in the parent cannot match.
            menus.removeIf ([&before] (juce::Component* menu) { return before.contains (menu); });

            if (menus.isEmpty())
                return Response::fail ("Pop-up sub-menu did not open: " + named);
        }

        return Response::ok();
    }

    //==============================================================================
    Response sliderRange (juce::Slider& slider)
    {
        // Read back from the slider, so after a change the answer holds the values it accepted,
        // which may differ from those asked for.
        return Response::ok ({ { "min", slider.getMinValue() }, { "max", slider.getMaxValue() } });
    }

    template <typename Function>
    Response withRangeSlider (const Command& command, Function&& function)
    {
        return CommandTarget::withComponent<juce::Slider> (command, "a slider", [&] (juce::Slider& slider)
        {
            // JUCE's minimum and maximum values belong only to sliders of these two styles, so
            // others are refused before function runs.
            if (! slider.isTwoValue() && ! slider.isThreeValue())
                return Response::fail ("Slider has no range: " + CommandTarget::describe (command));

            return function (slider);
        });
    }

    Response getSliderRange (const Command& command)
    {
        return withRangeSlider (command, sliderRange);
    }

    Response setSliderRange (const Command& command)
    {
        // Both arguments are checked before the slider is looked for, so a missing min is reported
        // even when the component-id is wrong too.
        for (auto name : { "min", "max" })
        {
            auto value = command.getArgument (name);

            if (value.isVoid())
                return Response::fail ("Missing argument: " + juce::String (name));

            if (! isNumber (value))
                return Response::fail (invalidArgument (name, value));
        }

        return withRangeSlider (command, [&command] (juce::Slider& slider)
        {
            // Reading the range does without this test; changing it is held to the same
            // reachability as a user's action.
            if (auto reason = CommandTarget::whyUnreachable (slider, command); reason.isNotEmpty())
                return Response::fail (reason);

            // Both ends are set in one call because each limits the other: going from 20..80 to
            // 85..95 by moving the lower end first would stop it at 80. The synchronous
            // notification runs the listeners before the range is read back.
            slider.setMinAndMaxValues (command.getDouble ("min"), command.getDouble ("max"), juce::sendNotificationSync);
            return sliderRange (slider);
        });
    }
}

//==============================================================================
GestureCommands::GestureCommands() = default;
// Deletes the test windows still held in testWindows, which owns them.
GestureCommands::~GestureCommands() = default;

Response GestureCommands::openTestWindow (const Command& command)
{
    auto windowId = command.getString ("window-id");

    if (windowId.isEmpty())
        return Response::fail ("Missing argument: window-id");

    // Commands pick a window by its id, so two windows with the same one could not be told apart.
    for (auto* window : testWindows)
        if (window->getWindowId() == windowId)
            return Response::fail ("Window is already open: " + windowId);

    testWindows.add (new GestureTestWindow (windowId, { command.getInt ("x"), command.getInt ("y") }));
    return Response::ok();
}

// An empty result means that the type is unknown here; a known type that fails still gives a
// Response, so the caller can tell the two apart.
std::optional<Response> GestureCommands::process (const Command& command)
{
    JUCE_ASSERT_MESSAGE_THREAD

    using Run = Response (*) (const Command&);
    // Holds plain functions only. Opening a test window needs the member testWindows, so that type
    // is tested separately after the loop.
    static const std::pair<const char*, Run> commands[] =
    {
        { "mouse-gesture",     mouseGesture },
        { "hover",             hover },
        { "choose-popup-item", choosePopupItem },
        { "get-slider-range",  getSliderRange },
        { "set-slider-range",  setSliderRange },
    };

    for (auto& [type, run] : commands)
        if (command.getType() == type)
            return run (command);

    if (command.getType() == "open-test-window")
        return openTestWindow (command);

    return std::nullopt;
}

} // namespace vadozurev::e2e
