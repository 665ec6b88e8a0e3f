#pragma once

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"

namespace graph
{

/** How the workers of the library's own pools wait when they have nothing to do. In every strategy an
    idle worker sleeps without a time limit; it spins only while the block it helps may still queue a
    node for it, and only briefly; sleepers are woken by the thread that queued work, as many as there
    are nodes for them, with one system call; and no worker ever runs at or above the audio thread's
    own priority. The audio thread, once nothing is queued for it, spins as long as its workers would
    (the real-time pool: as long as the last block's nodes took in all) and then sleeps until a worker
    finishes the block or queues a node.
*/
enum class ThreadPoolStrategy
{
    /** Spin up to 10 microseconds for more nodes of the block in progress, then sleep until signalled;
        while blocks follow each other within 100 microseconds, spin up to that long across the gap
        instead. Real-time priority just below the audio thread's when that is real-time. Lowest
        latency.
    */
    realTime,

    /** Spin up to 3 microseconds for more nodes of the block in progress, then sleep until signalled.
        Real-time priority just below the audio thread's when that is real-time.
    */
    hybrid,

    /** Sleep until signalled as soon as there is nothing to do. Normal priority. Least processor
        time, most latency.
    */
    semaphore
};

/** The creator of a pool of the given strategy, for the player's constructor. */
LockFreeMultiThreadedNodePlayer::ThreadPoolCreator getPoolCreatorFunction (ThreadPoolStrategy);

} // namespace graph
