/*
 * Turns a strategy into a pool creator; the lambda holds its own copy of the strategy and makes a
 * new pool per call.
 */
#include "engine/graph/ThreadPoolStrategy.h"

#include "engine/graph/WorkerThreadPool.h"

namespace graph
{

LockFreeMultiThreadedNodePlayer::ThreadPoolCreator getPoolCreatorFunction (ThreadPoolStrategy strategy)
{
    return [strategy] (LockFreeMultiThreadedNodePlayer& player) -> std::unique_ptr<LockFreeMultiThreadedNodePlayer::ThreadPool>
    {
        return std::make_unique<WorkerThreadPool> (player, strategy);
    };
}

} // namespace graph
