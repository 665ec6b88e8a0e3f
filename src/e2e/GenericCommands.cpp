/*
 * Answers the test driver's built-in commands by looking up the command type in a table and
 * running the function beside it; types not in the table go on to gestureCommands. Functions that
 * only read use withComponent or a ComponentFinder, so they work on hidden components too, while
 * those that act on a named component use withReachableComponent and refuse what the user could
 * not operate. Clicks, keys, menu items and quitting are posted, so their answer says that the
 * action was accepted, not that it has finished.
 */
#include "e2e/GenericCommands.h"

#include "e2e/CommandTarget.h"
#include "e2e/ComponentFinder.h"
#include "e2e/PointerGestures.h"

namespace vadozurev::e2e
{

namespace
{
    //==============================================================================
    Response clickComponent (const Command& command)
    {
        // The hover comes first because withReachableComponent looks the component up again and
        // tests it afterwards, so anything the hover changed counts. A component that is not found
        // is left for that second lookup to report.
        if (auto target = CommandTarget::find (command); target.component != nullptr)
            PointerGestures::hoverToReveal (*target.component);

        return CommandTarget::withReachableComponent<juce::Component> (command, "a component", [] (juce::Component& component)
        {
            // A button clicks itself through a posted message; anything else gets the mouse events that a
            // click at its centre would give.
            if (auto* button = dynamic_cast<juce::Button*> (&component))
            {
                button->triggerClick();
                return Response::ok();
            }

            PointerGestures::Gesture click;
            click.pressComponent = &component;
            // The point is relative to the component itself: one of 80 by 24 is pressed at (40,
            // 12).
            click.pressPoint = component.getLocalBounds().getCentre().toFloat();
            CommandTarget::postAfterAnswer ([click] { PointerGestures::perform (click); });
            return Response::ok();
        });
    }

    //==============================================================================
    /** The character that typing the key inserts, for keys that insert one. */
    juce::juce_wchar textCharacterFor (const juce::KeyPress& key)
    {
        auto modifiers = key.getModifiers();
        auto code = key.getKeyCode();

        // Only printable ASCII without Ctrl, Alt or Command inserts text. Other keys, such as the
        // arrows, get 0 and act by their key code alone.
        if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || code < ' ' || code > '~')
            return 0;

        auto character = (juce::juce_wchar) code;
        // JUCE parses a letter to its upper-case key code, so "a" arrives as 'A' and becomes 'a'
        // here, while "shift + a" stays 'A'.
        return modifiers.isShiftDown() ? juce::CharacterFunctions::toUpperCase (character)
                                       : juce::CharacterFunctions::toLowerCase (character);
    }

    Response keyPress (const Command& command)
    {
        auto description = command.getString ("key");
        auto parsed = juce::KeyPress::createFromDescription (description);

        if (description.isEmpty() || ! parsed.isValid())
            return Response::fail ("Invalid key: " + description);

        // The parsed key has a code and modifiers but no text character, and a text editor inserts
        // the text character. Without this step, letters would reach the editor and type nothing.
        juce::KeyPress key (parsed.getKeyCode(), parsed.getModifiers(), textCharacterFor (parsed));

        auto sendTo = [key] (juce::Component& receiver, bool focusFirst)
        {
            // The receiver may be deleted between the answer and the posted action, so it is held
            // by a SafePointer and tested again when the action runs.
            CommandTarget::postAfterAnswer ([key, focusFirst, safe = juce::Component::SafePointer<juce::Component> (&receiver)]
            {
                if (safe == nullptr)
                    return;

                if (focusFirst)
                    safe->grabKeyboardFocus();

                // The peer gives the key to whichever component has the keyboard focus, not to the
                // receiver as such. That is why a named component grabs the focus first.
                if (auto* peer = safe->getPeer())
                    peer->handleKeyPress (key);
            });

            return Response::ok();
        };

        if (command.getString ("component-id").isNotEmpty())
            return CommandTarget::withReachableComponent<juce::Component> (command, "a component",
                                                            [&] (juce::Component& c) { return sendTo (c, true); });

        ComponentFinder finder (command.getString ("window-id"));

        if (! finder.foundWindow())
            return Response::fail (CommandTarget::windowNotFound (command));

        // Without a named window the key goes where the user's typing would go.
        auto* receiver = command.getString ("window-id").isEmpty() ? juce::Component::getCurrentlyFocusedComponent() : nullptr;

        // Used when a window was named, and also when nothing has the focus. In the second case
        // getWindow gives the front-most showing window.
        if (receiver == nullptr)
            receiver = finder.getWindow();

        // Tested before posting, because the posted action has no way left to report a failure.
        if (receiver == nullptr || receiver->getPeer() == nullptr)
            return Response::fail ("No window to receive the key: " + description);

        return sendTo (*receiver, false);
    }

