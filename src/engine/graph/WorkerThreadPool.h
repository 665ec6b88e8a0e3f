#pragma once

#include "engine/graph/LightweightSemaphore.h"
#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace graph
{

//==============================================================================
/**
    The library's own pool: plain threads that process queued nodes and, when there are none, wait
    in the way their strategy says.

    A worker that is about to sleep first counts itself as sleeping and then looks for queued nodes
    once more, while the player queues nodes before it signals: so either the worker sees the nodes
    or the signal sees the sleeper, and signals cost no system call while nobody sleeps.
*/
class WorkerThreadPool : public LockFreeMultiThreadedNodePlayer::ThreadPool
{
public:
    WorkerThreadPool (LockFreeMultiThreadedNodePlayer&, ThreadPoolStrategy);
    ~WorkerThreadPool() override;

    void createThreads (int numThreads) override;
    void clearThreads() override;

    void signalOne() override;
    void signal (int numNodesReady) override;
    void signalAll() override;
    void waitForFinalNode() override;

private:
    struct IdleState
    {
        bool idling = false, asleep = false;
        std::chrono::steady_clock::time_point since;
    };

    void run() noexcept;
    void waitWhileIdle (IdleState&) noexcept;
    bool sleepUntilSignalled() noexcept;
    void wakeSleepers (int count) noexcept;

    const ThreadPoolStrategy strategy;
    std::vector<std::thread> threads;
    std::atomic<bool> threadsShouldExit { false };
    alignas (64) std::atomic<int> numSleeping { 0 };
    LightweightSemaphore semaphore { 0, 1000 };
};

} // namespace graph
