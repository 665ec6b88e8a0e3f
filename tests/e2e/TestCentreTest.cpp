/*
 * Runs TestCentre against a driver at the other end of its port, from reading the port out of the
 * arguments to closing the connection on deletion. Commands travel from the driver to the centre,
 * which offers them to the program's handlers before its own, and each reply is matched to its
 * command by uuid. Events travel the other way and are waited for by name. Commands are handled
 * through the message queue, so a test that waits for a reply needs that queue dispatched, either
 * by the wait itself or by a conversation held on another thread.
 */
#include "e2e/CentreLink.h"
#include "e2e/FrameCodec.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

using namespace vadozurev::e2e;
using vadozurev::e2e::test::CentreLink;

namespace
{
    /** Answers one command type with a fixed text, and counts what it was offered. */
    struct FixedHandler  : public CommandHandler
    {
        FixedHandler (juce::String typeToAnswer, juce::String answerToGive)
            : type (std::move (typeToAnswer)), answer (std::move (answerToGive)) {}

        std::optional<Response> process (const Command& command) override
        {
            // Counted before the type is looked at, so that a declined command counts too; a count
            // of 0 then proves that the handler was never asked.
            ++numOffered;

            if (command.getType() != type)
                return std::nullopt;

            return Response::ok ({ { "from", answer } });
        }

        juce::String type, answer;
        int numOffered = 0;
    };
}

