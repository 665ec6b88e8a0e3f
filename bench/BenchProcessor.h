#pragma once

#include "engine/ProcessorWithoutExtras.h"

//==============================================================================
/**
    A stereo processor for the framework's graph in the graph benchmark. As it stands it passes its
    input through untouched; subclasses do the benchmark's work in processBlock().
*/
class BenchProcessor : public ProcessorWithoutExtras<juce::AudioProcessor>
{
public:
    BenchProcessor();

    const juce::String getName() const override                    { return "Bench"; }
    void prepareToPlay (double, int) override                        {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override                                { return false; }
    bool producesMidi() const override                               { return false; }
};
