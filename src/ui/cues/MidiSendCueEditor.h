#pragma once

#include "engine/MidiLearnerObject.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/MidiMessageEditor.h"
#include "ui/cues/PatchBankEditor.h"

/**
    The "Send Midi Message" page of a MIDI send cue: how the message is entered (a channel message, raw
    hexadecimal bytes or a bank and program change), the editor of that format, the router node the
    cue sends to, chosen from a menu, and learning the message from any MIDI input.

    The page holds no copy of the cue's data: the message editor writes into the cue's main message in
    place. Every write marks the project changed. Message thread only.
*/
class MidiSendCueEditor  : public CueEditorContentBase,
                           public MidiLearnerObject,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener
{
public:
    static constexpr int learnTag = 10;

    MidiSendCueEditor (Cue* cue, DataModule&);
    ~MidiSendCueEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The cue's changes refresh the page; the message editor's mark the project changed; the learn
        sender's deliver a learned message. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void refreshFromCue() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Stores the raw text's bytes when the cue takes raw data and the text makes more than two bytes. */
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    void learned (const juce::MidiMessage&, int mode) override;

    /** The bytes a raw text stands for, as the framework's loader reads it: pairs of digits, anything but
        letters and digits skipped, a last unpaired digit dropped; the letters g to z count as the digits
        16 to 35, which run into the other digit of their byte. */
    static juce::MemoryBlock parseRawText (const juce::String&);

    /** The bytes as lower-case hexadecimal pairs separated by single blanks. */
    static juce::String toRawText (const juce::MidiMessage&);

    MidiMessageEditor messageEditor;
    juce::Label rawLabel { "new label", "Raw MIDI data: Enter as hexadecimals" };
    juce::TextEditor rawDataEditor { "midiDataEditor" };
    juce::Label outputCaption { "new label", "Output Device:" };
    juce::Label outputLabel { "labelMidiOutput", "No Selected Device" };
    juce::TextButton learnButton { "learnButton" };
    juce::ComboBox formatBox { "comboCommandType" };
    juce::Label formatCaption { "new label", "Message Format:" };
    PatchBankEditor patchEditor;

private:
    void showOutputMenu();
    juce::String describeOutput (int nodeId) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiSendCueEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSendCueEditor)
};
