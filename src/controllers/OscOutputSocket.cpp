#include "controllers/OscOutputSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <utility>

/** A look-up running on a thread of its own: the thread writes the address, then says it is done. */
struct OscOutputSocket::PendingLookup
{
    juce::String address;
    std::atomic<bool> done { false };
};

namespace
{
    juce::String describe (const sockaddr_in& address)
    {
        char text[INET_ADDRSTRLEN] = {};
        return ::inet_ntop (AF_INET, &address.sin_addr, text, sizeof (text)) != nullptr ? juce::String (text) : juce::String();
    }

    /** The host's IPv4 address, as the framework's sender resolves it. */
    juce::String lookUpWithSystem (const juce::String& host)
    {
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;

        if (::getaddrinfo (host.toRawUTF8(), nullptr, &hints, &found) != 0 || found == nullptr)
            return {};

        sockaddr_in address {};
        std::memcpy (&address, found->ai_addr, sizeof (address));
        ::freeaddrinfo (found);
        return describe (address);
    }
}

OscOutputSocket::OscOutputSocket (juce::OSCSender& s, Lookup l)
    : sender (s), lookup (l != nullptr ? std::move (l) : Lookup (lookUpWithSystem))
{
}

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
    targetHost = host;
    targetPort = port;

    switch (open (lookup (host)))
    {
        case Opening::opened:
            break;

        case Opening::unreachable:
            // An empty host is no host to wait for.
            if (host.isNotEmpty())
                startTimer (retryIntervalMs);

            break;

        case Opening::failed:
            connected = false;
            return false;
    }

    return true;
}

OscOutputSocket::Opening OscOutputSocket::open (const juce::String& address)
{
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons ((uint16_t) targetPort);

    if (address.isEmpty() || ::inet_pton (AF_INET, address.toRawUTF8(), &target.sin_addr) != 1)
        return Opening::unreachable;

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
        return Opening::unreachable;

    auto newSocket = std::make_unique<juce::DatagramSocket> (true);

    const int off = 0;
    ::setsockopt (newSocket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));

    // A socket this machine cannot open is a failure of its own, not the target's.
    if (! newSocket->bindToPort (0, describe (local))
         || ::connect (newSocket->getRawSocketHandle(), reinterpret_cast<const sockaddr*> (&target), sizeof (target)) != 0
         || ! sender.connectToSocket (*newSocket, address, targetPort))
        return Opening::failed;

    socket = std::move (newSocket);
    return Opening::opened;
}

void OscOutputSocket::timerCallback()
{
    if (pending != nullptr)
    {
        if (! pending->done.load (std::memory_order_acquire))
            return;

        // A socket that could not be opened this time is tried again too: the cause (no descriptors
        // left, an address that just went) may pass.
        if (open (std::exchange (pending, nullptr)->address) == Opening::opened)
        {
            stopTimer();

            if (onLateOpen != nullptr)
                onLateOpen();

            return;
        }
    }

    // The look-up's thread keeps only what it shares with this socket, which may be gone before the
    // name service answers.
    auto started = std::make_shared<PendingLookup>();

    if (juce::Thread::launch (juce::Thread::Priority::low, [started, find = lookup, host = targetHost]
                              {
                                  started->address = find (host);
                                  started->done.store (true, std::memory_order_release);
                              }))
        pending = std::move (started);
}

void OscOutputSocket::close()
{
    stopTimer();
    pending = nullptr;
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
