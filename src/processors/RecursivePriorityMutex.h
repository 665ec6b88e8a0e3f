#pragma once

#include <juce_core/juce_core.h>
#include <pthread.h>

//==============================================================================
/**
    A recursive mutex with priority inheritance, so that a message thread holding it while the audio
    thread's try_lock fails is not starved by lower-priority work. Meets the Lockable requirements
    (std::scoped_lock, std::unique_lock, std::try_to_lock).

    The audio thread only ever calls try_lock; lock is for the message thread.
*/
class RecursivePriorityMutex
{
public:
    RecursivePriorityMutex();
    ~RecursivePriorityMutex();

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    pthread_mutex_t mutex;

    JUCE_DECLARE_NON_COPYABLE (RecursivePriorityMutex)
};
