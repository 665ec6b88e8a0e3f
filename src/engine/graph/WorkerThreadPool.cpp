#include "engine/graph/WorkerThreadPool.h"

#include "engine/graph/CpuPause.h"
#include "engine/graph/FlushDenormals.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace graph
{

namespace
{
    // How long a worker that ran out of nodes keeps looking for more while the block in progress
    // may still have some for it, and the audio thread for the end of its block, before sleeping.
    std::chrono::microseconds getSpinLimit (ThreadPoolStrategy strategy) noexcept
    {
        switch (strategy)
        {
            case ThreadPoolStrategy::realTime:  return std::chrono::microseconds (10);
            case ThreadPoolStrategy::hybrid:    return std::chrono::microseconds (3);
            case ThreadPoolStrategy::semaphore: break;
        }

        return {};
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
    idleWorkers.wakeAll();

    for (auto& thread : threads)
        thread.join();

    threads.clear();
}

void WorkerThreadPool::signalOne()
{
    if (isWorthWakingWorkers())
        idleWorkers.wake (1);
}

void WorkerThreadPool::signal (int numNodesReady)
{
    // The woken workers wake the others when there is work for them.
    if (isWorthWakingWorkers())
        idleWorkers.wakeFor (numNodesReady);
}

void WorkerThreadPool::signalAll()
{
    idleWorkers.wakeAll();
}

void WorkerThreadPool::waitForFinalNode()
{
    // Audio thread: no lock, no allocation. The last nodes may be done within the spin; otherwise it
    // sleeps on the player's futex until a worker finishes the block or queues a node.
    const auto spinLimit = getSpinLimit (strategy);

    if (spinLimit.count() > 0)
    {
        const auto spinStart = std::chrono::steady_clock::now();

        while (std::chrono::steady_clock::now() - spinStart < spinLimit)
        {
            if (isFinalNodeProcessed() || hasQueuedNodes())
                return;

            cpuPause();
        }
    }

    sleepUntilFinalNodeOrQueuedNode();
}

//==============================================================================
void WorkerThreadPool::run() noexcept
{
    flushDenormalsToZero();

    const auto spinLimit = getSpinLimit (strategy);
    WorkerScheduling applied; // what the thread was started with
    auto spinning = false;
    std::chrono::steady_clock::time_point spinStart;

    while (! threadsShouldExit.load (std::memory_order_relaxed))
    {
        if (strategy != ThreadPoolStrategy::semaphore)
            followAudioThread (applied);

        if (processNextFreeNode())
        {
            spinning = false;
            continue;
        }

        // More nodes of this block may become ready for this thread at any moment: wait for them
        // briefly without giving up the processor, but never between blocks, nor when every node
        // left will be taken by a thread that is already busy.
        if (spinLimit.count() > 0 && hasWorkLeftForIdleThreads())
        {
            const auto now = std::chrono::steady_clock::now();

            if (! spinning)
            {
                spinning = true;
                spinStart = now;
            }

            if (now - spinStart < spinLimit)
            {
                cpuPause();
                continue;
            }
        }

        spinning = false;
        idleWorkers.sleep ([this] { return hasQueuedNodes() || threadsShouldExit.load(); });
        idleWorkers.passOn (getNumQueuedNodes());
    }
}

} // namespace graph
