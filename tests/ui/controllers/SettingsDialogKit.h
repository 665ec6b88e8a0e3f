#pragma once

#include "app/DispatchMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace controllertest
{
    /** The panel of the front-most open dialog window whose content is a Panel, or null. */
    template <typename Panel>
    Panel* findDialogPanel()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                if (auto* panel = dynamic_cast<Panel*> (dialog->getContentComponent()))
                    return panel;

        return nullptr;
    }

    /** Runs the launcher of a dialog and waits for its panel. */
    template <typename Panel>
    Panel* openDialog (const std::function<void()>& launch)
    {
        launch();
        velmora::test::dispatchMessagesUntil ([] { return findDialogPanel<Panel>() != nullptr; }, 20000);
        return findDialogPanel<Panel>();
    }

    /** Deletes the dialogs a test left open. */
    template <typename Panel>
    void closeDialogs()
    {
        while (auto* panel = findDialogPanel<Panel>())
            delete panel->template findParentComponentOfClass<juce::DialogWindow>();
    }

    /** Clicks the button (the click arrives with the next messages) and waits until the dialog has closed. */
    template <typename Panel>
    void clickAndClose (juce::Button& button)
    {
        button.triggerClick();
        velmora::test::dispatchMessagesUntil ([] { return findDialogPanel<Panel>() == nullptr; }, 20000);
    }
}
