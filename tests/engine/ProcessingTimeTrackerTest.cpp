// The tracker's load, peak and dropout figures on a JACK dummy device whose callback is made to overrun.
//
// The dummy server keeps only roughly to the wall clock and, on a busy machine, reports a late block now
// and then on its own. So the checks never expect an exact count over a stretch of time: overruns are
// induced and counted as blocks, the count after a restart is held against the framework's own total
// over the same span, and "settled" means a quiet stretch comes within a generous time-out.

#include "engine/EngineTestProcessor.h"
#include "engine/JackDataModule.h"

using namespace velmora::test;

namespace
{
    /** Makes a given number of blocks late by far (20 ms each, against a block of about 5 ms). */
    struct Overrunner
    {
        std::atomic<int> overrunsLeft { 0 };

        void process()
        {
            if (overrunsLeft.load() > 0)
            {
                juce::Thread::sleep (20);
                --overrunsLeft;
            }
        }
    };

    /** Waits up to timeoutMs for the condition; true when it came. */
    template <typename Condition>
    bool waitFor (Condition&& condition, int timeoutMs = 20000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }
}

class ProcessingTimeTrackerTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jack.start();
        ASSERT_FALSE (HasFatalFailure());
        tracker().stopTimer();    // ticked by the test, so that no tick falls between its steps

        processor = std::make_shared<EngineTestProcessor> (2, 2, false, [this] (auto&, auto&) { overrunner.process(); });
        core().getRouter().addNode (processor.get(), processor, 100001);
        dispatchMessages();
        ASSERT_TRUE (waitFor ([this] { return processor->numBlocks.load() > 0; })) << "the test processor never ran";
        juce::Thread::sleep (300);

        // Opening the device and building the first graph may overrun a block or two.
        totalAtReset = core().getXRunCount();
        tracker().resetStatistics();
    }

    AudioCore& core()                       { return jack.core(); }
    ProcessingTimeTracker& tracker()        { return core().getProcessingTimeTracker(); }

    /** Lets the device run that long, then ticks. */
    void tickAfter (int milliseconds)
    {
        juce::Thread::sleep (milliseconds);
        tracker().timerCallback();
    }

    /** Makes that many blocks overrun and returns once the device manager has measured all of them. */
    void overrun (int numBlocks)
    {
        overrunner.overrunsLeft = numBlocks;
        ASSERT_TRUE (waitFor ([this] { return overrunner.overrunsLeft.load() == 0; })) << "the overruns did not happen";

        // The manager measures a callback when it returns: a later block means the last late one counted.
        const auto lateBlocksDone = processor->numBlocks.load();
        ASSERT_TRUE (waitFor ([&] { return processor->numBlocks.load() > lateBlocksDone; })) << "the device stopped";
    }

    /** Ticks every 100 ms until three ticks in a row see no new dropout and a load below full; false
        when that does not happen within the time-out. A stray late block only starts the stretch again. */
    bool settles()
    {
        tickAfter (0);
        auto lastDropouts = tracker().dropouts;
        int quietTicks = 0;

        return waitFor ([&]
        {
            tickAfter (100);
            const auto quiet = tracker().dropouts == lastDropouts && tracker().load < 1.0;
            quietTicks = quiet ? quietTicks + 1 : 0;
            lastDropouts = tracker().dropouts;
            return quietTicks == 3;
        }, 60000);
    }

    /** Overruns since a total was taken, from the framework's own count (device and measurer). */
    int overrunsSince (int total)           { return core().getXRunCount() - total; }

    // Called from the audio thread until the data module is gone, so they must outlive it.
    Overrunner overrunner;
    std::shared_ptr<EngineTestProcessor> processor;
    JackDataModule jack;
    int totalAtReset = 0;
};

TEST_F (ProcessingTimeTrackerTest, FollowsTheDeviceAndStartsAgainWithoutDropouts)
{
    EXPECT_EQ (tracker().sampleRate, (double) JackTestServer::sampleRate);
    EXPECT_EQ (tracker().blockSize, JackTestServer::periodFrames);

    tickAfter (0);
    const auto strayOverruns = overrunsSince (totalAtReset);
    EXPECT_LE (tracker().dropouts, strayOverruns) << "overruns from before the reset still count";

    if (strayOverruns == 0)
        EXPECT_LT (tracker().load, 1.0);

    EXPECT_GE (tracker().load, 0.0);
}

