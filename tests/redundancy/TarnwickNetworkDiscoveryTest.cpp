/*
 * Exercises a real discovery object over UDP on loopback, with small peer sockets standing in for
 * the other machines. The fixture points the discovery's output at its peer, then starts and stops
 * it so that incoming datagrams are handled only when a test calls timerCallback. Time comes from
 * the fixture's own number, so a peer goes offline when a test adds to it. To show that a datagram
 * had no effect, a test sends a marker after it and ticks until the marker is visible. The last
 * test builds its own discoveries, because the bind address differs from case to case.
 */
#include "redundancy/TarnwickNetworkDiscovery.h"
#include "LogCapture.h"
#include "app/RedundancyWords.h"
#include "app/DispatchMessages.h"

#include <gtest/gtest.h>

using velmora::test::deliverPendingMessages;

namespace
{
    /** A machine on loopback that the discovery under test greets and that sends it whatever a test
        needs, forged datagrams included. */
    struct LoopbackPeer
    {
        // Port 0 lets the system pick a free port. A constructor cannot report failure to the
        // test, so the result is kept in bound for the test to assert. Giving another loopback
        // address makes two peers look like two machines.
        explicit LoopbackPeer (const juce::String& address = "127.0.0.1")  { bound = socket.bindToPort (0, address); }

        // An empty string stands for a timeout, a socket error or an empty datagram alike, so a
        // comparison with expected text fails instead of blocking for ever.
        juce::String receive (int timeoutMs = 5000)
        {
            if (socket.waitUntilReady (true, timeoutMs) != 1)
                return {};

            // A datagram longer than this would be cut off, as one read takes one datagram.
            char buffer[4096];
            juce::String address;
            int port = 0;
            const auto n = socket.read (buffer, (int) sizeof (buffer), false, address, port);
            return n > 0 ? juce::String::fromUTF8 (buffer, n) : juce::String();
        }

        /** Everything already received, without waiting beyond what is there. */
        juce::StringArray drain()
        {
            juce::StringArray got;
            // Ends at the first 50 ms in which nothing arrives. The inner receive gets a timeout
            // of 0 because this wait has already seen a datagram.
            while (socket.waitUntilReady (true, 50) == 1)
                got.add (receive (0));
            return got;
        }

        void send (int port, const juce::String& text)
        {
            // Sent from the bound socket, so the receiver sees this peer's address as the source.
            // The length is in bytes, which for UTF-8 can exceed the number of characters.
            socket.write ("127.0.0.1", port, text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        }

        juce::DatagramSocket socket;
        bool bound = false;
    };

    // Written out by hand, without counter or signature, so it suits only a discovery without a
    // secret. The arguments are not escaped and must hold no XML special characters. The fixed
    // name "n" is what one test replaces to recognise a later message.
    juce::String identityOf (const juce::String& id, const juce::String& status = "Standalone", int code = 0)
    {
        return "<VelmoraRedundancy id=\"" + id + "\" name=\"n\" port=\"54152\" protocol=\"1\" messageType=\"idMessage\""
               " status=\"" + status + "\" statusCode=\"" + juce::String (code) + "\"/>";
    }

    // Counts texts, not occurrences: a text holding the part twice adds one.
    int countContaining (const juce::StringArray& texts, const juce::String& part)
    {
        int n = 0;
        for (auto& t : texts)
            n += t.contains (part) ? 1 : 0;
        return n;
    }

    struct DiscoveryFixture : public ::testing::Test
    {
        DiscoveryFixture()  { make ({}); }

