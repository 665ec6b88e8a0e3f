// How idle workers are put to sleep and woken: only counted sleepers are woken, a worker that sees
// work does not sleep, and a woken worker passes the wake-up on only for the work beyond its own.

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
    Sleepers (IdleWorkers& idleWorkers, int count)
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
        for (auto& thread : threads)
            thread.join();
    }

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

    // One node queued for others: one sleeper is woken.
    idleWorkers.wakeFor (1);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 1; }));
    EXPECT_EQ (idleWorkers.getNumSleeping(), 4);

    // A woken worker with one node queued takes it itself and wakes nobody.
    idleWorkers.passOn (1);
    idleWorkers.passOn (0);
    EXPECT_EQ (idleWorkers.getNumSleeping(), 4);

    // With many nodes queued it wakes two more, and those wake further.
    idleWorkers.passOn (10);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 3; }));
    EXPECT_EQ (idleWorkers.getNumSleeping(), 2);

    idleWorkers.passOn (2);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 4; }));
    EXPECT_EQ (idleWorkers.getNumSleeping(), 1);

    // However many nodes were queued, a wake-up for the last sleeper wakes just that one.
    idleWorkers.wakeFor (8);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 5; }));
    EXPECT_EQ (idleWorkers.getNumSleeping(), 0);
}

TEST (IdleWorkersTest, TheThreadThatQueuesWakesAtMostTwo)
{
    IdleWorkers idleWorkers;
    Sleepers sleepers (idleWorkers, 4);
    ASSERT_TRUE (waitUntil ([&] { return idleWorkers.getNumSleeping() == 4; }));

    idleWorkers.wakeFor (10);
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 2; }));
    EXPECT_EQ (idleWorkers.getNumSleeping(), 2);

    idleWorkers.wakeAll();
    ASSERT_TRUE (waitUntil ([&] { return sleepers.numBack.load() == 4; }));
}

} // namespace
} // namespace graph::test