TEST_F (ProcessingTimeTrackerTest, AnOverrunRaisesTheFiguresWhichSettleAfterIt)
{
    // The same notion of "settled" before the overrun shows that this machine can be quiet at all.
    ASSERT_TRUE (settles()) << "the device never ran quietly, even before any overrun";
    const auto before = tracker().dropouts;

    const int numOverruns = 5;
    overrun (numOverruns);
    ASSERT_FALSE (HasFatalFailure());
    tickAfter (0);

    EXPECT_EQ (tracker().load, 1.0) << "an overrun since the last tick shows as full load";
    EXPECT_EQ (tracker().peakLoad, 1.0);
    const auto dropouts = tracker().dropouts;
    EXPECT_GE (dropouts - before, numOverruns) << "every late block counts";

    // Once the callback keeps up again the load falls and the count stays; the peak is remembered.
    EXPECT_TRUE (settles()) << "load or dropouts keep rising without overruns";
    EXPECT_EQ (tracker().peakLoad, 1.0);
    EXPECT_GE (tracker().dropouts, dropouts);
}

TEST_F (ProcessingTimeTrackerTest, ARestartCountsOnlyLaterOverrunsAndShowsTheNextOneAsFullLoad)
{
    const std::pair<const char*, std::function<void()>> restarts[] = {
        { "the panel's reset", [this] { tracker().resetStatistics(); } },
        { "a device change",   [this] { core().sendChangeMessage(); ASSERT_TRUE (deliverPendingMessages()); } },
    };

    for (auto& [name, restart] : restarts)
    {
        SCOPED_TRACE (name);

        // More overruns before the restart than the one after it: a count carried over would hide that one.
        overrun (8);
        ASSERT_FALSE (HasFatalFailure());
        tickAfter (0);
        ASSERT_GE (tracker().dropouts, 8);

        const auto total = core().getXRunCount();
        restart();

        // One late block before the first tick after the restart, which comes long enough after it for
        // the measured share to have fallen back: the full load can only come from the overrun.
        overrun (1);
        ASSERT_FALSE (HasFatalFailure());
        tickAfter (300);
        EXPECT_EQ (tracker().load, 1.0) << "the first overrun after the restart did not show";
        EXPECT_EQ (tracker().peakLoad, 1.0);
        EXPECT_GE (tracker().dropouts, 1);
        EXPECT_LE (tracker().dropouts, overrunsSince (total)) << "earlier overruns still count";
    }
}

TEST_F (ProcessingTimeTrackerTest, TheResetClearsLoadAndPeak)
{
    overrun (3);
    ASSERT_FALSE (HasFatalFailure());
    tickAfter (0);
    ASSERT_EQ (tracker().peakLoad, 1.0);

    tracker().resetStatistics();
    EXPECT_EQ (tracker().load, 0.0);
    EXPECT_EQ (tracker().peakLoad, 0.0);
}

// The tracker ticks every 500 ms from its start, with a device and without one.
TEST_F (ProcessingTimeTrackerTest, TicksEveryHalfSecondAlsoWithoutADevice)
{
    ProcessingTimeTracker ticking (core());
    EXPECT_TRUE (ticking.isTimerRunning());
    EXPECT_EQ (ticking.getTimerInterval(), 500);

    core().closeAudioDevice();
    ASSERT_EQ (core().getCurrentAudioDevice(), nullptr);
    dispatchMessages();

    for (int tick = 0; tick < 2; ++tick)
    {
        ticking.load = -1.0;   // no tick has come since
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return ticking.load >= 0.0; }, 20000)) << "no tick without a device";
        EXPECT_TRUE (ticking.isTimerRunning());
    }

    core().restartLastAudioDevice();
    ASSERT_NE (core().getCurrentAudioDevice(), nullptr);
    ticking.load = -1.0;
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ticking.load >= 0.0; }, 20000)) << "no tick after the device opened";
    EXPECT_TRUE (ticking.isTimerRunning());
    EXPECT_LE (ticking.load, 1.0);
}
