// OSC send cues: the address and text forms, the stored form, and the datagrams a fired cue sends to
// the project's OSC destinations (received on real loopback sockets).

#include <gtest/gtest.h>

#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "cues/CueListManager.h"
#include "cues/OSCsendCue.h"

#include "../controllers/ProcessUdpPorts.h"

#include <set>

namespace
{
    /** The arguments as text: i:1, f:0.50, s:word. */
    juce::StringArray describeArguments (const juce::OSCMessage& message)
    {
        juce::StringArray result;

        for (const auto& argument : message)
        {
            if (argument.isInt32())         result.add ("i:" + juce::String (argument.getInt32()));
            else if (argument.isFloat32())  result.add ("f:" + juce::String (argument.getFloat32(), 2));
            else if (argument.isString())   result.add ("s:" + argument.getString());
        }

        return result;
    }

    /** A UDP socket on the loopback address that collects what arrives. */
    struct Receiver
    {
        explicit Receiver (int port = 0)
        {
            bound = socket.bindToPort (port, "127.0.0.1");
        }

        /** The next datagram, or an empty block when none arrives within the time. */
        juce::MemoryBlock receive (int timeoutMs)
        {
            juce::String fromAddress;
            int fromPort = 0;
            return receive (timeoutMs, fromAddress, fromPort);
        }

        /** The next datagram and the address and port it came from. */
        juce::MemoryBlock receive (int timeoutMs, juce::String& fromAddress, int& fromPort)
        {
            if (socket.waitUntilReady (true, timeoutMs) != 1)
                return {};

            char buffer[1024];
            const auto size = socket.read (buffer, (int) sizeof (buffer), false, fromAddress, fromPort);
            return size > 0 ? juce::MemoryBlock (buffer, (size_t) size) : juce::MemoryBlock();
        }

        juce::DatagramSocket socket { false };
        bool bound = false;
    };

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
        {
            const auto byte = (char) v;
            block.append (&byte, 1);
        }

        return block;
    }
}

//==============================================================================
// The address is cleaned (trailing slashes and pattern characters go, a slash is put in front) and
// names the cue; an address with a blank, "#" or a character outside printable ASCII is refused and
// the cue keeps its message.
TEST (OSCsendCue, SetAddressCleansOrRefuses)
{
    struct Case { const char* text; bool accepted; const char* cleaned; };

    const Case cases[] = {
        { "mixer/fader*/",  true,  "/mixer/fader" },
        { "/a/{b}/[c]?//",  true,  "/a/b/c" },
        { "/a//b",          true,  "/a//b" },
        { "",               true,  "/" },
        { "/my fader",      false, "" },
        { "/fader#1",       false, "" },
        { "/caf\xc3\xa9",   false, "" },
    };

    for (const auto& c : cases)
    {
        OSCsendCue cue;
        cue.setMessageFromText ("/old 1");

        auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (cue.setAddress (text), c.accepted) << c.text;

        if (c.accepted)
        {
            EXPECT_EQ (text, c.cleaned) << c.text;
            EXPECT_EQ (cue.getDefaultName(), "OSC: " + juce::String (c.cleaned)) << c.text;
            EXPECT_EQ (cue.getMessage().size(), 0) << c.text;
        }
        else
        {
            EXPECT_EQ (cue.getMessageText(), "/old 1") << c.text;
            EXPECT_EQ (cue.getDefaultName(), "OSC: /old") << c.text;
        }
    }
}

// Tokens split at blanks outside quotes; digits with "." or "," are floats read up to the first
// character that does not fit, digits alone ints, anything else a string without its outer quotes.
TEST (OSCsendCue, MessageFromText)
{
    struct Case { const char* text; const char* address; juce::StringArray arguments; };

    const Case cases[] = {
        { "/fader 1 0.5 \"two words\" 3,5", "/fader", { "i:1", "f:0.50", "s:two words", "f:3.00" } },
        { "/go -1",                         "/go",    { "s:-1" } },
        { "/go 1 ",                         "/go",    { "i:1", "i:0" } },
        { "/go  x",                         "/go",    { "i:0", "s:x" } },
        { "/say it's a b",                  "/say",   { "s:it's a b" } },
        { "/n 1.2.3 .5 ,",                  "/n",     { "f:1.20", "f:0.50", "f:0.00" } },
        { "/q 'a b' \"c\"",                 "/q",     { "s:a b", "s:c" } },
    };

    for (const auto& c : cases)
    {
        OSCsendCue cue;
        cue.setMessageFromText (c.text);
        EXPECT_EQ (cue.getMessage().getAddressPattern().toString(), c.address) << c.text;
        EXPECT_EQ (describeArguments (cue.getMessage()), c.arguments) << c.text;
    }

    // An invalid address, or no text at all, keeps the message as it was.
    OSCsendCue cue;
    cue.setMessageFromText ("/keep 7");

    for (auto* text : { "/#x 2", "/caf\xc3\xa9 3", "" })
    {
        cue.setMessageFromText (juce::String::fromUTF8 (text));
        EXPECT_EQ (cue.getMessageText(), "/keep 7") << text;
    }
}

