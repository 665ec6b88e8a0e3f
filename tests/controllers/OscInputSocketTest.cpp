// What an OSC input lets through from one sender, read from its real UDP socket.

#include "OscTestKit.h"

#include "controllers/ReceiverWorkBudget.h"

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

        static constexpr double slowMs = 600.0;

        juce::OSCReceiver receiver;
        juce::StringArray handled;
        OscInputSocket socket { receiver, "test input", [this] (const juce::OSCMessage& message, const juce::String& address)
        {
            if (address == "/slow")
                for (const auto started = ReceiverWorkBudget::getThreadProcessorMs(); ReceiverWorkBudget::getThreadProcessorMs() - started < slowMs;) {}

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
