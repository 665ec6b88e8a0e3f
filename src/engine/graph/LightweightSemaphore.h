#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>

namespace graph
{

//==============================================================================
/**
    A counting semaphore that stays in user space while it can.

    A signed count sits in front of an operating-system semaphore: a positive count is taken with an
    atomic operation, a waiter spins a while before it blocks, and a negative count is the number of
    blocked waiters, so signalling makes a system call only when someone actually sleeps.
*/
class LightweightSemaphore
{
public:
    explicit LightweightSemaphore (std::int64_t initialCount = 0, int maxSpins = 10000);
    ~LightweightSemaphore();

    LightweightSemaphore (const LightweightSemaphore&) = delete;
    LightweightSemaphore& operator= (const LightweightSemaphore&) = delete;

    /** Takes one unit when one is there, without waiting. */
    bool tryWait() noexcept;

    /** Takes one unit, blocking until one is there. */
    void wait() noexcept;

    /** Takes one unit, blocking at most the given time; false when none came. A negative time waits
        without limit.
    */
    bool waitFor (std::int64_t microseconds) noexcept;

    /** Adds units and wakes as many blocked waiters as they cover. */
    void signal (std::int64_t count = 1) noexcept;

    /** The count at this moment (negative: that many waiters block); for tests and diagnostics. */
    std::int64_t getCount() const noexcept          { return count.load (std::memory_order_relaxed); }

private:
    bool blockUntilSignalled (std::int64_t microseconds) noexcept;

    std::atomic<std::int64_t> count;
    const int maxSpins;
    sem_t systemSemaphore;
};

} // namespace graph
