#pragma once

/**
    Linux: keeps a message loop run from inside a dispatch (a modal box, a wait for windows to close)
    from leaving the outer dispatch with dangling callbacks.

    The run loop gathers the callbacks of the ready file descriptors in one list and walks it; a nested
    loop refills that same list while the outer walk is still going. Two things then go wrong: a refill
    that outgrows the list's room moves it, and the outer walk goes on over entries that no longer hold
    their callbacks, whose functions are freed when their descriptors are unregistered (an editor that
    closes), or call into objects already deleted. reserve() gives the list room for more callbacks
    than are ever ready at once; settle(), right after a nested loop, runs one more dispatch in which a
    set of idle callbacks kept for the purpose are ready, so the places the outer walk goes on over
    hold only those and the framework's own.
    Message thread only.
*/
class RunLoopHeadroom
{
public:
    /** Once, at the top level of the message loop, right after the framework starts. */
    static void reserve();

    /** Call after a nested message loop has returned, before the code that ran it goes on. */
    static void settle();

    /** Settles, then hands on the result of the modal call in its argument (a box's answer). */
    template <typename Result>
    static Result settled (Result result)
    {
        settle();
        return result;
    }

    /** Runs the message loop for the time from inside a dispatch, then settles. */
    static void runNestedLoop (int milliseconds);

    static constexpr int room = 256;
    static constexpr int keptCallbacks = 64;
};
