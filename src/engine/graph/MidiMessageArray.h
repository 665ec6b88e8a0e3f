#pragma once

#include <cstdint>
#include <memory>

namespace graph
{

//==============================================================================
/**
    A MIDI message with its position in the block, in frames. A message of up to three bytes keeps
    them in place; a longer one (system exclusive) keeps its bytes in the store of the list that
    holds it, which MidiMessageArray::getData finds.
*/
struct MidiEvent
{
    int timestamp = 0;
    std::uint8_t bytes[3] {};
    std::uint8_t size = 0;              // the bytes in place, or 0 for a message kept in the store
    std::uint32_t storeOffset = 0;      // where a stored message's bytes start in its list's store
    std::uint32_t storedSize = 0;

    static MidiEvent make (int timestamp, std::uint8_t byte0,
                           std::uint8_t byte1 = 0, std::uint8_t byte2 = 0, std::uint8_t size = 3) noexcept
    {
        return { timestamp, { byte0, byte1, byte2 }, size };
    }

    bool isStored() const noexcept          { return size == 0; }
    int getNumBytes() const noexcept        { return isStored() ? (int) storedSize : size; }

    bool operator== (const MidiEvent& other) const noexcept
    {
        return timestamp == other.timestamp && size == other.size && bytes[0] == other.bytes[0]
            && bytes[1] == other.bytes[1] && bytes[2] == other.bytes[2]
            && storeOffset == other.storeOffset && storedSize == other.storedSize;
    }
};

//==============================================================================
/**
    A fixed-capacity list of MIDI messages kept in time order, with a fixed-size store for the bytes
    of messages longer than three bytes.

    The storage is allocated once (when a graph is prepared) so that the audio thread can fill,
    merge and clear it without touching the heap. A message that does not fit (in the list, or its
    bytes in the store) is dropped, never stored elsewhere. Messages with the same time stamp keep
    the order in which they arrived.
*/
class MidiMessageArray
{
public:
    MidiMessageArray() = default;
    explicit MidiMessageArray (int capacity, int storeBytes = 0);

    /** Replaces the storage by one of the given sizes and empties the list. Allocates. */
    void allocate (int capacity, int storeBytes = 0);

    int getCapacity() const noexcept        { return capacity; }
    int getStoreSize() const noexcept       { return storeSize; }
    int size() const noexcept               { return numMessages; }
    bool isEmpty() const noexcept           { return numMessages == 0; }

    const MidiEvent& operator[] (int index) const noexcept;
    const MidiEvent* begin() const noexcept  { return messages.get(); }
    const MidiEvent* end() const noexcept    { return messages.get() + numMessages; }

    /** The bytes of a message of this list (getNumBytes of them). */
    const std::uint8_t* getData (const MidiEvent&) const noexcept;

    //==============================================================================
    // Real-time safe.

    void clear() noexcept                   { numMessages = 0; storeUsed = 0; }

    /** Inserts a message of up to three bytes after every message with the same or an earlier time
        stamp. Returns false (and drops the message) when the list is full.
    */
    bool add (const MidiEvent&) noexcept;

    /** The same for a message of any length; one longer than three bytes takes its bytes into the
        store and is dropped when they do not fit.
    */
    bool add (int timestamp, const std::uint8_t* data, int numBytes) noexcept;

    /** Merges another list into this one, keeping time order. When the result would not fit, the
        other list's latest messages are dropped. Returns false when anything was dropped.
    */
    bool mergeFrom (const MidiMessageArray& other) noexcept;

private:
    void insert (const MidiEvent&) noexcept;

    std::unique_ptr<MidiEvent[]> messages;
    std::unique_ptr<std::uint8_t[]> store;
    int capacity = 0, storeSize = 0;
    int numMessages = 0, storeUsed = 0;
};

} // namespace graph
