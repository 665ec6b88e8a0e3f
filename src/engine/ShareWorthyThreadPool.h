#pragma once

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"

#include <memory>

namespace AudioEngine
{

/**
    Lets a pool's workers help only with blocks that are worth sharing: blocks whose nodes took at
    least an eighth of the block's duration in all. A lighter block is done by the audio thread
    alone long before the device needs it, and waking workers for it only spends their wake-ups:
    the idle show's few light chains took 60 to 140 microseconds a block once spread over five
    freshly woken workers, above the graph's own 50-microsecond floor, so every worker was woken
    for every block. The graph's own rule still applies on top.

    Everything but the waking goes to the wrapped pool. Audio thread: the signalling calls neither
    lock nor allocate.
*/
class ShareWorthyThreadPool  : public graph::LockFreeMultiThreadedNodePlayer::ThreadPool
{
public:
    ShareWorthyThreadPool (graph::LockFreeMultiThreadedNodePlayer&, std::unique_ptr<ThreadPool> workers);

    void createThreads (int numThreads) override    { workers->createThreads (numThreads); }
    void clearThreads() override                    { workers->clearThreads(); }
    void signalAll() override                       { workers->signalAll(); }
    void waitForFinalNode() override                { workers->waitForFinalNode(); }

    void signalOne() override;
    void signal (int numNodesReady) override;

    /** True when the last block's nodes took at least 1 / blockShareDivisor of a block's duration. */
    bool isBlockWorthSharing() const noexcept;

    static constexpr int blockShareDivisor = 8;

private:
    std::unique_ptr<ThreadPool> workers;
};

} // namespace AudioEngine
