#include "engine/MidiInputDispatcher.h"

#include "engine/MidiInputPort.h"

MidiInputDispatcher::MidiInputDispatcher()
    : juce::Thread ("MIDI thread"), queue (4096)
{
    startThread (juce::Thread::Priority::highest);
}

MidiInputDispatcher::~MidiInputDispatcher()
{
    for (auto& port : ports)
        jassertquiet (port.load() == nullptr);    // every port must be deleted before the layer

    signalThreadShouldExit();
    pending.signal();
    stopThread (5000);
}

int MidiInputDispatcher::add (MidiInputPort& port)
{
    const juce::ScopedLock sl (membershipLock);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (ports[(size_t) slot].load() != nullptr)
            continue;

        // A fresh tag for the slot, so that messages still queued for its previous port are dropped.
        auto generation = (tags[(size_t) slot].load() / numSlots + 1) % (std::numeric_limits<int>::max() / numSlots);
        auto tag = generation * numSlots + slot;
        tags[(size_t) slot].store (tag);
        ports[(size_t) slot].store (&port);
        return tag;
    }

    return -1;
}

void MidiInputDispatcher::remove (MidiInputPort& port)
{
    jassert (getCurrentThreadId() != getThreadId());    // a port cannot close itself from its callback

    const juce::ScopedLock sl (membershipLock);
    auto& slot = ports[(size_t) (port.tag % numSlots)];
    jassert (slot.load() == &port);
    slot.store (nullptr);

    while (portInCallback.load() == &port)
        juce::Thread::yield();
}

bool MidiInputDispatcher::push (int tag, double timestampSeconds, const void* data, int size) noexcept
{
    return queue.push (tag, timestampSeconds, data, size);
}

void MidiInputDispatcher::wake() noexcept
{
    pending.signal();
}

void MidiInputDispatcher::run()
{
    juce::HeapBlock<juce::uint8> buffer ((size_t) queue.getMaxEventSize());

    while (! threadShouldExit())
    {
        pending.wait();
        MidiEventQueue::Header header;

        while (queue.peek (header))
            deliverNext (header, buffer);
    }
}

void MidiInputDispatcher::deliverNext (const MidiEventQueue::Header& header, juce::HeapBlock<juce::uint8>& buffer)
{
    queue.pop (buffer);
    const auto slot = (size_t) (header.tag % numSlots);
    auto* port = ports[slot].load();

    if (port == nullptr)
        return;

    // Announce the call before checking the slot again: a port that leaves meanwhile either is seen
    // gone here or waits in remove() until the call is over.
    portInCallback.store (port);

    if (ports[slot].load() == port && tags[slot].load() == header.tag)
        port->deliver (juce::MidiMessage (buffer, header.size, header.timestamp));

    portInCallback.store (nullptr);
}
