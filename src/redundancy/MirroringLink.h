#pragma once

#include "redundancy/MessageAuthenticator.h"
#include "redundancy/MirroringFrameCodec.h"
#include "redundancy/TcpSocket.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <memory>

/**
    The TCP link that carries the mirroring frames from a primary to its backup.

    On the primary it listens and takes exactly one connection, and only from the partner's address:
    a connection from any other address, or a second one while the first lasts, is closed at once,
    before anything is sent on it. On the backup it connects to the primary it is paired with. A
    connection whose writes stall, or whose sent bytes stay unacknowledged, for stallTimeoutMs is
    closed: a peer that moved or hung must not keep the link looking alive. Bytes
    are framed by MirroringFrameCodec with its maximum message size; only complete frames are handed
    on, and a broken stream closes the connection. With a shared secret each frame's message ends
    with its HMAC, and a message that fails the check closes the connection as well.

    Threads: the listening thread accepts, the reading thread reads, any thread may send (writes are
    serialised); the listener's callbacks all arrive on the message thread, in the order things
    happened.
*/
class MirroringLink : private juce::AsyncUpdater
{
public:
    static constexpr int defaultPort = 54182;
    static constexpr int connectTimeoutMs = 3000;

    /** How long a write may make no progress, or sent bytes wait for their acknowledgement, before the
        connection counts as dead. */
    static constexpr int stallTimeoutMs = 3000;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void linkConnected() = 0;
        virtual void linkLost() = 0;
        virtual void linkMessageReceived (const juce::MemoryBlock& message) = 0;
    };

    MirroringLink (Listener& listener, const juce::String& sharedSecret = {},
                   juce::uint32 maxMessageSize = MirroringFrameCodec::defaultMaxMessageSize);
    ~MirroringLink() override;

    /** Listens on port at bindAddress (empty: every local address) for the one peer at partnerAddress.
        False when the port cannot be taken. */
    bool listen (int port, const juce::String& bindAddress, const juce::IPAddress& partnerAddress);

    /** Connects to the primary in the background; success arrives as linkConnected, a failure is
        silent. */
    void connect (const juce::String& address, int port);

    /** Closes the connection and stops listening; no linkLost follows. */
    void close();

    /** Signs and checks with this secret from now on; only while closed and with nothing being sent. */
    void setSharedSecret (const juce::String& secret)       { authenticator = MessageAuthenticator (secret); }

    /** Sends one message as a frame; false when not connected, too large, or the write failed. A write
        that fails or stalls closes the connection, since the stream is then broken. */
    bool send (const void* message, size_t numBytes);

    /** The millisecond counter when bytes last arrived on, or a connection was made for, this link;
        0 when never. Any thread. */
    juce::uint32 getLastReceivedMs() const noexcept         { return lastReceivedMs.load(); }

    /** The largest message that fits in one frame, its authentication included. */
    size_t getMaxMessageSize() const noexcept;

    bool isConnected() const;
    int getListeningPort() const;

private:
    class ListenThread;
    class ReadThread;
    class ConnectThread;
    struct Event;

    bool adopt (std::unique_ptr<TcpSocket> socket);
    bool stripValidTag (juce::MemoryBlock& message) const;
    void post (Event event);
    void received() noexcept                                { lastReceivedMs = juce::jmax (1u, juce::Time::getMillisecondCounter()); }
    void connectionEnded (ReadThread& reader);
    void handleAsyncUpdate() override;

    Listener& listener;
    MessageAuthenticator authenticator;
    const juce::uint32 maxMessageSize;

    mutable juce::CriticalSection connectionLock;
    std::shared_ptr<TcpSocket> connection;
    std::unique_ptr<ReadThread> reader;
    std::unique_ptr<ListenThread> listening;
    std::unique_ptr<ConnectThread> connecting;
    juce::CriticalSection writeLock;
    int generation = 0;   // events of a closed connection are dropped
    std::atomic<juce::uint32> lastReceivedMs { 0 };

    juce::CriticalSection eventLock;
    std::deque<Event> events;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirroringLink)
};
