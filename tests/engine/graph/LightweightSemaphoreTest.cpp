/*
 * Checks the unit count of a semaphore on one thread and then under load from several. A
 * successful wait uses up a unit, a failed one leaves the count as it was, and a signal with
 * nobody waiting is stored. The threaded test balances every signal against a wait, so both the
 * number taken and the final count give a loss away.
 */
#include "engine/graph/LightweightSemaphore.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace graph::test
{
namespace
{

TEST (LightweightSemaphoreTest, UnitsAreTakenWithoutWaitingWhileThereAreAny)
{
    LightweightSemaphore semaphore (2, 0);
    EXPECT_TRUE (semaphore.tryWait());
    EXPECT_TRUE (semaphore.waitFor (0));
    EXPECT_FALSE (semaphore.tryWait());

    // Two units went to the two successful calls, and the failed one must not leave a debt: 0 plus
    // 3 gives exactly 3.
    semaphore.signal (3);
    EXPECT_EQ (semaphore.getCount(), 3);
}

TEST (LightweightSemaphoreTest, ATimedOutWaitGivesItsPlaceBack)
{
    LightweightSemaphore semaphore (0, 10);
    EXPECT_FALSE (semaphore.waitFor (2000));
    EXPECT_EQ (semaphore.getCount(), 0);

    // A signal after the time-out is kept for the next waiter instead of being lost.
    semaphore.signal();
    EXPECT_TRUE (semaphore.tryWait());
}

TEST (LightweightSemaphoreTest, SignalsWakeBlockedWaitersAndNoneIsLost)
{
    constexpr int numWaiters = 4, unitsPerWaiter = 500;
    LightweightSemaphore semaphore (0, 100);
    std::atomic<int> taken { 0 };
    std::vector<std::thread> waiters;

    for (int i = 0; i < numWaiters; ++i)
        waiters.emplace_back ([&]
        {
            for (int unit = 0; unit < unitsPerWaiter; ++unit)
            {
                semaphore.wait();
                taken.fetch_add (1);
            }
        });

    for (int unit = 0; unit < numWaiters * unitsPerWaiter; ++unit)
    {
        semaphore.signal();

        if (unit % 64 == 0)
            std::this_thread::yield();
    }

    // A lost signal would leave a waiter blocked: it gets the missing units, and the test fails.
    const auto allTaken = waitUntil ([&] { return taken.load() == numWaiters * unitsPerWaiter; });

    // With 1990 of the 2000 units taken, 10 more are signalled; without them join() below would
    // never return.
    if (! allTaken)
        semaphore.signal (numWaiters * unitsPerWaiter - taken.load());

    for (auto& waiter : waiters)
        waiter.join();

    EXPECT_TRUE (allTaken) << "signals were lost";
    EXPECT_EQ (taken.load(), numWaiters * unitsPerWaiter);
    EXPECT_EQ (semaphore.getCount(), 0);
}

} // namespace
} // namespace graph::test
