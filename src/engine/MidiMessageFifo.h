#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

//==============================================================================
/**
    Carries MIDI messages from one thread to another without locks: exactly one thread pushes and
    exactly one thread pops.

    All 1024 slots exist from construction and one stays free, so at most 1023 messages wait. Copying a
    message of up to 8 bytes allocates nothing; a longer one (system exclusive) allocates its copy on the
    pushing or popping thread. A push into a full queue drops the new message, so the writer never waits
    and never touches a slot the reader may be copying.

    @code
    fifo.push (message);                        // writer thread

    juce::MidiMessage m;                        // reader thread
    while (fifo.getNumWaiting() > 0 && fifo.pop (m))
        handle (m);
    @endcode
*/
class MidiMessageFifo
{
public:
    MidiMessageFifo();

    static constexpr int capacity = 1024;

    /** Copies the message into the next free slot; returns false (and drops it) when the queue is full. */
    bool push (const juce::MidiMessage& message) noexcept;

    /** Copies the oldest waiting message out; returns false when none is waiting. */
    bool pop (juce::MidiMessage& message) noexcept;

    int getNumWaiting() const noexcept;

private:
    juce::AbstractFifo positions { capacity };
    std::vector<juce::MidiMessage> slots;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageFifo)
};
