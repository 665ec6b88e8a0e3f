#pragma once

#include "app/DispatchMessages.h"
#include "e2e/XTestPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace widgettest
{
    /** A user's pointer and modifier keys through the X server (its XTEST extension): the program hears
        them as events, in the order they are made. Keys still held when it goes are released, and
        menus still open are dismissed.
    */
    class XUserKeys
    {
    public:
        ~XUserKeys()
        {
            juce::PopupMenu::dismissAllActiveMenus();

            if (pointer.isOpen())
            {
                pointer.setKeys (held, false);
                pointer.flush();
            }
        }

        bool isOpen() const     { return pointer.isOpen(); }

        /** A left click at the component's centre with the keys held now; false when its window is not
            on the screen. */
        bool click (juce::Component& c)
        {
            if (! moveOver (c))
                return false;

            pointer.setButton (juce::ModifierKeys::leftButtonModifier, true);
            pointer.setButton (juce::ModifierKeys::leftButtonModifier, false);
            pointer.flush();
            return true;
        }

        /** Presses or releases the keys, then moves the pointer over the component, a pixel away from
            where it was, so that the window there hears the keys' new state; true once the program's
            modifier state shows it. */
        bool setKeys (juce::ModifierKeys keys, bool down, juce::Component& over)
        {
            pointer.setKeys (keys, down);
            held = down ? held.withFlags (keys.getRawFlags()) : held.withoutFlags (keys.getRawFlags());

            if (! moveOver (over, nudge))
                return false;

            nudge = -nudge;

            constexpr int keyFlags = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                   | juce::ModifierKeys::altModifier;

            return velmora::test::dispatchMessagesUntil ([this]
            {
                return (juce::ModifierKeys::getCurrentModifiers().getRawFlags() & keyFlags) == (held.getRawFlags() & keyFlags);
            }, 10000);
        }

        /** Waits for each entry in turn in the open pop-up menus and presses it, as a user's click does:
            a sub-menu's entry opens it, the last entry is chosen; false when one did not come. The
            menu's answer follows in a message of its own. */
        static bool choose (const juce::StringArray& path)
        {
            for (const auto& entry : path)
            {
                juce::AccessibilityHandler* found = nullptr;

                if (! velmora::test::dispatchMessagesUntil ([&] { return (found = findMenuEntry (entry)) != nullptr; }, 10000)
                    || ! found->getActions().invoke (juce::AccessibilityActionType::press))
                    return false;
            }

            return true;
        }

        /** True while a pop-up menu is on the desktop, also one that was answered and not yet deleted. */
        static bool isMenuOnDesktop()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (findIn (*desktop.getComponent (i), {}) != nullptr)
                    return true;

            return false;
        }

    private:
        bool moveOver (juce::Component& c, float offset = 0.0f)
        {
            if (! velmora::test::dispatchMessagesUntil ([&] { return c.isShowing() && pointer.hasPlacedProgramWindows(); }, 10000))
                return false;

            pointer.moveTo (c.getScreenBounds().getCentre().toFloat().translated (offset, 0.0f));
            pointer.flush();
            return true;
        }

        static juce::AccessibilityHandler* findMenuEntry (const juce::String& entry)
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* menu = desktop.getComponent (i); menu->isVisible())
                    if (auto* found = findIn (*menu, entry))
                        return found;

            return nullptr;
        }

        /** The menu entry with that title among the component's children, any entry for an empty title. */
        static juce::AccessibilityHandler* findIn (juce::Component& c, const juce::String& entry)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem
                        && (entry.isEmpty() || handler->getTitle() == entry))
                    return handler;

                if (auto* found = findIn (*child, entry))
                    return found;
            }

            return nullptr;
        }

        vadozurev::e2e::XTestPointer pointer;
        juce::ModifierKeys held;
        float nudge = 1.0f;
    };
}
