/*
 * Implements a ring in which a masked position picks the slot, and the slot's sequence tells
 * whether that position may be pushed or popped yet. push() and pop() first claim a position and
 * only then touch the value.
 */
#include "engine/graph/ReadyQueue.h"

#include <cstdint>

namespace graph
{

std::size_t ReadyQueue::roundUpToPowerOfTwo (int minimum) noexcept
{
    // Starts at 2 because, with a single slot, the sequence left by a push would equal the next
    // push position and the full slot would look free. 5 gives 8, and 8 stays 8.
    std::size_t capacity = 2;

    while (capacity < (std::size_t) minimum)
        capacity <<= 1;

    return capacity;
}

ReadyQueue::ReadyQueue (int minimumCapacity)
    : mask (roundUpToPowerOfTwo (minimumCapacity) - 1),
      slots (std::make_unique<Slot[]> (mask + 1))
{
    for (std::size_t i = 0; i <= mask; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

bool ReadyQueue::push (int value) noexcept
{
    auto position = pushPosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position & mask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

        if (difference == 0)
        {
            if (pushPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                slot.value = value;
                // Stored after the value, so a popper that acquires this sequence also sees the
                // value.
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false;
        }
        else
        {
            position = pushPosition.load (std::memory_order_relaxed);
        }
    }
}

bool ReadyQueue::pop (int& value) noexcept
{
    auto position = popPosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position & mask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        const auto difference = (std::intptr_t) sequence - (std::intptr_t) (position + 1);

        if (difference == 0)
        {
            if (popPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                value = slot.value;
                // Opens the slot for the push one lap later: with 4 slots, popping position 1
                // stores 5, which push position 5 expects there.
                slot.sequence.store (position + mask + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false;
        }
        else
        {
            position = popPosition.load (std::memory_order_relaxed);
        }
    }
}

} // namespace graph
