#include "engine/graph/AudioThreadWaiter.h"

#include "engine/graph/Futex.h"

namespace graph
{

bool AudioThreadWaiter::wake() noexcept
{
    // One load when nobody sleeps; of several wakers only one makes the system call.
    if (state.load() != sleeping || state.exchange (awake) != sleeping)
        return false;

    futexWake (state, 1);
    return true;
}

void AudioThreadWaiter::waitWhileSleeping() noexcept
{
    // Returns at once when a waker has already set the word back; a signal ends it early.
    futexWait (state, sleeping);
}

} // namespace graph
