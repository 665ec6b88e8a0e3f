#pragma once

#include "TestPlugin.h"

/**
    A stereo effect that misbehaves on purpose. For tests of dropout detection it makes the host late:
    while "stall" is on (as it is from loading) each block waits three times the block's duration before
    passing its input through unchanged, so every device callback overruns. Switched off, it only passes
    audio through. For tests of what a crash leaves behind, "crashOnPrepare" (off from loading, so that a
    state or project sets it) makes the next preparation crash the host process with SIGSEGV.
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
    juce::AudioParameterBool* crashOnPrepare;
    double blockRate = 48000.0;
};
