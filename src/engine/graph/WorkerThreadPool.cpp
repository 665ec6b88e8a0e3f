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
    // may still have some for it, before sleeping.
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

    // Between blocks that follow each other this closely, real-time workers wait for the next one
    // awake: a wake-up costs a system call and tens of microseconds before the thread runs.
    constexpr std::chrono::microseconds realTimeGapSpinLimit (100);

    // The real-time audio thread waits awake for the end of its block up to as long as the last
    // block's nodes took in all (its block cannot take longer unless a thread was held up), within
    // these bounds; then it sleeps and leaves the processor to the workers.
    constexpr std::chrono::microseconds minimumAudioThreadSpin (10), maximumAudioThreadSpin (2000);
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
    const std::lock_guard<std::mutex> lock (threadsLock);
    stopThreads();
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
    const std::lock_guard<std::mutex> lock (threadsLock);
    stopThreads();
}

void WorkerThreadPool::stopThreads()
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
    // One system call wakes a sleeper for each node; a woken worker wakes more for nodes queued meanwhile.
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
    auto spinLimit = std::chrono::duration_cast<std::chrono::nanoseconds> (getSpinLimit (strategy));

    if (strategy == ThreadPoolStrategy::realTime)
        spinLimit = std::clamp (getLastBlockWork(), std::chrono::nanoseconds (minimumAudioThreadSpin),
                                std::chrono::nanoseconds (maximumAudioThreadSpin));

    if (spinLimit.count() > 0)
    {
        const auto spinStart = std::chrono::steady_clock::now();

        do
        {
            for (int i = 0; i < 16; ++i)
            {
                if (isFinalNodeProcessed() || hasQueuedNodes())
                    return;

                cpuPause();
            }
        }
        while (std::chrono::steady_clock::now() - spinStart < spinLimit);
    }

    sleepUntilFinalNodeOrQueuedNode();
}

//==============================================================================
void WorkerThreadPool::run() noexcept
{
    flushDenormalsToZero();

    const auto spinLimit = getSpinLimit (strategy);
    const auto gapSpinLimit = strategy == ThreadPoolStrategy::realTime ? realTimeGapSpinLimit : std::chrono::microseconds();
    WorkerScheduling applied; // what the thread was started with
    auto spinning = false;
    auto spinBlock = 0u;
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

        // More nodes of this block may become ready for this thread at any moment, and when blocks
        // come back to back the next block is about to start: wait for them briefly without giving
        // up the processor, but not when every node left will be taken by a thread that is already
        // busy and the next block is far off.
        const auto limit = gapSpinLimit.count() > 0 && areBlocksWithin (gapSpinLimit) ? gapSpinLimit
                         : hasWorkLeftForIdleThreads() ? spinLimit
                         : std::chrono::microseconds();

        if (limit.count() > 0)
        {
            const auto now = std::chrono::steady_clock::now();
            const auto block = getNumBlocksStarted();

            // Each block (with the gap after it) has a spin of its own.
            if (! spinning || block != spinBlock)
            {
                spinning = true;
                spinBlock = block;
                spinStart = now;
            }

            if (now - spinStart < limit)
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
