/*
 * Wraps a POSIX mutex whose recursion and priority inheritance are fixed at construction, then
 * maps the Lockable calls straight onto it.
 */
#include "processors/RecursivePriorityMutex.h"

RecursivePriorityMutex::RecursivePriorityMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    [[maybe_unused]] const auto result = pthread_mutex_init (&mutex, &attributes);
    jassert (result == 0);
    pthread_mutexattr_destroy (&attributes);
}

RecursivePriorityMutex::~RecursivePriorityMutex()
{
    pthread_mutex_destroy (&mutex);
}

void RecursivePriorityMutex::lock() noexcept
{
    pthread_mutex_lock (&mutex);
}

bool RecursivePriorityMutex::try_lock() noexcept
{
    // Also succeeds for the thread that already holds the mutex; each success needs its own
    // unlock.
    return pthread_mutex_trylock (&mutex) == 0;
}

void RecursivePriorityMutex::unlock() noexcept
{
    pthread_mutex_unlock (&mutex);
}
