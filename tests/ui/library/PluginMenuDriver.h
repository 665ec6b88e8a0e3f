#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pluginmenutest
{
    constexpr int timeoutMs = 5000;

    /** Runs the message loop until the condition holds; false when it did not within the time-out. */
    inline bool waitUntil (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }

    /** The call-out box on the screen that shows the plug-in menu, or null. A box being closed
        because the menu moved to a new one no longer holds it. */
    inline juce::CallOutBox* findMenuBox()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                for (auto* child : box->getChildren())
                    if (child->getProperties()["test-id"] == "PluginMenu" && box->isShowing())
                        return box;

        return nullptr;
    }

    /** The components under the root that carry a test-id, depth first in child order. */
    inline void collectTestIds (juce::Component& root, juce::StringArray& ids, juce::Array<juce::Component*>& components)
    {
        for (auto* child : root.getChildren())
        {
            if (auto id = child->getProperties()["test-id"].toString(); id.isNotEmpty())
            {
                ids.add (id);
                components.add (child);
            }

            collectTestIds (*child, ids, components);
        }
    }

    /** The test-ids of the open menu's rows, top to bottom; empty when no menu is open. */
    inline juce::StringArray getRowIds()
    {
        juce::StringArray ids;
        juce::Array<juce::Component*> components;

        if (auto* box = findMenuBox())
            collectTestIds (*box, ids, components);

        ids.removeString ("PluginMenu");
        return ids;
    }

    /** Waits for the menu, then clicks the row with the test-id as the user would; false when there
        was no such row. */
    inline bool clickRow (const juce::String& testId)
    {
        if (! waitUntil ([] { return findMenuBox() != nullptr; }))
            return false;

        juce::StringArray ids;
        juce::Array<juce::Component*> components;
        collectTestIds (*findMenuBox(), ids, components);

        auto* button = dynamic_cast<juce::Button*> (components[ids.indexOf (testId)]);

        if (button == nullptr)
            return false;

        button->triggerClick();
        return true;
    }

    /** The open alert window with the title, or null. */
    inline juce::AlertWindow* findAlert (const juce::String& title)
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (alert->getName() == title)
                    return alert;

        return nullptr;
    }

    /** Closes the alert window (as its button would) and waits until it has gone. */
    inline void closeAlert (const juce::String& title)
    {
        if (auto* alert = findAlert (title))
            alert->exitModalState (0);

        waitUntil ([&title] { return findAlert (title) == nullptr; });
    }
}