TEST (E2eTestCentre, PortIsTakenOnlyFromAWholeValidArgument)
{
    struct Case { juce::StringArray arguments; int port; };

    // A port runs from 1 to 65535, and 0 stands for no port. The numbers too large must be
    // refused, not cut down: 123456 kept in 16 bits would become 57920, a valid port. The twenty
    // nines do not even fit in 64 bits.
    const Case cases[] = {
        { { "--e2e-test-port=4711" }, 4711 },
        { { "/home/u/show.rack2", "--e2e-test-port=65535", "splash" }, 65535 },
        { {}, 0 },
        { { "splash" }, 0 },
        { { "--e2e-test-port=" }, 0 },
        { { "--e2e-test-port=0" }, 0 },
        { { "--e2e-test-port=65536" }, 0 },
        { { "--e2e-test-port=123456" }, 0 },
        { { "--e2e-test-port=99999999999999999999" }, 0 },
        { { "--e2e-test-port=12ab" }, 0 },
        { { "--e2e-test-port=-5" }, 0 },
        { { "--e2e-test-port", "4711" }, 0 },
        { { "--e2e-test-port=4711 splash" }, 0 },
        { { "\"--e2e-test-port=1\"" }, 0 },

        // Inside a path the option's text is part of a name.
        { { "/home/u/--e2e-test-port=4711/show.rack2" }, 0 },
        { { "/home/u/shows --e2e-test-port=4711/show.rack2" }, 0 },
        { { "x--e2e-test-port=4711" }, 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (TestCentre::findPort (c.arguments), c.port) << c.arguments.joinIntoString ("|");
}

TEST (E2eTestCentre, StaysInactiveWithoutAPortOrAListener)
{
    TestCentre withoutPort (0, juce::StringArray ("splash"));
    EXPECT_FALSE (withoutPort.isConnected());
    // There is nothing to check afterwards: the call just has to return when no connection exists.
    withoutPort.sendEvent ("nobody-listens", {});

    // Borrows a port number from a listener that is gone at the end of the inner block, so that
    // the connection below finds nobody listening there.
    int freePort = 0;
    {
        velmora::test::DriverConnection closedAgain;
        freePort = closedAgain.getPort();
    }

    TestCentre refused (0, juce::StringArray ("--e2e-test-port=" + juce::String (freePort)));
    EXPECT_FALSE (refused.isConnected());
}

TEST (E2eTestCentre, ProgramHandlersComeFirstInOrderThenTheKitsOwnCommands)
{
    CentreLink link;
    ASSERT_TRUE (link.centre.isConnected());

    // Two handlers share a type to show that the order of adding decides. The third takes a type
    // of the kit's own, and is added last to show that even the last program handler comes before
    // the kit.
    FixedHandler first ("shared", "first"), second ("shared", "second"), overriding ("get-component-count", "program");
    link.centre.addCommandHandler (first);
    link.centre.addCommandHandler (second);
    link.centre.addCommandHandler (overriding);

    EXPECT_EQ (link.send ("shared")["from"].toString(), "first");
    // The first response ends the search, so the second handler is not even offered the command.
    EXPECT_EQ (second.numOffered, 0);

    // A program handler may answer a type the kit knows itself.
    EXPECT_EQ (link.send ("get-component-count")["from"].toString(), "program");

    link.centre.removeCommandHandler (first);
    EXPECT_EQ (link.send ("shared")["from"].toString(), "second");

    // With the override gone the same type falls through to the kit, whose answer has a "count"
    // instead of "from".
    link.centre.removeCommandHandler (overriding);
    auto kitAnswer = link.send ("get-component-count");
    EXPECT_TRUE (kitAnswer.ok());
    EXPECT_TRUE (kitAnswer.data.hasProperty ("count"));

    auto unknown = link.send ("no-such-command");
    EXPECT_TRUE (unknown.received);
    EXPECT_FALSE (unknown.success);
    EXPECT_EQ (unknown.error, "Unknown command type: no-such-command");
    // The two are the first "shared", which it answered, and the first "get-component-count",
    // which it declined.
    EXPECT_EQ (first.numOffered, 2);    // offered every command until it was removed
}

namespace
{
    // A frame around any bytes, zero bytes included, as a peer could send it.
    juce::MemoryBlock frameOf (const std::string& payload)
    {
        // The header is two 4-byte little-endian numbers, the magic and the payload's length in
        // bytes. "[1, 2, 3]" has 9 bytes and so makes a frame of 17.
        juce::MemoryOutputStream out;
        out.writeInt ((int) FrameCodec::magic);
        out.writeInt ((int) payload.size());
        out.write (payload.data(), payload.size());
        return out.getMemoryBlock();
    }
}

TEST (E2eTestCentre, DamagedInputIsAnsweredWhenItNamesAUuidAndTheConnectionGoesOn)
{
    CentreLink link;
    ASSERT_TRUE (link.centre.isConnected());

    auto sendFrame = [&] (const std::string& payload)
    {
        auto frame = frameOf (payload);
        link.driver.sendBytes (frame.getData(), frame.getSize());
    };

    const char garbage[] = "\x01\x02 not a frame \x90\x19\x06\x30\xff\xff\xff\xff";
    // Sent with no frame around it, the array's closing zero included. The receiver has to get
    // past these bytes to the next real frame, or none of the answers below would come.
    link.driver.sendBytes (garbage, sizeof (garbage));
    sendFrame ("this is not JSON");
    sendFrame ("[1, 2, 3]");
    sendFrame (std::string (100000, '['));
    sendFrame (R"({"type":"get-component-count","args":{}})");      // no uuid: nothing to answer to

    struct Case { const char* uuid; std::string payload; const char* error; };

    // In each payload the uuid stands before the damage, so it can still be found when the whole
    // cannot be parsed. The errors are compared by their beginnings, which leaves room for details
    // after them.
    const Case answered[] = {
        { "no-type",  R"({"uuid":"no-type","args":{}})", "the message has no text \"type\"" },
        { "deep",     R"({"type":"get-component-count","uuid":"deep","args":)" + std::string (100000, '['), "the message nests more than 32 deep" },
        { "nul",      std::string (R"({"type":"get-component-count","uuid":"nul","args":{"component-id":"a)") + '\0' + R"("}})", "the message holds a zero byte" },
        { "cut",      R"({"type":"get-component-count","uuid":"cut","args":{"component-id":)", "the message is not JSON" },
    };

    // All are sent before the first reply is awaited, so one bad message must not swallow those
    // queued behind it.
    for (auto& c : answered)
        sendFrame (c.payload);

    for (auto& c : answered)
    {
        auto reply = link.driver.waitForReply (c.uuid, 5000);
        ASSERT_TRUE (reply.received) << c.uuid;
        EXPECT_FALSE (reply.success) << c.uuid;
        EXPECT_TRUE (reply.error.startsWith (c.error)) << c.uuid << ": " << reply.error;
    }

    // An ordinary command on the same connection shows that it still works, not merely that it is
    // still open.
    auto reply = link.send ("get-component-count");
    EXPECT_TRUE (reply.ok());
    EXPECT_TRUE (link.centre.isConnected());
}

// A uuid that is an object or a list is answered with an error that echoes it; an error never repeats
// more than a bounded part of a long argument.
TEST (E2eTestCentre, OddUuidsAreAnsweredAndErrorsStayShort)
{
    CentreLink link;
    ASSERT_TRUE (link.centre.isConnected());

    for (const auto* uuid : { R"({"a":1})", "[1,2]" })
    {
        // The uuid goes in without quotes, so that it arrives as an object or a list and not as a
        // text.
        const auto frame = frameOf (std::string (R"({"type":"get-component-count","uuid":)") + uuid + "}");
        link.driver.sendBytes (frame.getData(), frame.getSize());

        // The reply is looked up by the uuid's JSON text on one line. Parsing and writing it again
        // gives JUCE's own spacing, which can differ from that of the text sent.
        const auto reply = link.driver.waitForReply (juce::JSON::toString (juce::JSON::parse (uuid), true), 5000);
        ASSERT_TRUE (reply.received) << uuid;
        EXPECT_FALSE (reply.success) << uuid;
        EXPECT_EQ (reply.error, "the message's \"uuid\" is not a text or a number") << uuid;
    }

    // The error for an unknown type repeats the type, so a million characters would come back
    // whole if nothing cut them. The start must survive the cut, to tell which command failed.
    const auto longType = juce::String::repeatedString ("x", 1000000);
    const auto reply = link.driver.waitForReply (link.driver.post (longType), 10000);
    ASSERT_TRUE (reply.received);
    EXPECT_FALSE (reply.success);
    EXPECT_LE (reply.error.length(), Response::maxErrorLength);
    EXPECT_TRUE (reply.error.startsWith ("Unknown command type: xxx")) << reply.error.substring (0, 100);

    EXPECT_TRUE (link.send ("get-component-count").ok());
}

TEST (E2eTestCentre, EventsReachTheDriverFromAnyThread)
{
    CentreLink link;
    ASSERT_TRUE (link.centre.isConnected());

    link.centre.sendEvent ("project-loaded", CentreLink::args ({ { "name", "Show" } }));

    // The data is a bare number here, as an event need not carry an object. Joining first makes
    // sure that the event is sent, and the thread finished with the link, before the waiting
    // starts.
    std::thread other ([&] { link.centre.sendEvent ("from-thread", 7); });
    other.join();

    auto loaded = link.driver.waitForEvent ("project-loaded", 5000);
    ASSERT_TRUE (loaded.has_value());
    EXPECT_EQ ((*loaded)["name"].toString(), "Show");

    auto fromThread = link.driver.waitForEvent ("from-thread", 5000);
    ASSERT_TRUE (fromThread.has_value());
    EXPECT_EQ ((int) *fromThread, 7);

    EXPECT_FALSE (link.driver.waitForEvent ("project-loaded", 100).has_value());   // each event is taken once
}

TEST (E2eTestCentre, ACommandInAModalLoopDoesNotBlockTheOthers)
{
    CentreLink link;
    ASSERT_TRUE (link.centre.isConnected());

    // Like a program command that asks a question: it answers only when the dialog is closed.
    struct AskingHandler  : public CommandHandler
    {
        std::optional<Response> process (const Command& command) override
        {
            if (command.getType() != "ask")
                return std::nullopt;

            juce::AlertWindow dialog ("Save Project?", "The project has changes.", juce::MessageBoxIconType::QuestionIcon);
            // The number given to a button is what runModalLoop returns when it is pressed: 1 for
            // Save, 0 for Cancel.
            dialog.addButton ("Save", 1);
            dialog.addButton ("Cancel", 0);
            dialog.setVisible (true);
            // This call does not return until the dialog closes, but it dispatches messages
            // meanwhile; that is how the commands that find and click the button get handled
            // inside this one.
            return Response::ok ({ { "result", dialog.runModalLoop() } });
        }
    } asking;

    link.centre.addCommandHandler (asking);

    velmora::test::DriverConnection::Reply answer, click;
    // Starts as true so that the check below fails if the conversation never gets as far as
    // setting it.
    bool answeredBeforeClick = true;

    // The driver's side needs its own thread, since this one must dispatch messages and will sit
    // in the dialog's loop.
    CentreLink::converseFromAnotherThread ([&]
    {
        // Posting returns the uuid without waiting for the reply, which cannot come before the
        // click.
        auto askUuid = link.driver.post ("ask");
        auto cancelArgs = CentreLink::args ({ { "component-id", "Cancel" } });

        // The dialog opens some time after the post, so its button is polled for, at most 500
        // times with 10 ms between tries.
        for (int i = 0; i < 500 && ! (bool) link.driver.send ("get-component-visibility", cancelArgs, 5000)["visible"]; ++i)
            juce::Thread::sleep (10);

        // A short wait that has to run out: a reply here would mean that the handler had not
        // waited for the dialog.
        answeredBeforeClick = link.driver.waitForReply (askUuid, 50).received;
        click = link.driver.send ("click-component", cancelArgs, 5000);
        answer = link.driver.waitForReply (askUuid, 5000);
    });

    EXPECT_FALSE (answeredBeforeClick);
    EXPECT_TRUE (click.ok()) << click.error;
    ASSERT_TRUE (answer.ok()) << answer.error;
    EXPECT_EQ ((int) answer["result"], 0);
}

namespace
{
    int countThreads()
    {
        // Linux keeps one folder here for each thread of the running process.
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }
}

TEST (E2eTestCentre, DeletingTheCentreClosesTheConnectionAndDropsWaitingCommands)
{
    // Taken before the driver and the centre exist, so that their threads must be gone for the
    // count to match again.
    auto threadsBefore = countThreads();
    velmora::test::DriverConnection driver;

    // Made by hand, not through CentreLink, so that the centre can be deleted while the driver
    // lives on to watch.
    auto centre = std::make_unique<TestCentre> (0, juce::StringArray ("--e2e-test-port=" + juce::String (driver.getPort())));
    ASSERT_TRUE (driver.waitForConnection (5000));

    FixedHandler handler ("late", "never");
    centre->addCommandHandler (handler);

    auto uuid = driver.post ("late");
    juce::Thread::sleep (200);     // the command now waits on the message queue, which nobody dispatches yet
    // The handler is still registered and its command still queued at this point, which is the
    // case under test.
    centre.reset();

    EXPECT_FALSE (driver.waitForReply (uuid, 500).received);   // dispatches the waiting command: it must go nowhere
    EXPECT_EQ (handler.numOffered, 0);
    EXPECT_FALSE (driver.isConnected());

    // The driver's reading thread ends when it sees the connection close; the centre's is gone already.
    EXPECT_TRUE (CentreLink::dispatchUntil ([&] { return countThreads() == threadsBefore; }));
}
