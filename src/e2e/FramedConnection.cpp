/*
 * Carries JSON messages over a TCP socket, with one thread reading and any thread sending. The
 * reading thread passes received bytes to the decoder and each complete payload through deliver to
 * the listener. The atomic connected flag is shared by both directions: a failed write or the end
 * of reading clears it, and sending then stops.
 */
#include "e2e/FramedConnection.h"
#include "e2e/MessageParser.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vadozurev::e2e
{

namespace
{
    // How often the reading thread looks up from a quiet socket to see whether it should stop.
    constexpr int pollIntervalMs = 100;
    constexpr size_t readChunkSize = 65536;

    bool waitForConnect (int descriptor, int timeoutMs)
    {
        pollfd entry { descriptor, POLLOUT, 0 };

        // The socket turns writable when the attempt ends, whether it worked or not, so SO_ERROR
        // has to tell the two apart. A time-out gives 0 here.
        if (::poll (&entry, 1, timeoutMs) != 1)
            return false;

        int error = 0;
        socklen_t length = sizeof (error);
        return ::getsockopt (descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }

    bool setBlocking (int descriptor, bool shouldBlock)
    {
        auto flags = ::fcntl (descriptor, F_GETFL);
        return flags >= 0
            && ::fcntl (descriptor, F_SETFL, shouldBlock ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
    }
}

FramedConnection::FramedConnection (int socketDescriptor, Listener& listenerToUse)
    : juce::Thread ("e2e connection"), socket (socketDescriptor), listener (listenerToUse)
{
    jassert (socket >= 0);
    int noDelay = 1;
    ::setsockopt (socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof (noDelay));
    // Started last, because run may call the listener straight away.
    startThread();
}

FramedConnection::~FramedConnection()
{
    // Signalled first, so that the reading thread does not report the shut-down as the peer's doing.
    signalThreadShouldExit();
    connected = false;
    ::shutdown (socket, SHUT_RDWR);
    // Waits without a limit, so that the descriptor is closed only after run has stopped using it.
    // Deleting the connection from a listener callback would make the thread wait for itself.
    stopThread (-1);
    ::close (socket);
}

std::unique_ptr<FramedConnection> FramedConnection::connectToLocalPort (int port, int timeoutMs, Listener& listener)
{
    // Keeps the cast to 16 bits below from wrapping: 65537 would become port 1.
    if (port <= 0 || port > 65535)
        return {};

    auto descriptor = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (descriptor < 0)
        return {};

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) port);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    auto result = ::connect (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    auto isConnected = result == 0 || (errno == EINPROGRESS && waitForConnect (descriptor, timeoutMs));

    // The socket was non-blocking only to bound the connect. sendBytes relies on blocking, since a
    // full send buffer would otherwise look like a lost connection.
    if (! isConnected || ! setBlocking (descriptor, true))
    {
        ::close (descriptor);
        return {};
    }

    return std::make_unique<FramedConnection> (descriptor, listener);
}

bool FramedConnection::send (const juce::var& message)
{
    auto frame = FrameCodec::encode (juce::JSON::toString (message, true));
    return sendBytes (frame.getData(), frame.getSize());
}

bool FramedConnection::sendBytes (const void* data, size_t numBytes)
{
    // Held until all bytes are written, so frames from different threads cannot mix.
    const juce::ScopedLock sl (writeLock);
    auto bytes = static_cast<const char*> (data);

    while (numBytes > 0 && connected)
    {
        // MSG_NOSIGNAL: a peer that went away must end the connection, not the process.
        auto written = ::send (socket, bytes, numBytes, MSG_NOSIGNAL);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            connected = false;
            break;
        }

        // The socket may take only part of the bytes, so the loop carries on with the rest.
        bytes += written;
        numBytes -= (size_t) written;
    }

    return numBytes == 0;
}

void FramedConnection::run()
{
    juce::HeapBlock<char> chunk (readChunkSize);

    while (! threadShouldExit())
    {
        pollfd entry { socket, POLLIN, 0 };
        auto ready = ::poll (&entry, 1, pollIntervalMs);

        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;

        auto received = ready > 0 ? ::recv (socket, chunk.get(), readChunkSize, 0) : -1;

        if (received < 0 && errno == EINTR)
            continue;

        // Zero means that the peer closed its end; a negative value is an error from poll or recv.
        // Either ends the reading.
        if (received <= 0)
            break;

        decoder.append (chunk.get(), (size_t) received);

        // One read may complete several frames or none, so the decoder is emptied before the next
        // wait.
        while (auto payload = decoder.next())
            deliver (*payload);
    }

    connected = false;

    // The listener hears only of an end that the destructor did not ask for.
    if (! threadShouldExit())
        listener.connectionClosed();
}

void FramedConnection::deliver (const std::string& payload)
{
    juce::String problem;
    auto message = MessageParser::parse (payload, problem);

    if (problem.isEmpty())
        listener.messageReceived (message);
    else
        listener.messageRefused (MessageParser::findUuid (payload), problem);
}

} // namespace vadozurev::e2e
