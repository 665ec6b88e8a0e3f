#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace graph
{

//==============================================================================
/**
    A bounded lock-free queue of node indices that any number of threads push to and pop from.

    Each slot carries a sequence number that tells pushers and poppers whose turn it is, so a push or
    a pop is one compare-and-swap on a shared position plus one store to the slot. The capacity is
    fixed at creation (a graph never holds more ready nodes than it has nodes); pushing into a full
    queue fails.
*/
class ReadyQueue
{
public:
    explicit ReadyQueue (int minimumCapacity);

    ReadyQueue (const ReadyQueue&) = delete;
    ReadyQueue& operator= (const ReadyQueue&) = delete;

    // Real-time safe.
    bool push (int value) noexcept;
    bool pop (int& value) noexcept;

private:
    struct Slot
    {
        std::atomic<std::size_t> sequence;
        int value;
    };

    static std::size_t roundUpToPowerOfTwo (int) noexcept;

    const std::size_t mask;
    std::unique_ptr<Slot[]> slots;
    alignas (64) std::atomic<std::size_t> pushPosition { 0 };
    alignas (64) std::atomic<std::size_t> popPosition { 0 };
};

} // namespace graph
