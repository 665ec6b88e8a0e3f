#pragma once

#include <juce_core/juce_core.h>

/** One peer machine as last heard on the discovery port: a value type, copied freely. */
struct NetworkDevice
{
    juce::String id;
    juce::String name;
    juce::String status;
    int statusCode = 0;
    juce::String message;
    juce::IPAddress address;    ///< the datagram's source address
    int port = 0;               ///< the datagram's source port
    int protocol = 0;
    juce::int64 lastSeen = 0;   ///< wall-clock milliseconds
    bool online = true;
};
