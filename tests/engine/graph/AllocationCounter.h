#pragma once

namespace graph::test
{

//==============================================================================
/**
    Counts what the process allocates and frees through the global operators new and delete, which
    this file's source replaces for the whole test program.

    A thread marks itself as the audio thread with an AudioThreadScope; allocations and frees made
    while it is marked are counted apart.
*/
class AllocationCounter
{
public:
    static long getNumAllocations() noexcept;
    static long getNumAudioThreadAllocations() noexcept;
    static long getNumAudioThreadFrees() noexcept;

    static bool isAudioThread() noexcept;

    struct AudioThreadScope
    {
        AudioThreadScope() noexcept;
        ~AudioThreadScope();
    };
};

} // namespace graph::test
