/*
 * Runs a ring buffer per channel, one slot longer than the largest delay; preparing sizes and
 * empties it, and processing writes and reads it in place.
 */
#include "processors/ChainDelayLine.h"

void ChainDelayLine::prepareDelayBuffer (int newSampleRate, int delayInSamples, float newMaxSeconds)
{
    sampleRate = newSampleRate;
    maxSeconds = newMaxSeconds;

    const auto newCapacity = juce::jmax (0, (int) ((double) sampleRate * (double) maxSeconds));
    buffer.setSize (numChannels, newCapacity + 1);
    buffer.clear();

    capacity = newCapacity;
    // Must follow the new capacity, because the setter limits the delay to it.
    setDelaySamples (delayInSamples);
    writeIndex = 0;
}

void ChainDelayLine::setDelaySamples (int newDelay) noexcept
{
    delaySamples = juce::jlimit (0, capacity.load(), newDelay);
}

// Audio thread: never locks, allocates, logs or waits.
void ChainDelayLine::process (juce::AudioBuffer<float>& block) noexcept
{
    const auto length = buffer.getNumSamples();

    if (length == 0)
        return;

    const auto delay = juce::jmin (delaySamples.load(), length - 1);
    const auto numSamples = block.getNumSamples();
    const auto channels = juce::jmin (block.getNumChannels(), buffer.getNumChannels());

    // Adding the length keeps the dividend from going negative: with length 5, delay 3 and write
    // 1, the slot read is 3.
    auto readFrom = [length, delay] (int write) { return (write - delay + length) % length; };

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = block.getWritePointer (channel);
        auto* line = buffer.getWritePointer (channel);
        auto write = writeIndex;

        for (int i = 0; i < numSamples; ++i)
        {
            // Written before the read, so a delay of 0 returns the sample just stored.
            line[write] = samples[i];
            samples[i] = line[readFrom (write)];
            write = (write + 1) % length;
        }
    }

    writeIndex = (writeIndex + numSamples) % length;
}
