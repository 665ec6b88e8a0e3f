#pragma once

#include <cstdint>

namespace graph
{

//==============================================================================
/**
    The scheduling policy and priority of a thread, and the one a worker takes from the audio thread
    it helps.

    A worker must never take the processor from the audio thread that waits for it: it runs one
    real-time priority step below that thread, under the same policy, and at normal priority when the
    audio thread is not real-time (or already at the lowest real-time priority).
*/
struct WorkerScheduling
{
    int policy = 0;     // SCHED_OTHER
    int priority = 0;

    bool operator== (const WorkerScheduling& other) const noexcept  { return policy == other.policy && priority == other.priority; }
    bool operator!= (const WorkerScheduling& other) const noexcept  { return ! operator== (other); }

    /** The calling thread's own policy and priority: two system calls, no lock, no allocation. */
    static WorkerScheduling ofCallingThread() noexcept;

    /** What a worker helping a thread of the given scheduling runs at. */
    static WorkerScheduling belowAudioThread (WorkerScheduling audioThread) noexcept;

    /** Applies it to the calling thread; false when the system refuses (the thread keeps its own). */
    bool applyToCallingThread() const noexcept;

    /** Packed into one word, so that one atomic carries it whole from the audio thread to the workers. */
    std::uint32_t pack() const noexcept;
    static WorkerScheduling unpack (std::uint32_t) noexcept;
};

} // namespace graph
