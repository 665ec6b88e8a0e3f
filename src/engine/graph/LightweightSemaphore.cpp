/*
 * Counts units in an atomic and uses the system semaphore only to wake waiters that have pushed
 * the count below zero. waitFor() spins on tryWait(), then takes a unit or registers as a waiter
 * with a single decrement; signal() posts once for each registered waiter it covers.
 */
#include "engine/graph/LightweightSemaphore.h"

#include "engine/graph/CpuPause.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace graph
{

LightweightSemaphore::LightweightSemaphore (std::int64_t initialCount, int spins)
    : count (initialCount), maxSpins (std::max (0, spins))
{
    // Starts at zero whatever the initial count is: free units live in count alone.
    sem_init (&systemSemaphore, 0, 0);
}

LightweightSemaphore::~LightweightSemaphore()
{
    sem_destroy (&systemSemaphore);
}

bool LightweightSemaphore::tryWait() noexcept
{
    auto old = count.load (std::memory_order_relaxed);

    while (old > 0)
        if (count.compare_exchange_weak (old, old - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;

    return false;
}

void LightweightSemaphore::wait() noexcept
{
    waitFor (-1);
}

bool LightweightSemaphore::waitFor (std::int64_t microseconds) noexcept
{
    for (int spin = 0; spin < maxSpins; ++spin)
    {
        if (tryWait())
            return true;

        cpuPause();
    }

    // fetch_sub returns the count before: 1 means that the unit is taken, 0 leaves -1 and this
    // thread blocks.
    if (count.fetch_sub (1, std::memory_order_acquire) > 0 || blockUntilSignalled (microseconds))
        return true;

    // Timed out: withdraw from the waiters, unless a signal has already counted this waiter in, in
    // which case its wake-up is on the way and must be taken so that it does not wake someone else.
    auto old = count.load (std::memory_order_relaxed);

    for (;;)
    {
        // With a count of -1, signal (1) makes it 0 and posts; returning false here would leave
        // that post behind.
        if (old >= 0)
            return blockUntilSignalled (-1);

        if (count.compare_exchange_weak (old, old + 1, std::memory_order_relaxed))
            return false;
    }
}

void LightweightSemaphore::signal (std::int64_t numToAdd) noexcept
{
    if (numToAdd <= 0)
        return;

    const auto old = count.fetch_add (numToAdd, std::memory_order_release);
    // A count of -3 and 5 new units make 3 posts and leave a count of 2.
    auto numToRelease = old < 0 ? std::min (-old, numToAdd) : 0;

    while (numToRelease > 0)
        if (sem_post (&systemSemaphore) == 0)
            --numToRelease;
}

bool LightweightSemaphore::blockUntilSignalled (std::int64_t microseconds) noexcept
{
    if (microseconds < 0)
    {
        while (sem_wait (&systemSemaphore) != 0)
            if (errno != EINTR)
                return false;

        return true;
    }

    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    // tv_nsec must stay below one second: 800000000 ns plus 1500000 microseconds is 2300000000 ns,
    // which carries 2 s and leaves 300000000 ns.
    const auto nanoseconds = (std::int64_t) deadline.tv_nsec + microseconds * 1000;
    deadline.tv_sec += (time_t) (nanoseconds / 1000000000);
    deadline.tv_nsec = (long) (nanoseconds % 1000000000);

    // The deadline is absolute, so a retry after a signal handler does not lengthen the wait.
    while (sem_clockwait (&systemSemaphore, CLOCK_MONOTONIC, &deadline) != 0)
        if (errno != EINTR)
            return false;

    return true;
}

} // namespace graph
