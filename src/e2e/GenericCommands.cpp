#include "e2e/GenericCommands.h"

#include "e2e/ComponentFinder.h"

namespace vadozurev::e2e
{

namespace
{
    // Runs after the answer to the current command has gone out (see the class comment).
    void postAfterAnswer (std::function<void()> action)
    {
        juce::MessageManager::callAsync (std::move (action));
    }

    juce::String describe (const Command& command)
    {
        return command.getString ("component-id");
    }

    juce::String windowNotFound (const Command& command)
    {
        return "Window not found: " + command.getString ("window-id");
    }

    /** The component a command names, or an error text saying why there is none. */
    struct Target
    {
        juce::Component* component = nullptr;
        juce::String error;
    };

    Target findTarget (const Command& command)
    {
        ComponentFinder finder (command.getString ("window-id"));

        if (! finder.foundWindow())
            return { nullptr, windowNotFound (command) };

        auto id = command.getString ("component-id");

        if (id.isEmpty() && command.getString ("window-id").isNotEmpty())
            return { finder.getWindow(), {} };

        if (id.isEmpty())
            return { nullptr, "Missing argument: component-id" };

        if (auto* component = finder.findComponent (id))
            return { component, {} };

        return { nullptr, "Component not found: " + id };
    }

    /** Runs the function on the named component when it is of that type. */
    template <typename Type, typename Function>
    Response withComponent (const Command& command, const char* kind, Function&& function)
    {
        auto target = findTarget (command);

        if (target.component == nullptr)
            return Response::fail (target.error);

        if (auto* typed = dynamic_cast<Type*> (target.component))
            return function (*typed);

        return Response::fail ("Component is not " + juce::String (kind) + ": " + describe (command));
    }

    /** Why the user could not operate this component now, or an empty text when they could. */
    juce::String whyUnreachable (juce::Component& component, const Command& command)
    {
        if (! component.isShowing())
            return "Component is not showing: " + describe (command);

        if (! component.isEnabled())
            return "Component is disabled: " + describe (command);

        if (component.isCurrentlyBlockedByAnotherModalComponent())
            return "Component is blocked by a modal dialog: " + describe (command);

        return {};
    }

    /** Runs the function on the named component when the user could operate it. */
    template <typename Type, typename Function>
    Response withReachableComponent (const Command& command, const char* kind, Function&& function)
    {
        return withComponent<Type> (command, kind, [&] (Type& component)
        {
            auto reason = whyUnreachable (component, command);
            return reason.isEmpty() ? function (component) : Response::fail (reason);
        });
    }

    //==============================================================================
    void pressAndReleaseMouse (juce::Component& component)
    {
        auto* peer = component.getPeer();

        if (peer == nullptr)
            return;

        auto position = peer->getComponent().getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
        auto type = juce::MouseInputSource::InputSourceType::mouse;
        auto pressure = juce::MouseInputSource::defaultPressure;
        auto orientation = juce::MouseInputSource::defaultOrientation;
        juce::Component::SafePointer<juce::Component> peerComponent (&peer->getComponent());

        peer->handleMouseEvent (type, position, juce::ModifierKeys::leftButtonModifier, pressure, orientation,
                                juce::Time::currentTimeMillis());

        // The press may have closed the window.
        if (peerComponent != nullptr)
            peer->handleMouseEvent (type, position, juce::ModifierKeys(), pressure, orientation,
                                    juce::Time::currentTimeMillis());
    }

    Response clickComponent (const Command& command)
    {
        return withReachableComponent<juce::Component> (command, "a component", [] (juce::Component& component)
        {
            // A button clicks itself through a posted message; anything else gets the mouse events that a
            // click at its centre would give.
            if (auto* button = dynamic_cast<juce::Button*> (&component))
                button->triggerClick();
            else
                postAfterAnswer ([safe = juce::Component::SafePointer<juce::Component> (&component)]
                {
                    if (safe != nullptr)
                        pressAndReleaseMouse (*safe);
                });

            return Response::ok();
        });
    }

