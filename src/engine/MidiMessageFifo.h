#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

//==============================================================================
/**
    Carries MIDI messages from one thread to another without locks: exactly one thread pushes and
    exactly one thread pops.

    All 1024 slots exist from construction and one stays free, so at most 1023 messages wait. The bytes
    of a message longer than a slot's own (system exclusive) go to a byte store that also exists from
    construction, so pushing never allocates, and neither does popping into a MIDI buffer. A push into a
    full queue (or a full byte store) drops the new message, so the writer never waits and never touches
    anything the reader may be copying.

    @code
    fifo.push (message);                        // writer thread

    while (fifo.popInto (midiBuffer, 0)) {}     // the audio thread

    juce::MidiMessage m;                        // or another reader thread, which may allocate
    while (fifo.pop (m))
        handle (m);
    @endcode
*/
class MidiMessageFifo
{
public:
    MidiMessageFifo();

    static constexpr int capacity = 1024;
    static constexpr int longMessageBytes = 65536;

    /** Copies the message into the next free slot; returns false (and drops it) when the queue is full. */
    bool push (const juce::MidiMessage& message) noexcept;

    /** Adds the oldest waiting message to the buffer at the sample position, without allocating beyond
        what the buffer itself may need; returns false when none is waiting. */
    bool popInto (juce::MidiBuffer& buffer, int samplePosition) noexcept;

    /** Copies the oldest waiting message out; returns false when none is waiting. A long message is
        copied with an allocation, so the audio thread uses popInto instead. */
    bool pop (juce::MidiMessage& message);

    int getNumWaiting() const noexcept;

private:
    static constexpr int slotBytes = 8;

    struct Slot
    {
        double timestamp = 0;
        int size = 0;
        juce::uint8 bytes[slotBytes] {};
    };

    /** Hands the oldest message's bytes to the function, then frees them. */
    template <typename Function>
    bool popBytes (Function&& use) noexcept;

    juce::AbstractFifo positions { capacity };
    std::vector<Slot> slots;
    juce::AbstractFifo longPositions { longMessageBytes };
    std::vector<juce::uint8> longBytes;
    std::vector<juce::uint8> joined;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageFifo)
};
