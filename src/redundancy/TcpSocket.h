#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/**
    One IPv4 TCP socket of the mirroring link, a listener or a connection, closed when destroyed.

    It never waits longer than it is told, so the threads that connect, accept and read can be asked to
    stop and end within one short wait: closing the link never waits for a peer that does not answer.
    Closing a listener connects nowhere: the framework's socket wakes its accept with a connection to
    itself, and the socket accepted for it is then never closed, one more connection left in CLOSE-WAIT
    at each close.

    One thread at a time, except shutdown, which any thread may call to wake the one that waits.
*/
class TcpSocket
{
public:
    ~TcpSocket();

    /** Listens on port (0: any free port) at bindAddress (empty: every local address), with address
        reuse; null when the port cannot be taken. */
    static std::unique_ptr<TcpSocket> listen (int port, const juce::String& bindAddress, int backlog);

    /** Connects to the IPv4 address within timeoutMs; null when that fails or takes longer, or when
        shouldStop, asked every sliceMs while the peer has not answered, says to give up. */
    static std::unique_ptr<TcpSocket> connect (const juce::String& address, int port, int timeoutMs,
                                               const std::function<bool()>& shouldStop, int sliceMs);

    /** Listener: the next peer, or null when none came within timeoutMs. failed is set once the
        listener can take no more (it was shut down, or broke). */
    std::unique_ptr<TcpSocket> accept (int timeoutMs, bool& failed);

    /** 1 when there is something to read (or the stream ended), 0 after timeoutMs, -1 on an error. */
    int waitUntilReadable (int timeoutMs) const;

    /** The bytes read, 0 at the end of the stream, -1 on an error. */
    int read (void* buffer, int maxBytes);

    /** Ends both directions: a thread that waits on the socket wakes up, and the peer learns the end. */
    void shutdown();

    int getHandle() const noexcept                          { return handle; }
    int getBoundPort() const;

    /** Of an accepted or connected socket: the peer's address. */
    const juce::IPAddress& getPeerAddress() const noexcept  { return peerAddress; }

private:
    TcpSocket (int handle, const juce::IPAddress& peerAddress);

    const int handle;
    const juce::IPAddress peerAddress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TcpSocket)
};
