#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace graph
{

//==============================================================================
/**
    Where the idle workers of a pool sleep, and how they are woken.

    A worker that is about to sleep first counts itself as sleeping and then looks for work once
    more, while whoever queues work does so before waking: so either the worker sees the work or the
    waker sees the sleeper. A waker claims the sleepers it wakes (they no longer count as sleeping)
    and hands each a permit, so that a second waker never wakes the same sleeper again, wake-ups
    never pile up (each would cost a worker a pointless round later), and waking costs no system
    call while nobody sleeps. A sleeper has no time limit: an idle pool costs nothing at all. The
    wait does not spin: a pool spins itself, and only while a block is in progress.

    The thread that queues nodes wakes as many sleepers as there are nodes for them with a single
    system call: every wake-up costs tens of microseconds before the woken thread runs, so wake-ups
    made one after another, or passed from thread to thread, would add up within a block.

    Real-time safe on both sides: no lock, no allocation.
*/
class IdleWorkers
{
public:
    IdleWorkers() = default;

    IdleWorkers (const IdleWorkers&) = delete;
    IdleWorkers& operator= (const IdleWorkers&) = delete;

    /** Worker: sleeps until woken, unless hasWork() says there is work after the worker has counted
        itself in.
    */
    template <typename HasWork>
    void sleep (HasWork&& hasWork) noexcept
    {
        numSleeping.fetch_add (1);

        // A worker that found work after all leaves unclaimed; once claimed, it takes its permit.
        if (hasWork() && withdraw())
            return;

        takePermit();
    }

    /** Wakes up to that many sleeping workers, with one system call. */
    void wake (int count) noexcept;

    /** Wakes every sleeping worker. */
    void wakeAll() noexcept                     { wake (numSleeping.load()); }

    /** Thread that queued nodes for others: wakes a sleeper for each of them. */
    void wakeFor (int numNodesQueued) noexcept  { wake (numNodesQueued); }

    /** Worker, back from sleep(): wakes sleepers for the queued nodes beyond the one it takes (nodes
        queued while it slept, for which nobody was woken yet).
    */
    void passOn (int numQueuedNodes) noexcept   { wake (numQueuedNodes - 1); }

    /** How many workers sleep or are about to, and have not been woken yet; for tests. */
    int getNumSleeping() const noexcept         { return numSleeping.load(); }

private:
    bool withdraw() noexcept;
    void takePermit() noexcept;

    // Sleepers not yet claimed by a waker, and permits handed out but not yet taken (a futex word).
    alignas (64) std::atomic<int> numSleeping { 0 };
    alignas (64) std::atomic<std::uint32_t> permits { 0 };
};

} // namespace graph
