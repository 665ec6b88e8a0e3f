#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "cues/CueListManager.h"
#include "cues/CueMidiTrigger.h"

using namespace velmora::test;

namespace
{
    /** A cue whose action records when it ran and takes a given number of steps. */
    struct RecordingCue  : public Cue
    {
        explicit RecordingCue (int steps = 1) : Cue (0), stepsToTake (steps) {}

        void begin (DataModule&) override
        {
            jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
            ++begins;
        }

        bool perform (CueListManager&, DataModule&) override
        {
            if (performs++ == 0)
                firstPerformMs = juce::Time::getMillisecondCounterHiRes();

            return performs % stepsToTake == 0;
        }

        const int stepsToTake;
        std::atomic<int> begins { 0 }, performs { 0 };
        std::atomic<double> firstPerformMs { 0 };
    };

    /** How much later than its time a wait may end on a busy machine: the engine's 5 ms ticks and the
        message thread's turn, with room for a loaded machine's stalls. */
    constexpr double lateMarginMs = 1500.0;

    /** A wait of waitMs measured as elapsedMs: never early, and not far too late. */
    void expectWaitOf (double elapsedMs, double waitMs)
    {
        EXPECT_GE (elapsedMs, waitMs);
        EXPECT_LT (elapsedMs, waitMs + lateMarginMs);
    }

    struct CueEngineTest  : public ::testing::Test
    {
        RecordingCue* addCue (CueGroup& group, juce::int64 preWait = 0, juce::int64 postWait = 0, int steps = 1)
        {
            auto* cue = new RecordingCue (steps);
            cue->setPreWait (preWait);
            cue->setPostWait (postWait);
            group.insertCue (cue, group.getNumChildren(), false);
            return cue;
        }

        bool waitUntilFinished (CueList& list)
        {
            return dispatchMessagesUntil ([&] { return list.getNumRunningCues() == 0; }, 20000);
        }

        DataModule::Ptr dataModule { new DataModule() };
        CueListManager& manager { dataModule->getCueListManager() };
        CueList& list { *manager.addCueList() };
    };
}

// Both waits end: the pre-wait delays the action by its time (counted from the engine's first tick
// after the GO), and the post-wait keeps the cue running for its time after the action.
TEST_F (CueEngineTest, WaitsDelayTheActionAndEnd)
{
    auto* cue = addCue (list, 2000, 300);
    ASSERT_TRUE (manager.isEngineRunning());

    const auto go = juce::Time::getMillisecondCounterHiRes();
    list.fireCue (cue, true);

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cue->performs > 0; }, 20000)) << "the pre-wait never ends";
    expectWaitOf (cue->firstPerformMs - go, 2000.0);
    EXPECT_TRUE (cue->isDone());

    ASSERT_TRUE (waitUntilFinished (list)) << "the post-wait never ends";
    expectWaitOf (juce::Time::getMillisecondCounterHiRes() - cue->firstPerformMs, 300.0);
    EXPECT_FALSE (cue->isRunning());
    EXPECT_EQ (cue->begins.load(), 1);
}

// A GO hands the cue to the engine, whose next tick takes its first step: while the engine is kept out
// (here by holding its lock) the fired cue is in its run but neither taken up nor stepped; once let go,
// the engine takes it up. A cue held back by an earlier post-wait still waits after the engine's ticks.
TEST_F (CueEngineTest, TheFirstStepComesAtTheEnginesNextTickAfterTheGo)
{
    auto* holding = addCue (list, 0, 60000);
    auto* held = addCue (list);
    auto* free = addCue (list);
    ASSERT_TRUE (manager.isEngineRunning());

    {
        const juce::ScopedLock engineKeptOut (manager.getLock());

        list.fireCue (free, false);
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (free->performs.load(), 0) << "stepped at the GO";
        EXPECT_FALSE (free->isRunning()) << "taken up at the GO";
        EXPECT_TRUE (free->isInRun());
    }

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return free->performs > 0; }, 20000)) << "the engine never took it up";
    ASSERT_TRUE (waitUntilFinished (list));
    EXPECT_EQ (free->performs.load(), 1);

    list.fireCue (holding, false);
    list.fireCue (held, false);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return holding->performs > 0 && holding->isRunning(); }, 20000));
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (held->performs.load(), 0) << "a post-wait before it holds it back";
    EXPECT_FALSE (held->isRunning()) << "in its run, but not taken up by the engine yet";
    EXPECT_TRUE (held->isInRun());
    list.stopRunningCues();
}

