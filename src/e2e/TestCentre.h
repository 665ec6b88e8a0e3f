#pragma once

#include "e2e/CommandHandler.h"
#include "e2e/FramedConnection.h"
#include "e2e/GenericCommands.h"

#include <juce_events/juce_events.h>

#include <deque>

namespace vadozurev::e2e
{

/** The program's end of the end-to-end test connection.

    When an argument of the command line is "--e2e-test-port=" and a port (1 to 65535), as a whole, the
    centre connects as a
    TCP client to 127.0.0.1 on that port (3000 ms time-out) and from then on answers the test driver's
    commands; otherwise it stays inactive and costs nothing.

    Messages are JSON objects in frames (see FrameCodec): a command {"type", "uuid", "args"} gets the
    response {"type": "response", "uuid", "success", and "data" (an object) or "error" (a text)}; events
    go out as {"type": "event", "name", "data"}. A message that is not a JSON object with a text "type"
    (or is nested too deep, see MessageParser) is answered with a failure when it names a "uuid" and
    dropped otherwise; a damaged frame is dropped. The connection stays open for the next one.

    Every command runs on the message thread, in the order received, each in its own message: it goes to
    the added handlers in order, then to the kit's own commands (GenericCommands), and an unknown type
    is answered with a failure. A command whose handler runs a modal loop does not block the connection:
    the commands that arrive meanwhile run inside that loop, and its own response follows when it ends.
    A command that arrives while a gesture made with the X server's pointer is still being read waits for
    its end (see PointerGestures).

    Create, use and delete the centre on the message thread; deleting it closes the connection.
*/
class TestCentre  : private FramedConnection::Listener
{
public:
    /** Reads the process's arguments. A log level above 0 writes the connection's state (1) and
        each command (2) to the current logger.
    */
    explicit TestCentre (int logLevel);

    /** Uses the given arguments instead of the process's. */
    TestCentre (int logLevel, const juce::StringArray& arguments);

    ~TestCentre() override;

    //==============================================================================
    /** Adds a handler that sees commands before the kit's own ones; the handler must outlive the centre
        or be removed first.
    */
    void addCommandHandler (CommandHandler& handler);
    void removeCommandHandler (CommandHandler& handler);

    //==============================================================================
    /** Sends an event to the driver; may be called from any thread. Does nothing without a connection. */
    void sendEvent (const juce::String& name, const juce::var& data = {});

    /** While off, commands are kept, in their order, and run once it is switched on again; on at
        creation. A program whose start-up lets messages through (a nested message loop) holds commands
        until it has started, so that the driver never meets a half-built program.
    */
    void setAnswering (bool shouldAnswer);

    /** True while the connection to the driver is open. */
    bool isConnected() const noexcept;

    /** The port that the arguments ask for, or 0 when they ask for none (or an invalid one). Only a
        whole argument counts: a path that holds the option's text is no option. */
    static int findPort (const juce::StringArray& arguments);

private:
    void messageReceived (const juce::var& message) override;
    void messageRefused (const juce::var& uuid, const juce::String& problem) override;
    void answerWithError (const juce::var& uuid, const juce::String& problem);
    void connectionClosed() override;
    void execute (const Command& command);
    void executeAsync (const Command& command);
    void scheduleNextCommand();
    void runNextCommand();
    Response dispatch (const Command& command);
    void log (int level, const juce::String& text) const;

    const int logLevel;
    juce::Array<CommandHandler*> handlers;
    GenericCommands genericCommands;
    juce::WeakReference<TestCentre> selfReference;
    bool answering = true;
    std::deque<Command> pendingCommands;
    bool nextCommandScheduled = false;
    std::unique_ptr<FramedConnection> connection;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TestCentre)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestCentre)
};

} // namespace vadozurev::e2e
