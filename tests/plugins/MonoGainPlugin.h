#pragma once

#include "TestPlugin.h"

/** A mono effect: each output sample is the input sample multiplied by "gain" (default 0.5). */
class MonoGainPlugin  : public TestPlugin
{
public:
    MonoGainPlugin();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double, int) override   {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    juce::AudioParameterFloat* gain;
};
