#include "e2e/TestCentre.h"

#include "e2e/PointerGestures.h"

namespace vadozurev::e2e
{

namespace
{
    constexpr int connectTimeoutMs = 3000;
    const juce::String portOption ("--e2e-test-port=");
}

TestCentre::TestCentre (int level)
    : TestCentre (level, juce::JUCEApplicationBase::getCommandLineParameterArray())
{
}

TestCentre::TestCentre (int level, const juce::StringArray& arguments)
    : logLevel (level)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Made before the reading thread starts, which only copies it.
    selfReference = this;

    auto port = findPort (arguments);

    if (port == 0)
        return;

    connection = FramedConnection::connectToLocalPort (port, connectTimeoutMs, *this);
    log (1, connection != nullptr ? "connected to port " + juce::String (port)
                                  : "could not connect to port " + juce::String (port));
}

TestCentre::~TestCentre()
{
    JUCE_ASSERT_MESSAGE_THREAD
    connection.reset();
}

int TestCentre::findPort (const juce::StringArray& arguments)
{
    for (auto& argument : arguments)
    {
        if (! argument.startsWith (portOption))
            continue;

        auto digits = argument.substring (portOption.length());

        if (digits.isEmpty() || digits.length() > 5 || ! digits.containsOnly ("0123456789"))
            return 0;

        auto port = digits.getIntValue();
        return port <= 65535 ? port : 0;
    }

    return 0;
}

//==============================================================================
void TestCentre::addCommandHandler (CommandHandler& handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    handlers.addIfNotAlreadyThere (&handler);
}

void TestCentre::removeCommandHandler (CommandHandler& handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    handlers.removeFirstMatchingValue (&handler);
}

void TestCentre::sendEvent (const juce::String& name, const juce::var& data)
{
    if (connection == nullptr)
        return;

    auto event = std::make_unique<juce::DynamicObject>();
    event->setProperty ("type", "event");
    event->setProperty ("name", name);
    event->setProperty ("data", data);
    connection->send (event.release());
}

bool TestCentre::isConnected() const noexcept
{
    return connection != nullptr && connection->isConnected();
}

//==============================================================================
void TestCentre::messageReceived (const juce::var& message)
{
    const auto uuid = message.getProperty ("uuid", {});

    // Refused with an answer that names the uuid as it came, unless it is long: the answer never grows
    // with what the peer sent (a null uuid then).
    if (uuid.isObject() || uuid.isArray())
    {
        const auto problem = juce::String ("the message's \"uuid\" is not a text or a number");
        log (1, "refused a message: " + problem);
        answerWithError (juce::JSON::toString (uuid, true).length() <= Response::maxErrorLength ? uuid : juce::var(), problem);
        return;
    }

    auto command = Command::fromMessage (message);

    if (! command.has_value())
    {
        messageRefused (message.getProperty ("uuid", {}), "the message has no text \"type\"");
        return;
    }

    executeAsync (*command);
}

void TestCentre::messageRefused (const juce::var& uuid, const juce::String& problem)
{
    log (1, "refused a message: " + problem);

    if (! uuid.isVoid() && ! uuid.isUndefined())
        answerWithError (uuid, problem);
}

void TestCentre::answerWithError (const juce::var& uuid, const juce::String& problem)
{
    // Through the message thread, so that the answer keeps its place after those of earlier commands.
    juce::MessageManager::callAsync ([self = selfReference, uuid, problem]
    {
        if (auto* centre = self.get())
            if (centre->connection != nullptr)
                centre->connection->send (Response::fail (problem).toMessage (uuid));
    });
}

void TestCentre::executeAsync (const Command& command)
{
    juce::MessageManager::callAsync ([self = selfReference, command]
    {
        if (auto* centre = self.get())
        {
            centre->pendingCommands.push_back (command);
            centre->scheduleNextCommand();
        }
    });
}

void TestCentre::scheduleNextCommand()
{
    if (nextCommandScheduled || pendingCommands.empty() || ! answering)
        return;

    nextCommandScheduled = true;
    juce::MessageManager::callAsync ([self = selfReference] { if (auto* centre = self.get()) centre->runNextCommand(); });
}

void TestCentre::runNextCommand()
{
    nextCommandScheduled = false;

    if (pendingCommands.empty() || ! answering)
        return;

    // A gesture made with the X server's pointer is still being read, or its drag is still ending:
    // what follows it sees its end.
    if (PointerGestures::isMakingGesture())
    {
        nextCommandScheduled = true;
        PointerGestures::callWhenGestureEnds ([self = selfReference] { if (auto* centre = self.get()) centre->runNextCommand(); });
        return;
    }

    auto command = pendingCommands.front();
    pendingCommands.pop_front();

    // Each command in its own message, the next one posted first: a command that runs a modal loop lets
    // the ones after it run inside that loop.
    scheduleNextCommand();
    execute (command);
}

void TestCentre::setAnswering (bool shouldAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    answering = shouldAnswer;
    scheduleNextCommand();
}

void TestCentre::connectionClosed()
{
    log (1, "connection closed by the driver");
}

void TestCentre::execute (const Command& command)
{
    log (2, "command " + command.getType());

    // A copy, because a handler may remove itself (or another) while it runs.
    for (auto* handler : juce::Array<CommandHandler*> (handlers))
        if (handlers.contains (handler))
            if (handler->processLater (command, [self = selfReference, uuid = command.getUuid()] (const Response& response)
                                       {
                                           if (auto* centre = self.get())
                                               if (centre->connection != nullptr)
                                                   centre->connection->send (response.toMessage (uuid));
                                       }))
                return;

    auto response = dispatch (command);

    if (connection != nullptr)
        connection->send (response.toMessage (command.getUuid()));
}

Response TestCentre::dispatch (const Command& command)
{
    // A copy, because a handler may remove itself (or another) while it runs.
    for (auto* handler : juce::Array<CommandHandler*> (handlers))
        if (handlers.contains (handler))
            if (auto response = handler->process (command))
                return *response;

    if (auto response = genericCommands.process (command))
        return *response;

    return Response::fail ("Unknown command type: " + command.getType());
}

void TestCentre::log (int level, const juce::String& text) const
{
    if (logLevel >= level)
        juce::Logger::writeToLog ("e2e: " + text);
}

} // namespace vadozurev::e2e
