// How idle workers are put to sleep and woken: only counted sleepers are woken, each once, all that
// the queued nodes need at once; a worker that sees work does not sleep, and no wake-up is left over
// for a later sleeper.

#include "ThreadState.h"
#include "WaitUntil.h"

#include "engine/graph/IdleWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace graph::test
{
namespace
{

/** Workers that sleep once each, with no work to find, and count themselves when they are back. */
struct Sleepers
{
    Sleepers (IdleWorkers& workers, int count)  : idleWorkers (workers)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([&]
            {
                idleWorkers.sleep ([] { return false; });
                numBack.fetch_add (1);
            });
    }

    ~Sleepers()
    {
        // Those a failed check left asleep.
        while (numBack.load() < (int) threads.size())
        {
            idleWorkers.wakeAll();
            std::this_thread::yield();
        }

        for (auto& thread : threads)
            thread.join();
    }

    IdleWorkers& idleWorkers;
    std::atomic<int> numBack { 0 };
    std::vector<std::thread> threads;
};

TEST (IdleWorkersTest, AWorkerThatSeesWorkDoesNotSleep)
{
    IdleWorkers idleWorkers;
    auto looked = false;

    idleWorkers.sleep ([&] { looked = true; return true; });

    EXPECT_TRUE (looked);
    EXPECT_EQ (idleWorkers.getNumSleeping(), 0);
}

TEST (IdleWorkersTest, WakeUpsReachOnlyCountedSleepersAndArePassedOnForTheWorkLeft)
{
    IdleWorkers idleWorkers;

    // Nobody sleeps yet: these wake-ups must not be kept for the sleepers that come later.
    idleWorkers.wake (3);
    idleWorkers.passOn (10);

    Sleepers sleepers (idleWorkers, 5);
    ASSERT_TRUE (waitUntil ([&] { return idleWorkers.getNumSleeping() == 5; }));
    EXPECT_EQ (sleepers.numBack.load(), 0);

    // One node queued for others: one sleeper is woken, and counts as woken at once.
    idleWorkers.wakeFor (1);
    EXPECT_EQ (idleWorkers.getNumSleeping(), 4);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 1; }));

    // A woken worker with one node queued takes it itself and wakes nobody.
    idleWorkers.passOn (1);
    idleWorkers.passOn (0);
    EXPECT_EQ (idleWorkers.getNumSleeping(), 4);

    // With three queued it wakes two more for the two it does not take.
    idleWorkers.passOn (3);
    EXPECT_EQ (idleWorkers.getNumSleeping(), 2);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 3; }));

    // However many nodes were queued, only the sleepers there are are woken.
    idleWorkers.wakeFor (8);
    EXPECT_EQ (idleWorkers.getNumSleeping(), 0);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 5; }));
}

TEST (IdleWorkersTest, TheThreadThatQueuesWakesASleeperForEveryNodeAtOnce)
{
    IdleWorkers idleWorkers;
    Sleepers sleepers (idleWorkers, 4);
    ASSERT_TRUE (waitUntil ([&] { return idleWorkers.getNumSleeping() == 4; }));

    // The sleepers pass nothing on here: every one of them must be reached by this one call.
    idleWorkers.wakeFor (10);
    EXPECT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 4; }));
}

/** True when a new worker with no work really sleeps: no wake-up was left behind for it. */
bool aNewSleeperSleeps (IdleWorkers& idleWorkers)
{
    std::atomic<pid_t> sleeperId { 0 };
    std::atomic<bool> back { false };

    std::thread sleeper ([&]
    {
        sleeperId = currentThreadId();
        idleWorkers.sleep ([] { return false; });
        back = true;
    });

    const auto asleep = waitUntil ([&] { return back.load() || (sleeperId.load() != 0 && threadState (sleeperId) == 'S'
                                                                && idleWorkers.getNumSleeping() == 1); })
                        && ! back.load();
    idleWorkers.wakeAll();
    sleeper.join();
    return asleep;
}

TEST (IdleWorkersTest, SleepersWokenTwiceOrFindingWorkLeaveNoWakeUpBehind)
{
    IdleWorkers idleWorkers;

    {
        // Woken while still asleep, by two wakers: the second finds them claimed.
        Sleepers sleepers (idleWorkers, 3);
        ASSERT_TRUE (waitUntil ([&] { return idleWorkers.getNumSleeping() == 3; }));
        idleWorkers.wake (3);
        idleWorkers.wake (3);
        idleWorkers.wakeAll();
        ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 3; }));
    }

    EXPECT_TRUE (aNewSleeperSleeps (idleWorkers));

    // A worker that finds work while a waker claims it: whichever wins, it comes back, and the
    // wake-up meant for it is not left for the next sleeper.
    for (int round = 0; round < 300; ++round)
    {
        std::atomic<bool> work { false }, back { false };
        std::thread worker ([&]
        {
            idleWorkers.sleep ([&] { return work.load(); });
            back = true;
        });

        work = true;
        idleWorkers.wakeFor (1);

        if (! waitUntil ([&] { return back.load(); }))
        {
            idleWorkers.wakeAll();
            worker.join();
            FAIL() << "a worker that found work was never woken, round " << round;
        }

        worker.join();
    }

    EXPECT_EQ (idleWorkers.getNumSleeping(), 0);
    EXPECT_TRUE (aNewSleeperSleeps (idleWorkers));
}

} // namespace
} // namespace graph::test
