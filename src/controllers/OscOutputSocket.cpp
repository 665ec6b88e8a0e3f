#include "controllers/OscOutputSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    /** The target's IPv4 address, as the framework's sender resolves it. */
    bool resolve (const juce::String& host, int port, sockaddr_in& target)
    {
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;

        if (::getaddrinfo (host.toRawUTF8(), juce::String (port).toRawUTF8(), &hints, &found) != 0 || found == nullptr)
            return false;

        std::memcpy (&target, found->ai_addr, sizeof (target));
        ::freeaddrinfo (found);
        return true;
    }

    juce::String describe (const sockaddr_in& address)
    {
        char text[INET_ADDRSTRLEN] = {};
        return ::inet_ntop (AF_INET, &address.sin_addr, text, sizeof (text)) != nullptr ? juce::String (text) : juce::String();
    }
}

OscOutputSocket::OscOutputSocket (juce::OSCSender& s)  : sender (s) {}

OscOutputSocket::~OscOutputSocket()
{
    close();
}

bool OscOutputSocket::connect (const juce::String& host, int port)
{
    close();

    if (! juce::isPositiveAndBelow (port, 65536))
        return false;

    // As with the framework's own sender, connecting contacts nobody: it succeeds for any host text.
    // Messages to a host that does not resolve, an empty one included, or that no route reaches, are
    // lost one by one, as they would be on the way to a host that is not there.
    connected = true;
    sockaddr_in target {};

    if (! resolve (host, port, target))
        return true;

    // A socket connected to the target tells the source address of the system's route there; binding
    // that address then keeps the port off every other interface.
    sockaddr_in local {};
    auto localLength = (socklen_t) sizeof (local);
    // Broadcast targets stay allowed, as with the framework's own socket.
    const int on = 1;
    const auto probe = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const auto routed = probe >= 0
                         && ::setsockopt (probe, SOL_SOCKET, SO_BROADCAST, &on, sizeof (on)) == 0
                         && ::connect (probe, reinterpret_cast<const sockaddr*> (&target), sizeof (target)) == 0
                         && ::getsockname (probe, reinterpret_cast<sockaddr*> (&local), &localLength) == 0;

    if (probe >= 0)
        ::close (probe);

    if (! routed)
        return true;

    auto newSocket = std::make_unique<juce::DatagramSocket> (true);

    const int off = 0;
    ::setsockopt (newSocket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));

    // A socket this machine cannot open is a failure of its own, not the target's.
    if (! newSocket->bindToPort (0, describe (local))
         || ::connect (newSocket->getRawSocketHandle(), reinterpret_cast<const sockaddr*> (&target), sizeof (target)) != 0
         || ! sender.connectToSocket (*newSocket, describe (target), port))
    {
        connected = false;
        return false;
    }

    socket = std::move (newSocket);
    return true;
}

void OscOutputSocket::close()
{
    connected = false;

    if (socket == nullptr)
        return;

    sender.disconnect();
    socket.reset();
}

juce::String OscOutputSocket::getBoundAddress() const
{
    if (socket == nullptr)
        return {};

    sockaddr_in local {};
    auto length = (socklen_t) sizeof (local);
    return ::getsockname (socket->getRawSocketHandle(), reinterpret_cast<sockaddr*> (&local), &length) == 0 ? describe (local) : juce::String();
}
