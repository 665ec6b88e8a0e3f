#pragma once

#include "cues/CueAction.h"

/**
    Sets the transport's tempo and time signature, at once or as a ramp over the fade time: each 5 ms
    tick adds the step worked out at GO, never past the target tempo. The time signature is set with
    the first tick.
*/
class TempoChangeCue  : public CueAction
{
public:
    static constexpr int tempoChangeCueTypeId = 22;

    TempoChangeCue();

    float getTempo() const noexcept                          { return tempo; }
    int getTimeSigUpper() const noexcept                     { return timeSigUpper; }
    int getTimeSigLower() const noexcept                     { return timeSigLower; }

    void setTempoAndTimeSignature (float bpm, int numerator, int denominator);

    bool hasDuration() const override                        { return true; }
    Cue* clone() const override;

    /** The common values, then "Tempo", "TimeSigUpper" and "TimeSigLower"; missing ones keep theirs. */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;

    /** The tempo step per tick, from the transport's tempo at GO. */
    void prepare (DataModule&) override;

private:
    float tempo = 120.0f;
    int timeSigUpper = 4, timeSigLower = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoChangeCue)
};
