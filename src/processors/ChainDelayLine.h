#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    The output delay of a chain: a circular buffer of up to one second per channel through which every
    sample leaves exactly delaySamples after it entered, for any delay from 0 to the capacity.

    The message thread prepares it (which allocates and loses its contents) and changes the delay; the
    audio thread runs it block by block. A delay change takes effect from the next sample processed.
*/
class ChainDelayLine
{
public:
    ChainDelayLine() = default;

    /** Message thread. Allocates numChannels × capacity samples, cleared, and resets the positions;
        the capacity is sampleRate × maxSeconds truncated. The delay is limited to the capacity. */
    void prepareDelayBuffer (int sampleRate, int delayInSamples, float maxSeconds);

    /** Message thread. The channel count of the next prepareDelayBuffer. */
    void setNumChannels (int newNumChannels) noexcept     { numChannels = juce::jmax (0, newNumChannels); }

    /** Message thread. Limited to 0 … capacity. */
    void setDelaySamples (int newDelay) noexcept;

    int getDelaySamples() const noexcept                  { return delaySamples.load(); }
    int getCapacity() const noexcept                      { return capacity.load(); }
    int getSampleRate() const noexcept                    { return sampleRate; }
    float getMaxSeconds() const noexcept                  { return maxSeconds; }
    int getNumChannels() const noexcept                   { return numChannels; }

    /** Audio thread: never locks, allocates, logs or waits. Delays the buffer in place, channel by
        channel for the channels both have; with no channels only the positions advance. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    // One slot more than the capacity, so that a delay of exactly the capacity is still reachable.
    juce::AudioBuffer<float> buffer;
    int sampleRate = 44100;
    float maxSeconds = 1.0f;
    int numChannels = 1;
    int writeIndex = 0;
    std::atomic<int> capacity { 0 };
    std::atomic<int> delaySamples { 0 };

    JUCE_DECLARE_NON_COPYABLE (ChainDelayLine)
};