// Floats with two decimals, strings quoted when they hold a blank, "." or ","; the root address is
// written empty. The default name follows the text.
TEST (OSCsendCue, MessageText)
{
    OSCsendCue cue;
    EXPECT_EQ (cue.getMessageText(), "");
    EXPECT_EQ (cue.getDefaultName(), "");

    cue.setMessageFromText ("/x 1.0 2 a.b plain \"c,d\" -3");
    EXPECT_EQ (cue.getMessageText(), "/x 1.00 2 \"a.b\" plain \"c,d\" -3");

    cue.updateDefaultName();
    EXPECT_EQ (cue.getDefaultName(), "OSC: /x 1.00 2 \"a.b\" plain \"c,d\" -3");
}

// The stored form keeps address, destination and arguments in order, and a clone reads it under a new
// id; a root address is stored empty; unknown argument types and an invalid stored address read as
// nothing.
TEST (OSCsendCue, StoredForm)
{
    OSCsendCue cue;
    cue.setMessageFromText ("/x 1 0.25 \"a b\"");
    cue.setDestination (4000000000u);

    juce::ValueTree tree (CueIDs::vmCue);
    cue.writeToValueTree (tree);
    EXPECT_EQ (tree[CueIDs::oscAddress].toString(), "/x");
    EXPECT_EQ ((juce::int64) tree[CueIDs::oscDestination], 4000000000);
    ASSERT_EQ (tree.getChildWithName (CueIDs::oscParameters).getNumChildren(), 3);

    std::unique_ptr<Cue> copy (cue.clone());
    auto& clone = dynamic_cast<OSCsendCue&> (*copy);
    EXPECT_NE (clone.getUid(), cue.getUid());
    EXPECT_EQ (clone.getMessageText(), "/x 1 0.25 \"a b\"");
    EXPECT_EQ (clone.getDestination(), 4000000000u);

    // Written again, the clone holds one "parameters" child, not the read one and its own.
    juce::ValueTree again (CueIDs::vmCue);
    clone.writeToValueTree (again);
    EXPECT_EQ (again.getNumChildren(), tree.getNumChildren());

    auto parameters = tree.getChildWithName (CueIDs::oscParameters);
    parameters.getChild (1).setProperty (CueIDs::oscArgumentType, "blob", nullptr);
    parameters.getChild (0).removeProperty (CueIDs::oscArgumentType, nullptr);
    tree.setProperty (CueIDs::oscAddress, "/bad address", nullptr);

    OSCsendCue read;
    read.setMessageFromText ("/before");
    read.readFromValueTree (tree);
    EXPECT_EQ (read.getMessage().getAddressPattern().toString(), "/before");
    EXPECT_EQ (describeArguments (read.getMessage()), juce::StringArray ({ "s:1", "s:a b" }));

    OSCsendCue root;
    juce::ValueTree rootTree (CueIDs::vmCue);
    root.writeToValueTree (rootTree);
    EXPECT_EQ (rootTree[CueIDs::oscAddress].toString(), "");

    OSCsendCue rootRead;
    rootRead.setMessageFromText ("/other 1");
    rootRead.readFromValueTree (rootTree);
    EXPECT_EQ (rootRead.getMessage().getAddressPattern().toString(), "");
    EXPECT_EQ (rootRead.getMessage().size(), 0);
}

