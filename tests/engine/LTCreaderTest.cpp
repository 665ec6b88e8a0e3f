#include "app/AwaitTimers.h"
#include "engine/LTCreader.h"
#include "engine/LtcSignal.h"
#include "processors/TestProcessor.h"

#include <thread>

using velmora::test::encodeTimecode;
using velmora::test::RecordingTimecodeListener;

namespace
{
    constexpr double lTCreaderSampleRate = 48000.0;
    constexpr int lTCreaderBlockSize = 512;

    class LTCreaderTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            reader = std::make_unique<LTCreader> (getDataModule());
            reader->prepareToPlay (lTCreaderSampleRate, lTCreaderBlockSize);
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
            juce::AudioBuffer<float> block (1, lTCreaderBlockSize);
            juce::MidiBuffer midi;

            for (size_t pos = 0; pos + lTCreaderBlockSize <= signal.size(); pos += lTCreaderBlockSize)
            {
                block.copyFrom (0, 0, signal.data() + pos, lTCreaderBlockSize);
                reader->processBlock (block, midi);
                passedAudio = passedAudio || block.getMagnitude (0, lTCreaderBlockSize) > 0.0f;
            }

            return passedAudio;
        }

        /** Waits until the reader's timer has ticked since the call: what was decoded before has then
            been handed on (or, disabled, would have been). */
        static void waitForTick()
        {
            ASSERT_TRUE (velmora::test::awaitTimersDueWithin (LTCreader::timerIntervalMs));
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
        waitForTick();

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
            waitForTick();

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
        waitForTick();
        ASSERT_FALSE (listener.received.isEmpty());
        const auto last = LTCreader::timecodeToString (reader->getCurrentTimecode());

        reader->setEnabled (false);
        listener.received.clear();
        feed (encodeTimecode (0, 0, 20, 0, 10, 30.0));
        waitForTick();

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

        // The worker stays at most half the reader's queue ahead of the frames handed on, so that a
        // message thread held up for a while loses nothing to a full queue.
        struct DeliveryCounter  : public LTCreader::Listener
        {
            void timecodeReceived (const LTCreader::Timecode&) override   { ++count; }
            std::atomic<int> count { 0 };
        };

        DeliveryCounter delivered;
        reader->addListener (&delivered);

        std::atomic<bool> fed { false };
        std::thread worker ([&]
        {
            juce::AudioBuffer<float> block (1, lTCreaderBlockSize);
            juce::MidiBuffer midi;
            const auto samplesPerFrame = (size_t) (lTCreaderSampleRate / 30.0);
            const auto giveUp = juce::Time::getMillisecondCounter() + 20000;

            for (size_t pos = 0; pos + lTCreaderBlockSize <= signal.size(); pos += lTCreaderBlockSize)
            {
                while ((int) (pos / samplesPerFrame) - delivered.count.load() > LTCreader::decoderQueueSize / 2
                       && juce::Time::getMillisecondCounter() < giveUp)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));

                block.copyFrom (0, 0, signal.data() + pos, lTCreaderBlockSize);
                reader->processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            fed = true;
        });

        velmora::test::dispatchMessagesUntil ([&fed] { return fed.load(); }, 30000);
        worker.join();
        waitForTick();
        reader->removeListener (&delivered);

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

namespace
{
    /** A run of frames on the wire: its first time and its length. */
    struct Run { int h, m, s, f, numFrames; };

    struct SpliceCase
    {
        const char* what;
        std::vector<Run> runs;
        juce::StringArray neverSent;
    };

    void PrintTo (const SpliceCase& c, std::ostream* os)   { *os << c.what; }

    class LTCreaderSplices  : public LTCreaderTest, public ::testing::WithParamInterface<SpliceCase> {};

    INSTANTIATE_TEST_SUITE_P (Cases, LTCreaderSplices, ::testing::Values (
        // Frames 05 and 06 lost in a missed cycle and decoded as one frame of another time.
        SpliceCase { "ASplicedFrame", { { 10, 20, 30, 0, 5 }, { 10, 20, 30, 15, 1 }, { 10, 20, 30, 7, 8 } }, { "10:20:30:15" } },
        SpliceCase { "TwoSplicedFrames", { { 10, 20, 30, 0, 5 }, { 10, 20, 30, 25, 1 }, { 10, 20, 30, 8, 1 },
                                           { 10, 20, 30, 11, 10 } }, { "10:20:30:25", "10:20:30:08" } },
        SpliceCase { "ARelocatedSource", { { 10, 20, 30, 0, 10 }, { 11, 0, 0, 0, 10 } }, {} },
        SpliceCase { "Midnight", { { 23, 59, 59, 25, 10 } }, {} }));

    // Every frame that reaches a listener was on the wire and follows the one before it on the wire; a
    // frame that no neighbour confirms is never handed on.
    TEST_P (LTCreaderSplices, OnlyFramesConfirmedByANeighbourReachTheListeners)
    {
        std::vector<float> signal;
        juce::StringArray sent;

        for (const auto& run : GetParam().runs)
        {
            const auto frames = encodeTimecode (run.h, run.m, run.s, run.f, run.numFrames, 30.0);
            signal.insert (signal.end(), frames.begin(), frames.end());

            for (int i = 0; i < run.numFrames; ++i)
            {
                const auto total = ((run.h * 60 + run.m) * 60 + run.s) * 30 + run.f + i;
                sent.add (juce::String::formatted ("%02d:%02d:%02d:%02d", total / 108000 % 24, total / 1800 % 60,
                                                   total / 30 % 60, total % 30));
            }
        }

        reader->setEnabled (true);
        feed (signal);
        waitForTick();

        const auto received = listener.received.joinIntoString (" ");
        int previous = -1;

        for (const auto& text : listener.received)
        {
            EXPECT_FALSE (GetParam().neverSent.contains (text)) << received;

            const auto index = sent.indexOf (text);
            EXPECT_GT (index, previous) << received;
            previous = index;
        }

        // The decoder may need a frame to lock on, another where the runs meet and the block after the
        // last one to finish it.
        const auto numGood = sent.size() - GetParam().neverSent.size();
        EXPECT_GE (listener.received.size(), numGood - 2 * (int) GetParam().runs.size()) << received;
        EXPECT_GE (sent.indexOf (listener.received[listener.received.size() - 1]), sent.size() - 2) << received;
    }
}