        // Replaces the discovery with a new, unstarted one with an empty list. Callbacks,
        // providers set by a test and the bound port belong to the old object, so a test calls
        // this first, then sets its callbacks, then starts.
        void make (const juce::String& secret)
        {
            // The old broadcaster is about to be destroyed by the assignment below. On the call
            // from the constructor there is none yet.
            if (discovery != nullptr)
                discovery->removeChangeListener (&changes);

            TarnwickNetworkDiscovery::Config config;
            config.sharedSecret = secret;
            config.listenPort = 0;
            config.bindAddress = "127.0.0.1";
            // Everything the discovery sends lands in the peer's socket, where the tests read it.
            // The peer is a member and so is already bound here.
            config.destinationPort = peer.socket.getBoundPort();
            config.broadcastAddresses = { "127.0.0.1" };
            // Small limits let a few datagrams reach them: 20 waiting ones need at least three
            // ticks (8 + 8 + 4), and a fifth peer finds the list full.
            config.maxDatagramsPerTick = 8;
            config.maxPeers = 4;

            discovery = std::make_unique<TarnwickNetworkDiscovery> (config, "SELF", "self-host");
            discovery->setProtocol (1);
            discovery->statusTextProvider = [] { return juce::String ("Primary"); };
            discovery->statusCodeProvider = [] { return 1; };
            // Reads the member at each call, so a test moves time by assigning to it, even after
            // the start.
            discovery->clock = [this] { return now; };
            discovery->addChangeListener (&changes);
        }

        ~DiscoveryFixture() override    { discovery->removeChangeListener (&changes); }

        /** Starts, then drives the ticks by hand so each test controls them. */
        void startManual()
        {
            // Starting binds the socket and stopping ends the automatic ticks; the socket has to
            // stay bound afterwards, which the assertion checks.
            discovery->start();
            discovery->stop();
            ASSERT_TRUE (discovery->isBound());
        }

        int port() const                { return discovery->getBoundPort(); }

        /** Ticks until the condition holds: a datagram on loopback may need a moment to arrive. */
        bool tickUntil (const std::function<bool()>& condition)
        {
            // The condition is tested before the first tick, so one that already holds causes no
            // tick, and again after the last. A condition that never holds ends after 200 ticks
            // with false.
            for (int i = 0; i < 200 && ! condition(); ++i)
            {
                peer.socket.waitUntilReady (true, 10);
                discovery->timerCallback();
            }
            return condition();
        }

        int takeChanges()
        {
            // Change messages are delivered asynchronously and several pending ones merge into
            // one, so the queue is emptied before the count is read and set back to 0. The result
            // is the number of callbacks since the last call, not of single changes.
            deliverPendingMessages();
            return std::exchange (changes.count, 0);
        }

        struct Counter : public juce::ChangeListener
        {
            void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
            int count = 0;
        };

