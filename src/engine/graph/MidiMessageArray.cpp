/*
 * Keeps one block's MIDI events sorted by time in a fixed list, with the bytes of long messages in
 * a separate store. Both add() calls check for room before insert() places the event, while
 * mergeFrom() first measures what fits and then weaves the two lists together in place. Store
 * space is handed out front to back and comes back only when clear() empties everything.
 */
#include "engine/graph/MidiMessageArray.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace graph
{

MidiMessageArray::MidiMessageArray (int initialCapacity, int storeBytes)
{
    allocate (initialCapacity, storeBytes);
}

void MidiMessageArray::allocate (int newCapacity, int storeBytes)
{
    // Negative sizes count as zero, and a size of zero leaves its pointer null; the room checks in
    // add() and mergeFrom() then refuse the message before anything is written.
    capacity = std::max (0, newCapacity);
    messages = capacity > 0 ? std::make_unique<MidiEvent[]> ((size_t) capacity) : nullptr;
    storeSize = std::max (0, storeBytes);
    store = storeSize > 0 ? std::make_unique<std::uint8_t[]> ((size_t) storeSize) : nullptr;
    clear();
}

const MidiEvent& MidiMessageArray::operator[] (int index) const noexcept
{
    assert (index >= 0 && index < numMessages);
    return messages[index];
}

const std::uint8_t* MidiMessageArray::getData (const MidiEvent& message) const noexcept
{
    // The offset counts from this list's own store, so an event of another list has to be looked
    // up in that list.
    return message.isStored() ? store.get() + message.storeOffset : message.bytes;
}

bool MidiMessageArray::add (const MidiEvent& message) noexcept
{
    assert (! message.isStored());

    if (numMessages >= capacity)
        return false;

    insert (message);
    return true;
}

bool MidiMessageArray::add (int timestamp, const std::uint8_t* data, int numBytes) noexcept
{
    if (numBytes <= 0)
        return false;

    if (numBytes <= 3)
        return add (MidiEvent::make (timestamp, data[0], numBytes > 1 ? data[1] : 0, numBytes > 2 ? data[2] : 0,
                                     (std::uint8_t) numBytes));

    // Both limits are checked before the copy, so a dropped message uses up no store bytes.
    if (numMessages >= capacity || numBytes > storeSize - storeUsed)
        return false;

    std::memcpy (store.get() + storeUsed, data, (size_t) numBytes);

    MidiEvent message;
    message.timestamp = timestamp;
    message.storeOffset = (std::uint32_t) storeUsed;
    message.storedSize = (std::uint32_t) numBytes;
    storeUsed += numBytes;
    insert (message);
    return true;
}

void MidiMessageArray::insert (const MidiEvent& message) noexcept
{
    // Messages nearly always arrive in time order, so the search from the back usually stops at once.
    auto position = numMessages;

    // Strictly later events move up, so equal stamps keep arrival order: adding 5 to 0, 5, 9
    // shifts only the 9 and lands at index 2.
    while (position > 0 && messages[position - 1].timestamp > message.timestamp)
    {
        messages[position] = messages[position - 1];
        --position;
    }

    messages[position] = message;
    ++numMessages;
}

bool MidiMessageArray::mergeFrom (const MidiMessageArray& other) noexcept
{
    assert (&other != this);

    // The other list's earliest messages that fit, both in the list and with their bytes in the store.
    auto numToTake = 0;
    auto bytesToTake = 0;

    while (numToTake < other.numMessages && numMessages + numToTake < capacity)
    {
        const auto& message = other.messages[numToTake];
        const auto storedBytes = message.isStored() ? (int) message.storedSize : 0;

        if (storedBytes > storeSize - storeUsed - bytesToTake)
            break;

        bytesToTake += storedBytes;
        ++numToTake;
    }

    // Merging from the back fills the free tail first, so nothing is overwritten before it was moved;
    // the stored bytes taken fill the store's free space from its end the same way.
    auto mine = numMessages - 1;
    auto theirs = numToTake - 1;
    auto target = numMessages + numToTake - 1;
    auto storeEnd = storeUsed + bytesToTake;

    while (theirs >= 0)
    {
        // On equal stamps the other list's event is placed first from the back and so ends up
        // after ours. With 0, 10 here and 5, 10 there, the result is 0, 5, 10, 10, theirs being
        // the last 10.
        if (mine >= 0 && messages[mine].timestamp > other.messages[theirs].timestamp)
        {
            messages[target--] = messages[mine--];
            continue;
        }

        auto message = other.messages[theirs--];

        if (message.isStored())
        {
            // With 10 bytes used and messages of 4 and 6 taken, the 6 go to offset 14, then the 4
            // to offset 10.
            storeEnd -= (int) message.storedSize;
            std::memcpy (store.get() + storeEnd, other.getData (message), message.storedSize);
            message.storeOffset = (std::uint32_t) storeEnd;
        }

        messages[target--] = message;
    }

    numMessages += numToTake;
    storeUsed += bytesToTake;
    return numToTake == other.numMessages;
}

} // namespace graph