// A cue with a post-wait holds back the cues fired after it in its list until its post-wait has
// passed; a cue without one holds back nothing.
TEST_F (CueEngineTest, APostWaitHoldsBackTheCuesFiredAfterIt)
{
    auto* a = addCue (list, 0, 1000);
    auto* b = addCue (list);
    auto* c = addCue (list);

    const auto go = juce::Time::getMillisecondCounterHiRes();
    list.fireCue (a, true);
    list.fireCue (b, true);

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return b->performs > 0; }, 20000));
    expectWaitOf (b->firstPerformMs - go, 1000.0);
    EXPECT_GE (b->firstPerformMs, a->firstPerformMs);

    ASSERT_TRUE (waitUntilFinished (list));
    const auto second = juce::Time::getMillisecondCounterHiRes();
    list.fireCue (b, true);
    list.fireCue (c, true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return c->performs > 0; }, 20000));
    EXPECT_LT (c->firstPerformMs - second, 1000.0) << "a cue without post-wait holds back nothing";
}

// A wait below 0 is kept as given and counts as none: the action comes at the engine's first tick, and
// the cue fired after it is held back by nothing.
TEST_F (CueEngineTest, AWaitBelowZeroIsKeptAndIsNone)
{
    const struct { juce::int64 preWait, postWait; } cases[] = {
        { -5000, -60000 },
        { -1,    std::numeric_limits<juce::int64>::min() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preWait) + " " + juce::String (c.postWait));
        auto* a = addCue (list, c.preWait, c.postWait);
        auto* b = addCue (list);
        EXPECT_EQ (a->getPreWait(), c.preWait);
        EXPECT_EQ (a->getPostWait(), c.postWait);

        const auto go = juce::Time::getMillisecondCounterHiRes();
        list.fireCue (a, true);
        list.fireCue (b, true);

        ASSERT_TRUE (dispatchMessagesUntil ([&] { return b->performs > 0; }, 20000));
        EXPECT_LT (a->firstPerformMs - go, lateMarginMs) << "no pre-wait";
        EXPECT_LT (b->firstPerformMs - go, lateMarginMs) << "no post-wait before it";
        EXPECT_FALSE (a->isHoldingBack());
        ASSERT_TRUE (waitUntilFinished (list));
        EXPECT_EQ (a->performs.load(), 1);

        list.removeCue (a, true);
        list.removeCue (b, true);
    }
}

// A cue held back by an earlier post-wait shows as running only once the engine takes it up, when
// that post-wait has passed (here it then stays in its own long pre-wait).
TEST_F (CueEngineTest, ACueHeldBackRunsOnceThePostWaitBeforeItHasPassed)
{
    auto* a = addCue (list, 0, 500);
    auto* b = addCue (list, 60000);

    const auto go = juce::Time::getMillisecondCounterHiRes();
    list.fireCue (a, true);
    list.fireCue (b, true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return a->isRunning(); }, 20000));
    EXPECT_FALSE (b->isRunning());

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return b->isRunning(); }, 20000));
    expectWaitOf (juce::Time::getMillisecondCounterHiRes() - go, 500.0);
    EXPECT_EQ (b->performs.load(), 0) << "still in its pre-wait";

    manager.stopAllCues();
    EXPECT_FALSE (b->isRunning());
}

// The action runs on the message thread; begin comes once per run however many steps perform
// takes, and a GO on a running cue restarts it in place.
TEST_F (CueEngineTest, BeginOncePerRunAndPerformUntilDone)
{
    auto* cue = addCue (list, 0, 0, 5);

    list.fireCue (cue, false);
    list.fireCue (cue, false);
    EXPECT_EQ (list.getNumRunningCues(), 1);

    ASSERT_TRUE (waitUntilFinished (list));
    EXPECT_EQ (cue->begins.load(), 1);
    EXPECT_EQ (cue->performs.load(), 5);

    list.fireCue (cue, false);
    ASSERT_TRUE (waitUntilFinished (list));
    EXPECT_EQ (cue->begins.load(), 2);
    EXPECT_EQ (cue->performs.load(), 10);
}

// A GO on a cue whose action still runs starts a new run with its whole pre-wait: a step the engine
// posted for the old run and the message thread has not taken yet does nothing.
TEST_F (CueEngineTest, AGoDuringTheActionStartsAFullPreWait)
{
    auto* cue = addCue (list, 300, 0, 1000000);
    list.fireCue (cue, false);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cue->performs > 0; }, 20000));

    // The engine posts a step of the running action on each of its ticks; let it post a few without
    // taking them.
    juce::Thread::sleep (CueListManager::enginePeriodMs * 4);

    cue->performs = 0;
    const auto go = juce::Time::getMillisecondCounterHiRes();
    list.fireCue (cue, false);

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cue->performs > 0; }, 20000));
    expectWaitOf (cue->firstPerformMs - go, 300.0);
    EXPECT_EQ (cue->begins.load(), 2);
    manager.stopAllCues();
}

