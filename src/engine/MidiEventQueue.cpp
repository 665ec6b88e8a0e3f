#include "engine/MidiEventQueue.h"

#include <cstring>

// Each slot's sequence tells its state for the position p that maps to it: p while free for a writer,
// p + 1 once written, p + numSlots once read (free for the next round). The reader frees slots in
// position order, so a writer that finds the last slot of its range free owns the whole range.

MidiEventQueue::MidiEventQueue (int minNumSlots)
    : numSlots ((std::uint64_t) juce::nextPowerOfTwo (juce::jmax (2, minNumSlots))),
      mask (numSlots - 1),
      slots (new Slot[numSlots])
{
    for (std::uint64_t i = 0; i < numSlots; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

MidiEventQueue::~MidiEventQueue() = default;

int MidiEventQueue::getNumSlotsFor (int size) noexcept
{
    return size <= bytesInFirstSlot ? 1 : 1 + (size - bytesInFirstSlot + bytesPerSlot - 1) / bytesPerSlot;
}

int MidiEventQueue::getMaxEventSize() const noexcept
{
    return bytesInFirstSlot + (int) (numSlots - 1) * bytesPerSlot;
}

bool MidiEventQueue::push (int tag, double timestamp, const void* data, int size) noexcept
{
    // Also on the audio thread: no locks, no allocation, no waiting.
    if (size <= 0 || size > getMaxEventSize())
        return false;

    const auto count = (std::uint64_t) getNumSlotsFor (size);
    auto position = writePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        const auto last = position + count - 1;
        const auto difference = (std::int64_t) (slots[last & mask].sequence.load (std::memory_order_acquire) - last);

        if (difference < 0)
            return false;

        if (difference > 0)
            position = writePosition.load (std::memory_order_relaxed);
        else if (writePosition.compare_exchange_weak (position, position + count, std::memory_order_relaxed))
            break;
    }

    auto* bytes = static_cast<const unsigned char*> (data);
    auto& first = slots[position & mask];
    const Header header { tag, size, timestamp };
    std::memcpy (first.payload, &header, sizeof (header));

    auto chunk = juce::jmin (size, bytesInFirstSlot);
    std::memcpy (first.payload + sizeof (header), bytes, (size_t) chunk);

    for (std::uint64_t i = 1; i < count; ++i)
    {
        auto& slot = slots[(position + i) & mask];
        auto remaining = juce::jmin (size - chunk, bytesPerSlot);
        std::memcpy (slot.payload, bytes + chunk, (size_t) remaining);
        chunk += remaining;
        slot.sequence.store (position + i + 1, std::memory_order_release);
    }

    // The first slot is published last: once the reader sees it, the whole event is there.
    first.sequence.store (position + 1, std::memory_order_release);
    return true;
}

bool MidiEventQueue::peek (Header& header) const noexcept
{
    auto& first = slots[readPosition & mask];

    if (first.sequence.load (std::memory_order_acquire) != readPosition + 1)
        return false;

    std::memcpy (&header, first.payload, sizeof (header));
    return true;
}

void MidiEventQueue::pop (void* destination) noexcept
{
    Header header;

    if (! peek (header))
    {
        jassertfalse;    // pop() takes only what peek() has reported
        return;
    }

    const auto count = (std::uint64_t) getNumSlotsFor (header.size);
    auto* bytes = static_cast<unsigned char*> (destination);
    int copied = 0;

    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto& slot = slots[(readPosition + i) & mask];
        const auto offset = i == 0 ? (int) sizeof (header) : 0;
        const auto chunk = juce::jmin (header.size - copied, bytesPerSlot - offset);

        if (bytes != nullptr)
            std::memcpy (bytes + copied, slot.payload + offset, (size_t) chunk);

        copied += chunk;
        slot.sequence.store (readPosition + i + numSlots, std::memory_order_release);
    }

    readPosition += count;
}
