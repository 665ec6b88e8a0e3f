#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

//==============================================================================
/**
    One click-free fade of a processor, counted in blocks of about 1024 samples in all.

    The message thread starts it; the audio thread applies one step per processed block and ends it.
    Fading out follows a squared curve from 1 to 0, fading in a straight line from 0 to 1. Every field is
    an atomic and `running` is written last, so a started fade is published whole.
*/
class ProcessingFade
{
public:
    ProcessingFade() = default;

    /** Message thread. Starts (or restarts from its first block) a fade in the given direction.
        Returns false and starts nothing while the block size is below 2, i.e. before the processor
        was prepared: the caller's new state then takes effect at once.
    */
    bool start (bool shouldFadeOut, int blockSize) noexcept;

    bool isRunning() const noexcept        { return running.load(); }
    bool isFadingOut() const noexcept      { return fadingOut.load(); }
    int getBlockIndex() const noexcept     { return blockIndex.load(); }
    int getNumBlocks() const noexcept      { return numBlocks.load(); }
    float getStep() const noexcept         { return step.load(); }

    //==============================================================================
    // Audio thread: these never lock, allocate, log or wait.

    /** Fades every channel of the buffer one block further, then advances the fade. */
    void applyMuteFadeStep (juce::AudioBuffer<float>& buffer) noexcept;

    /** Fades one buffer out and the other in over one block, sums them into the destination (which
        must be one of the two) and advances the fade. The direction flag is not used: the caller
        chooses which signal leaves.
    */
    void applyCrossfadeStep (juce::AudioBuffer<float>& fadingOutBuffer,
                             juce::AudioBuffer<float>& fadingInBuffer,
                             juce::AudioBuffer<float>& destination) noexcept;

    /** The gains at the start and end of the current block for the signal that is being left and for
        the one that is being entered.
    */
    struct BlockGains
    {
        float leavingStart, leavingEnd, enteringStart, enteringEnd;
    };

    BlockGains getBlockGains() const noexcept;

private:
    void advance() noexcept;
    static void applyRamp (juce::AudioBuffer<float>& buffer, float startGain, float endGain) noexcept;

    std::atomic<bool> fadingOut { false };
    std::atomic<int> blockIndex { 0 };
    std::atomic<int> numBlocks { 1 };
    std::atomic<float> step { 1.0f };
    std::atomic<bool> running { false };

    JUCE_DECLARE_NON_COPYABLE (ProcessingFade)
};
