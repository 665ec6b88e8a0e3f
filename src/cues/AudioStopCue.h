#pragma once

#include "cues/CueAction.h"

class CueGroup;

/**
    Stops an audio cue of its list, or every audio cue inside a group of its list (nested groups
    included) and then the group itself. The target is found by its id when the cue is fired.
*/
class AudioStopCue  : public CueAction
{
public:
    static constexpr int audioStopCueTypeId = 32;

    AudioStopCue();

    /** The id of the audio cue or group to stop; 0 names none. */
    juce::uint32 getTargetCue() const noexcept               { return targetCue; }
    void setTargetCue (juce::uint32 targetUid);

    Cue* clone() const override;

    /** The common values, then "TargetCue". */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;

    /** "Stop " and the target's name, or "Stop Audio Cue" while the target is not found. */
    void updateDefaultName() override;

    /** Stops every audio cue in the group and its nested groups; null does nothing. */
    static void stopAudioCuesInGroup (CueGroup*);

private:
    Cue* findTarget() const;

    juce::uint32 targetCue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioStopCue)
};
