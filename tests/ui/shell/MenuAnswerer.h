#pragma once

#include "app/DispatchMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace widgettest
{
    /** Notes the entries of the popup menus that come up and picks the one named, or dismisses them.
        Keys given are held from the pick until the menu's answer has been delivered, as a user holds
        them while choosing. */
    class MenuAnswerer  : private juce::Timer
    {
    public:
        explicit MenuAnswerer (juce::String entryToPick, juce::ModifierKeys keysHeldAtPick = {})
            : pick (std::move (entryToPick)), keysAtPick (keysHeldAtPick)
        {
            startTimer (20);
        }

        ~MenuAnswerer() override
        {
            stopTimer();
            releaseKeys();
        }

        juce::StringArray menus;

        /** Delivers messages until that many menus have come up and been answered, then delivers what
            the answers posted (a menu shown asynchronously acts after it has closed). */
        bool waitForMenus (int count = 1)
        {
            const auto cameUp = velmora::test::dispatchMessagesUntil ([this, count] { return menus.size() >= count; }, 10000);
            velmora::test::dispatchMessages();
            releaseKeys();
            return cameUp;
        }

    private:
        void timerCallback() override
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                // A menu stays on the desktop a while after it was answered.
                auto* menu = desktop.getComponent (i);

                if (menu == answered || ! menu->isVisible())
                    continue;

                juce::Array<juce::AccessibilityHandler*> items;
                collectItems (*menu, items);

                if (items.isEmpty())
                    continue;

                answered = menu;

                juce::StringArray titles;

                for (auto* item : items)
                    titles.add (item->getTitle());

                menus.add (titles.joinIntoString (", "));

                for (auto* item : items)
                {
                    if (item->getTitle() != pick)
                        continue;

                    holdKeys();

                    if (item->getActions().invoke (juce::AccessibilityActionType::press))
                        return;

                    releaseKeys();
                }

                juce::PopupMenu::dismissAllActiveMenus();
                return;
            }
        }

        static void collectItems (juce::Component& c, juce::Array<juce::AccessibilityHandler*>& items)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.add (handler);

                collectItems (*child, items);
            }
        }

        void holdKeys()
        {
            if (keysAtPick.testFlags (juce::ModifierKeys::allKeyboardModifiers) && ! holding)
            {
                keysBefore = juce::ModifierKeys::currentModifiers;
                juce::ModifierKeys::currentModifiers = keysBefore.withFlags (keysAtPick.getRawFlags());
                holding = true;
            }
        }

        void releaseKeys()
        {
            if (holding)
                juce::ModifierKeys::currentModifiers = keysBefore;

            holding = false;
        }

        juce::String pick;
        juce::ModifierKeys keysAtPick, keysBefore;
        bool holding = false;
        juce::Component::SafePointer<juce::Component> answered;
    };

    /** A right-button click on the component, as its mouse-down handler receives it. */
    inline juce::MouseEvent rightClickOn (juce::Component& component)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> point (60.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();

        return { source, point, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, point, now, 1, false };
    }
}
