#pragma once

#include "TestPlugin.h"

/**
    A stereo effect that makes the host late on purpose, for tests of dropout detection: while "stall"
    is on (as it is from loading) each block waits three times the block's duration before passing its
    input through unchanged, so every device callback overruns. Switched off, it only passes audio through.
*/
class StallPlugin  : public TestPlugin
{
public:
    StallPlugin();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    juce::AudioParameterBool* stall;
    double blockRate = 48000.0;
};
