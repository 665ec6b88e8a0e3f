/*
 * Reads a thread's scheduling, derives from it what a worker runs at, and applies that to the
 * worker, with a packed form to carry it between threads. A failed read yields the default object,
 * which means normal priority.
 */
#include "engine/graph/WorkerScheduling.h"

#include <pthread.h>
#include <sched.h>

namespace graph
{

namespace
{
    bool isRealTime (int policy) noexcept
    {
        return policy == SCHED_FIFO || policy == SCHED_RR;
    }
}

WorkerScheduling WorkerScheduling::ofCallingThread() noexcept
{
    const auto policy = sched_getscheduler (0);
    sched_param parameters {};

    if (policy < 0 || sched_getparam (0, &parameters) != 0)
        return {};

    // SCHED_RESET_ON_FORK may be or-ed into the policy.
    return { policy & ~SCHED_RESET_ON_FORK, parameters.sched_priority };
}

WorkerScheduling WorkerScheduling::belowAudioThread (WorkerScheduling audioThread) noexcept
{
    if (! isRealTime (audioThread.policy) || audioThread.priority <= sched_get_priority_min (audioThread.policy))
        return {};

    return { audioThread.policy, audioThread.priority - 1 };
}

bool WorkerScheduling::applyToCallingThread() const noexcept
{
    sched_param parameters {};
    // Policies other than FIFO and RR are applied as SCHED_OTHER, which accepts only priority 0.
    parameters.sched_priority = isRealTime (policy) ? priority : 0;
    return pthread_setschedparam (pthread_self(), isRealTime (policy) ? policy : SCHED_OTHER, &parameters) == 0;
}

std::uint32_t WorkerScheduling::pack() const noexcept
{
    // The policy takes the upper half: policy 1 with priority 79 packs to 0x0001004f.
    return ((std::uint32_t) policy & 0xffffu) << 16 | ((std::uint32_t) priority & 0xffffu);
}

WorkerScheduling WorkerScheduling::unpack (std::uint32_t packed) noexcept
{
    return { (int) (packed >> 16), (int) (packed & 0xffffu) };
}

} // namespace graph
