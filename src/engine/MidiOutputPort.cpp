#include "engine/MidiOutputPort.h"

MidiOutputPort::MidiOutputPort (const MidiPortInfo& portInfo)
    : info (portInfo)
{
}

MidiOutputPort::~MidiOutputPort() = default;

bool MidiOutputPort::queue (const juce::uint8* data, int size) noexcept
{
    return messages.push (0, 0.0, data, size);
}

bool MidiOutputPort::sendMessageNow (const juce::MidiMessage& message) noexcept
{
    // Also on the audio thread: no locks, no allocation, no waiting.
    auto queued = queue (message.getRawData(), message.getRawDataSize());
    messagesQueued();
    return queued;
}

bool MidiOutputPort::sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) noexcept
{
    // Also on the audio thread: no locks, no allocation, no waiting.
    auto allQueued = true;

    for (const auto metadata : buffer)
        allQueued = queue (metadata.data, metadata.numBytes) && allQueued;

    messagesQueued();
    return allQueued;
}

int MidiOutputPort::getNextMessageSize() const noexcept
{
    MidiEventQueue::Header header;
    return messages.peek (header) ? header.size : 0;
}

void MidiOutputPort::takeNextMessage (void* destination) noexcept
{
    messages.pop (destination);
}
