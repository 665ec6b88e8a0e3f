#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/TimecodeEditor.h"

/**
    The "Tempo Settings" page of a tempo cue: the new tempo, the time signature and the fade time, each
    a field that commits on Return or when it loses the focus. Entries are checked before they are
    stored: a tempo must be a finite number of at least 1, each signature number above 0; a refused
    entry stays in its field until the next refresh and changes nothing.
*/
class TempoCueContent  : public CueEditorContentBase
{
public:
    TempoCueContent (Cue* cue, DataModule&);
    ~TempoCueContent() override;

    void paint (juce::Graphics&) override                    {}

    void refreshFromCue() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

private:
    TimecodeEditor editFadeTime { "editFadeTime" };
    juce::Label labelFadeTime;
    juce::TextEditor editTempo;
    juce::Label labelTempo;
    juce::TextEditor editTimeSignUpper;
    juce::Label labelSignature;
    juce::TextEditor editTimeSignLower;
    juce::Label labelTimesignDevider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoCueContent)
};