        LoopbackPeer peer;
        Counter changes;
        // Milliseconds, moved only by the tests. It is large enough that a time a minute earlier
        // is still positive: 100000 - 60000 = 40000.
        juce::int64 now = 100000;
        // Declared last and so destroyed first, while the peer, the listener and the clock value
        // it refers to still exist.
        std::unique_ptr<TarnwickNetworkDiscovery> discovery;
    };
}

TEST_F (DiscoveryFixture, StartGreetsElevenTimesAndAnnouncesItselfEverySecondTick)
{
    ASSERT_TRUE (peer.bound);
    startManual();

    auto first = peer.receive();
    EXPECT_EQ (first, "TarnwickHello");
    // The port attribute is expected to read 54152 although this discovery listens on a port the
    // system chose, so it does not tell the bound port.
    EXPECT_EQ (peer.receive(), "<VelmoraRedundancy id=\"SELF\" name=\"self-host\" port=\"54152\" protocol=\"1\""
                               " messageType=\"idMessage\" status=\"Primary\" statusCode=\"1\"/>");

    juce::StringArray sent;
    // 14 ticks go four beyond the ten that carry a greeting, so a greeting that never stopped
    // would show up in the count. The identities come to 14 / 2 = 7.
    for (int tick = 0; tick < 14; ++tick)
    {
        discovery->timerCallback();
        sent.addArray (peer.drain());
    }

    EXPECT_EQ (countContaining (sent, "TarnwickHello"), 10) << "10 more after the first";
    EXPECT_EQ (countContaining (sent, "idMessage"), 7) << "on every second tick";
}

TEST_F (DiscoveryFixture, PeersAreListedWithChangesAndGoOfflineAfterThreeSeconds)
{
    startManual();
    peer.drain();

    // Its status code differs from the default 0, so the check below proves that the code was read
    // from the message.
    peer.send (port(), identityOf ("PEER", "Idle Backup", 2));
    ASSERT_TRUE (tickUntil ([this] { return discovery->getDevices().size() == 1; }));
    EXPECT_EQ (takeChanges(), 1);

    const auto device = discovery->getDevices()[0];
    EXPECT_EQ (device.id, "PEER");
    EXPECT_EQ (device.statusCode, 2);
    EXPECT_EQ (device.address, juce::IPAddress ("127.0.0.1"));
    EXPECT_EQ (device.port, peer.socket.getBoundPort());
    EXPECT_TRUE (device.online);

    // The peer was heard at 100000. At 102999 it still counts as online; the next step to 103000
    // shows that the limit itself already means offline.
    now += 2999;
    discovery->timerCallback();
    EXPECT_TRUE (discovery->getDevices()[0].online);

    now += 1;
    discovery->timerCallback();
    EXPECT_FALSE (discovery->getDevices()[0].online);
    EXPECT_EQ (takeChanges(), 1);

    // The same identity as before, so coming back online is the only difference that can cause a
    // change message.
    peer.send (port(), identityOf ("PEER", "Idle Backup", 2));
    ASSERT_TRUE (tickUntil ([this] { return discovery->getDevices()[0].online; }));
    EXPECT_EQ (takeChanges(), 1) << "back from offline";
}

TEST_F (DiscoveryFixture, AFloodIsReadInBoundedTicksWithoutLossAndThePeerListIsCapped)
{
    startManual();
    peer.drain();

    int words = 0;
    discovery->messageCallback = [&] (const juce::String&, const NetworkDevice&) { ++words; };

    for (int i = 0; i < 20; ++i)
        peer.send (port(), "<VelmoraRedundancy id=\"F\" protocol=\"1\" messageType=\"generic\" messageData=\"w\"/>");

    // A tick may find nothing yet, hence the generous 200 rounds; the loop stops as soon as all 20
    // words are in.
    for (int tick = 0; tick < 200 && words < 20; ++tick)
    {
        const auto before = words;
        peer.socket.waitUntilReady (true, 10);
        discovery->timerCallback();
        EXPECT_LE (words - before, 8) << "one tick reads at most its share";
    }

    EXPECT_EQ (words, 20) << "the rest waits for the next ticks";

    for (int i = 0; i < 40; ++i)
        peer.send (port(), identityOf ("FORGED" + juce::String (i)));

    // Ten ticks can read 80 datagrams, twice what was sent, so it is the cap and not the reading
    // share that holds the list at 4.
    for (int tick = 0; tick < 10; ++tick)
        discovery->timerCallback();

    EXPECT_EQ (discovery->getDevices().size(), 4) << "the list stops at its cap";
}

TEST_F (DiscoveryFixture, ABurstOfMadeUpIdsKeepsNoPartnerOutAndItsPlacesAreFreeAgainOnceSilentWhileThePartnerStays)
{
    for (const auto manyAddresses : { false, true })
    {
        SCOPED_TRACE (manyAddresses ? "from many addresses" : "from one address");
        // A new discovery gives the second round an empty list. The provider is set after this,
        // since it would be lost with the old object.
        make ({});
        now = 100000;
        discovery->partnerIdProvider = [] { return juce::String ("PARTNER"); };
        startManual();
        peer.drain();

        // Before the partner starts, four times as many made-up ids as the list holds.
        std::vector<std::unique_ptr<LoopbackPeer>> strangers;

        for (int i = 0; i < 16; ++i)
        {
            strangers.push_back (std::make_unique<LoopbackPeer> (manyAddresses ? "127.0.0." + juce::String (10 + i) : "127.0.0.1"));
            ASSERT_TRUE (strangers.back()->bound);
            strangers.back()->send (port(), identityOf ("MADEUP" + juce::String (i)));
        }

        // Answers whether the id is online, not merely in the list: an entry gone offline gives
        // false too.
        auto listed = [this] (const juce::String& id) {
            for (auto& device : discovery->getDevices())
                if (device.id == id)
                    return device.online;
            return false;
        };

        // Read in order: once the last is, all are.
        strangers.front()->send (port(), identityOf ("MADEUP0", "Idle Backup", 2));
        // MADEUP0 was sent first and holds the first place. Its code changes from 0 to 2 only with
        // this last message, so by then the other made-up ids have been read.
        ASSERT_TRUE (tickUntil ([this] { return discovery->getDevices()[0].statusCode == 2; }));
        EXPECT_EQ (discovery->getDevices().size(), 4);

        peer.send (port(), identityOf ("PARTNER", "Primary", 1));
        // The size stays at 4 afterwards, so a made-up entry gave way to the partner although it
        // still counted as online.
        ASSERT_TRUE (tickUntil ([&] { return listed ("PARTNER"); })) << "the partner finds its place";
        EXPECT_EQ (discovery->getDevices().size(), 4);

        // Another newcomer waits while the made-up ids count as heard.
        peer.send (port(), identityOf ("LATE"));
        peer.send (port(), identityOf ("PARTNER", "Primary", 1).replace ("name=\"n\"", "name=\"renamed\""));
        // The partner was added last and is found at the end of the list. Its new name was sent
        // after LATE from the same socket, so LATE has been read and refused by now.
        ASSERT_TRUE (tickUntil ([this] { return discovery->getDevices().getLast().name == "renamed"; }));
        EXPECT_FALSE (listed ("LATE"));

        // Every entry has now been silent long enough to be offline, the partner included, so LATE
        // must get a place without taking the partner's.
        now += PeerList::offlineAfterMs;
        discovery->timerCallback();
        peer.send (port(), identityOf ("LATE"));
        EXPECT_TRUE (tickUntil ([&] { return listed ("LATE"); })) << "in the place of a made-up id gone offline";

        // Counted from 100000, when the made-up ids and the partner were last heard. LATE was
        // heard later, by offlineAfterMs, and is therefore not due to be forgotten yet.
        now = 100000 + PeerList::forgetAfterMs;
        discovery->timerCallback();
        ASSERT_EQ (discovery->getDevices().size(), 2) << "the made-up ids are forgotten";
        EXPECT_EQ (discovery->getDevices()[0].id, "PARTNER") << "the silent partner stays listed";
        EXPECT_FALSE (discovery->getDevices()[0].online);
        EXPECT_EQ (discovery->getDevices()[1].id, "LATE");
        EXPECT_GE (takeChanges(), 1);
    }
}

TEST_F (DiscoveryFixture, ManyGreetingsInOneTickGetOneAnswerAndOwnEchoesAreNoPeers)
{
    startManual();
    peer.drain();

    // Five greetings and the two identities after them make 7 datagrams, which fit into one tick's
    // share of 8.
    for (int i = 0; i < 5; ++i)
        peer.send (port(), "TarnwickHello");

    // Its own identity, looped back, must not list itself.
    peer.send (port(), identityOf ("SELF"));
    peer.send (port(), identityOf ("LAST"));
    // Had the discovery listed itself, SELF would have satisfied this size; the id check at the
    // end tells the two apart.
    ASSERT_TRUE (tickUntil ([this] { return discovery->getDevices().size() == 1; }));

    const auto sent = peer.drain();
    EXPECT_GE (countContaining (sent, "idMessage"), 1);
    EXPECT_LE (countContaining (sent, "idMessage"), 3) << "one answer per tick, plus the periodic ones";
    EXPECT_EQ (discovery->getDevices()[0].id, "LAST");
}

TEST_F (DiscoveryFixture, ControlWordsReachTheOwnerAndGoToOnePeer)
{
    startManual();
    peer.drain();

    juce::String word;
    NetworkDevice from;
    discovery->messageCallback = [&] (const juce::String& w, const NetworkDevice& d) { word = w; from = d; };

    peer.send (port(), "<VelmoraRedundancy id=\"STRANGER\" protocol=\"1\" messageType=\"generic\" messageData=\"AreYouThere\"/>");
    ASSERT_TRUE (tickUntil ([&] { return word.isNotEmpty(); }));
    EXPECT_EQ (word, "AreYouThere");
    EXPECT_EQ (from.id, "STRANGER");
    EXPECT_TRUE (discovery->getDevices().isEmpty()) << "a control word does not list its sender";

    // Clears what the ticks above sent, so the next datagram received is the control word. No tick
    // runs in between that could add another.
    peer.drain();
    discovery->sendControl (juce::IPAddress ("127.0.0.1"), "IAmHere");
    const auto answer = peer.receive();
    EXPECT_TRUE (answer.contains ("messageType=\"generic\"")) << answer;
    EXPECT_TRUE (answer.contains ("messageData=\"IAmHere\"")) << answer;
}

TEST_F (DiscoveryFixture, NoOtherProgramCanBindItsPortAndTakeThePeersDatagrams)
{
    startManual();

    // The framework's sockets ask for a shared port: the thief's would be granted, on the same address
    // or on every address, were the port not held alone.
    juce::DatagramSocket sameAddress, everyAddress;
    EXPECT_FALSE (sameAddress.bindToPort (port(), "127.0.0.1"));
    EXPECT_FALSE (everyAddress.bindToPort (port()));
}

TEST_F (DiscoveryFixture, WithASecretOnlyFreshSignedMessagesAreTaken)
{
    const juce::String secret ("stage secret");
    make (secret);
    startManual();
    peer.drain();

    const MessageAuthenticator auth (secret);
    // A null word builds an identity, any other a control word. The counter is the caller's, so
    // that a correctly signed but old message can be made.
    auto signedMessage = [&] (juce::int64 counter, const juce::String* word)
    {
        DiscoveryDatagram::Sender self;
        self.id = "PEER";
        self.name = "peer-host";
        self.statusCode = 1;
        self.counter = counter;
        const auto datagram = word != nullptr ? DiscoveryDatagram::buildControl (self, *word, auth)
                                              : DiscoveryDatagram::buildIdentity (self, auth);
        return datagram.toString();
    };

    juce::StringArray words;
    discovery->messageCallback = [&] (const juce::String& w, const NetworkDevice&) { words.add (w); };

    // Each case is followed by a fresh identity of a marker, read after it: once the marker shows the
    // new state, the case was handled.
    int marker = 0;
    // Each marker carries a counter one higher than the last, so it is newer than the marker
    // before it, and a status code that no earlier marker had. False means the marker never showed
    // up, and the case then proves nothing.
    auto handled = [&] (const juce::String& text)
    {
        peer.send (port(), text);
        DiscoveryDatagram::Sender self;
        self.id = "MARKER";
        self.statusCode = ++marker;
        self.counter = marker;
        peer.send (port(), DiscoveryDatagram::buildIdentity (self, auth).toString());
        return tickUntil ([&] {
            for (auto& device : discovery->getDevices())
                if (device.id == "MARKER" && device.statusCode == marker)
                    return true;
            return false;
        });
    };

    // Kept as text to be sent a second time at the end, unchanged and with its valid signature.
    const auto identity = signedMessage (now, nullptr);
    ASSERT_TRUE (handled (identity));
    ASSERT_EQ (discovery->getDevices()[0].id, "PEER");

    const auto leaving = RedundancyWords::primaryLeaving;
    struct Case { juce::int64 counter; juce::int64 delayMs; bool taken; const char* why; };
    // The counters are fixed here, while the clock reads 100000: 40000, 100000, 100500, 100500,
    // 100600 and 125000. The delays are added later in the loop, so the fifth is sent at 120000,
    // when its counter is 19400 behind, and the sixth at the same time with a counter ahead of the
    // clock. The second case is refused although only an identity had used 100000, so identities
    // and words share one count.
    const Case cases[] = {
        { now - 60000, 0, false, "recorded before the newest message taken" },
        { now, 0, false, "no newer than the newest message taken" },
        { now + 500, 0, true, "fresh" },
        { now + 500, 0, false, "the same word again" },
        { now + 600, 20000, false, "held back for twenty seconds" },
        { now + 25000, 0, true, "sent now" },
    };

    for (auto& c : cases)
    {
        words.clear();
        now += c.delayMs;
        ASSERT_TRUE (handled (signedMessage (c.counter, &leaving)));
        // The marker is an identity and adds no word, so the count comes from the case alone.
        EXPECT_EQ (words.size(), c.taken ? 1 : 0) << c.why;
    }

    // Replayed once the peer has gone offline, its old identity does not bring it back.
    now += 3000;
    discovery->timerCallback();
    ASSERT_FALSE (discovery->getDevices()[0].online);
    // Its counter of 100000 lies below the 125000 of the last word taken, so a valid signature is
    // not enough.
    ASSERT_TRUE (handled (identity));
    EXPECT_FALSE (discovery->getDevices()[0].online);

    // Its own messages count upwards from the clock.
    peer.drain();
    discovery->sendIdMessage();
    discovery->sendIdMessage();
    // The two declarations are carried out from left to right, so first holds the earlier
    // datagram.
    const auto first = peer.receive(), second = peer.receive();
    const auto counterOf = [] (const juce::String& text)
    {
        return text.fromFirstOccurrenceOf ("counter=\"", false, false).upToFirstOccurrenceOf ("\"", false, false).getLargeIntValue();
    };
    EXPECT_GE (counterOf (first), now);
    // The clock stood still between the two sends, so the count has to advance by itself and not
    // repeat the clock's value.
    EXPECT_EQ (counterOf (second), counterOf (first) + 1);
}

TEST_F (DiscoveryFixture, WithoutASecretAnotherAddressSpeakingInAPeersNameChangesNothingAndWritesNothingToTheLog)
{
    // Created before the discovery starts, so that lines logged while it runs are caught too.
    redundancytest::LogCapture log;
    LoopbackPeer impostor ("127.0.0.2");
    ASSERT_TRUE (impostor.bound) << "127.0.0.2 is on loopback";
    startManual();
    peer.drain();

    juce::StringArray words;
    // The sender's address is stored with the word, which lets the check further down tell the
    // peer's ForceResync from the impostor's identical one.
    discovery->messageCallback = [&] (const juce::String& w, const NetworkDevice& from) { words.add (w + " " + from.address.toString()); };

    // A device with an empty id means that the id is not listed.
    auto listed = [this] (const juce::String& id) -> NetworkDevice {
        for (auto& device : discovery->getDevices())
            if (device.id == id)
                return device;
        return {};
    };

    peer.send (port(), identityOf ("PEER", "Primary", 1));
    ASSERT_TRUE (tickUntil ([&] { return listed ("PEER").id.isNotEmpty(); }));

    // The impostor names the peer again and again, and speaks in its own name too; what the peer sends
    // afterwards is read after all of it.
    for (int i = 0; i < 5; ++i)
    {
        impostor.send (port(), identityOf ("PEER", "Idle Backup", 2));
        impostor.send (port(), "<VelmoraRedundancy id=\"PEER\" protocol=\"1\" messageType=\"generic\" messageData=\"ForceResync\"/>");
    }

    impostor.send (port(), identityOf ("IMPOSTOR"));
    // The impostor sent 11 datagrams and this is the twelfth, more than one tick's share of 8, so
    // reaching it takes at least two ticks.
    peer.send (port(), identityOf ("MARKER"));
    ASSERT_TRUE (tickUntil ([&] { return listed ("MARKER").id.isNotEmpty(); }));

    EXPECT_EQ (listed ("PEER").address, juce::IPAddress ("127.0.0.1"));
    EXPECT_EQ (listed ("PEER").statusCode, 1);
    EXPECT_EQ (listed ("IMPOSTOR").address, juce::IPAddress ("127.0.0.2")) << "in its own name it is a peer like any other";
    EXPECT_TRUE (words.isEmpty()) << words.joinIntoString (", ");
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    // The peer's own words still come through.
    peer.send (port(), "<VelmoraRedundancy id=\"PEER\" protocol=\"1\" messageType=\"generic\" messageData=\"ForceResync\"/>");
    ASSERT_TRUE (tickUntil ([&] { return ! words.isEmpty(); }));
    EXPECT_EQ (words[0], "ForceResync 127.0.0.1");

    // Silent at its address for three seconds, the peer is taken where it speaks now.
    now += 3000;
    // The clock is now 3000 ms past the peer's last message, the same limit at which a peer goes
    // offline. The message is the one that was ignored before; only the silence has changed.
    impostor.send (port(), identityOf ("PEER", "Idle Backup", 2));
    ASSERT_TRUE (tickUntil ([&] { return listed ("PEER").address == juce::IPAddress ("127.0.0.2"); }));
    EXPECT_TRUE (listed ("PEER").online);
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

TEST_F (DiscoveryFixture, WithASecretASignedIdentityMovesItsPeerAtOnce)
{
    const juce::String secret ("stage secret");
    make (secret);
    LoopbackPeer moved ("127.0.0.2");
    ASSERT_TRUE (moved.bound) << "127.0.0.2 is on loopback";
    startManual();

    DiscoveryDatagram::Sender self;
    self.id = "PEER";
    self.counter = now;
    peer.send (port(), DiscoveryDatagram::buildIdentity (self, MessageAuthenticator (secret)).toString());
    ASSERT_TRUE (tickUntil ([this] { return discovery->getDevices().size() == 1; }));

    // The clock does not move in this test, so the move cannot come from the peer's silence. The
    // counter must still rise by one, or the message would be refused as no newer than the last.
    self.counter = now + 1;
    moved.send (port(), DiscoveryDatagram::buildIdentity (self, MessageAuthenticator (secret)).toString());
    EXPECT_TRUE (tickUntil ([this] { return discovery->getDevices()[0].address == juce::IPAddress ("127.0.0.2"); }));
}

TEST (TarnwickNetworkDiscoveryTest, NarrowedToOneAddressItHearsThatNetworksBroadcastsAndSpeaksFromThatAddress)
{
    // sentTo is where the probe goes, and heard tells whether a discovery narrowed to bindAddress
    // should list its sender.
    struct Case { const char* bindAddress; const char* sentTo; bool heard; const char* why; };
    const Case cases[] = {
        { "127.0.0.1", "127.255.255.255", true, "a broadcast on its interface, which a socket bound to the address never gets" },
        { "127.0.0.1", "127.0.0.1", true, "sent to the address itself" },
        { "127.0.0.2", "127.0.0.2", true, "sent to the address itself" },
        { "127.0.0.2", "127.0.0.1", false, "sent to another address, on no interface the chosen address names" },
    };

    for (const auto& c : cases)
    {
        LoopbackPeer peer;
        ASSERT_TRUE (peer.bound);

        TarnwickNetworkDiscovery::Config config;
        config.listenPort = 0;
        config.bindAddress = c.bindAddress;
        config.destinationPort = peer.socket.getBoundPort();
        config.broadcastAddresses = { "127.0.0.1" };
        TarnwickNetworkDiscovery discovery (config, "SELF", "self-host");
        discovery.start();
        discovery.stop();
        ASSERT_TRUE (discovery.isBound()) << c.bindAddress << ": " << discovery.getBindError();

        // The argument enables broadcasting, without which the system refuses to send to
        // 127.255.255.255.
        juce::DatagramSocket sender (true);
        juce::String from;
        int fromPort = 0;
        char greeting[64];
        ASSERT_EQ (peer.socket.waitUntilReady (true, 5000), 1) << c.bindAddress;
        // The greeting's text does not matter here; the read is done for the source address it
        // fills in.
        ASSERT_GT (peer.socket.read (greeting, (int) sizeof (greeting), true, from, fromPort), 0);
        EXPECT_EQ (from, c.bindAddress) << "peers take the source for this machine's address";

        const auto probe = identityOf ("PROBE"), later = identityOf ("LATER");
        sender.write (c.sentTo, discovery.getBoundPort(), probe.toRawUTF8(), (int) probe.getNumBytesAsUTF8());
        // Sent second and to an address that must be heard in every case, it marks the point by
        // which the probe would have been read.
        sender.write (c.bindAddress, discovery.getBoundPort(), later.toRawUTF8(), (int) later.getNumBytesAsUTF8());

        auto heard = [&discovery] (const juce::String& id) {
            for (auto& device : discovery.getDevices())
                if (device.id == id)
                    return true;
            return false;
        };

        // What came before the one sent to its own address has been read once that one is.
        for (int i = 0; i < 200 && ! heard ("LATER"); ++i)
        {
            // No test clock is set here, so real time passes between the ticks, at least 10 ms
            // each.
            juce::Thread::sleep (10);
            discovery.timerCallback();
        }

        // Has to hold first: without it, a missing probe could just mean that nothing had been
        // read yet.
        ASSERT_TRUE (heard ("LATER")) << c.bindAddress;
        EXPECT_EQ (heard ("PROBE"), c.heard) << c.bindAddress << " from " << c.sentTo << ": " << c.why;
    }
}
