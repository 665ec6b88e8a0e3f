#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace velmora::test
{

/** Loopback ports for the program or a peer to take a moment later.

    Ports are picked at random below the kernel's range for sockets bound to port 0: every socket that
    sends without binding, in this or any test running beside it, takes one of those, so a port picked
    from that range and let go can be taken by another program before its user binds it.
*/
struct LoopbackPorts
{
    /** A UDP socket bound on loopback, held until it goes; nullptr when none could be had. */
    static std::unique_ptr<juce::DatagramSocket> holdUdp()
    {
        return hold<juce::DatagramSocket> ([] (juce::DatagramSocket& socket, int port)
                                           { return socket.bindToPort (port, "127.0.0.1"); });
    }

    /** A TCP listener on loopback, held until it goes; nullptr when none could be had. */
    static std::unique_ptr<juce::StreamingSocket> holdTcp()
    {
        return hold<juce::StreamingSocket> ([] (juce::StreamingSocket& socket, int port)
                                            { return socket.createListener (port, "127.0.0.1"); });
    }

    /** A UDP port on loopback that nothing holds now; 0 when none could be had. */
    static int freeUdp()    { const auto socket = holdUdp(); return socket != nullptr ? socket->getBoundPort() : 0; }

    /** A TCP port on loopback that nothing listens on now; 0 when none could be had. */
    static int freeTcp()    { const auto socket = holdTcp(); return socket != nullptr ? socket->getBoundPort() : 0; }

private:
    template <typename Socket, typename Bind>
    static std::unique_ptr<Socket> hold (Bind&& bind)
    {
        const auto firstKernelPort = juce::jmax (2048, firstPortTheKernelHandsOut());
        const auto lowest = juce::jmax (1024, firstKernelPort - 16384);
        juce::Random random (juce::Time::getHighResolutionTicks() ^ ((juce::int64) getpid() << 32));

        for (int attempt = 0; attempt < 500; ++attempt)
        {
            auto socket = std::make_unique<Socket>();

            if (bind (*socket, lowest + random.nextInt (firstKernelPort - lowest)))
                return socket;
        }

        return nullptr;
    }

    static int firstPortTheKernelHandsOut()
    {
        const auto range = juce::StringArray::fromTokens (juce::File ("/proc/sys/net/ipv4/ip_local_port_range").loadFileAsString(), true);
        return range.isEmpty() ? 32768 : range[0].getIntValue();
    }
};

}
