#pragma once

#include "ui/cues/CueEditorContentBase.h"

class OSCsendCue;

/**
    The page "OSC" of an OSC send cue: the message as one line of text (committed on Return or when
    the field loses the focus), "Test" to send it now, the project's destination it goes to, and
    "Edit Destinations", which opens the destination list in a call-out box. The page follows the cue
    and the project's destination list.
*/
class OSCsendCueEditor  : public CueEditorContentBase,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    OSCsendCueEditor (Cue* cue, DataModule&);
    ~OSCsendCueEditor() override;

    void paint (juce::Graphics&) override                    {}
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void refreshFromCue() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

private:
    static juce::String shownText (const OSCsendCue&);

    juce::TextEditor addressEditor;
    juce::Label addressCaption, exampleCaption;
    juce::TextButton testButton;
    juce::ComboBox cmbDestination;
    juce::Label destinationCaption;
    juce::TextButton btnDestination;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCsendCueEditor)
};
