/*
 * Turns a fade into one gain ramp per audio block. start fixes the number of blocks and the gain
 * step; each apply call then reads the current block's ramp from getBlockGains, applies it and
 * calls advance, which ends the fade after the last block. Each ramp ends on the gain where the
 * next one starts, so there is no jump between blocks.
 */
#include "processors/ProcessingFade.h"

namespace
{
    // A fade lasts about this many samples, rounded down to whole blocks.
    constexpr int fadeLengthSamples = 1024;
}

bool ProcessingFade::start (bool shouldFadeOut, int blockSize) noexcept
{
    if (blockSize < 2)
        return false;

    // Blocks of 512 samples give 2 blocks and a step of 0.5. With 4096 the division gives 0, which
    // is raised to one block and so keeps the step finite.
    const auto blocks = juce::jmax (1, fadeLengthSamples / blockSize);

    blockIndex = 0;
    numBlocks = blocks;
    step = 1.0f / (float) blocks;
    fadingOut = shouldFadeOut;
    running = true;
    return true;
}

// Audio thread from here on: never locks, allocates, logs or waits.
ProcessingFade::BlockGains ProcessingFade::getBlockGains() const noexcept
{
    const auto k = (float) blockIndex.load();
    const auto s = step.load();

    // With two blocks the leaving gain runs 1 to 0.25, then 0.25 to 0, and the entering gain 0 to
    // 0.5, then 0.5 to 1. The limits catch rounding in the step.
    const auto leavingStart = 1.0f - s * k;
    const auto leavingEnd = juce::jmax (0.0f, 1.0f - s * (k + 1.0f));

    return { leavingStart * leavingStart,
             leavingEnd * leavingEnd,
             s * k,
             juce::jmin (1.0f, s * (k + 1.0f)) };
}

void ProcessingFade::applyMuteFadeStep (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto gains = getBlockGains();

    if (fadingOut.load())
        applyRamp (buffer, gains.leavingStart, gains.leavingEnd);
    else
        applyRamp (buffer, gains.enteringStart, gains.enteringEnd);

    advance();
}

void ProcessingFade::applyCrossfadeStep (juce::AudioBuffer<float>& fadingOutBuffer,
                                         juce::AudioBuffer<float>& fadingInBuffer,
                                         juce::AudioBuffer<float>& destination) noexcept
{
    jassert (&destination == &fadingOutBuffer || &destination == &fadingInBuffer);
    jassert (fadingOutBuffer.getNumSamples() == fadingInBuffer.getNumSamples());

    const auto gains = getBlockGains();
    applyRamp (fadingOutBuffer, gains.leavingStart, gains.leavingEnd);
    applyRamp (fadingInBuffer, gains.enteringStart, gains.enteringEnd);

    // The destination already holds its own faded signal, so only the other buffer is added to it.
    auto& source = (&destination == &fadingOutBuffer) ? fadingInBuffer : fadingOutBuffer;
    const auto numChannels = juce::jmin (fadingOutBuffer.getNumChannels(), fadingInBuffer.getNumChannels());
    const auto numSamples = juce::jmin (fadingOutBuffer.getNumSamples(), fadingInBuffer.getNumSamples());

    // addFrom overwrites a destination flagged clear and adds nothing from a source flagged clear.
    for (int channel = 0; channel < numChannels; ++channel)
        destination.addFrom (channel, 0, source, channel, 0, numSamples);

    advance();
}

void ProcessingFade::advance() noexcept
{
    if (++blockIndex >= numBlocks.load())
    {
        running = false;
        blockIndex = 0;
    }
}

void ProcessingFade::applyRamp (juce::AudioBuffer<float>& buffer, float startGain, float endGain) noexcept
{
    buffer.applyGainRamp (0, buffer.getNumSamples(), startGain, endGain);
}
