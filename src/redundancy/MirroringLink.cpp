#include "redundancy/MirroringLink.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace
{
    /** How long a thread of the link waits before it looks whether it should end. */
    constexpr int waitSliceMs = 100;
    constexpr int listenBacklog = 128;

    /** Writes every byte, waiting while the peer's window is full; false once a write fails or has made
        no progress for stallMs. The socket may be in either blocking mode. */
    bool writeAll (int handle, const char* data, size_t numBytes, int stallMs)
    {
        auto lastProgressMs = juce::Time::getMillisecondCounter();

        while (numBytes > 0)
        {
            const auto n = ::send (handle, data, numBytes, MSG_DONTWAIT | MSG_NOSIGNAL);

            if (n > 0)
            {
                data += n;
                numBytes -= (size_t) n;
                lastProgressMs = juce::Time::getMillisecondCounter();
                continue;
            }

            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;

            const auto waitedMs = (int) (juce::Time::getMillisecondCounter() - lastProgressMs);

            if (waitedMs >= stallMs)
                return false;

            pollfd ready { handle, POLLOUT, 0 };
            ::poll (&ready, 1, stallMs - waitedMs);
        }

        return true;
    }
}

struct MirroringLink::Event
{
    enum Kind { connected, lost, message } kind;
    int generation = 0;
    juce::MemoryBlock bytes;
};

//==============================================================================
class MirroringLink::ListenThread : public juce::Thread
{
public:
    ListenThread (MirroringLink& l, std::unique_ptr<TcpSocket> s, const juce::IPAddress& partner)
        : juce::Thread ("MirroringListen"), link (l), socket (std::move (s)), partnerAddress (partner)
    {
    }

    ~ListenThread() override
    {
        signalThreadShouldExit();
        socket->shutdown();
        stopThread (4000);
    }

    int getPort() const     { return socket->getBoundPort(); }

    void run() override
    {
        while (! threadShouldExit())
        {
            bool failed = false;
            auto peer = socket->accept (waitSliceMs, failed);

            if (failed)
                return;

            // A stranger, or a second peer, learns nothing: its socket is closed unread and unwritten.
            if (peer != nullptr && peer->getPeerAddress() == partnerAddress)
                link.adopt (std::move (peer));
        }
    }

private:
    MirroringLink& link;
    std::unique_ptr<TcpSocket> socket;
    const juce::IPAddress partnerAddress;
};

//==============================================================================
class MirroringLink::ReadThread : public juce::Thread
{
public:
    ReadThread (MirroringLink& l, std::shared_ptr<TcpSocket> s, int gen)
        : juce::Thread ("MirroringRead"), generation (gen), link (l), socket (std::move (s)), decoder (l.maxMessageSize)
    {
    }

    ~ReadThread() override
    {
        // Shutting the socket down wakes this thread and a sender blocked in a write; the descriptor
        // itself is closed by the socket's last owner, so a write still under way never meets a
        // descriptor number that has been handed out again.
        signalThreadShouldExit();
        {
            const juce::ScopedLock sl (socketLock);

            if (socket != nullptr)
                socket->shutdown();
        }
        stopThread (4000);
    }

    void run() override
    {
        std::vector<char> buffer (64 * 1024);

        while (! threadShouldExit())
        {
            const auto ready = socket->waitUntilReadable (waitSliceMs);

            if (ready == 0)
                continue;

            const auto n = ready < 0 ? -1 : socket->read (buffer.data(), (int) buffer.size());

            if (n <= 0)
                break;

            link.received();
            decoder.append (buffer.data(), (size_t) n);

            bool authentic = true;

            while (auto message = decoder.next())
            {
                if (! (authentic = link.stripValidTag (*message)))
                    break;

                link.post ({ Event::message, generation, std::move (*message) });
            }

            if (decoder.isBroken() || ! authentic)
            {
                // The peer is told at once; the socket itself goes with its last owner, so that a write
                // under way on another thread never meets a descriptor number used again.
                socket->shutdown();
                break;
            }
        }

        // The peer is gone: its socket closes now (with its last owner), not when the next one comes.
        {
            const juce::ScopedLock sl (socketLock);
            socket.reset();
        }

        if (! threadShouldExit())
            link.connectionEnded (*this);
    }

    const int generation;

private:
    MirroringLink& link;
    juce::CriticalSection socketLock;
    std::shared_ptr<TcpSocket> socket;
    MirroringFrameCodec decoder;
};

//==============================================================================
class MirroringLink::ConnectThread : public juce::Thread
{
public:
    ConnectThread (MirroringLink& l, const juce::String& a, int p)
        : juce::Thread ("MirroringConnect"), link (l), address (a), port (p)
    {
    }

    // Told to stop, the attempt ends within one wait, whether the peer answers or not.
    ~ConnectThread() override   { stopThread (4000); }

    void run() override
    {
        auto socket = TcpSocket::connect (address, port, MirroringLink::connectTimeoutMs,
                                          [this] { return threadShouldExit(); }, waitSliceMs);

        if (socket != nullptr && ! threadShouldExit())
            link.adopt (std::move (socket));
    }

private:
    MirroringLink& link;
    const juce::String address;
    const int port;
};