//==============================================================================
// A fired cue sends exactly one datagram to the last destination with its uid: "/x", ",ifs", 1, 0.5
// and "a b", 24 bytes. A cue whose uid no destination has sends nothing, and nothing goes to the
// sender's own connect target.
TEST (OSCsendCue, SendsOneDatagramToItsDestination)
{
    DataModule::Ptr dataModule { new DataModule() };
    auto& manager = dataModule->getCueListManager();

    Receiver earlier, later;
    ASSERT_TRUE (earlier.bound && later.bound);

    Receiver connectTarget (8001);   // when the port is free: what arrives there is watched too

    manager.addOscDestination ("127.0.0.1", earlier.socket.getBoundPort(), 9, "Earlier");
    manager.addOscDestination ("127.0.0.1", later.socket.getBoundPort(), 9, "Later");

    OSCsendCue cue;
    cue.setMessageFromText ("/x 1 0.5 \"a b\"");

    cue.setDestination (10);
    cue.begin (*dataModule);

    cue.setDestination (9);
    cue.begin (*dataModule);

    const auto expected = bytes ({ '/', 'x', 0, 0,   ',', 'i', 'f', 's', 0, 0, 0, 0,
                                   0, 0, 0, 1,       0x3f, 0, 0, 0,      'a', ' ', 'b', 0 });

    EXPECT_EQ (later.receive (10000), expected);
    EXPECT_EQ (later.receive (0).getSize(), 0u);
    EXPECT_EQ (earlier.receive (0).getSize(), 0u);

    if (connectTarget.bound)
        EXPECT_EQ (connectTarget.receive (0).getSize(), 0u);
}

// The sender opens its one socket when it is made, and every cue goes out through it, whatever its
// destination: a peer sees every cue come from the same port, one that was open before the first cue.
TEST (OSCCueSender, EveryCueLeavesThroughTheOneSocketOpenedAtTheStart)
{
    DataModule::Ptr dataModule { new DataModule() };
    auto& manager = dataModule->getCueListManager();
    const auto openAtStart = osctest::portsOpenOnEveryInterface();

    Receiver first, second;
    ASSERT_TRUE (first.bound && second.bound);
    manager.addOscDestination ("127.0.0.1", first.socket.getBoundPort(), 1, "First");
    manager.addOscDestination ("127.0.0.1", second.socket.getBoundPort(), 2, "Second");

    OSCsendCue toFirst, toSecond;
    toFirst.setMessageFromText ("/go 1");
    toFirst.setDestination (1);
    toSecond.setMessageFromText ("/go 2");
    toSecond.setDestination (2);

    struct Arrival { Receiver& receiver; OSCsendCue& cue; };
    const Arrival arrivals[] = { { first, toFirst }, { first, toFirst }, { second, toSecond } };
    std::set<int> sourcePorts;

    for (const auto& a : arrivals)
    {
        a.cue.begin (*dataModule);
        juce::String fromAddress;
        int fromPort = 0;
        ASSERT_GT (a.receiver.receive (10000, fromAddress, fromPort).getSize(), 0u) << "the cue sent nothing";
        EXPECT_EQ (fromAddress, "127.0.0.1");
        sourcePorts.insert (fromPort);
    }

    ASSERT_EQ (sourcePorts.size(), 1u) << "the cues left through more than one socket";
    EXPECT_EQ (openAtStart.count (*sourcePorts.begin()), 1u) << "the socket was not open before the first cue";
    EXPECT_EQ (osctest::portsOpenOnEveryInterface(), openAtStart) << "the sends opened sockets of their own";

    // A port beyond UDP's range sends nothing, rather than wrapping round to the second receiver's port:
    // the next datagram there is the cue sent after it.
    manager.addOscDestination ("127.0.0.1", second.socket.getBoundPort() + 65536, 3, "Out of range");
    OSCsendCue outOfRange;
    outOfRange.setMessageFromText ("/wrapped");
    outOfRange.setDestination (3);
    outOfRange.begin (*dataModule);
    toSecond.begin (*dataModule);

    const auto next = second.receive (10000);
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) next.getData(), (int) next.getSize()).startsWith ("/go"))
        << "the out-of-range port reached another";
}

// The sender's destinations are the project's: the manager's list is the sender's, and clearing the
// project empties it.
TEST (OSCCueSender, HoldsTheProjectDestinations)
{
    DataModule::Ptr dataModule { new DataModule() };
    auto& manager = dataModule->getCueListManager();
    auto& sender = manager.getOscSender();

    manager.addOscDestination ("10.0.0.2", 9000, 5, "Lights");
    sender.addDestination ("10.0.0.3", 9001, 6, "Video");
    ASSERT_EQ (manager.getOscDestinations().size(), 2);
    EXPECT_EQ (manager.getOscDestinations()[1]->name, "Video");
    EXPECT_EQ (sender.findDestination (5)->port, 9000);
    EXPECT_EQ (sender.findDestination (7), nullptr);

    sender.removeDestination (0);
    EXPECT_EQ (sender.findDestination (5), nullptr);

    manager.clear();
    EXPECT_TRUE (sender.getDestinations().isEmpty());
}
