#pragma once

#include <atomic>
#include <cstdint>

namespace graph
{

//==============================================================================
/**
    Where the audio thread sleeps while other threads finish its block, and how they wake it.

    The audio thread never waits on a lock or for a thread that may be held up by others, and
    allocates nothing. It may sleep here all the same: the wait is a futex on a word of its own, not
    a lock; it begins only while every node left of the block it started is being processed by a
    worker (workers take no locks, allocate nothing and run just below the audio thread's priority),
    and the worker that processes the block's last node, or queues a node the audio thread could
    take, wakes it at once. Spinning or yielding instead only burns the processor the workers need.

    The sleeper first says it sleeps and then looks at its condition once more, while a waker
    changes the condition first and then looks for the sleeper (both sequentially consistent): so
    either the sleeper sees the change or the waker sees the sleeper. Waking makes a system call only
    when the audio thread sleeps. A sleep may end without a wake-up: the caller looks again.
*/
class AudioThreadWaiter
{
public:
    AudioThreadWaiter() = default;

    AudioThreadWaiter (const AudioThreadWaiter&) = delete;
    AudioThreadWaiter& operator= (const AudioThreadWaiter&) = delete;

    /** Audio thread: sleeps until woken, unless shouldSleep() says otherwise once the sleeper is
        announced.
    */
    template <typename ShouldSleep>
    void sleep (ShouldSleep&& shouldSleep) noexcept
    {
        state.store (sleeping);

        if (shouldSleep())
            waitWhileSleeping();

        state.store (awake);
    }

    /** Any thread, after it changed what the sleeper looks at: wakes the audio thread when it sleeps
        or is about to. Returns true when it did, so that the caller can leave it the work it queued.
    */
    bool wake() noexcept;

    /** True while the audio thread sleeps or is about to; for tests. */
    bool isSleeping() const noexcept    { return state.load() == sleeping; }

private:
    void waitWhileSleeping() noexcept;

    static constexpr std::uint32_t awake = 0, sleeping = 1;

    // A futex word: 32 bits, aligned, and alone on its cache line.
    alignas (64) std::atomic<std::uint32_t> state { awake };
};

} // namespace graph
