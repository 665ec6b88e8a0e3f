#pragma once

#include "engine/graph/LightweightSemaphore.h"
#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace juce
{

/**
    The program's own worker pool for the processing graph ("GraphThreadMode" "applesilicon").

    Its workers are framework threads named "GraphProcessingThreads", started as real-time threads
    for the current device; when the system refuses real-time scheduling (on Linux: no CAP_SYS_NICE
    and no RLIMIT_RTPRIO) a worker says so in the log and runs as an ordinary thread instead. A
    running worker then takes the priority just below the audio thread's (normal priority while that
    is not real-time), so that it never takes the audio thread's processor. Threads exist only while
    a device is open. A worker without nodes pauses for 24 idle rounds, yields for 25 more and then
    waits on a semaphore for at most 2 ms at a time; the signalling operations add to the semaphore,
    as many as the threads the nodes need. The audio thread, once nothing is queued for it, backs off
    one pause or yield at a time until its block is done: pauses for its first 1999 waits, yields
    from then on. Workers flush denormals to zero.

    Linux has no audio workgroup: workers join none, and the worker count is not limited by one.

    Threads: createThreads and clearThreads on the message thread, or on a device's own thread at the
    same time (they take turns); the signalling operations and waitForFinalNode on the audio thread,
    where they neither lock nor allocate.
*/
class ThreadPoolJuceSem  : public graph::LockFreeMultiThreadedNodePlayer::ThreadPool
{
public:
    ThreadPoolJuceSem (graph::LockFreeMultiThreadedNodePlayer&, AudioDeviceManager&);
    ~ThreadPoolJuceSem() override;

    void createThreads (int numThreads) override;
    void clearThreads() override;

    void signalOne() override;
    void signal (int numNodesReady) override;
    void signalAll() override;
    void waitForFinalNode() override;

    int getNumThreads() const noexcept          { return threads.size(); }

    /** The duration of one block in milliseconds, 10 when unknown, kept within 0.5 to 40. */
    static double getFrameMs (int blockSize, double sampleRate) noexcept;

private:
    class SemProcessingThread;

    void stopThreads();

    std::atomic<bool> threadsShouldExit { false };
    CriticalSection threadsLock;
    OwnedArray<SemProcessingThread> threads;
    std::atomic<int> numRunningThreads { 0 };   // read by the signalling operations on the audio thread
    AudioDeviceManager& deviceManager;
    graph::LightweightSemaphore semaphore { 0, 10000 };   // spins 10000 times before it blocks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadPoolJuceSem)
};

} // namespace juce
