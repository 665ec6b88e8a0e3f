/*
 * Listens on a loopback port for one program under test, sends it commands and collects what it
 * answers. Once waitForConnection() has accepted the program, post() sends a command under a new
 * uuid and waitForReply() takes the response with that uuid. Incoming messages are stored in
 * replies or events under the lock, and each arrival or the closing wakes the waits, which share
 * waitUntil().
 */
#include "support/DriverConnection.h"

#include <juce_events/juce_events.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    constexpr int waitSliceMs = 5;

    // Looks for a message manager without creating one, so a test that has none counts as being
    // off the message thread.
    bool isOnMessageThread()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager != nullptr && messageManager->isThisTheMessageThread();
    }
}

DriverConnection::DriverConnection()
{
    // Close-on-exec keeps the listener out of the processes a test starts.
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free one, so tests can run side by side; getsockname() reads
    // back the choice after the bind.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);

    if (listener < 0
        || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 1) != 0
        || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return;

    // Reached when every step above succeeded; waitForConnection() takes a port of 0 to mean that
    // there is nothing to wait on.
    port = ntohs (address.sin_port);
}

DriverConnection::~DriverConnection()
{
    // The connection reports to this object, so it goes first, while the members its callbacks use
    // still exist.
    connection.reset();

    if (listener >= 0)
        ::close (listener);
}

bool DriverConnection::waitForConnection (int timeoutMs, const std::function<bool()>& shouldGiveUp)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (connection == nullptr && port != 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline || (shouldGiveUp != nullptr && shouldGiveUp()))
            return false;

        pollfd entry { listener, POLLIN, 0 };

        // Neither a slice that ran out nor an interrupted poll is a failure: the loop goes round
        // and checks the deadline and shouldGiveUp again.
        if (::poll (&entry, 1, waitSliceMs) != 1)
            continue;

        auto socket = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (socket >= 0)
            connection = std::make_unique<vadozurev::e2e::FramedConnection> (socket, static_cast<Listener&> (*this));
    }

    return connection != nullptr;
}

bool DriverConnection::isConnected() const
{
    return connection != nullptr && connection->isConnected();
}

//==============================================================================
juce::String DriverConnection::post (const juce::String& type, const juce::var& args)
{
    if (! isConnected())
        return {};

    auto uuid = juce::Uuid().toDashedString();
    auto message = std::make_unique<juce::DynamicObject>();
    message->setProperty ("type", type);
    message->setProperty ("uuid", uuid);
    // Arguments that are not an object, such as the default empty value, are sent as an empty
    // object.
    message->setProperty ("args", args.isObject() ? args : juce::var (new juce::DynamicObject()));

    // A failed send gives an empty uuid, which waitForReply() reports at once as "Not connected"
    // instead of waiting out the time.
    return connection->send (message.release()) ? uuid : juce::String();
}

DriverConnection::Reply DriverConnection::waitForReply (const juce::String& uuid, int timeoutMs)
{
    Reply reply;

    if (uuid.isEmpty())
    {
        reply.error = "Not connected";
        return reply;
    }

    // The wait also ends when the connection closes, so a true result does not prove that a reply
    // came; the search below decides. A reply stored before the closing is still returned.
    auto arrived = waitUntil ([&] { return replies.count (uuid) != 0 || closed; }, timeoutMs);
    std::lock_guard<std::mutex> sl (lock);
    auto found = replies.find (uuid);

    if (found == replies.end())
    {
        reply.error = arrived ? "The connection closed before the response came" : "No response in time";
        return reply;
    }

    auto message = found->second;
    // A reply is handed out once: a second wait for the same uuid finds nothing.
    replies.erase (found);
    reply.received = true;
    reply.success = (bool) message["success"];
    reply.data = message["data"];
    reply.error = message["error"].toString();
    return reply;
}

DriverConnection::Reply DriverConnection::send (const juce::String& type, const juce::var& args, int timeoutMs)
{
    return waitForReply (post (type, args), timeoutMs);
}

std::optional<juce::var> DriverConnection::waitForEvent (const juce::String& name, int timeoutMs)
{
    // Reads events without locking, so the caller must hold the lock; waitUntil() holds it
    // whenever it calls its condition.
    auto findEvent = [&]
    {
        return std::find_if (events.begin(), events.end(),
                             [&] (const juce::var& event) { return event["name"].toString() == name; });
    };

    waitUntil ([&] { return findEvent() != events.end() || closed; }, timeoutMs);

    std::lock_guard<std::mutex> sl (lock);
    auto found = findEvent();

    if (found == events.end())
        return std::nullopt;

    // Taken before the erase, which ends the stored event. Events of other names stay in the list,
    // in order of arrival, for later waits.
    auto data = (*found)["data"];
    events.erase (found);
    return data;
}

bool DriverConnection::sendBytes (const void* data, size_t numBytes)
{
    return connection != nullptr && connection->sendBytes (data, numBytes);
}

//==============================================================================
void DriverConnection::messageReceived (const juce::var& message)
{
    {
        std::lock_guard<std::mutex> sl (lock);
        auto type = message["type"].toString();

        // A uuid that is an object or a list is kept under its one-line JSON text.
        const auto uuid = message["uuid"];

        // A second response with the same uuid replaces one not yet collected, and messages of any
        // other type are dropped.
        if (type == "response")
            replies[uuid.isObject() || uuid.isArray() ? juce::JSON::toString (uuid, true) : uuid.toString()] = message;
        else if (type == "event")
            events.push_back (message);
    }

    changed.notify_all();
}

void DriverConnection::connectionClosed()
{
    {
        std::lock_guard<std::mutex> sl (lock);
        closed = true;
    }

    changed.notify_all();
}

// Calls the condition with the lock held, so a condition must not take the lock itself.
bool DriverConnection::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    if (! isOnMessageThread())
    {
        std::unique_lock<std::mutex> sl (lock);
        return changed.wait_until (sl, deadline, condition);
    }

    // The other end may be in this process and need the message thread to answer.
    for (;;)
    {
        {
            // The lock is held for the check alone and released before messages are dispatched, so
            // that messageReceived() can store a reply in the meantime.
            std::lock_guard<std::mutex> sl (lock);

            // Checked before the deadline, so a time-out of 0 still finds what has already
            // arrived.
            if (condition())
                return true;
        }

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (waitSliceMs);
    }
}

} // namespace velmora::test
