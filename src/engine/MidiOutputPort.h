#pragma once

#include "engine/MidiEventQueue.h"
#include "engine/MidiPortInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    An opened MIDI output port of the port layer (MidiPortLayer::openOutput).

    The graph's threads, the MIDI thread (thru) and the message thread may all send through one port at
    once. Sending only queues the message whole in a lock-free queue; the port's one sender (the JACK
    process callback, or a thread of its own for ALSA) takes the messages out in order and writes them
    to the port, so that messages never mix. Deleting the port closes it; no send may run then.

    The back-ends derive from this class and drain the queue with getNextMessageSize() and
    takeNextMessage().
*/
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort();

    const MidiPortInfo& getInfo() const noexcept        { return info; }

    /** Any thread, lock-free: queues the message to leave at once; false when the queue is full. */
    bool sendMessageNow (const juce::MidiMessage& message) noexcept;

    /** Any thread, lock-free: queues every event of the buffer in order, to leave at once (positions in
        the block are not kept); false when some did not fit.
    */
    bool sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) noexcept;

protected:
    explicit MidiOutputPort (const MidiPortInfo& info);

    /** The sender's side: the size of the next queued message, or 0 when there is none. */
    int getNextMessageSize() const noexcept;

    /** The sender's side: takes the next message, copying it to destination (null drops it). */
    void takeNextMessage (void* destination) noexcept;

    /** Called after each send, on the sending thread; lock-free. A sender that sleeps wakes here. */
    virtual void messagesQueued() noexcept {}

private:
    bool queue (const juce::uint8* data, int size) noexcept;

    const MidiPortInfo info;
    MidiEventQueue messages { 1024 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputPort)
};