    //==============================================================================
    Response getScreenshot (const Command& command)
    {
        auto takeScreenshot = [&command] (juce::Component& component)
        {
            // A scale of 1.0 gives one image pixel per unit of component size, so a component of
            // 200 by 100 answers with that width and height on a scaled display too.
            auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

            if (! image.isValid())
                return Response::fail ("Component has no area to take a screenshot of");

            juce::MemoryOutputStream png;
            juce::PNGImageFormat().writeImageToStream (image, png);

            auto path = command.getString ("path");

            // The file is written only when a path is given. A relative path starts at the working
            // directory and an absolute one is used as it is; the image goes into the answer in
            // both cases.
            if (path.isNotEmpty()
                && ! juce::File::getCurrentWorkingDirectory().getChildFile (path).replaceWithData (png.getData(), png.getDataSize()))
                return Response::fail ("Could not write the screenshot to " + path);

            return Response::ok ({ { "image", juce::Base64::toBase64 (png.getData(), png.getDataSize()) },
                                   { "width", image.getWidth() },
                                   { "height", image.getHeight() } });
        };

        if (command.getString ("component-id").isNotEmpty())
            return CommandTarget::withComponent<juce::Component> (command, "a component", takeScreenshot);

        ComponentFinder finder (command.getString ("window-id"));

        if (auto* window = finder.getWindow())
            return takeScreenshot (*window);

        // foundWindow is true here only when no window was named, which means that no window is
        // showing.
        return Response::fail (finder.foundWindow() ? juce::String ("No window to take a screenshot of")
                                                    : CommandTarget::windowNotFound (command));
    }

    /** Where the component (or the window) is on the screen, for tests that click with the X server's
        own pointer. */
    Response getScreenBounds (const Command& command)
    {
        const auto answer = [] (juce::Component& component)
        {
            // These are screen coordinates, not positions within the parent component.
            const auto bounds = component.getScreenBounds();
            return Response::ok ({ { "x", bounds.getX() }, { "y", bounds.getY() },
                                   { "width", bounds.getWidth() }, { "height", bounds.getHeight() } });
        };

        if (command.getString ("component-id").isNotEmpty())
            return CommandTarget::withComponent<juce::Component> (command, "a component", answer);

        ComponentFinder finder (command.getString ("window-id"));

        if (auto* window = finder.getWindow())
            return answer (*window);

        return Response::fail (CommandTarget::windowNotFound (command));
    }

    /** Answers with one flag of the named component. */
    Response readFlag (const Command& command, const char* key, bool (juce::Component::* flag)() const)
    {
        return CommandTarget::withComponent<juce::Component> (command, "a component", [&] (juce::Component& component)
        {
            return Response::ok ({ { key, (component.*flag)() } });
        });
    }

    Response getComponentVisibility (const Command& command)
    {
        // isShowing also needs every parent to be visible, so a visible button on a hidden page
        // answers false.
        return readFlag (command, "visible", &juce::Component::isShowing);
    }

    Response getComponentEnablement (const Command& command)
    {
        // A component inside a disabled parent counts as disabled as well.
        return readFlag (command, "enabled", &juce::Component::isEnabled);
    }

