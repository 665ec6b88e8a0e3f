/*
 * Replaces the program's C allocation functions with ones that add to a per-thread counter and
 * then hand the request to glibc's own __libc_ entry points. The counter only moves while its
 * thread has switched counting on, which the measuring thread does around the work, so allocations
 * made by other threads meanwhile stay out of the result.
 */
#include "ThreadAllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
    // Plain thread-locals of the executable need no allocation of their own to be reached.
    thread_local bool counting = false;
    thread_local int numAllocations = 0;

    void noteAllocation() noexcept
    {
        if (counting)
            ++numAllocations;
    }
}

int ThreadAllocationCounter::countAllocations (const std::function<void()>& work)
{
    int result = 0;

    std::thread thread ([&work, &result]
    {
        numAllocations = 0;
        counting = true;
        work();
        // Counting stops before the lambda returns, so allocator calls made while the thread winds
        // down are not added.
        counting = false;
        result = numAllocations;
    });

    // The join ends every use of the captured references and makes the thread's write to result
    // visible here.
    thread.join();
    return result;
}

extern "C"
{
    void* malloc (size_t size) noexcept                       { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size) noexcept         { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* memory, size_t size) noexcept        { noteAllocation(); return __libc_realloc (memory, size); }
    void* memalign (size_t alignment, size_t size) noexcept   { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) noexcept { noteAllocation(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** memory, size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        *memory = __libc_memalign (alignment, size);
        return *memory != nullptr ? 0 : ENOMEM;
    }
}
