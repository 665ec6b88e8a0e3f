/*
 * Drops the two wake-up calls that announce ready nodes when the last block took too little work,
 * and otherwise hands them to the wrapped pool.
 */
#include "engine/ShareWorthyThreadPool.h"

namespace AudioEngine
{

ShareWorthyThreadPool::ShareWorthyThreadPool (graph::LockFreeMultiThreadedNodePlayer& owner, std::unique_ptr<ThreadPool> pool)
    : ThreadPool (owner), workers (std::move (pool))
{
}

bool ShareWorthyThreadPool::isBlockWorthSharing() const noexcept
{
    // 480 samples at 48 kHz last 10,000,000 ns, so 1,250,000 ns of work is just enough.
    const auto blockNanoseconds = 1.0e9 * player.getBlockSize() / player.getSampleRate();
    return (double) getLastBlockWork().count() * blockShareDivisor >= blockNanoseconds;
}

// Audio or worker thread: no locks, no allocation.
void ShareWorthyThreadPool::signalOne()
{
    if (isBlockWorthSharing())
        workers->signalOne();
}

void ShareWorthyThreadPool::signal (int numNodesReady)
{
    if (isBlockWorthSharing())
        workers->signal (numNodesReady);
}

} // namespace AudioEngine
