#pragma once

#include "ui/cues/CueEditorContentBase.h"

/**
    The "Stop Audio Cue" page of a stop audio cue: chooses the audio cue or the group of the cue's list
    that the cue stops. The choices are rebuilt at every refresh, groups before their members.
*/
class StopAudioCueEditor  : public CueEditorContentBase,
                            public juce::ComboBox::Listener
{
public:
    StopAudioCueEditor (Cue* cue, DataModule&);
    ~StopAudioCueEditor() override;

    void paint (juce::Graphics&) override                    {}

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    juce::ValueTree cuesTree { "cues" };
    juce::Label targetLabel;
    juce::ComboBox targetBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopAudioCueEditor)
};
