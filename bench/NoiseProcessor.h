/*
 * Lets its own WhiteNoise overwrite each channel of the block in place, over the buffer's full
 * sample count.
 */
#pragma once

#include "BenchProcessor.h"
#include "WhiteNoise.h"

/** The framework-graph twin of NoiseNode. */
class NoiseProcessor : public BenchProcessor
{
public:
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        noise.fill (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }

private:
    WhiteNoise noise;
};
