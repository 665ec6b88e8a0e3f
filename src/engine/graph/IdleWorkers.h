#pragma once

#include "engine/graph/LightweightSemaphore.h"

#include <atomic>
#include <cstdint>

namespace graph
{

//==============================================================================
/**
    Where the idle workers of a pool sleep, and how they are woken.

    A worker that is about to sleep first counts itself as sleeping and then looks for work once
    more, while whoever queues work does so before waking: so either the worker sees the work or the
    waker sees the sleeper. Only counted sleepers are signalled, so that wake-ups never pile up in the
    semaphore (each would cost a worker a pointless round later), and waking costs no system call
    while nobody sleeps. The semaphore does not spin: a pool spins itself, and only while a block is
    in progress.

    Real-time safe on both sides: no lock, no allocation.
*/
class IdleWorkers
{
public:
    IdleWorkers() = default;

    /** Worker: sleeps until woken or for at most the given time, unless hasWork() says there is
        work after the worker has counted itself in.
    */
    template <typename HasWork>
    void sleep (HasWork&& hasWork, std::int64_t timeoutMicroseconds) noexcept
    {
        numSleeping.fetch_add (1);

        if (! hasWork())
            semaphore.waitFor (timeoutMicroseconds);

        numSleeping.fetch_sub (1);
    }

    /** Wakes up to that many sleeping workers. */
    void wake (int count) noexcept;

    /** Wakes every sleeping worker. */
    void wakeAll() noexcept                     { wake (numSleeping.load()); }

private:
    alignas (64) std::atomic<int> numSleeping { 0 };
    LightweightSemaphore semaphore { 0, 0 };
};

} // namespace graph
