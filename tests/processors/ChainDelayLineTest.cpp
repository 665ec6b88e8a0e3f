/*
 * Sends known sample sequences through a ChainDelayLine and checks at which index, and with what
 * value, each one comes out. Three of the tests share a helper that cuts a rising ramp into blocks
 * and collects channel 0, so an output value tells which input position it came from. The last
 * test fills its block by hand because it needs more channels than the line has. Where a channel
 * count is set, it is set before the buffer is prepared.
 */
#include <gtest/gtest.h>

#include "processors/ChainDelayLine.h"

namespace
{
    // Feeds a ramp 1, 2, 3, … through the line in blocks and returns what came out.
    std::vector<float> runRamp (ChainDelayLine& line, int numChannels, int totalSamples, int blockSize)
    {
        std::vector<float> out;
        // The ramp starts at 1 so that its first sample can't be mistaken for the silence of an
        // empty line.
        int next = 1;

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const auto length = juce::jmin (blockSize, totalSamples - start);
            juce::AudioBuffer<float> block (numChannels, length);

            // Channels after the first carry the negated ramp, so samples leaking from one channel
            // to another would show.
            for (int i = 0; i < length; ++i)
                for (int channel = 0; channel < numChannels; ++channel)
                    block.setSample (channel, i, (float) (next + i) * (channel == 0 ? 1.0f : -1.0f));

            next += length;
            line.process (block);

            for (int i = 0; i < length; ++i)
            {
                EXPECT_EQ (block.getSample (numChannels - 1, i), block.getSample (0, i) * (numChannels > 1 ? -1.0f : 1.0f));
                out.push_back (block.getSample (0, i));
            }
        }

        return out;
    }

    // Every sample leaves exactly `delay` samples after it entered, for any block size, up to and
    // including the capacity.
    TEST (ChainDelayLine, DelaysEverySampleByExactlyTheDelay)
    {
        struct Case { int sampleRate, delay, blockSize; };

        const Case cases[] = { { 48000, 0, 64 }, { 48000, 1, 64 }, { 48000, 480, 512 }, { 48000, 480, 100 },
                               { 1000, 1000, 256 }, { 1000, 999, 1000 }, { 1000, 300, 7 } };

        for (const auto& c : cases)
        {
            ChainDelayLine line;
            line.setNumChannels (2);
            line.prepareDelayBuffer (c.sampleRate, c.delay, 1.0f);
            ASSERT_EQ (line.getDelaySamples(), c.delay);

            // The odd 17 makes the last block a short one: delay 480 with blocks of 100 gives 797
            // samples, seven full blocks and one of 97.
            const auto total = c.delay + 3 * c.blockSize + 17;
            const auto out = runRamp (line, 2, total, c.blockSize);

            for (int i = 0; i < total; ++i)
                ASSERT_EQ (out[(size_t) i], i < c.delay ? 0.0f : (float) (i - c.delay + 1))
                    << "rate " << c.sampleRate << " delay " << c.delay << " block " << c.blockSize << " sample " << i;
        }
    }

    TEST (ChainDelayLine, CapacityIsOneSecondAndLimitsTheDelay)
    {
        ChainDelayLine line;
        // Asking for 100000 samples at 48000 Hz is cut to the one second that fits.
        line.prepareDelayBuffer (48000, 100000, 1.0f);
        EXPECT_EQ (line.getCapacity(), 48000);
        EXPECT_EQ (line.getDelaySamples(), 48000);

        line.setDelaySamples (-5);
        EXPECT_EQ (line.getDelaySamples(), 0);

        line.setDelaySamples (48000);
        const auto out = runRamp (line, 1, 48000 + 10, 512);
        EXPECT_EQ (out[47999], 0.0f);
        EXPECT_EQ (out[48000], 1.0f);
    }

    // Preparing again loses what the line held.
    TEST (ChainDelayLine, PreparingEmptiesTheLine)
    {
        ChainDelayLine line;
        line.prepareDelayBuffer (1000, 4, 1.0f);
        // Ten samples through a delay of 4 leave 7, 8, 9 and 10 inside; without emptying, these
        // would lead the next run instead of the four zeros.
        runRamp (line, 1, 10, 10);

        line.prepareDelayBuffer (1000, 4, 1.0f);
        const auto out = runRamp (line, 1, 6, 6);
        EXPECT_EQ (out, (std::vector<float> { 0, 0, 0, 0, 1, 2 }));
    }

    // Channels the line does not have pass undelayed; a block without channels changes nothing.
    TEST (ChainDelayLine, ChannelsBeyondTheLinePassUnchanged)
    {
        ChainDelayLine line;
        line.setNumChannels (1);
        line.prepareDelayBuffer (1000, 2, 1.0f);

        juce::AudioBuffer<float> block (2, 4);

        // Both channels get the same ramp, so a difference afterwards comes from the line: at
        // index 2 the delayed channel gives 1, the other still 3.
        for (int i = 0; i < 4; ++i)
        {
            block.setSample (0, i, (float) (i + 1));
            block.setSample (1, i, (float) (i + 1));
        }

        line.process (block);
        EXPECT_EQ (block.getSample (0, 2), 1.0f);
        EXPECT_EQ (block.getSample (1, 2), 3.0f);

        juce::AudioBuffer<float> empty (0, 16);
        line.process (empty);
    }
}
