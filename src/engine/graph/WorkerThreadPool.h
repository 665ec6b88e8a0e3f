#pragma once

#include "engine/graph/IdleWorkers.h"
#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace graph
{

//==============================================================================
/**
    The library's own pool: plain threads that process queued nodes and, when there are none, wait
    in the way their strategy says.

    Workers flush denormals to zero, and the real-time strategies follow the audio thread's
    scheduling one step below it (LockFreeMultiThreadedNodePlayer::followAudioThread()).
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
    void run() noexcept;
    void stopThreads();

    const ThreadPoolStrategy strategy;
    // Starting and stopping take turns: a thread destroyed before it was joined ends the process.
    std::mutex threadsLock;
    std::vector<std::thread> threads;
    std::atomic<bool> threadsShouldExit { false };
    IdleWorkers idleWorkers;
};

} // namespace graph
