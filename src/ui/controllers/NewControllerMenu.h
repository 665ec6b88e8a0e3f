#pragma once

#include "ui/look/IconButton.h"

class ControllerManager;
class DataModule;

/**
    The small menu of the controller window's add button: a new MIDI or OSC controller through its
    dialog, a Companion or Mackie Control controller at once, or a controller loaded from a controller
    file. Each press first hides the call-out box that holds the menu. Message thread only.
*/
class NewControllerMenu  : public juce::Component,
                           public juce::Button::Listener
{
public:
    NewControllerMenu (ControllerManager&, DataModule&);
    ~NewControllerMenu() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    ControllerManager& manager;
    DataModule& dataModule;

    IconButton newMidiController { "newMidiController", "Create a new MIDI Controller" },
               newOSCcontroller { "newOSCcontroller", "Create a new OSC controller" },
               newCompanion { "newCompanion", "Create new controller for use with Companion & Stream Deck" },
               newMCU { "newMCU", "Create new Midi controller for use with Mackie MCU protocol" },
               loadControllerButton { "loadControllerButton", "Load a controller from file" };
    juce::Label label { {}, "Add new controller:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewControllerMenu)
};
