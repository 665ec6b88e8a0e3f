/*
 * Replaces the global operators new and delete so that tests can see whether code allocates or
 * frees memory on the audio thread. All the operators lead to allocate() or release(), which
 * update shared atomic counters and look at a flag of the calling thread. An AudioThreadScope sets
 * that flag for its lifetime, and the getters read the totals.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace graph::test
{

namespace
{
    // Constant-initialised, so the counters are ready even for allocations made by other files'
    // static initialisers. They are never reset: compare a reading before with one after.
    std::atomic<long> numAllocations { 0 };
    std::atomic<long> numAudioThreadAllocations { 0 };
    std::atomic<long> numAudioThreadFrees { 0 };
    thread_local bool onAudioThread = false;

    void* allocate (std::size_t size, std::size_t alignment = 0)
    {
        // Counts audio thread allocations too. Relaxed order is enough, as no other data depends
        // on the counters.
        numAllocations.fetch_add (1, std::memory_order_relaxed);

        if (onAudioThread)
            numAudioThreadAllocations.fetch_add (1, std::memory_order_relaxed);

        // malloc (0) may return null, which would look like a failure below, while operator new
        // must give a real address.
        if (size == 0)
            size = 1;

        // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes
        // aligned to 64 become 163 / 64 * 64 = 128.
        auto* memory = alignment > alignof (std::max_align_t)
                         ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                         : std::malloc (size);

        if (memory == nullptr)
            throw std::bad_alloc();

        return memory;
    }

    void release (void* memory) noexcept
    {
        // Deleting null frees nothing, so it is not counted.
        if (memory == nullptr)
            return;

        if (onAudioThread)
            numAudioThreadFrees.fetch_add (1, std::memory_order_relaxed);

        // free() takes memory from both malloc and aligned_alloc, so release() need not know the
        // alignment.
        std::free (memory);
    }
}

long AllocationCounter::getNumAllocations() noexcept             { return numAllocations.load(); }
long AllocationCounter::getNumAudioThreadAllocations() noexcept  { return numAudioThreadAllocations.load(); }
long AllocationCounter::getNumAudioThreadFrees() noexcept        { return numAudioThreadFrees.load(); }
bool AllocationCounter::isAudioThread() noexcept                 { return onAudioThread; }

// The flag is a plain bool, so scopes must not be nested: the end of an inner one unmarks the
// thread for the outer one as well.
AllocationCounter::AudioThreadScope::AudioThreadScope() noexcept  { onAudioThread = true; }
AllocationCounter::AudioThreadScope::~AudioThreadScope()          { onAudioThread = false; }

} // namespace graph::test

using graph::test::allocate;
using graph::test::release;

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment)       { return allocate (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment)     { return allocate (size, (std::size_t) alignment); }
void operator delete (void* memory) noexcept                            { release (memory); }
void operator delete[] (void* memory) noexcept                          { release (memory); }
void operator delete (void* memory, std::size_t) noexcept               { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept             { release (memory); }
void operator delete (void* memory, std::align_val_t) noexcept          { release (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept        { release (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept   { release (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
