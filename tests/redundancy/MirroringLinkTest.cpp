/*
 * Runs primary and backup links over real loopback sockets and watches what their listeners are
 * told. A primary listens for one partner address, a backup connects to it, and complete messages
 * then travel from primary to backup. The tests let the message loop run until a listener has
 * counted the expected event, because connecting, receiving and losing a link happen
 * asynchronously. Raw sockets play the part of strangers, damaged peers and a primary that does
 * not answer, and the kernel's socket table shows whether closed connections were really given up.
 */
#include "redundancy/MirroringLink.h"
#include "app/DispatchMessages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>

using velmora::test::dispatchMessagesUntil;

namespace
{
    // An upper limit for a slow machine, not a delay: the waits end as soon as their condition
    // holds.
    constexpr int waitMs = 20000;

    // Counts the events instead of setting flags, so a test can also tell when one was reported
    // twice.
    struct Recorder : public MirroringLink::Listener
    {
        void linkConnected() override                                       { ++connected; }
        void linkLost() override                                            { ++lost; }
        void linkMessageReceived (const juce::MemoryBlock& m) override      { messages.push_back (m); }

        int connected = 0, lost = 0;
        std::vector<juce::MemoryBlock> messages;
    };

    /** True once the other end has closed the socket. */
    bool closedByPeer (juce::StreamingSocket& socket)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            // Waits in steps of 100 ms, so the time limit is looked at again even if the socket
            // stays silent. A closed connection shows as an error, or as readable with a read that
            // returns no byte; a byte that does arrive is dropped and the wait goes on.
            const auto ready = socket.waitUntilReady (true, 100);
            char byte;

            if (ready < 0 || (ready == 1 && socket.read (&byte, 1, false) <= 0))
                return true;
        }

        return false;
    }

    struct LinkPair
    {
        // Port 0 lets the system pick a free port, so the backup has to ask the primary for the
        // real one after listen() has succeeded. Returns true once both ends have reported exactly
        // one connection.
        bool connect (const juce::IPAddress& partner = juce::IPAddress ("127.0.0.1"))
        {
            if (! primary.listen (0, "127.0.0.1", partner))
                return false;

            backup.connect ("127.0.0.1", primary.getListeningPort());
            return dispatchMessagesUntil ([this] { return primaryEvents.connected == 1 && backupEvents.connected == 1; }, waitMs);
        }

        // The recorders are declared before the links that refer to them: members are destroyed in
        // reverse order, so the links go first and have a listener for as long as they exist.
        Recorder primaryEvents, backupEvents;
        MirroringLink primary { primaryEvents }, backup { backupEvents };
    };
}

TEST (MirroringLinkTest, PrimarySendsCompleteMessagesInOrder)
{
    LinkPair link;
    ASSERT_TRUE (link.connect());

    // Three megabytes will not pass through the socket in one piece, so the backup has to put the
    // message together from many reads. The pattern repeats only after 256 bytes, which lets the
    // comparison notice most lost or shifted data.
    juce::MemoryBlock large (3 * 1024 * 1024);
    for (size_t i = 0; i < large.getSize(); ++i)
        large[i] = (char) (i * 7);

    EXPECT_TRUE (link.primary.send ("one", 3));
    EXPECT_TRUE (link.primary.send (large.getData(), large.getSize()));
    // An empty message still counts as one and has to arrive as the third.
    EXPECT_TRUE (link.primary.send ("", 0));

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return link.backupEvents.messages.size() == 3; }, waitMs));
    EXPECT_EQ (link.backupEvents.messages[0].toString(), "one");
    EXPECT_EQ (link.backupEvents.messages[1], large);
    EXPECT_EQ (link.backupEvents.messages[2].getSize(), 0u);

    // Closing one end is a loss for the other end only.
    link.primary.close();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return link.backupEvents.lost == 1; }, waitMs));
    EXPECT_FALSE (link.backup.isConnected());
    EXPECT_EQ (link.primaryEvents.lost, 0) << "closing is not reported as a loss";
}

TEST (MirroringLinkTest, ASecondConnectionIsClosedUnansweredAndTheFirstStays)
{
    LinkPair link;
    ASSERT_TRUE (link.connect());

    juce::StreamingSocket intruder;
    ASSERT_TRUE (intruder.connect ("127.0.0.1", link.primary.getListeningPort(), 5000));
    EXPECT_TRUE (closedByPeer (intruder));

    // The first connection has to carry data still, not merely be reported as open.
    EXPECT_TRUE (link.primary.send ("still here", 10));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return link.backupEvents.messages.size() == 1; }, waitMs));
    EXPECT_EQ (link.primaryEvents.connected, 1);
}

