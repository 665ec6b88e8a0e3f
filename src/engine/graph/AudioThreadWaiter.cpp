#include "engine/graph/AudioThreadWaiter.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace graph
{

namespace
{
    std::uint32_t* wordOf (std::atomic<std::uint32_t>& atomic) noexcept
    {
        static_assert (sizeof (std::atomic<std::uint32_t>) == sizeof (std::uint32_t)
                       && std::atomic<std::uint32_t>::is_always_lock_free,
                       "a futex needs a plain 32-bit word");
        return reinterpret_cast<std::uint32_t*> (&atomic);
    }
}

bool AudioThreadWaiter::wake() noexcept
{
    // One load when nobody sleeps; of several wakers only one makes the system call.
    if (state.load() != sleeping || state.exchange (awake) != sleeping)
        return false;

    syscall (SYS_futex, wordOf (state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    return true;
}

void AudioThreadWaiter::waitWhileSleeping() noexcept
{
    // Returns at once when a waker has already set the word back; a signal ends it early.
    syscall (SYS_futex, wordOf (state), FUTEX_WAIT_PRIVATE, sleeping, nullptr, nullptr, 0);
}

} // namespace graph