    //==============================================================================
    /** The character that typing the key inserts, for keys that insert one. */
    juce::juce_wchar textCharacterFor (const juce::KeyPress& key)
    {
        auto modifiers = key.getModifiers();
        auto code = key.getKeyCode();

        if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || code < ' ' || code > '~')
            return 0;

        auto character = (juce::juce_wchar) code;
        return modifiers.isShiftDown() ? juce::CharacterFunctions::toUpperCase (character)
                                       : juce::CharacterFunctions::toLowerCase (character);
    }

    Response keyPress (const Command& command)
    {
        auto description = command.getString ("key");
        auto parsed = juce::KeyPress::createFromDescription (description);

        if (description.isEmpty() || ! parsed.isValid())
            return Response::fail ("Invalid key: " + description);

        juce::KeyPress key (parsed.getKeyCode(), parsed.getModifiers(), textCharacterFor (parsed));

        auto sendTo = [key] (juce::Component& receiver, bool focusFirst)
        {
            postAfterAnswer ([key, focusFirst, safe = juce::Component::SafePointer<juce::Component> (&receiver)]
            {
                if (safe == nullptr)
                    return;

                if (focusFirst)
                    safe->grabKeyboardFocus();

                if (auto* peer = safe->getPeer())
                    peer->handleKeyPress (key);
            });

            return Response::ok();
        };

        if (command.getString ("component-id").isNotEmpty())
            return withReachableComponent<juce::Component> (command, "a component",
                                                            [&] (juce::Component& c) { return sendTo (c, true); });

        ComponentFinder finder (command.getString ("window-id"));

        if (! finder.foundWindow())
            return Response::fail (windowNotFound (command));

        // Without a named window the key goes where the user's typing would go.
        auto* receiver = command.getString ("window-id").isEmpty() ? juce::Component::getCurrentlyFocusedComponent() : nullptr;

        if (receiver == nullptr)
            receiver = finder.getWindow();

        if (receiver == nullptr || receiver->getPeer() == nullptr)
            return Response::fail ("No window to receive the key: " + description);

        return sendTo (*receiver, false);
    }

    //==============================================================================
    Response getScreenshot (const Command& command)
    {
        auto takeScreenshot = [&command] (juce::Component& component)
        {
            auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

            if (! image.isValid())
                return Response::fail ("Component has no area to take a screenshot of");

            juce::MemoryOutputStream png;
            juce::PNGImageFormat().writeImageToStream (image, png);

            auto path = command.getString ("path");

            if (path.isNotEmpty()
                && ! juce::File::getCurrentWorkingDirectory().getChildFile (path).replaceWithData (png.getData(), png.getDataSize()))
                return Response::fail ("Could not write the screenshot to " + path);

            return Response::ok ({ { "image", juce::Base64::toBase64 (png.getData(), png.getDataSize()) },
                                   { "width", image.getWidth() },
                                   { "height", image.getHeight() } });
        };

        if (command.getString ("component-id").isNotEmpty())
            return withComponent<juce::Component> (command, "a component", takeScreenshot);

        ComponentFinder finder (command.getString ("window-id"));

        if (auto* window = finder.getWindow())
            return takeScreenshot (*window);

        return Response::fail (finder.foundWindow() ? juce::String ("No window to take a screenshot of")
                                                    : windowNotFound (command));
    }

    /** Answers with one flag of the named component. */
    Response readFlag (const Command& command, const char* key, bool (juce::Component::* flag)() const)
    {
        return withComponent<juce::Component> (command, "a component", [&] (juce::Component& component)
        {
            return Response::ok ({ { key, (component.*flag)() } });
        });
    }

    Response getComponentVisibility (const Command& command)
    {
        return readFlag (command, "visible", &juce::Component::isShowing);
    }

