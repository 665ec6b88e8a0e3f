#pragma once

#include "ui/look/IconButton.h"
#include "ui/shell/AppBarSection.h"

class ControllerManager;

/**
    The app bar's "Hardware Controllers" section: the active controller map's name, a quick-assign
    switch and a button that opens the controllers window. A click elsewhere on it opens the list of
    controller maps, or switches quick assign when that is on or the right button is pressed. Message
    thread only.
*/
class ControllerEditBarComp  : public juce::Component,
                               public juce::ChangeListener,
                               public juce::Button::Listener
{
public:
    explicit ControllerEditBarComp (ControllerManager&);
    ~ControllerEditBarComp() override;

    const juce::Label& getMapLabel() const noexcept         { return mapLabel; }
    IconButton& getQuickAssignButton() noexcept             { return quickAssignButton; }
    IconButton& getSettingsButton() noexcept                { return settingsButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    AppBarSection section { "Hardware Controllers", "MIDI & OSC Controllers" };
    IconButton settingsButton { "Controller Settings", "Edit hardware controllers" };
    IconButton quickAssignButton { "Quick Assign", "Assign controllers by moving the hardware control" };
    ControllerManager& controllers;
    juce::Label mapLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerEditBarComp)
};
