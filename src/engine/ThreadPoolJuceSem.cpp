#include "engine/ThreadPoolJuceSem.h"

#include "engine/graph/CpuPause.h"

namespace juce
{

namespace
{
    // An idle worker pauses for its first 24 idle rounds and yields for the next 25; then it waits on
    // the semaphore, at most 2 ms at a time, so that it never sleeps long past a signal it missed.
    constexpr int lastPausingIdleRound = 23;
    constexpr int lastYieldingIdleRound = 48;
    constexpr std::int64_t longestWaitMicroseconds = 2000;

    // The audio thread's back-off while workers finish its block: pause hints for the first 1999 waits
    // of the thread, yields from then on (the count runs from 2000 to 4000 and round again).
    constexpr int lastPausingBackOff = 1998;
    constexpr int backOffWrap = 4001;
    constexpr int backOffRestart = 2000;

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
                continue;

            if (pool.threadsShouldExit.load (std::memory_order_relaxed))
                continue;

            if (pool.hasQueuedNodes())
            {
                idleRounds = 0;
                continue;
            }

            const auto round = idleRounds++;

            if (round <= lastPausingIdleRound)
            {
                pauseTwice();
            }
            else if (round <= lastYieldingIdleRound)
            {
                Thread::yield();
            }
            else
            {
                idleRounds = 0;
                pool.semaphore.waitFor (longestWaitMicroseconds);
            }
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
            numRunningThreads = threads.size();
            continue;
        }

        Logger::writeToLog ("GraphProcessingThreads: real-time start refused by the OS (frame "
                            + String (frameMs, 3) + " ms), using a normal high-priority worker");

        thread = std::make_unique<SemProcessingThread> (*this);

        if (thread->startThread (Thread::Priority::highest))
        {
            threads.add (thread.release());
            numRunningThreads = threads.size();
        }
        else
        {
            Logger::writeToLog ("GraphProcessingThreads: could not start a worker thread at all");
        }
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
    numRunningThreads = 0;
}

//==============================================================================
// Audio or worker thread: the semaphore's signal takes no lock and allocates nothing.
void ThreadPoolJuceSem::signalOne()
{
    semaphore.signal (1);
}

void ThreadPoolJuceSem::signal (int numNodesReady)
{
    semaphore.signal (jmax (1, jmin (numRunningThreads.load (std::memory_order_relaxed), numNodesReady)));
}

void ThreadPoolJuceSem::signalAll()
{
    semaphore.signal (jmax (1, numRunningThreads.load (std::memory_order_relaxed)));
}

// Audio thread: no locks, no allocation; one step of its back-off per call (a pause or a yield), then
// the player looks for a node again.
void ThreadPoolJuceSem::waitForFinalNode()
{
    if (! hasCurrentGraph() || isFinalNodeProcessed() || threadsShouldExit.load (std::memory_order_relaxed) || hasQueuedNodes())
        return;

    thread_local int backOff = 0;
    const auto step = backOff++;

    if (step <= lastPausingBackOff)
        pauseTwice();
    else
        Thread::yield();

    if (backOff >= backOffWrap)
        backOff = backOffRestart;
}

} // namespace juce