    Response getComponentEnablement (const Command& command)
    {
        return readFlag (command, "enabled", &juce::Component::isEnabled);
    }

    Response getComponentText (const Command& command)
    {
        return withComponent<juce::Component> (command, "a component", [&command] (juce::Component& component)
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

            if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&component))
                return textResponse (window->getName());

            return Response::fail ("Component has no text: " + describe (command));
        });
    }

    Response getFocusComponent (const Command&)
    {
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            if (auto id = ComponentFinder::getTestId (*c); id.isNotEmpty())
                return Response::ok ({ { "component-id", id } });

        return Response::ok ({ { "component-id", juce::String() } });
    }

    Response getComponentCount (const Command& command)
    {
        ComponentFinder finder (command.getString ("window-id"));

        if (! finder.foundWindow())
            return Response::fail (windowNotFound (command));

        return Response::ok ({ { "count", finder.countComponents (command.getString ("component-id")) } });
    }

    Response grabFocus (const Command& command)
    {
        return withReachableComponent<juce::Component> (command, "a component", [&command] (juce::Component& component)
        {
            component.grabKeyboardFocus();

            if (! component.hasKeyboardFocus (true))
                return Response::fail ("Component could not take the keyboard focus: " + describe (command));

            return Response::ok();
        });
    }

    Response quit (const Command&)
    {
        if (juce::JUCEApplicationBase::getInstance() == nullptr)
            return Response::fail ("No application to quit");

        // The application's own quit request, so that its questions and shut-down order run.
        postAfterAnswer ([]
        {
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        });

        return Response::ok();
    }

    //==============================================================================
    std::optional<juce::PopupMenu::Item> findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        {
            auto& item = items.getItem();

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
            return Response::fail (windowNotFound (command));

        juce::MenuBarComponent* menuBar = nullptr;
        int menuIndex = -1;

        finder.visit ([&] (juce::Component& c)
        {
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

        if (! item->isEnabled)
            return Response::fail ("Menu item is disabled: " + menuName + " > " + itemText);

        // What the menu bar does when the user picks the item: its action, its command, then the model.
        postAfterAnswer ([action = item->action, commandManager = item->commandManager, itemId = item->itemID,
                          menuIndex, safeMenuBar = juce::Component::SafePointer<juce::MenuBarComponent> (menuBar)]
        {
            if (action != nullptr)
                action();

            if (itemId == 0)
                return;

            if (commandManager != nullptr)
            {
                juce::ApplicationCommandTarget::InvocationInfo info (itemId);
                info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
                commandManager->invoke (info, true);
            }

            if (safeMenuBar != nullptr && safeMenuBar->getModel() != nullptr)
                safeMenuBar->getModel()->menuItemSelected (itemId, menuIndex);
        });

        return Response::ok();
    }

    //==============================================================================
    Response getSliderValue (const Command& command)
    {
        return withComponent<juce::Slider> (command, "a slider", [] (juce::Slider& slider)
        {
            return Response::ok ({ { "value", slider.getValue() } });
        });
    }

    Response setSliderValue (const Command& command)
    {
        if (command.getArgument ("value").isVoid())
            return Response::fail ("Missing argument: value");

        return withReachableComponent<juce::Slider> (command, "a slider", [&command] (juce::Slider& slider)
        {
            slider.setValue (command.getDouble ("value"), juce::sendNotificationSync);
            return Response::ok ({ { "value", slider.getValue() } });
        });
    }

    Response setTextEditorText (const Command& command)
    {
        return withReachableComponent<juce::TextEditor> (command, "a text editor", [&command] (juce::TextEditor& editor)
        {
            if (editor.isReadOnly())
                return Response::fail ("Text editor is read-only: " + describe (command));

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

    constexpr Entry commands[] =
    {
        { "click-component",          clickComponent },
        { "key-press",                keyPress },
        { "get-screenshot",           getScreenshot },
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

    return std::nullopt;
}

} // namespace vadozurev::e2e
