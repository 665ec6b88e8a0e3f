#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace graph
{

/** Sleeps while word holds expected (at once back when it no longer does); a signal or a spurious
    wake-up ends it early, so callers look again. Real-time safe: no lock, no allocation.
*/
inline void futexWait (std::atomic<std::uint32_t>& word, std::uint32_t expected) noexcept
{
    static_assert (sizeof (std::atomic<std::uint32_t>) == sizeof (std::uint32_t)
                   && std::atomic<std::uint32_t>::is_always_lock_free,
                   "a futex needs a plain 32-bit word");
    syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

/** Wakes up to count threads sleeping on word, with one system call. */
inline void futexWake (std::atomic<std::uint32_t>& word, int count) noexcept
{
    syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} // namespace graph
