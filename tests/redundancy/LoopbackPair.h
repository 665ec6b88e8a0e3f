#pragma once

#include "redundancy/RedundancyModule.h"
#include "support/LoopbackPorts.h"

namespace redundancytest
{
    inline int freeUdpPort()    { return velmora::test::LoopbackPorts::freeUdp(); }
    inline int freeTcpPort()    { return velmora::test::LoopbackPorts::freeTcp(); }

    /** A primary and a backup on loopback: each listens on a discovery port of its own and sends to the
        other's, and both use one mirroring port. */
    inline void makeLoopbackPair (RedundancyModule::Network& primary, RedundancyModule::Network& backup)
    {
        primary.discoveryPort = backup.peerDiscoveryPort = freeUdpPort();
        backup.discoveryPort = primary.peerDiscoveryPort = freeUdpPort();
        primary.mirroringPort = backup.mirroringPort = freeTcpPort();

        for (auto* network : { &primary, &backup })
        {
            network->bindAddress = "127.0.0.1";
            network->broadcastAddresses = { "127.0.0.1" };
        }
    }
}
