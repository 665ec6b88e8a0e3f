/*
 * Runs the same filter in place on the framework's buffer, at its default cutoff and Q as in the
 * node, so both graphs carry equal DSP work.
 */
#pragma once

#include "BenchProcessor.h"
#include "BiquadFilter.h"

/** The framework-graph twin of BiquadNode. */
class BiquadProcessor : public BenchProcessor
{
public:
    void prepareToPlay (double sampleRate, int) override
    {
        filter.prepare (sampleRate);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        filter.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }

private:
    BiquadFilter filter;
};
