#pragma once

#include "ui/cues/CueEditorContentBase.h"

class CueMidiTriggerEditor;
class CueOSCTriggerEditor;
class CueTcTriggerEditor;

/**
    The page "Triggers" of a group's or list's inspector: the MIDI, timecode and OSC sections side by
    side in three equal columns. Each section re-reads its trigger after its own changes; the page
    itself re-reads nothing.
*/
class CueTriggerEditor  : public CueEditorContentBase
{
public:
    CueTriggerEditor (Cue* cue, DataModule&);
    ~CueTriggerEditor() override;

    void paint (juce::Graphics&) override                    {}
    void resized() override;
    void refreshFromCue() override                           {}

private:
    std::unique_ptr<CueMidiTriggerEditor> midiSection;
    std::unique_ptr<CueOSCTriggerEditor> oscSection;
    std::unique_ptr<CueTcTriggerEditor> timecodeSection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueTriggerEditor)
};
