#pragma once

#include "cues/PluginCueAction.h"

/**
    Ramps a processor's input and output gain to stored values over the fade time, one step per 5 ms
    tick, then sets its audio mute. Each step is worked out again from the gain the processor has, so a
    gain someone else moves during the ramp is led from there to the target in the remaining ticks.
    An isolated or missing processor is left alone and the cue ends at once.
*/
class GainChangeCue  : public PluginCueAction
{
public:
    static constexpr int gainChangeCueTypeId = 20;

    GainChangeCue();

    float getInputGain() const noexcept                      { return inputGain; }
    float getOutputGain() const noexcept                     { return outputGain; }
    bool getAudioMute() const noexcept                       { return audioMute; }

    /** Linear gains (1 is unity) and the mute the ramp ends with. */
    void setTargets (float newInputGain, float newOutputGain, bool shouldMute);

    /** Stores the gains as an edit of the project but sends no change message: a dragged knob writes
        at every step, and the views need not follow each one. */
    void setGainsSilently (float newInputGain, float newOutputGain);

    float getInputStep() const noexcept                      { return inputStep; }
    float getOutputStep() const noexcept                     { return outputStep; }

    bool hasDuration() const override                        { return true; }
    Cue* clone() const override;

    /** The processor's values, then "inputGain", "outputGain" and "audioMute". */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;
    void updateDefaultName() override;

    /** The first steps, from the gains the processor has at GO. */
    void prepare (DataModule&) override;

private:
    float inputGain = 0.0f, outputGain = 0.0f;
    bool audioMute = false;
    float inputStep = 0.0f, outputStep = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainChangeCue)
};
