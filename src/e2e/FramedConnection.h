#pragma once

#include "e2e/FrameCodec.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace vadozurev::e2e
{

/** One end of a test connection: a connected TCP socket that carries JSON messages in frames.

    A background thread reads the socket and hands every message that is a JSON object to the listener;
    damaged frames are skipped (the stream resynchronises on the next frame) and payloads that are not
    JSON objects are reported as refused (see MessageParser), so the peer cannot stop or crash the
    program by sending garbage. Sending may happen
    from any thread. Deleting the connection shuts the socket down and stops the thread.
*/
class FramedConnection  : private juce::Thread
{
public:
    /** Called on the connection's reading thread. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void messageReceived (const juce::var& message) = 0;

        /** A payload that is not a JSON object (or is nested too deep to be read), with the "uuid" it
            names, if any, and the reason. */
        virtual void messageRefused (const juce::var& uuid, const juce::String& problem)  { juce::ignoreUnused (uuid, problem); }
        virtual void connectionClosed() {}
    };

    /** Takes ownership of a connected socket descriptor and starts reading it. */
    FramedConnection (int socketDescriptor, Listener& listener);
    ~FramedConnection() override;

    /** Connects to 127.0.0.1 on that port; nothing when no one accepts within the time-out. */
    static std::unique_ptr<FramedConnection> connectToLocalPort (int port, int timeoutMs, Listener& listener);

    /** Sends a message as one frame. Returns false when the connection is gone. */
    bool send (const juce::var& message);

    /** Writes bytes to the socket as they are, for frames made elsewhere. */
    bool sendBytes (const void* data, size_t numBytes);

    bool isConnected() const noexcept       { return connected; }

private:
    void run() override;
    void deliver (const std::string& payload);

    const int socket;
    Listener& listener;
    FrameCodec decoder;
    juce::CriticalSection writeLock;
    std::atomic<bool> connected { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FramedConnection)
};

} // namespace vadozurev::e2e
