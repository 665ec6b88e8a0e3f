#include "engine/graph/WorkerThreadPool.h"

#include "engine/graph/CpuPause.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <system_error>

namespace graph
{

namespace
{
    // Below a typical audio callback thread, above everything that is not real-time.
    constexpr int realTimePriority = 10;

    // How long a worker without work spins, and then yields, before it sleeps.
    struct IdleLimits
    {
        std::chrono::microseconds spin, yield;
    };

    constexpr IdleLimits realTimeLimits { std::chrono::microseconds (50), std::chrono::microseconds (500) };
    constexpr IdleLimits hybridLimits { std::chrono::microseconds (10), std::chrono::microseconds (50) };

    // Only matters if a wake-up is ever missed.
    constexpr std::int64_t sleepTimeoutMicroseconds = 10000;

    void tryToRaiseToRealTimePriority() noexcept
    {
        sched_param parameters {};
        parameters.sched_priority = std::clamp (realTimePriority, sched_get_priority_min (SCHED_RR),
                                                sched_get_priority_max (SCHED_RR));

        // Refused without the right to real-time scheduling: the worker keeps its normal priority.
        pthread_setschedparam (pthread_self(), SCHED_RR, &parameters);
    }
}

WorkerThreadPool::WorkerThreadPool (LockFreeMultiThreadedNodePlayer& owner, ThreadPoolStrategy poolStrategy)
    : ThreadPool (owner), strategy (poolStrategy)
{
}

WorkerThreadPool::~WorkerThreadPool()
{
    clearThreads();
}

void WorkerThreadPool::createThreads (int numThreads)
{
    clearThreads();
    threadsShouldExit = false;

    for (int i = 0; i < numThreads; ++i)
    {
        try
        {
            threads.emplace_back ([this] { run(); });
        }
        catch (const std::system_error&)
        {
            break; // the system has no more threads to give: the audio thread does the rest
        }
    }
}

void WorkerThreadPool::clearThreads()
{
    threadsShouldExit = true;
    wakeSleepers ((int) threads.size());

    for (auto& thread : threads)
        thread.join();

    threads.clear();
}

void WorkerThreadPool::signalOne()
{
    wakeSleepers (1);
}

void WorkerThreadPool::signal (int numNodesReady)
{
    wakeSleepers (numNodesReady);
}

void WorkerThreadPool::signalAll()
{
    wakeSleepers (numSleeping.load());
}

void WorkerThreadPool::waitForFinalNode()
{
    // The audio thread waits for a node another thread is processing; it does not sleep.
    if (strategy == ThreadPoolStrategy::semaphore)
        std::this_thread::yield();
    else
        cpuPause();
}

void WorkerThreadPool::wakeSleepers (int count) noexcept
{
    const auto sleeping = numSleeping.load();

    if (sleeping > 0 && count > 0)
        semaphore.signal (std::min (count, sleeping));
}

//==============================================================================
void WorkerThreadPool::run() noexcept
{
    if (strategy != ThreadPoolStrategy::semaphore)
        tryToRaiseToRealTimePriority();

    IdleState idle;

    while (! threadsShouldExit.load (std::memory_order_relaxed))
    {
        if (processNextFreeNode())
            idle = {};
        else
            waitWhileIdle (idle);
    }
}

void WorkerThreadPool::waitWhileIdle (IdleState& idle) noexcept
{
    // After a sleep that ran out without a signal nothing is playing: sleep again straight away.
    if (idle.asleep || strategy == ThreadPoolStrategy::semaphore)
    {
        idle.asleep = ! sleepUntilSignalled();
        return;
    }

    const auto now = std::chrono::steady_clock::now();

    if (! idle.idling)
    {
        idle.idling = true;
        idle.since = now;
    }

    const auto& limits = strategy == ThreadPoolStrategy::realTime ? realTimeLimits : hybridLimits;
    const auto idleTime = now - idle.since;

    if (idleTime < limits.spin)
    {
        cpuPause();
        return;
    }

    if (idleTime < limits.yield)
    {
        std::this_thread::yield();
        return;
    }

    idle.idling = false;
    idle.asleep = ! sleepUntilSignalled();
}

bool WorkerThreadPool::sleepUntilSignalled() noexcept
{
    numSleeping.fetch_add (1);

    // Looked at after counting in as a sleeper: nodes queued before that are seen here, nodes queued
    // after it find the sleeper counted and signal.
    const auto signalled = hasQueuedNodes() || threadsShouldExit.load() || semaphore.waitFor (sleepTimeoutMicroseconds);

    numSleeping.fetch_sub (1);
    return signalled;
}

} // namespace graph
