#pragma once

#include <functional>

/**
    Counts the heap allocations that one piece of work makes on a thread of its own, as the audio
    thread would run it.

    The program's malloc, calloc, realloc and the aligned allocators are replaced (in the source of
    this class) by ones that count the calls of the thread running the work and then go on to the C
    library's own allocator; JUCE's buffers use malloc, and operator new ends there as well.
*/
class ThreadAllocationCounter
{
public:
    /** Runs the work on a new thread and returns how many allocations it made there. */
    static int countAllocations (const std::function<void()>& work);
};
