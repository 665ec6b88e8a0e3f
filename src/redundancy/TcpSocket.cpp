/*
 * Opens, waits on and reads IPv4 stream sockets through POSIX calls. listen and connect hand a new
 * descriptor to a TcpSocket at once, so a failure after that point closes it in the destructor.
 * connect, accept and waitUntilReadable share waitFor, which bounds each wait by a deadline. read
 * has no time limit of its own, so a thread that must stay responsive calls waitUntilReadable
 * first.
 */
#include "redundancy/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    bool toSocketAddress (const juce::String& address, int port, sockaddr_in& out)
    {
        out = {};
        out.sin_family = AF_INET;
        out.sin_port = htons ((uint16_t) port);

        // Suits a listener only; connect turns an empty address away itself.
        if (address.isEmpty())
        {
            out.sin_addr.s_addr = htonl (INADDR_ANY);
            return true;
        }

        // inet_pton takes dotted decimal and looks up no names, so "localhost" fails here.
        return ::inet_pton (AF_INET, address.toRawUTF8(), &out.sin_addr) == 1;
    }

    juce::IPAddress toIPAddress (const sockaddr_in& address)
    {
        return juce::IPAddress ((juce::uint32) ntohl (address.sin_addr.s_addr));
    }

    /** poll on one descriptor, going on after a signal. */
    int waitFor (int handle, short events, int timeoutMs, short& revents)
    {
        // The counter is an unsigned 32-bit number that wraps, and the signed difference below
        // survives that: from 0xFFFFFFF0 a wait of 100 ms ends at 0x54, still 100 away.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

        for (;;)
        {
            pollfd ready { handle, events, 0 };
            const auto remaining = (int) (deadline - juce::Time::getMillisecondCounter());
            // Clamped because poll takes a negative time-out as endless; a signal that arrives
            // after the deadline leads to one last look without waiting.
            const auto result = ::poll (&ready, 1, juce::jmax (0, remaining));

            if (result >= 0 || errno != EINTR)
            {
                revents = ready.revents;
                return result;
            }
        }
    }
}

TcpSocket::TcpSocket (int h, const juce::IPAddress& peer) : handle (h), peerAddress (peer)
{
}

TcpSocket::~TcpSocket()
{
    ::close (handle);
}

std::unique_ptr<TcpSocket> TcpSocket::listen (int port, const juce::String& bindAddress, int backlog)
{
    sockaddr_in address;

    if (! toSocketAddress (bindAddress, port, address))
        return {};

    // Non-blocking, so that a peer that gives up between the wait and the accept blocks nothing.
    const auto h = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (h < 0)
        return {};

    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<TcpSocket> socket (new TcpSocket (h, {}));
    // Has to be set before bind, which otherwise refuses a port whose old connections are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt (h, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));

    if (::bind (h, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 || ::listen (h, backlog) != 0)
        return {};

    return socket;
}

std::unique_ptr<TcpSocket> TcpSocket::connect (const juce::String& address, int port, int timeoutMs,
                                               const std::function<bool()>& shouldStop, int sliceMs)
{
    sockaddr_in peer;

    if (! toSocketAddress (address, port, peer) || address.isEmpty())
        return {};

    const auto h = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (h < 0)
        return {};

    std::unique_ptr<TcpSocket> socket (new TcpSocket (h, toIPAddress (peer)));

    if (::connect (h, reinterpret_cast<const sockaddr*> (&peer), sizeof (peer)) != 0)
    {
        if (errno != EINPROGRESS)
            return {};

        // A peer whose network drops the attempt leaves it unanswered for the whole time-out.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        short revents = 0;

        // Waits in slices so that shouldStop is heard: with timeoutMs 1000 and sliceMs 300 the
        // waits are about 300, 300, 300 and 100 ms, with shouldStop asked before each. It must
        // hold a callable, since calling an empty std::function throws.
        for (;;)
        {
            const auto remaining = (int) (deadline - juce::Time::getMillisecondCounter());

            if (remaining <= 0 || shouldStop())
                return {};

            const auto ready = waitFor (h, POLLOUT, juce::jmin (remaining, sliceMs), revents);

            if (ready < 0)
                return {};

            if (ready > 0)
                break;
        }

        // A refused attempt makes the socket ready too, so only SO_ERROR tells whether the
        // connection stands.
        int error = 0;
        socklen_t length = sizeof (error);

        if (::getsockopt (h, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return {};
    }

    // Connected, reads wait for their bytes; writes say themselves whether they may wait.
    ::fcntl (h, F_SETFL, ::fcntl (h, F_GETFL) & ~O_NONBLOCK);
    return socket;
}

std::unique_ptr<TcpSocket> TcpSocket::accept (int timeoutMs, bool& failed)
{
    failed = false;
    short revents = 0;
    const auto ready = waitFor (handle, POLLIN, timeoutMs, revents);

    if (ready == 0)
        return {};

    // POLLHUP alone is not tested here: accept4 then fails, and its errno decides whether the
    // listener is finished.
    if (ready < 0 || (revents & (POLLERR | POLLNVAL)) != 0)
    {
        failed = true;
        return {};
    }

    sockaddr_in peer {};
    socklen_t length = sizeof (peer);
    // On Linux the accepted socket does not inherit O_NONBLOCK from the listener, so its reads
    // wait, like those of a connected one.
    const auto h = ::accept4 (handle, reinterpret_cast<sockaddr*> (&peer), &length, SOCK_CLOEXEC);

    if (h >= 0)
        return std::unique_ptr<TcpSocket> (new TcpSocket (h, toIPAddress (peer)));

    // A peer that gave up before it was taken costs nothing; a listener that was shut down takes no more.
    failed = errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR
          && errno != EPROTO && errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
    return {};
}

int TcpSocket::waitUntilReadable (int timeoutMs) const
{
    short revents = 0;
    const auto ready = waitFor (handle, POLLIN, timeoutMs, revents);

    if (ready <= 0)
        return ready;

    // A hang-up or a pending socket error also counts as readable, and the following read reports
    // it as 0 or -1.
    return (revents & POLLNVAL) != 0 ? -1 : 1;
}

int TcpSocket::read (void* buffer, int maxBytes)
{
    // May return fewer bytes than asked for. maxBytes has to be above 0, as a read of no bytes
    // returns 0 and looks like the end of the stream.
    for (;;)
    {
        const auto n = ::recv (handle, buffer, (size_t) maxBytes, 0);

        if (n >= 0 || errno != EINTR)
            return (int) n;
    }
}

void TcpSocket::shutdown()
{
    ::shutdown (handle, SHUT_RDWR);
}

int TcpSocket::getBoundPort() const
{
    sockaddr_in address {};
    socklen_t length = sizeof (address);

    if (::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return -1;

    return ntohs (address.sin_port);
}
