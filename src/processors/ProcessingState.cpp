/*
 * Applies a processor's gains as ramps and copies its state field by field. Both gain methods go
 * through applyGainRamp, which starts from the gain the last block reached and stores the new one
 * for the next block.
 */
#include "processors/ProcessingState.h"

ProcessingState::ProcessingState (const ProcessingState& other) noexcept
{
    *this = other;
}

// The previous gains are copied too, so the copy's next ramp starts where the source's would.
ProcessingState& ProcessingState::operator= (const ProcessingState& other) noexcept
{
    enabled = other.enabled.load();
    bypassed = other.bypassed.load();
    audioMute = other.audioMute.load();
    isolate = other.isolate;
    inputGain = other.inputGain.load();
    outputGain = other.outputGain.load();
    muteAffectsInput = other.muteAffectsInput.load();
    previousInputGain = other.previousInputGain.load();
    previousOutputGain = other.previousOutputGain.load();
    return *this;
}

// Audio thread: never locks, allocates, logs or waits.
void ProcessingState::applyInputGain (juce::AudioBuffer<float>& buffer) noexcept
{
    applyGainRamp (buffer, previousInputGain, inputGain);
}

void ProcessingState::applyOutputGain (juce::AudioBuffer<float>& buffer) noexcept
{
    applyGainRamp (buffer, previousOutputGain, outputGain);
}

void ProcessingState::applyGainRamp (juce::AudioBuffer<float>& buffer,
                                     std::atomic<float>& previous,
                                     const std::atomic<float>& current) noexcept
{
    // Read the target once, so the next block starts exactly where this one ended.
    const auto target = current.load();
    // After a change from 1 to 0.5, one block ramps from 1 to 0.5 and the next holds 0.5.
    buffer.applyGainRamp (0, buffer.getNumSamples(), previous.load(), target);
    previous = target;
}
