#pragma once

#include "engine/graph/LightweightSemaphore.h"

#include <algorithm>
#include <atomic>

namespace graph
{

//==============================================================================
/**
    Where the idle workers of a pool sleep, and how they are woken.

    A worker that is about to sleep first counts itself as sleeping and then looks for work once
    more, while whoever queues work does so before waking: so either the worker sees the work or the
    waker sees the sleeper. Only counted sleepers are signalled, so that wake-ups never pile up in the
    semaphore (each would cost a worker a pointless round later), and waking costs no system call
    while nobody sleeps. A sleeper has no time limit: an idle pool costs nothing at all. The
    semaphore does not spin: a pool spins itself, and only while a block is in progress.

    Wake-ups are chained: the thread that queues nodes wakes at most two sleepers, and each woken
    worker passes the wake-up on to at most two more, only while more nodes are queued than the one
    it takes. The audio thread makes at most two system calls, no worker is woken for nothing, and
    all of them are running after a few rounds.

    Real-time safe on both sides: no lock, no allocation.
*/
class IdleWorkers
{
public:
    IdleWorkers() = default;

    /** Worker: sleeps until woken, unless hasWork() says there is work after the worker has counted
        itself in.
    */
    template <typename HasWork>
    void sleep (HasWork&& hasWork) noexcept
    {
        numSleeping.fetch_add (1);

        if (! hasWork())
            semaphore.wait();

        numSleeping.fetch_sub (1);
    }

    /** Wakes up to that many sleeping workers. */
    void wake (int count) noexcept;

    /** Wakes every sleeping worker. */
    void wakeAll() noexcept                     { wake (numSleeping.load()); }

    /** Thread that queued nodes for others: wakes sleepers for them, the first of a chain. */
    void wakeFor (int numNodesQueued) noexcept  { wake (std::min (numNodesQueued, maxPassedOn)); }

    /** Worker, back from sleep(): passes the wake-up on for the queued nodes beyond the one it takes. */
    void passOn (int numQueuedNodes) noexcept   { wakeFor (numQueuedNodes - 1); }

    /** How many workers sleep or are about to; for tests. */
    int getNumSleeping() const noexcept         { return numSleeping.load(); }

    static constexpr int maxPassedOn = 2;

private:
    alignas (64) std::atomic<int> numSleeping { 0 };
    LightweightSemaphore semaphore { 0, 0 };
};

} // namespace graph