//==============================================================================
MirroringLink::MirroringLink (Listener& l, const juce::String& sharedSecret, juce::uint32 maxSize)
    : listener (l), authenticator (sharedSecret), maxMessageSize (maxSize)
{
}

MirroringLink::~MirroringLink()
{
    close();
    cancelPendingUpdate();
}

bool MirroringLink::listen (int port, const juce::String& bindAddress, const juce::IPAddress& partnerAddress)
{
    close();
    auto socket = TcpSocket::listen (port, bindAddress, listenBacklog);

    if (socket == nullptr)
        return false;

    listening = std::make_unique<ListenThread> (*this, std::move (socket), partnerAddress);
    listening->startThread();
    return true;
}

void MirroringLink::connect (const juce::String& address, int port)
{
    close();
    connecting = std::make_unique<ConnectThread> (*this, address, port);
    connecting->startThread();
}

void MirroringLink::close()
{
    connecting.reset();
    listening.reset();

    std::unique_ptr<ReadThread> oldReader;
    {
        const juce::ScopedLock sl (connectionLock);
        ++generation;
        oldReader = std::move (reader);
        connection.reset();
    }

    oldReader.reset();

    const juce::ScopedLock sl (eventLock);
    events.clear();
}

int MirroringLink::getListeningPort() const
{
    return listening != nullptr ? listening->getPort() : 0;
}

bool MirroringLink::isConnected() const
{
    const juce::ScopedLock sl (connectionLock);
    return connection != nullptr;
}

bool MirroringLink::adopt (std::unique_ptr<TcpSocket> socket)
{
    std::unique_ptr<ReadThread> endedReader;
    {
        const juce::ScopedLock sl (connectionLock);

        if (connection != nullptr)
            return false;

        // Sent bytes that stay unacknowledged (a peer that moved or vanished) end the connection, where
        // the kernel would otherwise keep them queued and the connection established for good.
        const int userTimeoutMs = stallTimeoutMs;
        ::setsockopt (socket->getHandle(), IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof (userTimeoutMs));
        received();

        // A reader left from a connection that ended has finished its work; it is joined below.
        endedReader = std::move (reader);
        connection = std::move (socket);
        reader = std::make_unique<ReadThread> (*this, connection, generation);
        post ({ Event::connected, generation, {} });
        reader->startThread();
    }

    return true;
}

void MirroringLink::connectionEnded (ReadThread& endedReader)
{
    // Posted under the lock, so that the loss is always told before a following connection.
    const juce::ScopedLock sl (connectionLock);

    if (reader.get() != &endedReader)
        return;

    connection.reset();
    post ({ Event::lost, endedReader.generation, {} });
}

bool MirroringLink::send (const void* message, size_t numBytes)
{
    std::shared_ptr<TcpSocket> socket;
    {
        const juce::ScopedLock sl (connectionLock);
        socket = connection;
    }

    if (socket == nullptr)
        return false;

    juce::MemoryBlock signedMessage (message, numBytes);

    if (authenticator.isEnabled())
    {
        const auto tag = authenticator.sign (message, numBytes);
        signedMessage.append (tag.data(), tag.size());
    }

    const auto frame = MirroringFrameCodec (maxMessageSize).encode (signedMessage.getData(), signedMessage.getSize());

    if (frame.isEmpty())
        return false;

    const juce::ScopedLock sl (writeLock);

    if (writeAll (socket->getHandle(), static_cast<const char*> (frame.getData()), frame.getSize(), stallTimeoutMs))
        return true;

    // A frame cut short breaks the stream, and a stalled peer takes nothing more: the reading thread
    // sees the connection end and reports its loss.
    socket->shutdown();
    return false;
}

size_t MirroringLink::getMaxMessageSize() const noexcept
{
    return maxMessageSize - (authenticator.isEnabled() ? MessageAuthenticator::tagSize : 0);
}

bool MirroringLink::stripValidTag (juce::MemoryBlock& message) const
{
    if (! authenticator.isEnabled())
        return true;

    if (message.getSize() < MessageAuthenticator::tagSize)
        return false;

    const auto size = message.getSize() - MessageAuthenticator::tagSize;

    if (! authenticator.verify (message.getData(), size, static_cast<const juce::uint8*> (message.getData()) + size))
        return false;

    message.setSize (size);
    return true;
}

void MirroringLink::post (Event event)
{
    {
        const juce::ScopedLock sl (eventLock);
        events.push_back (std::move (event));
    }

    triggerAsyncUpdate();
}

void MirroringLink::handleAsyncUpdate()
{
    for (;;)
    {
        Event event;
        {
            const juce::ScopedLock sl (eventLock);

            if (events.empty())
                return;

            event = std::move (events.front());
            events.pop_front();
        }

        {
            const juce::ScopedLock sl (connectionLock);

            if (event.generation != generation)
                continue;
        }

        switch (event.kind)
        {
            case Event::connected:  listener.linkConnected(); break;
            case Event::lost:       listener.linkLost(); break;
            case Event::message:    listener.linkMessageReceived (event.bytes); break;
        }
    }
}