TEST (MirroringLinkTest, AConnectionFromAnotherAddressThanThePartnersIsRefused)
{
    Recorder events;
    MirroringLink primary (events);
    ASSERT_TRUE (primary.listen (0, "127.0.0.1", juce::IPAddress ("127.0.0.2")));

    juce::StreamingSocket stranger;
    // Connecting succeeds even for a refused peer, because the system completes the handshake for
    // a listening socket before the program sees it. The refusal only shows when the socket is
    // closed afterwards.
    ASSERT_TRUE (stranger.connect ("127.0.0.1", primary.getListeningPort(), 5000));
    EXPECT_TRUE (closedByPeer (stranger));
    // Lets callbacks that are already waiting run first; otherwise a wrongly reported connection
    // could be missed by the count below.
    EXPECT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_EQ (events.connected, 0);
    EXPECT_FALSE (primary.send ("x", 1));
}

TEST (MirroringLinkTest, ABackupDropsADamagedStreamWithoutHandingOnPartialFrames)
{
    struct Case { std::vector<juce::uint8> bytes; const char* why; };
    // The second length is 0x7FFFFFFF against a limit of 1024. The third header announces 10 bytes
    // and only 2 follow, so neither an error in the header nor a complete message ever turns up.
    const Case cases[] = {
        { { 0x12, 0xBA, 0x0F, 0x01, 1, 0, 0, 0, 'x' }, "wrong magic" },
        { { 0x12, 0xBA, 0x0F, 0x00, 0xFF, 0xFF, 0xFF, 0x7F }, "length above the maximum" },
        { { 0x12, 0xBA, 0x0F, 0x00, 10, 0, 0, 0, 'a', 'b' }, "frame cut short by the end of the stream" },
    };

    for (const auto& c : cases)
    {
        juce::StreamingSocket server;
        ASSERT_TRUE (server.createListener (0, "127.0.0.1"));

        Recorder events;
        MirroringLink backup (events, {}, 1024);
        backup.connect ("127.0.0.1", server.getBoundPort());

        std::unique_ptr<juce::StreamingSocket> peer (server.waitForNextConnection());
        ASSERT_NE (peer, nullptr);
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return events.connected == 1; }, waitMs)) << c.why;

        peer->write (c.bytes.data(), (int) c.bytes.size());
        // The announced bytes could still come while the connection is open, so the backup can
        // judge this frame only once the peer ends the stream. The case is recognised by the words
        // in its description, which therefore have to keep "cut short".
        if (std::string (c.why).find ("cut short") != std::string::npos)
            peer->close();

        EXPECT_TRUE (dispatchMessagesUntil ([&] { return events.lost == 1; }, waitMs)) << c.why;
        EXPECT_TRUE (events.messages.empty()) << c.why;
        EXPECT_TRUE (closedByPeer (*peer)) << c.why << ": the backup must end the connection, not only stop reading";
    }
}

TEST (MirroringLinkTest, WithASharedSecretOnlyTheSamesSecretsFramesAreTaken)
{
    // The primary keeps the same secret throughout; the backup has the matching one, a different
    // one and none.
    for (auto backupSecret : { "stage secret", "wrong secret", "" })
    {
        Recorder primaryEvents, backupEvents;
        MirroringLink primary (primaryEvents, "stage secret"), backup (backupEvents, backupSecret);
        ASSERT_TRUE (primary.listen (0, "127.0.0.1", juce::IPAddress ("127.0.0.1")));
        backup.connect ("127.0.0.1", primary.getListeningPort());
        // Both ends report the connection whatever the secrets are: a mismatch comes to light with
        // the first message, not while connecting.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return primaryEvents.connected == 1 && backupEvents.connected == 1; },
                                            waitMs)) << backupSecret;

        EXPECT_TRUE (primary.send ("project", 7));

        if (juce::String (backupSecret) == "stage secret")
        {
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return backupEvents.messages.size() == 1; }, waitMs));
            EXPECT_EQ (backupEvents.messages[0].toString(), "project");
        }
        else if (juce::String (backupSecret).isNotEmpty())
        {
            // A tag that does not match costs the whole connection, not just the one message.
            EXPECT_TRUE (dispatchMessagesUntil ([&] { return backupEvents.lost == 1; }, waitMs)) << backupSecret;
            EXPECT_TRUE (backupEvents.messages.empty()) << backupSecret;
        }
        else
        {
            // Without a secret the tag is not checked; the message keeps it, as a stranger's would.
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return backupEvents.messages.size() == 1; }, waitMs));
            EXPECT_EQ (backupEvents.messages[0].getSize(), 7 + MessageAuthenticator::tagSize);
        }
    }
}

