#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

//==============================================================================
/**
    The processing state of one processor: the switches and linear gains that the message thread sets
    and the audio thread reads without locks.

    It is a plain record that settings containers copy by value; the fields the audio thread reads are
    atomics, so copying loads and stores each field on its own.
*/
class ProcessingState
{
public:
    ProcessingState() = default;
    ProcessingState (const ProcessingState& other) noexcept;
    ProcessingState& operator= (const ProcessingState& other) noexcept;

    std::atomic<bool> enabled { true };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> audioMute { false };

    /** Protects the processor from automated recalls; the audio thread never reads it. */
    bool isolate = false;

    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> outputGain { 1.0f };

    /** When set, the mute is applied to the input, before the processing; only chains set it. */
    std::atomic<bool> muteAffectsInput { false };

    /** The gains reached at the end of the last processed block, where the next block's ramps start. */
    std::atomic<float> previousInputGain { 1.0f };
    std::atomic<float> previousOutputGain { 1.0f };

    //==============================================================================
    // Audio thread: these never lock, allocate, log or wait.

    /** Ramps every channel from the previous input gain to the current one over the block. */
    void applyInputGain (juce::AudioBuffer<float>& buffer) noexcept;

    /** Ramps every channel from the previous output gain to the current one over the block. */
    void applyOutputGain (juce::AudioBuffer<float>& buffer) noexcept;

private:
    static void applyGainRamp (juce::AudioBuffer<float>& buffer,
                               std::atomic<float>& previous,
                               const std::atomic<float>& current) noexcept;
};
