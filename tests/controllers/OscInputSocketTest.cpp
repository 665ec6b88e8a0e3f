// What an OSC input lets through from one sender, read from its real UDP socket.

#include "OscTestKit.h"

#include "controllers/ReceiverWorkBudget.h"

#include <thread>

using namespace osctest;

namespace
{
    /** An input on a free loopback port whose handler records each address; "/slow" holds the message
        thread for slowMs of its processor time, as a large snapshot recall does. */
    struct RecordingInput
    {
        RecordingInput()
        {
            bound = socket.bind (port, OscInputSocket::loopbackAddress);
        }

        int count (const juce::String& address) const
        {
            return (int) std::count (handled.begin(), handled.end(), address);
        }

        static constexpr double slowMs = 600.0, costlyMs = 5.0;

        juce::OSCReceiver receiver;
        juce::StringArray handled;
        OscInputSocket socket { receiver, "test input", [this] (const juce::OSCMessage& message, const juce::String& address)
        {
            if (address == "/slow")
                workFor (slowMs);
            else if (address.startsWith ("/costly"))
                workFor (costlyMs);

            handled.add (address);
            juce::ignoreUnused (message);
        } };
        const int port = findFreeUdpPort();
        bool bound = false;
    };
}

// After one command of 600 ms the sender's next messages were dropped for about 2.5 s: a GO sent a
// second later was lost. A sender at a human pace loses nothing, however long its commands take.
TEST (OscInputSocket, AMessageASecondAfterASlowCommandFromTheSameSenderIsHandled)
{
    RecordingInput input;
    ASSERT_TRUE (input.bound);
    OscClient client (input.port);

    for (int round = 1; round <= 3; ++round)
    {
        client.send ("/slow");
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return input.count ("/slow") == round; }, 20000)) << round;

        // The sender's next press, a second later (while the message thread goes on with its work).
        dispatchMessagesUntil ([] { return false; }, 1000);
        client.send ("/go");
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return input.count ("/go") == round; }, 10000)) << round;
    }

    // Then a few presses at once, right after a slow command: none is lost, none handled twice.
    client.send ("/slow");

    for (int i = 0; i < 8; ++i)
        client.send ("/press/" + juce::String (i));

    EXPECT_TRUE (dispatchMessagesUntil ([&] { return input.count ("/press/7") == 1; }, 20000));
    dispatchMessagesUntil ([] { return false; }, 200);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (input.count ("/press/" + juce::String (i)), 1) << i;

    EXPECT_EQ (input.count ("/slow"), 4);
    EXPECT_EQ (input.count ("/go"), 3);
}

// A datagram too large to pass on with a note of its sender (about 54 KB and more) was handled as one
// from nobody: all such datagrams shared one budget, and a flood of them from one sender dropped
// another's GO. The sender of every datagram, the largest included, is known.
TEST (OscInputSocket, TheSenderOfEveryLargeDatagramIsKnown)
{
    struct Capture  : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            const juce::ScopedLock sl (lock);
            lines.add (message);
        }

        juce::CriticalSection lock;
        juce::StringArray lines;
    } capture;

    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&capture);

    RecordingInput input;
    ASSERT_TRUE (input.bound);

    juce::DatagramSocket flooder (false), quiet (false);
    ASSERT_TRUE (flooder.bindToPort (0, OscInputSocket::loopbackAddress));
    ASSERT_TRUE (quiet.bindToPort (0, OscInputSocket::loopbackAddress));

    // Costly messages of 60 KB each, 200 a second: twice what the message thread gives OSC.
    const auto costly = oscElement ("/costly/" + juce::String::repeatedString ("x", 60000));
    const juce::MemoryBlock padding (60000, true);
    const auto go = oscBundle ({ oscElement ("/go"), oscElement ("/pad", &padding) });
    ASSERT_GT (costly.getSize(), 60000u);
    ASSERT_GT (go.getSize(), 60000u);

    std::atomic<bool> flooding { true };
    std::thread flood ([&]
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int n = 0; flooding && n < 1600; ++n)
        {
            while (flooding && juce::Time::getMillisecondCounterHiRes() < start + n * 5.0)
                juce::Thread::sleep (1);

            flooder.write (OscInputSocket::loopbackAddress, input.port, costly.getData(), (int) costly.getSize());
        }
    });

    // The quiet sender's GO, in a datagram as large, every 400 ms while the flood goes on.
    int goneIn2s = 0;

    for (int i = 1; i <= 10; ++i)
    {
        dispatchMessagesUntil ([] { return false; }, 400);
        quiet.write (OscInputSocket::loopbackAddress, input.port, go.getData(), (int) go.getSize());
        goneIn2s += dispatchMessagesUntil ([&] { return input.count ("/go") == i; }, 2000) ? 1 : 0;
    }

    flooding = false;
    flood.join();
    juce::Logger::setCurrentLogger (previous);

    EXPECT_EQ (goneIn2s, 10) << "every GO runs within 2 s";
    EXPECT_EQ (input.count ("/go"), 10);
    EXPECT_GT (input.count ("/costly/" + juce::String::repeatedString ("x", 60000)), 0);

    const juce::ScopedLock sl (capture.lock);
    const auto flooderNamed = "(from 127.0.0.1:" + juce::String (flooder.getBoundPort()) + ")";
    const auto quietNamed = "127.0.0.1:" + juce::String (quiet.getBoundPort());
    bool named = false;

    for (auto& line : capture.lines)
    {
        named = named || (line.contains ("dropped so far") && line.contains (flooderNamed));
        EXPECT_FALSE (line.contains (quietNamed)) << line;
        EXPECT_FALSE (line.contains ("(from )")) << line;
    }

    EXPECT_TRUE (named) << "the flood's drops name its sender: " << capture.lines.joinIntoString ("\n");
}
