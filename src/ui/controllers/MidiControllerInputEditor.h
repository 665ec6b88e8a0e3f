#pragma once

#include "ui/controllers/ControllerInputEditor.h"
#include "ui/cues/MidiMessageEditor.h"

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    The input editor of MIDI controllers and Mackie surfaces: MIDI learn of the control's message,
    the message typed in (type, channel and number; never a value), the relative-encoder mode and
    "Don't send while receiving".

    The message editor works on a copy of the control's message that goes back into the control when
    it changes, and only while the control exists: a control deleted under the editor is never
    written. Message thread only.
*/
class MidiControllerInputEditor  : public ControllerInputEditor,
                                   private juce::Button::Listener,
                                   private juce::ComboBox::Listener
{
public:
    MidiControllerInputEditor();
    ~MidiControllerInputEditor() override;

    void setControl (VmControl*) override;
    void updateFromControl() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::TextButton learnButton { "Learn MIDI" };
    MidiMessageEditor messageEditor;
    juce::ComboBox relativeMode;
    juce::ToggleButton feedbackSwitch { "Don't send while receiving" };

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Hands the message editor's pending edit to the control it was made for. */
    void takePendingEdit();

    juce::MidiMessage editedMessage;
    juce::Label heading, relativeLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerInputEditor)
};
