#include "app/AwaitTimers.h"
#include "engine/LTCreader.h"
#include "engine/LtcSignal.h"
#include "processors/TestProcessor.h"

#include <algorithm>
#include <set>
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
    using velmora::test::Play;

    constexpr int framesPerSecond = 30;
    constexpr int samplesPerFrame = (int) lTCreaderSampleRate / framesPerSecond;

    /** A run of frames on the wire: its first time, its length and how it plays; a run without frames
        is a pause of that many frames' length. */
    struct Run { int h, m, s, f, numFrames; Play play = Play::forwards; };

    /** The runs as one signal, with the text and the last sample of every frame sent. */
    struct Wire
    {
        explicit Wire (const std::vector<Run>& runs)
        {
            for (const auto& run : runs)
            {
                if (run.h < 0)
                {
                    signal.insert (signal.end(), (size_t) (run.numFrames * samplesPerFrame), 0.0f);
                    continue;
                }

                const auto frames = velmora::test::encodeTimecode (run.h, run.m, run.s, run.f, run.numFrames,
                                                                   framesPerSecond, lTCreaderSampleRate, run.play);
                signal.insert (signal.end(), frames.begin(), frames.end());

                const auto step = run.play == Play::forwards ? 1 : -1;
                const auto first = ((run.h * 60 + run.m) * 60 + run.s) * framesPerSecond + run.f;
                const auto perDay = 24 * 3600 * framesPerSecond;

                for (int i = 0; i < run.numFrames; ++i)
                {
                    const auto total = ((first + step * i) % perDay + perDay) % perDay;
                    sent.add (juce::String::formatted ("%02d:%02d:%02d:%02d", total / (3600 * framesPerSecond),
                                                       total / (60 * framesPerSecond) % 60, total / framesPerSecond % 60,
                                                       total % framesPerSecond));
                    lastSamples.push_back ((int) signal.size() - (run.numFrames - i - 1) * samplesPerFrame - 1);
                }
            }
        }

        std::vector<float> signal;
        juce::StringArray sent;
        std::vector<int> lastSamples;
    };

    void PrintTo (const Run& r, std::ostream* os)   { *os << r.h << ":" << r.m << ":" << r.s << ":" << r.f << " x" << r.numFrames; }

    class LTCreaderDelivery  : public LTCreaderTest
    {
    protected:
        /** Feeds the wire block by block as the graph's worker would, leaving out the blocks numbered in
            missed, or feeding them while the reader is switched off; awaits the reader's tick after each
            block in which a frame ends (or the decoder may still be finishing one) and notes, for each
            text handed on, the block after which it came. */
        void play (const Wire& wire, std::set<int> missed = {}, bool switchOffForMissed = false)
        {
            juce::AudioBuffer<float> block (1, lTCreaderBlockSize);
            juce::MidiBuffer midi;
            reader->setEnabled (true);

            for (int b = 0; (b + 1) * lTCreaderBlockSize <= (int) wire.signal.size(); ++b)
            {
                const auto start = b * lTCreaderBlockSize;

                if (missed.count (b) != 0 && ! switchOffForMissed)
                    continue;

                reader->setEnabled (missed.count (b) == 0);
                block.copyFrom (0, 0, wire.signal.data() + start, lTCreaderBlockSize);
                reader->processBlock (block, midi);

                const auto frameEndsNear = std::any_of (wire.lastSamples.begin(), wire.lastSamples.end(), [&] (int last)
                {
                    return last >= start - lateDetection && last < start + lTCreaderBlockSize;
                });

                if (frameEndsNear && reader->isEnabled())
                {
                    waitForTick();

                    while (arrivals.size() < (size_t) listener.received.size())
                        arrivals.push_back (b);
                }
            }
        }

        /** The block in which a frame's last sample lies. */
        static int blockOf (int sample)     { return sample / lTCreaderBlockSize; }

        // The decoder reads a frame's last bit when the next edge comes; a reversed frame once the next
        // frame's sync word (16 bits) has come.
        static constexpr int lateDetection = 400;

        std::vector<int> arrivals;
    };

    struct DeliveryCase
    {
        const char* what;
        std::vector<Run> runs;
    };

    void PrintTo (const DeliveryCase& c, std::ostream* os)   { *os << c.what; }

    class LTCreaderEveryFrame  : public LTCreaderDelivery, public ::testing::WithParamInterface<DeliveryCase> {};

    INSTANTIATE_TEST_SUITE_P (Cases, LTCreaderEveryFrame, ::testing::Values (
        DeliveryCase { "TimecodeStartsAfterSilence", { { -1, 0, 0, 0, 3 }, { 1, 0, 0, 0, 8 } } },
        DeliveryCase { "ItJumps", { { 1, 0, 0, 0, 5 }, { 5, 30, 10, 12, 6 } } },
        DeliveryCase { "ALoneFrameBetweenOthers", { { 1, 0, 0, 0, 5 }, { 7, 7, 7, 7, 1 }, { 1, 0, 0, 5, 5 } } },
        DeliveryCase { "ItCountsDown", { { 2, 0, 1, 3, 8, Play::countingDown } } },
        DeliveryCase { "ItPlaysInReverse", { { 3, 0, 0, 10, 8, Play::reversed } } },
        DeliveryCase { "ItPassesMidnight", { { 23, 59, 59, 26, 8 } } }));

    // Every frame sent reaches the listeners at the reader's first tick after the block that completes
    // it: the first one, the first after a jump, a lone one, and frames whose times run backwards.
    TEST_P (LTCreaderEveryFrame, ReachesTheListenersAtTheNextTick)
    {
        const Wire wire (GetParam().runs);
        play (wire);

        const auto received = listener.received.joinIntoString (" ");
        ASSERT_FALSE (listener.received.isEmpty());

        // The decoder may need the first frame to lock on, and reads the last one only when another edge
        // follows it.
        const auto first = wire.sent.indexOf (listener.received[0]);
        ASSERT_GE (first, 0) << received;
        EXPECT_LE (first, 1) << received;
        EXPECT_GE (first + listener.received.size(), wire.sent.size() - 1) << received;

        for (int i = 0; i < listener.received.size(); ++i)
        {
            const auto index = first + i;
            ASSERT_LT (index, wire.sent.size()) << received;
            EXPECT_EQ (listener.received[i], wire.sent[index]) << received;

            // Neither held back for a later frame nor handed on before its last bit was read.
            const auto last = wire.lastSamples[(size_t) index];
            EXPECT_GE (arrivals[(size_t) i], blockOf (last)) << wire.sent[index];
            EXPECT_LE (arrivals[(size_t) i], blockOf (last + lateDetection)) << wire.sent[index];
        }
    }

    struct HoleCase
    {
        const char* what;
        std::set<int> missedBlocks;
        bool switchedOff;
    };

    void PrintTo (const HoleCase& c, std::ostream* os)   { *os << c.what; }

    class LTCreaderHoles  : public LTCreaderDelivery, public ::testing::WithParamInterface<HoleCase> {};

    // Blocks of frames 10:20:30:02 to 10:20:30:04 missed: the decoder pieces frames together across the
    // hole in some of these (across block 12 it reads 10:20:30:02 a second time, across block 15 a
    // 10:20:30:22 that comes much later).
    INSTANTIATE_TEST_SUITE_P (Cases, LTCreaderHoles, ::testing::Values (
        HoleCase { "Block8Missed", { 8 }, false },
        HoleCase { "Block9Missed", { 9 }, false },
        HoleCase { "Block12Missed", { 12 }, false },
        HoleCase { "Block15Missed", { 15 }, false },
        HoleCase { "Blocks11To13Missed", { 11, 12, 13 }, false },
        HoleCase { "SwitchedOffForBlocks12And13", { 12, 13 }, true }));

    // What reaches the listeners across a hole in the input was sent, in the order sent; every frame
    // whose samples all reached the reader is handed on, at the latest with the frame after it.
    TEST_P (LTCreaderHoles, APiecedTogetherFrameReachesNoListenerAndNoWholeFrameIsLost)
    {
        const Wire wire ({ { 10, 20, 30, 0, 20 } });
        play (wire, GetParam().missedBlocks, GetParam().switchedOff);

        const auto received = listener.received.joinIntoString (" ");
        int previous = -1;

        for (const auto& text : listener.received)
        {
            const auto index = wire.sent.indexOf (text);
            EXPECT_GT (index, previous) << received;
            previous = index;
        }

        const auto hole = juce::Range<int> (*GetParam().missedBlocks.begin() * lTCreaderBlockSize,
                                            (*GetParam().missedBlocks.rbegin() + 1) * lTCreaderBlockSize);

        for (int i = 1; i < wire.sent.size() - 1; ++i)
        {
            const auto frame = juce::Range<int> (wire.lastSamples[(size_t) i] + 1 - samplesPerFrame, wire.lastSamples[(size_t) i] + 1);

            if (! frame.intersects (hole))
                EXPECT_TRUE (listener.received.contains (wire.sent[i])) << wire.sent[i] << " in " << received;
        }
    }
}
