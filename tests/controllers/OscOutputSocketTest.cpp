// The sockets OSC goes out through: bound to the address the program sends from and connected to the
// target, never open on every interface.

#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "controllers/GlobalOscController.h"
#include "controllers/OscOutputSocket.h"

#include "ProcessUdpPorts.h"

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
    // is lost. A port out of range connects nothing.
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
