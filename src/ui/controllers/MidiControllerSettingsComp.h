#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controllers/MidiController.h"
#include "ui/shell/EditorCloser.h"
#include "ui/shell/OkCancelButtons.h"

class DataModule;

/**
    The settings of a MIDI controller: its name and its MIDI input and output device. For a new
    controller, OK hands the settings to the callback; for an existing one it applies them to the
    controller, and "Save To File" saves it. OK and Cancel end the modal state of the window that holds
    the panel (1 and 0). Message thread only.
*/
class MidiControllerSettingsComp  : public juce::Component,
                                    public juce::ComboBox::Listener,
                                    public juce::Button::Listener
{
public:
    struct MidiControllerSettings
    {
        juce::String name;
        int inputId = -1;
        int outputId = -1;
    };

    using Callback = std::function<void (const MidiControllerSettings&)>;

    /** The device choices offer every enabled device of the data module's MIDI handler. */
    MidiControllerSettingsComp (DataModule* dataModule, Callback onOk, bool forExistingController);
    ~MidiControllerSettingsComp() override;

    /** Opens the "New Midi Controller" dialog; its OK appends a MIDI controller with the chosen name,
        input and output to the controller manager, and sends the manager's change message. */
    static void userAddNewMidiController (DataModule&);

    /** The settings panel of the controller, filled from it; OK applies the name and the devices to it. */
    static std::unique_ptr<juce::Component> createSettingsComponent (MidiController&);

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The controller being edited; weak, so that a controller removed meanwhile is left alone. */
    juce::WeakReference<VmController> controller;

    juce::TextEditor controllerName;
    juce::ComboBox cmbMidiInput, cmbMidiOutput;

private:
    void confirm();

    DataModule* dataModule;
    MidiControllerSettings settings;
    Callback onOk;

    juce::Label nameLabel { {}, "Controller Name:" }, labelInput { "labelInput", "Input Device:" },
                labelOutput { "labelOutput", "Output Device:" };
    juce::TextButton saveButton { "saveButton" };
    OkCancelButtons okButtons { nullptr };

    // Only the panel of an existing controller, in its call-out, closes with it.
    std::unique_ptr<EditorCloser> closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerSettingsComp)
};
