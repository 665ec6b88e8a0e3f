#include "cues/OSCCueSender.h"

OSCCueSender::OSCCueSender() = default;

void OSCCueSender::addDestination (const juce::String& ip, int port, juce::uint32 uid, const juce::String& name)
{
    destinations.add (new OscDestination { ip, port, uid, name });
    sendChangeMessage();
}

void OSCCueSender::removeDestination (int index)
{
    destinations.remove (index);
    sendChangeMessage();
}

void OSCCueSender::clearDestinations()
{
    while (! destinations.isEmpty())
        destinations.removeLast();
}

const OSCCueSender::OscDestination* OSCCueSender::findDestination (juce::uint32 uid) const noexcept
{
    for (int i = destinations.size(); --i >= 0;)
        if (destinations.getUnchecked (i)->uid == uid)
            return destinations.getUnchecked (i);

    return nullptr;
}

void OSCCueSender::sendToDestination (const juce::OSCMessage& message, juce::uint32 uid)
{
    // A socket of its own for each send, open only to that destination and only while sending.
    if (const auto* destination = findDestination (uid))
        if (outputSocket.connect (destination->ip, destination->port))
            send (message);

    outputSocket.close();
}
