#pragma once

#include <cstdint>
#include <memory>

namespace graph
{

//==============================================================================
/** A MIDI message of up to three bytes with its position in the block, in frames. */
struct ShortMidiMessage
{
    int timestamp = 0;
    std::uint8_t bytes[3] {};
    std::uint8_t size = 0;

    static ShortMidiMessage make (int timestamp, std::uint8_t byte0,
                                  std::uint8_t byte1 = 0, std::uint8_t byte2 = 0, std::uint8_t size = 3) noexcept
    {
        return { timestamp, { byte0, byte1, byte2 }, size };
    }

    bool operator== (const ShortMidiMessage& other) const noexcept
    {
        return timestamp == other.timestamp && size == other.size && bytes[0] == other.bytes[0]
            && bytes[1] == other.bytes[1] && bytes[2] == other.bytes[2];
    }
};

//==============================================================================
/**
    A fixed-capacity list of short MIDI messages kept in time order.

    The storage is allocated once (when a graph is prepared) so that the audio thread can fill,
    merge and clear it without touching the heap. A message that does not fit is dropped, never
    stored elsewhere. Messages with the same time stamp keep the order in which they arrived.
*/
class MidiMessageArray
{
public:
    MidiMessageArray() = default;
    explicit MidiMessageArray (int capacity);

    /** Replaces the storage by one of the given capacity and empties the list. Allocates. */
    void allocate (int capacity);

    int getCapacity() const noexcept        { return capacity; }
    int size() const noexcept               { return numMessages; }
    bool isEmpty() const noexcept           { return numMessages == 0; }

    const ShortMidiMessage& operator[] (int index) const noexcept;
    const ShortMidiMessage* begin() const noexcept  { return messages.get(); }
    const ShortMidiMessage* end() const noexcept    { return messages.get() + numMessages; }

    //==============================================================================
    // Real-time safe.

    void clear() noexcept                   { numMessages = 0; }

    /** Inserts the message after every message with the same or an earlier time stamp.
        Returns false (and drops the message) when the list is full.
    */
    bool add (const ShortMidiMessage&) noexcept;

    /** Merges another list into this one, keeping time order. When the result would not fit, the
        other list's latest messages are dropped. Returns false when anything was dropped.
    */
    bool mergeFrom (const MidiMessageArray& other) noexcept;

private:
    std::unique_ptr<ShortMidiMessage[]> messages;
    int capacity = 0;
    int numMessages = 0;
};

} // namespace graph
