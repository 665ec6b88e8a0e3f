/*
 * Keeps the list of OSC destinations that cues name by uid and looks the uid up anew for each
 * send, so an edited address or port holds from the next send on.
 */
#include "cues/OSCCueSender.h"

OSCCueSender::OSCCueSender()
{
    connect ("127.0.0.1", defaultTargetPort);
}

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

bool OSCCueSender::editDestination (const OscDestination& destination, const juce::String& ip, int port,
                                    const juce::String& name)
{
    // Found by address, not by content, so a copy with equal values is refused. The uid is left
    // alone, which keeps the cues that name it pointing here.
    const auto index = destinations.indexOf (&destination);

    if (index < 0)
        return false;

    auto& edited = *destinations.getUnchecked (index);
    edited.ip = ip;
    edited.port = port;
    edited.name = name;
    return true;
}

void OSCCueSender::clearDestinations()
{
    while (! destinations.isEmpty())
        destinations.removeLast();
}

juce::uint32 OSCCueSender::drawUnusedUid (const std::function<juce::uint32()>& draw) const
{
    // Draws of 0, 7 and 9 with 7 already taken return 9. The loop has no limit, so draw must yield
    // a free uid sooner or later.
    for (;;)
        if (const auto uid = draw(); uid != 0 && findDestination (uid) == nullptr)
            return uid;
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
    // The editor takes any port; one outside UDP's range would wrap round to another port.
    if (const auto* destination = findDestination (uid); destination != nullptr && juce::isPositiveAndBelow (destination->port, 65536))
        sendToIPAddress (destination->ip, destination->port, message);
}
