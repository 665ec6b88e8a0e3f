#pragma once

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"

namespace graph
{

/** How the workers of the library's own pools wait when they have nothing to do. */
enum class ThreadPoolStrategy
{
    /** Spin, then yield, through the short gaps between blocks (up to half a millisecond without
        work), then sleep until signalled. Real-time priority when the system allows it. Lowest
        latency, most processor time. (Real-time threads that never sleep get throttled by the system.)
    */
    realTime,

    /** Spin and yield briefly (up to 50 microseconds without work), then sleep until signalled.
        Real-time priority when the system allows it.
    */
    hybrid,

    /** Sleep on a semaphore until signalled (after the semaphore's own short spin). Normal priority.
        Least processor time, most latency.
    */
    semaphore
};

/** The creator of a pool of the given strategy, for the player's constructor. */
LockFreeMultiThreadedNodePlayer::ThreadPoolCreator getPoolCreatorFunction (ThreadPoolStrategy);

} // namespace graph
