#pragma once

#include "engine/MidiLearnerObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class DataModule;
class MidiMessageEditor;

/**
    The MIDI section of the "Triggers" page: switches the cue's MIDI trigger, learns its message from
    any input (warning when another cue of the list already uses it), opens the message for editing,
    and chooses the list's MIDI input device, which all cues of the list share. It refers to its cue
    weakly: once the cue is gone its controls do nothing.
*/
class CueMidiTriggerEditor  : public juce::Component,
                              public MidiLearnerObject,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener
{
public:
    CueMidiTriggerEditor (Cue* cue, DataModule&);
    ~CueMidiTriggerEditor() override;

    /** Re-reads the trigger and the list's device into the controls, without notifications. */
    void updateFromCue();

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void learned (const juce::MidiMessage&, int mode) override;

    /** The learn sender's hand-over, or an edit in the open message editor. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The learn tag of the cue MIDI trigger. */
    static constexpr int learnTag = 11;

private:
    void toggleActive();
    void toggleLearning();
    void openMessageEditor();
    void closeMessageEditor();

    DataModule& dataModule;
    juce::WeakReference<Cue> cue;

    juce::ToggleButton midiTriggerEnable { "midiTriggerEnable" };
    juce::TextButton learnButton { "learnButton" };
    juce::Label messageLabel { "messageLabel" };
    juce::TextButton editButton { "editButton" };
    juce::ComboBox cmbDevice { "cmbDevice" };
    juce::Label deviceLabel { "deviceLabel" };

    // The message editor edits this copy, which is stored into the trigger after each edit: the
    // engine matches the trigger's own message on its thread. The call-out box owns the editor.
    juce::MidiMessage editedMessage;
    juce::Component::SafePointer<MidiMessageEditor> messageEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueMidiTriggerEditor)
};
