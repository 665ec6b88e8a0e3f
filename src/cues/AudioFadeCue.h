#pragma once

#include "cues/AudioCueLevelMatrix.h"
#include "cues/CueAction.h"

#include <memory>

class AudioCue;

/**
    Fades a playing audio cue of its list from the levels that sound now to this cue's levels over the
    fade time, and, when asked, stops it at the end. The target's player shares this cue's matrix, so
    the faded cue keeps sounding at these levels (and follows their edits) even after this cue is gone.
*/
class AudioFadeCue  : public CueAction
{
public:
    static constexpr int audioFadeCueTypeId = 33;

    AudioFadeCue();

    juce::uint32 getTargetCue() const noexcept               { return targetCue; }
    void setTargetCue (juce::uint32 targetUid);

    bool isFadeAndStop() const noexcept                      { return fadeAndStop; }
    /** Marks the project changed without a change message of the cue. */
    void setFadeAndStop (bool shouldStop);

    const std::shared_ptr<AudioCueLevelMatrix>& getLevels() const noexcept { return levels; }

    bool hasDuration() const override                        { return true; }
    bool canEditDuration() override                          { return true; }

    Cue* clone() const override;

    /** The common values, "TargetCue", "FadeAndStop" and the levels, all on the cue's own node. */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** Finds the target for this run. */
    void start (DataModule&) override;

    /** One 5 ms step of the fade. A fade time of 0 sets the levels at once (and stops, when asked). */
    bool perform (CueListManager&, DataModule&) override;

    void updateDefaultName() override;

    /** Does nothing: the player works the fade out from the position. */
    void prepare (DataModule&) override                      {}

private:
    void stopTarget();

    juce::uint32 targetCue = 0;
    bool fadeAndStop = false;
    std::shared_ptr<AudioCueLevelMatrix> levels { std::make_shared<AudioCueLevelMatrix>() };

    // The target found at the last start; the typed pointer is used only while the reference lives.
    juce::WeakReference<Cue> targetRef;
    AudioCue* target = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFadeCue)
};
