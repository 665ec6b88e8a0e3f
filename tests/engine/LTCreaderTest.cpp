#include "engine/LTCreader.h"
#include "engine/LtcSignal.h"
#include "processors/TestProcessor.h"

#include <thread>

using velmora::test::encodeTimecode;
using velmora::test::RecordingTimecodeListener;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    class LTCreaderTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            reader = std::make_unique<LTCreader> (getDataModule());
            reader->prepareToPlay (sampleRate, blockSize);
            reader->addListener (&listener);
        }

        void TearDown() override
        {
            reader->removeListener (&listener);
        }

        /** Feeds the signal block by block, as the graph's worker would; returns whether any block
            left the reader with audio on its channel. */
        bool feed (const std::vector<float>& signal)
        {
            bool passedAudio = false;
            juce::AudioBuffer<float> block (1, blockSize);
            juce::MidiBuffer midi;

            for (size_t pos = 0; pos + blockSize <= signal.size(); pos += blockSize)
            {
                block.copyFrom (0, 0, signal.data() + pos, blockSize);
                reader->processBlock (block, midi);
                passedAudio = passedAudio || block.getMagnitude (0, blockSize) > 0.0f;
            }

            return passedAudio;
        }

        void waitForTicks (int milliseconds)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        std::unique_ptr<LTCreader> reader;
        RecordingTimecodeListener listener;
    };

    TEST (LTCreaderText, TimecodeToStringPadsToTwoDigits)
    {
        struct Case { int h, m, s, f; const char* text; };

        const Case cases[] = {
            { 1, 2, 3, 4, "01:02:03:04" },
            { 12, 34, 56, 29, "12:34:56:29" },
            { 9, 5, 0, 0, "09:05:00:00" },
            { 100, 0, 0, 0, "100:00:00:00" },
        };

        for (const auto& c : cases)
        {
            LTCreader::Timecode tc;
            tc.hours = c.h;
            tc.minutes = c.m;
            tc.seconds = c.s;
            tc.frames = c.f;
            EXPECT_EQ (LTCreader::timecodeToString (tc), c.text);
        }
    }

    TEST_F (LTCreaderTest, DisabledReaderDecodesNothingAndPassesAudio)
    {
        EXPECT_TRUE (feed (encodeTimecode (1, 0, 0, 0, 10, 30.0)));

        reader->setEnabled (true);
        waitForTicks (100);

        EXPECT_TRUE (listener.received.isEmpty());
        EXPECT_EQ (LTCreader::timecodeToString (reader->getCurrentTimecode()), "00:00:00:00");
    }

    TEST_F (LTCreaderTest, RoundTripReachesListenersInOrderOnTheTicks)
    {
        for (const auto fps : { 30.0, 25.0 })
        {
            SCOPED_TRACE (fps);
            listener.received.clear();
            reader->setEnabled (true);

            constexpr int numFrames = 20;
            EXPECT_FALSE (feed (encodeTimecode (1, 2, 3, 4, numFrames, fps)));

            // Nothing is delivered before the message thread's tick.
            EXPECT_TRUE (listener.received.isEmpty());
            waitForTicks (200);

            // The decoder may need the first frame to lock on; every frame after it arrives in order.
            ASSERT_GE (listener.received.size(), numFrames - 2);
            const auto first = listener.received[0];
            const auto firstFrame = first.fromLastOccurrenceOf (":", false, false).getIntValue();
            EXPECT_TRUE (first.startsWith ("01:02:03:"));

            for (int i = 0; i < listener.received.size(); ++i)
                EXPECT_EQ (listener.received[i], "01:02:03:" + juce::String (firstFrame + i).paddedLeft ('0', 2));

            EXPECT_EQ (LTCreader::timecodeToString (reader->getCurrentTimecode()), listener.received[listener.received.size() - 1]);
            reader->setEnabled (false);
        }
    }

    TEST_F (LTCreaderTest, DisablingStopsDeliveryAndKeepsTheLastTime)
    {
        reader->setEnabled (true);
        feed (encodeTimecode (0, 0, 10, 0, 10, 30.0));
        waitForTicks (100);
        ASSERT_FALSE (listener.received.isEmpty());
        const auto last = LTCreader::timecodeToString (reader->getCurrentTimecode());

        reader->setEnabled (false);
        listener.received.clear();
        feed (encodeTimecode (0, 0, 20, 0, 10, 30.0));
        waitForTicks (100);

        EXPECT_TRUE (listener.received.isEmpty());
        EXPECT_EQ (LTCreader::timecodeToString (reader->getCurrentTimecode()), last);
    }

    // The worker thread decodes while the message thread's ticks deliver: frames cross between the two
    // only through the reader's own queue, so none is lost, repeated or torn.
    TEST_F (LTCreaderTest, DecodingOnAWorkerWhileTicksDeliver)
    {
        constexpr int numFrames = 90;
        const auto signal = encodeTimecode (10, 59, 58, 0, numFrames, 30.0);
        reader->setEnabled (true);

        std::atomic<bool> fed { false };
        std::thread worker ([&]
        {
            juce::AudioBuffer<float> block (1, blockSize);
            juce::MidiBuffer midi;

            for (size_t pos = 0; pos + blockSize <= signal.size(); pos += blockSize)
            {
                block.copyFrom (0, 0, signal.data() + pos, blockSize);
                reader->processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            fed = true;
        });

        for (int i = 0; i < 500 && ! fed.load(); ++i)
            waitForTicks (10);

        worker.join();
        waitForTicks (100);

        ASSERT_GE (listener.received.size(), numFrames - 2);
        juce::StringArray expected;

        for (int i = 0; i < numFrames; ++i)
        {
            const int total = i;   // frames from 10:59:58:00 at 30 per second
            const int secs = 58 + total / 30;
            const auto text = juce::String (secs >= 60 ? "11:00:" : "10:59:") + juce::String (secs % 60).paddedLeft ('0', 2)
                                  + ":" + juce::String (total % 30).paddedLeft ('0', 2);
            expected.add (text);
        }

        const auto offset = expected.indexOf (listener.received[0]);
        ASSERT_GE (offset, 0) << listener.received[0];

        for (int i = 0; i < listener.received.size(); ++i)
            EXPECT_EQ (listener.received[i], expected[offset + i]);
    }
}
