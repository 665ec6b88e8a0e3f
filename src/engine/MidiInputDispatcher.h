#pragma once

#include "engine/MidiEventQueue.h"
#include "engine/graph/LightweightSemaphore.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

class MidiInputPort;

/**
    The MIDI thread: the one thread on which every input port's callback runs.

    The back-ends push what arrives on their own threads (ALSA's input thread, the JACK process
    callback) into one lock-free queue, tagged with the port; this thread takes the messages in the
    order they came and calls the ports' callbacks. The listeners of the MIDI devices rely on there
    being a single such thread.

    Ports join and leave from other threads. Leaving never makes the MIDI thread wait: the port's slot is
    cleared and the leaving thread waits until the MIDI thread is no longer inside that port's callback.
    Messages still queued for a port that has left are dropped, also when a new port takes its slot.
*/
class MidiInputDispatcher  : private juce::Thread
{
public:
    MidiInputDispatcher();
    ~MidiInputDispatcher() override;

    //==============================================================================
    /** Gives the port the tag of its messages; -1 when every slot is taken. Not on the MIDI thread. */
    int add (MidiInputPort& port);

    /** Takes the port out; on return its callback is not running and is never called again. Not on the
        MIDI thread.
    */
    void remove (MidiInputPort& port);

    //==============================================================================
    /** Any thread, lock-free: queues one message of the port with that tag; false when it was dropped. */
    bool push (int tag, double timestampSeconds, const void* data, int size) noexcept;

    /** Any thread, lock-free: wakes the MIDI thread to deliver what has been pushed. */
    void wake() noexcept;

private:
    static constexpr int numSlots = 256;

    void run() override;
    void deliverNext (const MidiEventQueue::Header& header, juce::HeapBlock<juce::uint8>& buffer);

    MidiEventQueue queue;
    graph::LightweightSemaphore pending { 0, 100 };
    std::array<std::atomic<MidiInputPort*>, numSlots> ports {};
    std::array<std::atomic<int>, numSlots> tags {};     // the tag of each slot's present port
    std::atomic<MidiInputPort*> portInCallback { nullptr };
    juce::CriticalSection membershipLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDispatcher)
};