// A group starts its members and is done once none of them runs and none holds back with its
// post-wait; in step mode it starts only the members that are no groups.
TEST_F (CueEngineTest, AGroupEndsAfterItsMembersAndTheirPostWaits)
{
    auto* group = new CueGroup();
    list.insertCue (group, 0, false);
    auto* member = addCue (*group, 0, 500);
    auto* nested = new CueGroup();
    group->insertCue (nested, 1, false);
    auto* nestedMember = addCue (*nested);

    list.fireCue (group, true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return member->performs > 0; }, 20000));
    ASSERT_TRUE (waitUntilFinished (list));
    expectWaitOf (juce::Time::getMillisecondCounterHiRes() - member->firstPerformMs, 500.0);
    EXPECT_TRUE (group->isDone());
    EXPECT_EQ (nestedMember->performs.load(), 1);

    group->setStepMode (true);
    list.fireCue (group, true);
    ASSERT_TRUE (waitUntilFinished (list));
    EXPECT_EQ (member->performs.load(), 2);
    EXPECT_EQ (nestedMember->performs.load(), 1) << "step mode leaves nested groups for later GOs";
    EXPECT_EQ (list.getNextCue(), nested);
}

// "Stop All Cues" ends every run at once and keeps the next marks; clearing stops the engine until it
// is started again.
TEST_F (CueEngineTest, StopAllAndClear)
{
    auto* waiting = addCue (list, 60000);
    auto* next = addCue (list);
    list.fireCue (waiting, true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return waiting->isRunning() && list.getNumRunningCues() == 1; }, 20000));

    manager.stopAllCues();
    EXPECT_EQ (list.getNumRunningCues(), 0);
    EXPECT_FALSE (waiting->isRunning());
    EXPECT_TRUE (waiting->isDone());
    EXPECT_EQ (list.getNextCue(), next);
    EXPECT_EQ (waiting->performs.load(), 0);

    struct Recorder  : public CueListListener
    {
        void cueListChanged (int type, int) override  { types.add (type); }
        juce::Array<int> types;
    } recorder;

    manager.addCueListListener (&recorder);
    manager.clear();
    manager.removeCueListListener (&recorder);
    EXPECT_EQ (recorder.types, juce::Array<int> ({ CueListListener::cueListsCleared }));
    EXPECT_FALSE (manager.isEngineRunning());
    EXPECT_EQ (manager.getNumCueLists(), 0);

    manager.startEngine();
    EXPECT_TRUE (manager.isEngineRunning());
}

// A MIDI message that a trigger matches, queued from a device's thread, is taken at an engine tick and
// fires its cue, whose pre-wait is timed from the tick that takes the cue up.
TEST_F (CueEngineTest, MidiFromADeviceThreadFiresItsCueAtATick)
{
    const auto note = juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100);
    auto* cue = addCue (list, 300);
    cue->getMidiTrigger().setMessage (note);
    cue->getMidiTrigger().setActive (true);

    const auto sent = juce::Time::getMillisecondCounterHiRes();
    std::thread device ([&] { list.handleIncomingMidiMessage (nullptr, note); });
    device.join();

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cue->performs > 0; }, 20000)) << "the MIDI message never fired the cue";
    expectWaitOf (cue->firstPerformMs - sent, 300.0);
    ASSERT_TRUE (waitUntilFinished (list));
}

// Each GO the engine decides reaches the message thread by itself, also when the message thread looks
// at the queue at the moment the engine announces it: a GO must never wait there for the next one.
// The GOs are decided one at a time from a thread of their own, each after the one before was fired.
TEST_F (CueEngineTest, EveryGoTheEngineDecidesIsCarriedOutWithoutWaitingForTheNext)
{
    auto* cue = addCue (list);

    struct FireCounter  : public CueListListener
    {
        void cueListChanged (int type, int) override
        {
            if (type == CueListListener::cueFired)
                ++fired;
        }

        std::atomic<int> fired { 0 };
    } counter;

    manager.addCueListListener (&counter);
    constexpr int numGos = 3000;
    std::atomic<int> stuckAt { -1 };
    std::atomic<bool> finished { false }, abandoned { false };

    // Waits (the message thread runs meanwhile) until that many cues have been fired.
    const auto firedWithin = [&] (int count, juce::uint32 timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + timeoutMs;

        while (counter.fired.load() < count)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            std::this_thread::yield();
        }

        return true;
    };

    auto engine = std::async (std::launch::async, [&]
    {
        const juce::WeakReference<Cue> target (cue);

        for (int i = 0; i < numGos && stuckAt < 0 && ! abandoned; ++i)
        {
            {
                const juce::ScopedLock sl (manager.getLock());
                manager.queueGo (list, target, false);
            }

            if (! firedWithin (i + 1, 5000))
                stuckAt = i;
        }

        finished = true;
    });

    // Each GO takes milliseconds: the three minutes only end a run that would never finish.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return finished.load(); }, 180000)) << counter.fired.load() << " GOs fired in 3 minutes";
    abandoned = true;
    engine.wait();
    manager.removeCueListListener (&counter);

    EXPECT_EQ (stuckAt.load(), -1) << "a GO waited in the queue for the next one";
    EXPECT_EQ (counter.fired.load(), numGos);
}
