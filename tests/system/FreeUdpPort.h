#pragma once

#include <juce_core/juce_core.h>

namespace velmora::test
{

/** A loopback UDP port that nothing used a moment ago, for a controller or remote of the program to listen
    on without meeting another program's; 0 when none could be had. */
inline int freeUdpPort()
{
    juce::DatagramSocket probe (false);
    return probe.bindToPort (0, "127.0.0.1") ? probe.getBoundPort() : 0;
}

}
