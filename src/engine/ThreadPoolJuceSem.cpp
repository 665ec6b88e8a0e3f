#include "engine/ThreadPoolJuceSem.h"

#include "engine/graph/CpuPause.h"

namespace juce
{

namespace
{
    // Idle rounds of a worker while the block in progress may still have nodes for it, and of the
    // audio thread waiting for the end of its block: pause hints up to this round, then a sleep.
    constexpr int lastSpinningIdleRound = 23;

    constexpr int stopTimeoutMs = 2000;

    void pauseTwice() noexcept
    {
        graph::cpuPause();
        graph::cpuPause();
    }
}

//==============================================================================
class ThreadPoolJuceSem::SemProcessingThread  : public Thread
{
public:
    explicit SemProcessingThread (ThreadPoolJuceSem& owner)
        : Thread ("GraphProcessingThreads"), pool (owner)
    {
    }

    ~SemProcessingThread() override
    {
        stopThread (stopTimeoutMs);
    }

    // Worker thread: takes nodes from the player's lock-free queue; takes no lock.
    void run() override
    {
        const juce::ScopedNoDenormals noDenormals;

        // Started at the framework's real-time priority, which may be above the audio thread's.
        graph::WorkerScheduling applied { -1, -1 };
        int idleRounds = 0;

        while (! threadShouldExit() && ! pool.threadsShouldExit.load (std::memory_order_relaxed))
        {
            pool.followAudioThread (applied);

            if (pool.hasCurrentGraph() && pool.processNextFreeNode())
            {
                idleRounds = 0;
                continue;
            }

            if (pool.threadsShouldExit.load (std::memory_order_relaxed))
                continue;

            if (pool.hasQueuedNodes())
            {
                idleRounds = 0;
                continue;
            }

            // More nodes of this block may become ready for this thread at any moment; between
            // blocks, or when busy threads will take every node left, there is nothing to wait for.
            if (pool.hasWorkLeftForIdleThreads() && idleRounds++ <= lastSpinningIdleRound)
            {
                pauseTwice();
                continue;
            }

            idleRounds = 0;
            pool.idleWorkers.sleep ([this] { return pool.hasQueuedNodes() || pool.threadsShouldExit.load() || threadShouldExit(); });
            pool.idleWorkers.passOn (pool.getNumQueuedNodes());
        }
    }

private:
    ThreadPoolJuceSem& pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SemProcessingThread)
};

//==============================================================================
ThreadPoolJuceSem::ThreadPoolJuceSem (graph::LockFreeMultiThreadedNodePlayer& player, AudioDeviceManager& manager)
    : ThreadPool (player), deviceManager (manager)
{
}

ThreadPoolJuceSem::~ThreadPoolJuceSem()
{
    clearThreads();
}

double ThreadPoolJuceSem::getFrameMs (int blockSize, double sampleRate) noexcept
{
    const auto frameMs = blockSize > 0 && sampleRate > 0.0 ? blockSize / sampleRate * 1000.0 : 10.0;
    return jlimit (0.5, 40.0, frameMs);
}

void ThreadPoolJuceSem::createThreads (int numThreads)
{
    const ScopedLock sl (threadsLock);
    auto* device = deviceManager.getCurrentAudioDevice();

    // Without a device there is no block to time the workers by; the graph asks again when it prepares.
    if (device == nullptr || threads.size() == numThreads)
        return;

    const auto frameMs = getFrameMs (device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());

    stopThreads();
    threadsShouldExit = false;

    for (int i = 0; i < numThreads; ++i)
    {
        auto thread = std::make_unique<SemProcessingThread> (*this);

        if (thread->startRealtimeThread (Thread::RealtimeOptions()))
        {
            threads.add (thread.release());
            continue;
        }

        Logger::writeToLog ("GraphProcessingThreads: real-time start refused by the OS (frame "
                            + String (frameMs, 3) + " ms), using a normal high-priority worker");

        thread = std::make_unique<SemProcessingThread> (*this);

        if (thread->startThread (Thread::Priority::highest))
            threads.add (thread.release());
        else
            Logger::writeToLog ("GraphProcessingThreads: could not start a worker thread at all");
    }
}

void ThreadPoolJuceSem::clearThreads()
{
    const ScopedLock sl (threadsLock);
    stopThreads();
}

void ThreadPoolJuceSem::stopThreads()
{
    threadsShouldExit = true;
    signalAll();

    for (auto* thread : threads)
        thread->signalThreadShouldExit();

    // Each thread stops (or is cancelled after the time-out) as it is deleted.
    for (int i = threads.size(); --i >= 0;)
        threads.remove (i);

    threads.clear();
}

//==============================================================================
void ThreadPoolJuceSem::signalOne()
{
    if (isWorthWakingWorkers())
        idleWorkers.wake (1);
}

void ThreadPoolJuceSem::signal (int numNodesReady)
{
    // One system call wakes a sleeper for each node; a woken worker wakes more for nodes queued meanwhile.
    if (isWorthWakingWorkers())
        idleWorkers.wakeFor (numNodesReady);
}

void ThreadPoolJuceSem::signalAll()
{
    idleWorkers.wakeAll();
}

// Audio thread: no locks, no allocation; it sleeps only on the player's futex, until a worker
// finishes the block or queues a node (graph::AudioThreadWaiter).
void ThreadPoolJuceSem::waitForFinalNode()
{
    for (int round = 0; round <= lastSpinningIdleRound; ++round)
    {
        if (! hasCurrentGraph() || isFinalNodeProcessed() || hasQueuedNodes())
            return;

        pauseTwice();
    }

    sleepUntilFinalNodeOrQueuedNode();
}

} // namespace juce
