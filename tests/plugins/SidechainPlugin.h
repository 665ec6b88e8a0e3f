#pragma once

#include "TestPlugin.h"

/**
    A stereo effect with an optional stereo side-chain input bus: each output sample is the main input
    sample plus the side-chain sample of the same channel while that bus is enabled. The side-chain bus
    may be mono, stereo or disabled; the main buses stay stereo.
*/
class SidechainPlugin  : public TestPlugin
{
public:
    SidechainPlugin();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double, int) override   {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
};
