#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DispatchMessages.h"
#include "ui/library/PluginListTree.h"
#include "ui/library/PluginMenuComponent.h"

#include <functional>

namespace pluginmenutest
{
    constexpr int timeoutMs = 20000;

    /** Runs the message loop until the condition holds; false when it did not within the time-out. */
    inline bool waitUntil (const std::function<bool()>& condition)
    {
        return velmora::test::dispatchMessagesUntil (condition, timeoutMs);
    }

    /** The call-out box on the screen that shows the plug-in menu, or null. A box being closed
        because the menu moved to a new one no longer holds it. */
    inline juce::CallOutBox* findMenuBox()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                if (box->getProperties()["window-id"] == "PluginMenu" && box->isShowing() && box->isCurrentlyModal (false))
                    return box;

        return nullptr;
    }

    /** The menu shown by the open call-out box, or null. */
    inline PluginMenuComponent* findOpenMenu()
    {
        if (auto* box = findMenuBox())
            for (auto* child : box->getChildren())
                if (auto* menu = dynamic_cast<PluginMenuComponent*> (child))
                    return menu;

        return nullptr;
    }

    /** Every text row of the list below the item, depth first. */
    inline void collectTextRows (juce::TreeViewItem& item, juce::Array<PluginListTree::PluginListTextItem*>& rows)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            if (auto* row = dynamic_cast<PluginListTree::PluginListTextItem*> (item.getSubItem (i)))
                rows.add (row);

            collectTextRows (*item.getSubItem (i), rows);
        }
    }

    /** Presses the row as an accessibility client (or the test kit) does: its press action. */
    inline bool pressRow (PluginListTree& tree, juce::TreeViewItem& row)
    {
        for (auto* parent = row.getParentItem(); parent != nullptr; parent = parent->getParentItem())
            parent->setOpen (true);

        tree.scrollToKeepItemVisible (&row);

        if (! waitUntil ([&tree, &row] { return tree.getItemComponent (&row) != nullptr; }))
            return false;

        auto* handler = tree.getItemComponent (&row)->getAccessibilityHandler();
        return handler != nullptr && handler->getActions().invoke (juce::AccessibilityActionType::press);
    }

    /** Waits for the menu, shows its list as text and presses the row of the type; false when the list
        has no such row. */
    inline bool chooseType (const juce::PluginDescription& type)
    {
        if (! waitUntil ([] { return findOpenMenu() != nullptr; }))
            return false;

        // The stored view and order of a menu built just now are applied from the message loop.
        velmora::test::deliverPendingMessages();

        auto* menu = findOpenMenu();

        if (menu == nullptr)
            return false;

        auto* tree = menu->getTree();

        if (menu->getViewSelector()->getSelectedItemIndex() != 0)
            menu->getViewSelector()->setSelectedItemIndex (0, juce::sendNotificationSync);

        juce::Array<PluginListTree::PluginListTextItem*> rows;
        collectTextRows (*tree->getRootItem(), rows);

        for (auto* row : rows)
            if (row->getDescription().isDuplicateOf (type))
                return pressRow (*tree, *row);

        return false;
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

    /** Waits for the alert window with the title; null when none came within the time-out. */
    inline juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        waitUntil ([&title] { return findAlert (title) != nullptr; });
        return findAlert (title);
    }

    /** The message of an alert window, which describes itself by its title and message. */
    inline juce::String getAlertMessage (const juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }
}
