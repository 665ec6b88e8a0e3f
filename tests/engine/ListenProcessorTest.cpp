#include "engine/ListenProcessor.h"
#include "processors/TestProcessor.h"

#include <thread>

namespace
{
    constexpr int listenProcessorBlockSize = 64;

    juce::AudioBuffer<float> makeSource (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> source (numChannels, numSamples);

        // Channel c holds c + 1 tenths, so every output sample tells which channel it came from.
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (source.getWritePointer (c), 0.1f * (float) (c + 1), numSamples);

        return source;
    }

    class ListenProcessorTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            bus = std::make_unique<ListenProcessor> (getDataModule());
            bus->prepareToPlay (48000.0, listenProcessorBlockSize);
        }

        /** One block of the bus with its inputs carrying audio, which the bus must not pass on. */
        juce::AudioBuffer<float> runBlock()
        {
            juce::AudioBuffer<float> block (2, listenProcessorBlockSize);
            juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.9f, listenProcessorBlockSize);
            juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.9f, listenProcessorBlockSize);
            juce::MidiBuffer midi;
            bus->processBlock (block, midi);
            return block;
        }

        std::unique_ptr<ListenProcessor> bus;
    };

    TEST_F (ListenProcessorTest, ListenedSourceIsHeardWithItsChannelMapping)
    {
        struct Case { int sourceChannels, reportedChannels; float left, right; };

        const Case cases[] = {
            { 1, 1, 0.1f, 0.1f },   // mono on both outputs
            { 2, 2, 0.1f, 0.2f },
            { 6, 6, 0.1f, 0.2f },   // the first two of many
            { 2, 1, 0.1f, 0.1f },   // a meter that measures one channel makes it mono
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.sourceChannels);
            bus->pushListenBuffer (makeSource (c.sourceChannels, listenProcessorBlockSize), c.reportedChannels);
            const auto out = runBlock();

            EXPECT_FLOAT_EQ (out.getSample (0, 0), c.left);
            EXPECT_FLOAT_EQ (out.getSample (1, listenProcessorBlockSize - 1), c.right);
        }
    }

    TEST_F (ListenProcessorTest, NothingListenedIsSilentEvenWithInputs)
    {
        const auto out = runBlock();
        EXPECT_EQ (out.getMagnitude (0, listenProcessorBlockSize), 0.0f);
    }

    TEST_F (ListenProcessorTest, ClearedSourceAddsNothing)
    {
        auto source = makeSource (2, listenProcessorBlockSize);
        source.clear();
        bus->pushListenBuffer (source, 2);
        EXPECT_EQ (runBlock().getMagnitude (0, listenProcessorBlockSize), 0.0f);
    }

    TEST_F (ListenProcessorTest, AtMostTwoWaitAndOneBlockPlaysPerBlock)
    {
        auto scaled = [] (float gain) { auto source = makeSource (1, listenProcessorBlockSize); source.applyGain (gain); return source; };

        bus->pushListenBuffer (scaled (3.0f), 1);
        bus->pushListenBuffer (scaled (1.0f), 1);

        // A third push must not overwrite either waiting buffer.
        bus->pushListenBuffer (scaled (5.0f), 1);

        EXPECT_FLOAT_EQ (runBlock().getSample (0, 0), 0.3f);
        EXPECT_FLOAT_EQ (runBlock().getSample (0, 0), 0.1f);
        EXPECT_EQ (runBlock().getMagnitude (0, listenProcessorBlockSize), 0.0f);
    }

    TEST_F (ListenProcessorTest, ShortSourceFillsOnlyTheStart)
    {
        bus->pushListenBuffer (makeSource (2, listenProcessorBlockSize / 2), 2);
        const auto out = runBlock();

        EXPECT_FLOAT_EQ (out.getSample (1, listenProcessorBlockSize / 2 - 1), 0.2f);
        EXPECT_EQ (out.getMagnitude (listenProcessorBlockSize / 2, listenProcessorBlockSize / 2), 0.0f);
    }

    TEST_F (ListenProcessorTest, LargerSourceThanPreparedIsCopiedWhole)
    {
        bus->pushListenBuffer (makeSource (2, listenProcessorBlockSize * 2), 2);
        const auto out = runBlock();
        EXPECT_FLOAT_EQ (out.getSample (1, listenProcessorBlockSize - 1), 0.2f);
    }

    // Several listened processors on several worker threads push at once while the bus plays: every
    // block heard must be one whole source block, never a mix of two or a torn copy.
    TEST_F (ListenProcessorTest, ConcurrentPushersNeverCorruptTheQueue)
    {
        constexpr int numPushers = 4;
        std::atomic<bool> running { true };
        std::vector<std::thread> pushers;

        for (int p = 0; p < numPushers; ++p)
        {
            pushers.emplace_back ([&, p]
            {
                juce::AudioBuffer<float> source (2, listenProcessorBlockSize);
                juce::FloatVectorOperations::fill (source.getWritePointer (0), (float) (p + 1), listenProcessorBlockSize);
                juce::FloatVectorOperations::fill (source.getWritePointer (1), (float) (p + 1), listenProcessorBlockSize);

                // Each push gives way, so that on a busy machine the pushers do not starve the player.
                while (running.load())
                {
                    bus->pushListenBuffer (source, 2);
                    std::this_thread::yield();
                }
            });
        }

        // Only a queue that stops delivering fails for time: a busy machine may deliver slowly.
        constexpr juce::uint32 stallLimitMs = 10000;
        int heard = 0;
        auto lastHeardAt = juce::Time::getMillisecondCounter();

        while (heard < 5000 && juce::Time::getMillisecondCounter() < lastHeardAt + stallLimitMs)
        {
            const auto out = runBlock();
            const auto first = out.getSample (0, 0);

            if (first == 0.0f)
                continue;

            ++heard;
            lastHeardAt = juce::Time::getMillisecondCounter();
            const auto range = juce::FloatVectorOperations::findMinAndMax (out.getReadPointer (0), listenProcessorBlockSize);
            ASSERT_EQ (range.getStart(), range.getEnd());
            ASSERT_EQ (out.getSample (1, listenProcessorBlockSize - 1), first);
            ASSERT_TRUE (first == 1.0f || first == 2.0f || first == 3.0f || first == 4.0f) << first;
        }

        running = false;

        for (auto& t : pushers)
            t.join();

        EXPECT_EQ (heard, 5000);
    }
}