namespace
{
    /** How many of this machine's TCP sockets on loopback port are in CLOSE-WAIT: their peer has gone
        and nobody here closed them. */
    int socketsInCloseWait (int port)
    {
        // A file of the kernel's has no size: it is read to its end, not to its length.
        const auto local = juce::String::toHexString (port).toUpperCase().paddedLeft ('0', 4);
        std::ifstream table ("/proc/net/tcp");
        std::string line;
        int n = 0;

        while (std::getline (table, line))
        {
            // The table pads its columns with spaces, and without removing the empty strings the
            // positions would shift. Then field 1 is the local address and field 3 the state.
            auto fields = juce::StringArray::fromTokens (juce::String (line), " ", {});
            fields.removeEmptyStrings();

            if (fields.size() > 3 && fields[1] == "0100007F:" + local && fields[3] == "08")
                ++n;
        }

        return n;
    }
}

TEST (MirroringLinkTest, APrimaryThatListensAgainAndAgainForItsBackupLeavesNoSocketBehind)
{
    // The primary listens anew at every request to a backup that has not connected yet.
    Recorder events;
    MirroringLink primary (events);
    ASSERT_TRUE (primary.listen (0, "127.0.0.1", juce::IPAddress ("127.0.0.2")));
    // Asked for once and reused below, so each new listen() succeeds only if the previous listener
    // has let go of the port.
    const auto port = primary.getListeningPort();

    for (int i = 0; i < 10; ++i)
    {
        // Its listening thread waits for a peer when the next request comes.
        juce::Thread::sleep (20);
        ASSERT_TRUE (primary.listen (port, "127.0.0.1", juce::IPAddress ("127.0.0.2"))) << i;
    }

    primary.close();
    EXPECT_EQ (socketsInCloseWait (port), 0);
}

TEST (MirroringLinkTest, APrimaryClosesTheSocketOfABackupThatWentAtOnce)
{
    Recorder events;
    MirroringLink primary (events);
    ASSERT_TRUE (primary.listen (0, "127.0.0.1", juce::IPAddress ("127.0.0.1")));
    const auto port = primary.getListeningPort();

    juce::StreamingSocket backup;
    ASSERT_TRUE (backup.connect ("127.0.0.1", port, 5000));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return events.connected == 1; }, waitMs));

    // The primary's end goes into CLOSE-WAIT at this point and stays there until the primary
    // closes its own socket.
    backup.close();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return events.lost == 1; }, waitMs));

    // Still listening for the backup's return, it keeps nothing of the connection that ended.
    EXPECT_EQ (socketsInCloseWait (port), 0);
    EXPECT_EQ (primary.getListeningPort(), port);
}

TEST (MirroringLinkTest, ClosingWhileThePrimaryDoesNotAnswerTheConnectionWaitsForNothing)
{
    // A primary whose network drops the backup's attempts: its queue of connections is full, so its
    // machine leaves every further attempt unanswered.
    juce::StreamingSocket primary;
    ASSERT_TRUE (primary.createListener (0, "127.0.0.1"));
    // Calling listen() again on a listening socket replaces the length of its queue, here with the
    // smallest one. Nobody accepts, so connections that get in stay in the queue.
    ASSERT_EQ (::listen (primary.getRawSocketHandle(), 0), 0);
    std::vector<std::unique_ptr<juce::StreamingSocket>> queued;

    for (int i = 0; i < 8; ++i)
    {
        // The sockets are kept in the vector because destroying one would close it while the queue
        // is meant to stay full.
        queued.push_back (std::make_unique<juce::StreamingSocket>());

        // The first attempt that gets no answer within 300 ms shows that the queue is full.
        if (! queued.back()->connect ("127.0.0.1", primary.getBoundPort(), 300))
            break;
    }

    ASSERT_FALSE (queued.back()->isConnected()) << "the primary's queue never filled";

    Recorder events;
    MirroringLink backup (events);

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        backup.connect ("127.0.0.1", primary.getBoundPort());
        EXPECT_FALSE (dispatchMessagesUntil ([&] { return events.connected > 0; }, 300)) << "the attempt hangs";

        // Each request of the primary replaces the attempt: the message thread must not wait for it.
        const auto startMs = juce::Time::getMillisecondCounter();
        // The attempt is still under way here, so close() has to break it off instead of sitting
        // out its time limit.
        backup.close();
        const auto tookMs = juce::Time::getMillisecondCounter() - startMs;
        EXPECT_LT (tookMs, 1000u) << "attempt " << attempt << ", of " << MirroringLink::connectTimeoutMs << " ms";
    }

    EXPECT_FALSE (backup.isConnected());
    EXPECT_EQ (events.connected, 0);
}
