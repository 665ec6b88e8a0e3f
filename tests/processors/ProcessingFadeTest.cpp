/*
 * Measures the gain a ProcessingFade applies by feeding it constant signals and reading samples
 * back. Each fade is armed with start(), which takes the direction and the block size, and then
 * moves on by one block per applyMuteFadeStep() or applyCrossfadeStep() call until it stops by
 * itself. The expected values come from the curve formulas, with rampEnd() correcting for the last
 * sample of a block falling one step short of the end gain. The table of block sizes drives both
 * the length test and the curve test.
 */
#include <gtest/gtest.h>

#include "processors/ProcessingFade.h"

namespace
{
    // A constant signal makes gains readable: with a value of 1, a sample read back after a fade
    // step is the gain applied at that position.
    juce::AudioBuffer<float> constantBuffer (int numChannels, int numSamples, float value)
    {
        // JUCE leaves the new samples uninitialised, so the loop has to fill all channels before
        // the buffer is returned.
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

        return buffer;
    }

    // The first and last sample of a linear ramp over n samples.
    float rampEnd (float start, float end, int numSamples)
    {
        // The ramp divides by n and not by n - 1, so the end gain belongs to the next block's
        // first sample. From 0 to 1 over 1024 samples the last one is 1023 / 1024, about 0.99902.
        return start + (end - start) * (float) (numSamples - 1) / (float) numSamples;
    }

    struct FadeLength
    {
        int blockSize, numBlocks;
    };

    // The block count brings the fade close to 1024 samples: 100 x 10 gives 1000, and a block of
    // 2000 still gets one whole block.
    const FadeLength fadeLengths[] = { { 64, 16 }, { 100, 10 }, { 128, 8 }, { 512, 2 }, { 1024, 1 }, { 2000, 1 } };

    TEST (ProcessingFade, LastsAbout1024SamplesInWholeBlocks)
    {
        for (const auto [blockSize, numBlocks] : fadeLengths)
        {
            ProcessingFade fade;
            ASSERT_TRUE (fade.start (true, blockSize));
            EXPECT_EQ (fade.getNumBlocks(), numBlocks) << blockSize;
            EXPECT_FLOAT_EQ (fade.getStep(), 1.0f / (float) numBlocks) << blockSize;
            EXPECT_EQ (fade.getBlockIndex(), 0);
            EXPECT_TRUE (fade.isRunning());
        }
    }

    TEST (ProcessingFade, DoesNotStartBeforeTheProcessorIsPrepared)
    {
        // A block size of 1 is refused just as 0 is, and the refused fade must stay idle.
        for (auto blockSize : { 0, 1 })
        {
            ProcessingFade fade;
            EXPECT_FALSE (fade.start (true, blockSize));
            EXPECT_FALSE (fade.isRunning());
        }
    }

    // Fading out follows (1 - s k)^2 to (1 - s (k + 1))^2 in block k, fading in s k to s (k + 1); the fade
    // ends after its last block and leaves silence or the full signal.
    TEST (ProcessingFade, MuteFadeFollowsItsCurvesBlockByBlock)
    {
        for (const auto [blockSize, numBlocks] : fadeLengths)
        {
            for (const auto fadingOut : { true, false })
            {
                ProcessingFade fade;
                fade.start (fadingOut, blockSize);
                const auto s = 1.0f / (float) numBlocks;

                for (int k = 0; k < numBlocks; ++k)
                {
                    ASSERT_TRUE (fade.isRunning());
                    // The step scales the buffer in place, so a fresh one is needed per block;
                    // reusing it would multiply the gains of successive blocks.
                    auto buffer = constantBuffer (2, blockSize, 1.0f);
                    fade.applyMuteFadeStep (buffer);

                    const auto start = fadingOut ? std::pow (1.0f - s * (float) k, 2.0f) : s * (float) k;
                    // The clamps keep the last block's end at exactly 0 or 1 even if s times
                    // numBlocks rounds past 1. With 512 samples s is 0.5, so fading out goes 1 to
                    // 0.25 and then 0.25 to 0.
                    const auto end = fadingOut ? std::pow (juce::jmax (0.0f, 1.0f - s * (float) (k + 1)), 2.0f)
                                               : juce::jmin (1.0f, s * (float) (k + 1));

                    for (int channel = 0; channel < 2; ++channel)
                    {
                        EXPECT_NEAR (buffer.getSample (channel, 0), start, 1.0e-5f) << blockSize << " block " << k;
                        EXPECT_NEAR (buffer.getSample (channel, blockSize - 1), rampEnd (start, end, blockSize), 1.0e-4f)
                            << blockSize << " block " << k;
                    }
                }

                // The last step ends the fade and rewinds the index by itself; no separate stop
                // call is made.
                EXPECT_FALSE (fade.isRunning()) << blockSize;
                EXPECT_EQ (fade.getBlockIndex(), 0);
            }
        }
    }