    Response getComponentText (const Command& command)
    {
        return CommandTarget::withComponent<juce::Component> (command, "a component", [&command] (juce::Component& component)
        {
            auto textResponse = [] (const juce::String& text) { return Response::ok ({ { "text", text } }); };

            if (auto* button = dynamic_cast<juce::Button*> (&component))
                return textResponse (button->getButtonText());

            if (auto* label = dynamic_cast<juce::Label*> (&component))
                return textResponse (label->getText());

            if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
                return textResponse (editor->getText());

            if (auto* comboBox = dynamic_cast<juce::ComboBox*> (&component))
                return textResponse (comboBox->getText());

            // JUCE describes an alert window as "Title. Message".
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (&component))
                return textResponse (alert->getDescription());

            // Has to come after the AlertWindow test: an alert window is a TopLevelWindow too and
            // would answer with its name alone, without the message.
            if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&component))
                return textResponse (window->getName());

            return Response::fail ("Component has no text: " + CommandTarget::describe (command));
        });
    }

    Response getFocusComponent (const Command&)
    {
        // The focus is often on an inner part without a test-id, so the nearest parent that has
        // one is named.
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            if (auto id = ComponentFinder::getTestId (*c); id.isNotEmpty())
                return Response::ok ({ { "component-id", id } });

        // Having no focused component with an id is a valid answer with an empty text, not a
        // failure.
        return Response::ok ({ { "component-id", juce::String() } });
    }

    Response getComponentCount (const Command& command)
    {
        ComponentFinder finder (command.getString ("window-id"));

        if (! finder.foundWindow())
            return Response::fail (CommandTarget::windowNotFound (command));

        // A count of 0 is a success, so a test can check that something is absent. Hidden
        // components count too, and without a component-id everything that has a test-id is
        // counted.
        return Response::ok ({ { "count", finder.countComponents (command.getString ("component-id")) } });
    }

    Response grabFocus (const Command& command)
    {
        return CommandTarget::withReachableComponent<juce::Component> (command, "a component", [&command] (juce::Component& component)
        {
            component.grabKeyboardFocus();

            // Passing true also accepts the focus on a child, as components may hand it on to an
            // inner part.
            if (! component.hasKeyboardFocus (true))
                return Response::fail ("Component could not take the keyboard focus: " + CommandTarget::describe (command));

            return Response::ok();
        });
    }

    Response quit (const Command&)
    {
        if (juce::JUCEApplicationBase::getInstance() == nullptr)
            return Response::fail ("No application to quit");

        // The application's own quit request, so that its questions and shut-down order run.
        CommandTarget::postAfterAnswer ([]
        {
            // Looked up again, as the application object may be gone by the time this runs.
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        });

        return Response::ok();
    }

    //==============================================================================
    std::optional<juce::PopupMenu::Item> findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        // Passing true makes the iterator enter submenus, so an item is found at any depth by its
        // own text. When two items share a text, the first one in menu order is taken.
        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        {
            auto& item = items.getItem();

            // An entry that opens a submenu cannot be picked itself. The item is returned as a
            // copy, because the caller's menu is a temporary that ends with the lookup.
            if (item.text == text && ! item.isSeparator && ! item.isSectionHeader && item.subMenu == nullptr)
                return item;
        }

        return std::nullopt;
    }

    Response invokeMenu (const Command& command)
    {
        auto menuName = command.getString ("menu");
        auto itemText = command.getString ("item");
        ComponentFinder finder (command.getString ("window-id"));

        if (! finder.foundWindow())
            return Response::fail (CommandTarget::windowNotFound (command));

        juce::MenuBarComponent* menuBar = nullptr;
        int menuIndex = -1;

        finder.visit ([&] (juce::Component& c)
        {
            // Both variables are set anew for each component, so when the walk stops they belong
            // to the same menu bar. With the menus File and Edit, "Edit" gives index 1. If no bar
            // has the menu, the index ends as -1 and menuBar must not be used.
            menuBar = dynamic_cast<juce::MenuBarComponent*> (&c);
            menuIndex = (menuBar != nullptr && menuBar->getModel() != nullptr)
                          ? menuBar->getModel()->getMenuBarNames().indexOf (menuName)
                          : -1;
            return menuIndex >= 0;
        });

        if (menuIndex < 0)
            return Response::fail ("Menu not found: " + menuName);

        auto item = findMenuItem (menuBar->getModel()->getMenuForIndex (menuIndex, menuName), itemText);

        if (! item.has_value())
            return Response::fail ("Menu item not found: " + menuName + " > " + itemText);

        // The posted code below calls the action directly and would run it for a disabled item as
        // well, so the state is tested here.
        if (! item->isEnabled)
            return Response::fail ("Menu item is disabled: " + menuName + " > " + itemText);

        // What the menu bar does when the user picks the item: its action, its command, then the model.
        CommandTarget::postAfterAnswer ([action = item->action, commandManager = item->commandManager, itemId = item->itemID,
                          menuIndex, safeMenuBar = juce::Component::SafePointer<juce::MenuBarComponent> (menuBar)]
        {
            if (action != nullptr)
                action();

            // An item with id 0 has only its action; there is no command or model choice to
            // report.
            if (itemId == 0)
                return;

            if (commandManager != nullptr)
            {
                juce::ApplicationCommandTarget::InvocationInfo info (itemId);
                info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
                // Passing true makes the command manager run the command asynchronously, so the
                // model may be told of the choice before the command has run.
                commandManager->invoke (info, true);
            }

            // The action may have closed the window that held the menu bar, or changed its model,
            // so both are tested again.
            if (safeMenuBar != nullptr && safeMenuBar->getModel() != nullptr)
                safeMenuBar->getModel()->menuItemSelected (itemId, menuIndex);
        });

        return Response::ok();
    }

    //==============================================================================
    Response getSliderValue (const Command& command)
    {
        return CommandTarget::withComponent<juce::Slider> (command, "a slider", [] (juce::Slider& slider)
        {
            return Response::ok ({ { "value", slider.getValue() } });
        });
    }

    Response setSliderValue (const Command& command)
    {
        // A missing argument reads as 0, which would move the slider without a word, so absence is
        // tested on the raw argument.
        if (command.getArgument ("value").isVoid())
            return Response::fail ("Missing argument: value");

        return CommandTarget::withReachableComponent<juce::Slider> (command, "a slider", [&command] (juce::Slider& slider)
        {
            // The slider fits the value to its range and interval, so the answer carries the value
            // it really took: with a range of 0 to 10 in steps of 1, 12.7 becomes 10. The
            // synchronous notification lets listeners react before the answer is made.
            slider.setValue (command.getDouble ("value"), juce::sendNotificationSync);
            return Response::ok ({ { "value", slider.getValue() } });
        });
    }

    Response setTextEditorText (const Command& command)
    {
        return CommandTarget::withReachableComponent<juce::TextEditor> (command, "a text editor", [&command] (juce::TextEditor& editor)
        {
            // setText changes a read-only editor too, so the refusal a user would meet has to be
            // made here.
            if (editor.isReadOnly())
                return Response::fail ("Text editor is read-only: " + CommandTarget::describe (command));

            // A missing "text" reads as empty and clears the editor. Passing true tells the
            // editor's listeners of the change, and the text is read back because the editor has
            // the last word on what it holds.
            editor.setText (command.getString ("text"), true);
            return Response::ok ({ { "text", editor.getText() } });
        });
    }

    //==============================================================================
    struct Entry
    {
        const char* type;
        Response (*run) (const Command&);
    };

    // A new command needs a function with this signature and a row here. The first row with an
    // equal type is run, so a type must appear only once.
    constexpr Entry commands[] =
    {
        { "click-component",          clickComponent },
        { "key-press",                keyPress },
        { "get-screenshot",           getScreenshot },
        { "get-screen-bounds",        getScreenBounds },
        { "get-component-visibility", getComponentVisibility },
        { "get-component-enablement", getComponentEnablement },
        { "get-component-text",       getComponentText },
        { "get-focus-component",      getFocusComponent },
        { "get-component-count",      getComponentCount },
        { "grab-focus",               grabFocus },
        { "quit",                     quit },
        { "invoke-menu",              invokeMenu },
        { "get-slider-value",         getSliderValue },
        { "set-slider-value",         setSliderValue },
        { "set-text-editor-text",     setTextEditorText }
    };
}

std::optional<Response> GenericCommands::process (const Command& command)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto& entry : commands)
        if (command.getType() == entry.type)
            return entry.run (command);

    // Reached only when no row matched, so the table takes precedence over a gesture command of
    // the same type.
    return gestureCommands.process (command);
}

} // namespace vadozurev::e2e
