#pragma once

#include "e2e/FramedConnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace velmora::test
{

/** The test driver's end of the end-to-end test connection: it listens on 127.0.0.1 on a port of the
    system's choosing, accepts the program's connection, sends commands and collects the responses and
    events.

    Every wait has a time-out and ends early when the connection closes, so a crashed program never
    hangs a test. Waiting on the message thread keeps dispatching messages, so that a test can talk to a
    test centre in its own process.
*/
class DriverConnection  : private vadozurev::e2e::FramedConnection::Listener
{
public:
    /** A response to a command, or the reason there is none. */
    struct Reply
    {
        /** False when no response came in time or the connection closed first. */
        bool received = false;
        bool success = false;

        /** The "data" object of a success. */
        juce::var data;

        /** The "error" text of a failure, or why no response came. */
        juce::String error;

        bool ok() const noexcept                                    { return received && success; }
        juce::var operator[] (const juce::Identifier& key) const    { return data.getProperty (key, {}); }
    };

    /** Starts listening at once. */
    DriverConnection();
    ~DriverConnection() override;

    /** The port listened on, for "--e2e-test-port="; 0 when listening failed. */
    int getPort() const noexcept                    { return port; }

    /** Waits for the program to connect; gives up early when the function (called every few
        milliseconds) returns true, for example because the program has exited.
    */
    bool waitForConnection (int timeoutMs, const std::function<bool()>& shouldGiveUp = {});

    bool isConnected() const;

    //==============================================================================
    /** Sends a command without waiting; returns its uuid for waitForReply (empty when not connected). */
    juce::String post (const juce::String& type, const juce::var& args = {});

    Reply waitForReply (const juce::String& uuid, int timeoutMs);

    /** Sends a command and waits for its response. */
    Reply send (const juce::String& type, const juce::var& args = {}, int timeoutMs = 10000);

    /** Waits for the next event of that name not yet waited for and returns its "data". */
    std::optional<juce::var> waitForEvent (const juce::String& name, int timeoutMs);

    /** Writes bytes as they are, for tests of damaged frames. */
    bool sendBytes (const void* data, size_t numBytes);

private:
    void messageReceived (const juce::var& message) override;
    void connectionClosed() override;
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

    int listener = -1, port = 0;
    std::unique_ptr<vadozurev::e2e::FramedConnection> connection;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::map<juce::String, juce::var> replies;
    std::deque<juce::var> events;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE (DriverConnection)
};

} // namespace velmora::test
