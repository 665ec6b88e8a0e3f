/*
 * Moves MIDI messages from one writer to one reader through two rings: fixed slots, and a byte
 * store for messages too long for a slot. A push fills the store before it publishes the slot, and
 * a pop reads the slot before the store, so both rings advance in the same message order and a
 * slot needs no offset into the store. Both pops go through popBytes and differ only in what they
 * do with the bytes.
 */
#include "engine/MidiMessageFifo.h"

#include <cstring>

MidiMessageFifo::MidiMessageFifo()
    : slots ((size_t) capacity),
      longBytes ((size_t) longMessageBytes),
      joined ((size_t) longMessageBytes)
{
}

bool MidiMessageFifo::push (const juce::MidiMessage& message) noexcept
{
    const auto size = message.getRawDataSize();
    const auto* data = message.getRawData();

    if (size <= 0 || positions.getFreeSpace() < 1)
        return false;

    // A message of 8 bytes stays in its slot; one of 9 goes to the store.
    if (size > slotBytes)
    {
        // The bytes go first, so that the reader that sees the slot finds them.
        if (longPositions.getFreeSpace() < size)
            return false;

        // With the write position at 65530, a 10-byte message is split into 6 bytes at the end and
        // 4 at the start.
        int start1, size1, start2, size2;
        longPositions.prepareToWrite (size, start1, size1, start2, size2);
        std::memcpy (longBytes.data() + start1, data, (size_t) size1);
        std::memcpy (longBytes.data() + start2, data + size1, (size_t) size2);
        longPositions.finishedWrite (size1 + size2);
    }

    int start1, size1, start2, size2;
    positions.prepareToWrite (1, start1, size1, start2, size2);
    auto& slot = slots[(size_t) start1];
    slot.timestamp = message.getTimeStamp();
    slot.size = size;

    if (size <= slotBytes)
        std::memcpy (slot.bytes, data, (size_t) size);

    // Publishing comes last, since from here on the reader may copy the slot.
    positions.finishedWrite (1);
    return true;
}

template <typename Function>
bool MidiMessageFifo::popBytes (Function&& use) noexcept
{
    int start1, size1, start2, size2;
    positions.prepareToRead (1, start1, size1, start2, size2);

    if (size1 == 0)
        return false;

    const auto& slot = slots[(size_t) start1];

    if (slot.size <= slotBytes)
    {
        use (slot.bytes, slot.size, slot.timestamp);
    }
    else
    {
        int byteStart1, byteSize1, byteStart2, byteSize2;
        longPositions.prepareToRead (slot.size, byteStart1, byteSize1, byteStart2, byteSize2);

        // A message that wraps round the store is joined in the reader's own preallocated copy.
        if (byteSize2 == 0)
        {
            use (longBytes.data() + byteStart1, byteSize1, slot.timestamp);
        }
        else
        {
            std::memcpy (joined.data(), longBytes.data() + byteStart1, (size_t) byteSize1);
            std::memcpy (joined.data() + byteSize1, longBytes.data() + byteStart2, (size_t) byteSize2);
            use (joined.data(), byteSize1 + byteSize2, slot.timestamp);
        }

        // Freeing exactly this message's bytes leaves the read position at the start of the next
        // long one.
        longPositions.finishedRead (byteSize1 + byteSize2);
    }

    positions.finishedRead (1);
    return true;
}

bool MidiMessageFifo::popInto (juce::MidiBuffer& buffer, int samplePosition) noexcept
{
    // The timestamp is dropped here; the sample position given by the caller takes its place.
    return popBytes ([&buffer, samplePosition] (const juce::uint8* data, int size, double)
    {
        buffer.addEvent (data, size, samplePosition);
    });
}

bool MidiMessageFifo::pop (juce::MidiMessage& message)
{
    return popBytes ([&message] (const juce::uint8* data, int size, double timestamp)
    {
        message = juce::MidiMessage (data, size, timestamp);
    });
}

int MidiMessageFifo::getNumWaiting() const noexcept
{
    return positions.getNumReady();
}
