// The sockets OSC goes out through: bound to the address the program sends from and connected to the
// target, never open on every interface.

#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "controllers/GlobalOscController.h"
#include "controllers/OscOutputSocket.h"

#include "ProcessUdpPorts.h"
#include "app/DispatchMessages.h"

#include <atomic>

namespace
{
    struct Inbox
    {
        Inbox()     { bound = socket.bindToPort (0, "127.0.0.1"); }

        /** The size of the next datagram and where it came from; 0 when none arrives in time. */
        int receive (juce::String& fromAddress, int& fromPort)
        {
            if (socket.waitUntilReady (true, 10000) != 1)
                return 0;

            char buffer[512];
            return socket.read (buffer, (int) sizeof (buffer), false, fromAddress, fromPort);
        }

        juce::DatagramSocket socket { false };
        bool bound = false;
    };
}

TEST (OscOutputSocket, BindsTheSendingAddressAndConnectsTheTarget)
{
    Inbox inbox;
    ASSERT_TRUE (inbox.bound);

    juce::OSCSender sender;
    OscOutputSocket output (sender);
    ASSERT_TRUE (output.connect ("127.0.0.1", inbox.socket.getBoundPort()));
    EXPECT_EQ (output.getBoundAddress(), "127.0.0.1");
    EXPECT_GT (output.getBoundPort(), 0);

    ASSERT_TRUE (sender.send (juce::OSCMessage ("/x", 1)));
    juce::String from;
    int fromPort = 0;
    EXPECT_GT (inbox.receive (from, fromPort), 0);
    EXPECT_EQ (from, "127.0.0.1");
    EXPECT_EQ (fromPort, output.getBoundPort());

    // Connecting contacts nobody: any host text connects, and what goes to one that does not resolve
    // is lost (until it resolves). A port out of range connects nothing.
    struct Case { juce::String host; int port; bool connected; };
    const Case cases[] = { { "no such host.invalid", 9000, true }, { "", 9000, true }, { "127.0.0.1", 70000, false } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (output.connect (c.host, c.port), c.connected) << c.host << ":" << c.port;
        EXPECT_EQ (output.isConnected(), c.connected) << c.host << ":" << c.port;
        EXPECT_FALSE (output.hasSocket()) << c.host << ":" << c.port;
        EXPECT_EQ (output.getBoundPort(), -1) << c.host << ":" << c.port;
        EXPECT_FALSE (sender.send (juce::OSCMessage ("/x", 1))) << c.host << ":" << c.port;
    }

    // The earlier target hears nothing of it, and a host that resolves again connects as before.
    EXPECT_EQ (inbox.socket.waitUntilReady (true, 200), 0);
    ASSERT_TRUE (output.connect ("localhost", inbox.socket.getBoundPort()));
    ASSERT_TRUE (sender.send (juce::OSCMessage ("/y", 1)));
    EXPECT_GT (inbox.receive (from, fromPort), 0);
}

// A host that cannot be found at connect (a name the network announces later) is looked up again until
// it is found; then messages go out as after any connect. Closing stops the look-ups.
TEST (OscOutputSocket, AHostFoundLaterOpensTheSocketThenAndClosingStopsTheLookUps)
{
    using velmora::test::dispatchMessagesUntil;

    Inbox inbox;
    ASSERT_TRUE (inbox.bound);

    // Not found on the first two look-ups; a thread of its own may run it, after the socket has gone.
    auto lookUps = std::make_shared<std::atomic<int>> (0);
    auto foundFrom = std::make_shared<std::atomic<int>> (3);
    auto lookup = [lookUps, foundFrom] (const juce::String& host)
    {
        return ++*lookUps >= foundFrom->load() && host == "show-desk.local" ? juce::String ("127.0.0.1") : juce::String();
    };

    juce::OSCSender sender;
    OscOutputSocket output (sender, lookup);
    int lateOpens = 0;
    output.onLateOpen = [&] { ++lateOpens; };

    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (output.connect ("show-desk.local", inbox.socket.getBoundPort()));
    EXPECT_TRUE (output.isConnected());
    EXPECT_FALSE (output.hasSocket());
    EXPECT_FALSE (sender.send (juce::OSCMessage ("/lost", 1)));

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return output.hasSocket(); }, 30000)) << lookUps->load() << " look-ups";
    // Two failed look-ups lie between: one at connect, one a retry interval later at the soonest.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) OscOutputSocket::retryIntervalMs);
    EXPECT_EQ (lookUps->load(), 3);
    EXPECT_EQ (lateOpens, 1);
    EXPECT_EQ (output.getBoundAddress(), "127.0.0.1");

    ASSERT_TRUE (sender.send (juce::OSCMessage ("/found", 1)));
    juce::String from;
    int fromPort = 0;
    EXPECT_GT (inbox.receive (from, fromPort), 0);
    EXPECT_EQ (fromPort, output.getBoundPort());

    // Found, it is looked up no more; nor, once closed, is a host still not found.
    dispatchMessagesUntil ([] { return false; }, 2 * OscOutputSocket::retryIntervalMs + 500);
    EXPECT_EQ (lookUps->load(), 3);

    *lookUps = 0;
    *foundFrom = 2;
    ASSERT_TRUE (output.connect ("show-desk.local", inbox.socket.getBoundPort()));
    EXPECT_FALSE (output.hasSocket());
    output.close();
    dispatchMessagesUntil ([] { return false; }, 2 * OscOutputSocket::retryIntervalMs + 500);
    EXPECT_EQ (lookUps->load(), 1);
    EXPECT_FALSE (output.hasSocket());
    EXPECT_EQ (lateOpens, 1);

    // An empty host is no host to wait for.
    ASSERT_TRUE (output.connect ("", inbox.socket.getBoundPort()));
    dispatchMessagesUntil ([] { return false; }, 2 * OscOutputSocket::retryIntervalMs + 500);
    EXPECT_EQ (lookUps->load(), 2);
    EXPECT_FALSE (output.hasSocket());
}

// The remote's output opens no socket on every interface, as the framework's own connect did (a port
// that anyone could send to, never read).
TEST (OscOutputSocket, TheRemotesOutputOpensNothingOnEveryInterface)
{
    DataModule::Ptr dataModule { new DataModule() };
    Inbox inbox;
    ASSERT_TRUE (inbox.bound);
    const auto before = osctest::portsOpenOnEveryInterface();

    auto& remote = dataModule->getGlobalOscController();
    remote.setOutputTarget ("127.0.0.1", inbox.socket.getBoundPort());
    remote.setEnabled (true);
    EXPECT_TRUE (remote.isOutputConnected());

    EXPECT_EQ (osctest::portsOpenOnEveryInterface(), before);
    remote.setEnabled (false);
}
