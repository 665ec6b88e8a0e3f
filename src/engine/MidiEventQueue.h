#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

/**
    A bounded, lock-free queue of MIDI events with any number of writing threads and one reading thread.

    Each event carries a tag (whatever its owner needs, such as the port it belongs to), a timestamp and
    its bytes. An event is written whole by one writer and read whole by the reader, so events pushed
    from several threads at once never mix their bytes, and the events of one writer keep their order.
    push() neither locks nor allocates, so the audio thread and a JACK process callback may write.

    Storage is a ring of fixed-size slots; a long event (system exclusive) takes several consecutive
    slots, which its writer reserves at once.

    @code
    MidiEventQueue queue (1024);
    queue.push (portTag, timestamp, bytes, numBytes);       // any thread

    MidiEventQueue::Header header;                          // the reading thread
    while (queue.peek (header))
        queue.pop (destination);                            // destination holds header.size bytes
    @endcode
*/
class MidiEventQueue
{
public:
    struct Header
    {
        int tag = 0;
        int size = 0;
        double timestamp = 0;
    };

    /** The number of slots is rounded up to a power of two; most events take one slot. */
    explicit MidiEventQueue (int numSlots);
    ~MidiEventQueue();

    /** Any thread: queues the event; false when it is empty, when the queue has no room for it now, or
        when it is longer than getMaxEventSize().
    */
    bool push (int tag, double timestamp, const void* data, int size) noexcept;

    /** Reading thread: the header of the next complete event, leaving it queued; false when none. */
    bool peek (Header& header) const noexcept;

    /** Reading thread: takes the event that peek() reported and copies its bytes to destination, which
        holds at least its size; a null destination throws the event away.
    */
    void pop (void* destination) noexcept;

    /** The longest event that fits into the empty queue. */
    int getMaxEventSize() const noexcept;

private:
    static constexpr int slotSize = 64;

    struct alignas (slotSize) Slot
    {
        std::atomic<std::uint64_t> sequence;
        unsigned char payload[slotSize - sizeof (std::atomic<std::uint64_t>)];
    };

    static constexpr int bytesPerSlot = (int) sizeof (Slot::payload);
    static constexpr int bytesInFirstSlot = bytesPerSlot - (int) sizeof (Header);

    static int getNumSlotsFor (int size) noexcept;

    const std::uint64_t numSlots, mask;
    std::unique_ptr<Slot[]> slots;
    alignas (slotSize) std::atomic<std::uint64_t> writePosition { 0 };
    alignas (slotSize) std::uint64_t readPosition = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiEventQueue)
};