    TEST (ProcessingFade, OutIsQuadraticAndInIsLinear)
    {
        ProcessingFade out, in;
        // 128 samples give 8 blocks and a step of 0.125, so the four blocks run below bring both
        // fades to 0.5.
        out.start (true, 128);
        in.start (false, 128);

        for (int k = 0; k < 4; ++k)
        {
            auto a = constantBuffer (1, 128, 1.0f), b = constantBuffer (1, 128, 1.0f);
            out.applyMuteFadeStep (a);
            in.applyMuteFadeStep (b);
        }

        // Half way through: the fading-out signal is at (1 - 0.5)^2, the fading-in one at 0.5.
        auto a = constantBuffer (1, 128, 1.0f), b = constantBuffer (1, 128, 1.0f);
        out.applyMuteFadeStep (a);
        in.applyMuteFadeStep (b);
        EXPECT_NEAR (a.getSample (0, 0), 0.25f, 1.0e-6f);
        EXPECT_NEAR (b.getSample (0, 0), 0.5f, 1.0e-6f);
    }

    TEST (ProcessingFade, RestartingRunsFromTheFirstBlockInTheNewDirection)
    {
        ProcessingFade fade;
        fade.start (true, 128);

        for (int k = 0; k < 3; ++k)
        {
            auto buffer = constantBuffer (1, 128, 1.0f);
            fade.applyMuteFadeStep (buffer);
        }

        // Restarted after 3 of 8 blocks. The fade does not carry on from the level it had reached,
        // (1 - 0.375)^2 or about 0.39, but begins at the new direction's own start, 0.
        fade.start (false, 128);
        EXPECT_EQ (fade.getBlockIndex(), 0);
        EXPECT_FALSE (fade.isFadingOut());

        auto buffer = constantBuffer (1, 128, 1.0f);
        fade.applyMuteFadeStep (buffer);
        EXPECT_NEAR (buffer.getSample (0, 0), 0.0f, 1.0e-6f);
    }

    TEST (ProcessingFade, CrossfadeSumsTheLeavingAndTheEnteringSignal)
    {
        // The destination is one of the two sources, so the result must be right whichever of them
        // is overwritten while it is still being read.
        for (const auto destinationIsLeaving : { true, false })
        {
            ProcessingFade fade;
            fade.start (true, 512);       // two blocks, step 0.5

            auto leaving = constantBuffer (2, 512, 1.0f);
            auto entering = constantBuffer (2, 512, 0.5f);
            auto& destination = destinationIsLeaving ? leaving : entering;

            fade.applyCrossfadeStep (leaving, entering, destination);

            // First sample: 1 x 1 + 0.5 x 0; last sample: nearly 1 x 0.25 + 0.5 x 0.5.
            EXPECT_NEAR (destination.getSample (1, 0), 1.0f, 1.0e-6f);
            // In numbers: 1 - 0.75 x 511 / 512 is about 0.2515, and 0.5 x 0.5 x 511 / 512 about
            // 0.2495, together about 0.501.
            EXPECT_NEAR (destination.getSample (1, 511), rampEnd (1.0f, 0.25f, 512) + 0.5f * rampEnd (0.0f, 0.5f, 512), 1.0e-4f);
            // One call handles both signals but advances the fade by a single block.
            EXPECT_EQ (fade.getBlockIndex(), 1);
        }
    }

    TEST (ProcessingFade, CrossfadeOverwritesAClearDestinationAndAddsNothingFromAClearSource)
    {
        ProcessingFade fade;
        // One block of 1024 is the whole fade, so the gains run from 1 to 0 and from 0 to 1 within
        // a single call.
        fade.start (true, 1024);

        auto leaving = constantBuffer (1, 1024, 1.0f);
        juce::AudioBuffer<float> entering (1, 1024);
        entering.clear();

        fade.applyCrossfadeStep (leaving, entering, entering);
        // clear() sets a flag that lets JUCE skip work on silent buffers. If it stayed set after
        // the mix, later operations could treat the written samples as silence.
        EXPECT_FALSE (entering.hasBeenCleared());
        EXPECT_NEAR (entering.getSample (0, 0), 1.0f, 1.0e-6f);

        juce::AudioBuffer<float> silentLeaving (1, 1024);
        silentLeaving.clear();
        auto enteringAgain = constantBuffer (1, 1024, 1.0f);
        // The one-block fade has already ended, so it must be started again before the second
        // crossfade.
        fade.start (true, 1024);
        fade.applyCrossfadeStep (silentLeaving, enteringAgain, enteringAgain);
        EXPECT_NEAR (enteringAgain.getSample (0, 0), 0.0f, 1.0e-6f);
        EXPECT_NEAR (enteringAgain.getSample (0, 1023), rampEnd (0.0f, 1.0f, 1024), 1.0e-4f);
    }
}
