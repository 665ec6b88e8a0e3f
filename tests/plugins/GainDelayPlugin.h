#pragma once

#include "TestPlugin.h"

/**
    An effect with a known latency: each output sample is the input sample from latencySamples earlier,
    multiplied by "gain" (default 1) and negated while "invert" is on. Mono or stereo, the same on both
    sides.
*/
class GainDelayPlugin  : public TestPlugin
{
public:
    static constexpr int latencySamples = 100;

    GainDelayPlugin();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    juce::AudioParameterFloat* gain;
    juce::AudioParameterBool* invert;

    juce::AudioBuffer<float> delayLine;
    int delayPosition = 0;
};
