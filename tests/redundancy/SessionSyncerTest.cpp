/*
 * Runs two session syncers in one process over a loopback link and checks what the backup's model
 * receives from the primary. Data starts in a fake primary model, is queued or read by the
 * primary's syncer, crosses the link and ends in lists kept by the backup's fake model, which the
 * tests compare as joined strings. Some tests replace the primary with a bare link, so that they
 * choose the sequence numbers and raw bytes themselves. Delivery needs the message loop, so a test
 * waits by dispatching messages until a count is reached and only then compares.
 */
#include "redundancy/SessionSyncer.h"
#include "app/DispatchMessages.h"
#include "app/MirroringIDs.h"
#include "app/ForeignNames.h"

#include <gtest/gtest.h>

using velmora::test::dispatchMessagesUntil;
using velmora::test::ForeignNames;

namespace
{
    // Upper limit in milliseconds for a single wait. A wait that runs out makes the surrounding
    // ASSERT_TRUE fail instead of hanging the test.
    constexpr int sessionSyncerWaitMs = 20000;

    // Serves both ends: a primary reads the project and transport from it, a backup writes what it
    // receives into it. The lists are never cleared, so counts and indexes run from the start of a
    // test, across reconnections too.
    struct FakeModel : public SessionSyncer::Model
    {
        bool isLoadingProject() override    { return loading; }

        juce::ValueTree writeProject() override
        {
            juce::ValueTree project (MirroringIDs::projectData);
            project.setProperty ("name", projectName, nullptr);
            return project;
        }

        juce::ValueTree readTransport() override
        {
            juce::ValueTree transport (MirroringIDs::transport);
            transport.setProperty ("tempo", tempo, nullptr);
            transport.setProperty ("playing", false, nullptr);
            transport.setProperty ("tsNum", 4, nullptr);
            transport.setProperty ("tsDen", 4, nullptr);
            return transport;
        }

        void applyMessage (const MirroringEnvelope::Message& message) override
        {
            // The three lists grow together, so one index gives the kind, sequence number and
            // payload of the same message.
            applied.add (message.kind.toString());
            seqs.push_back (message.seq);
            payloads.push_back (message.payload);
        }

        void staleMessageRefused (juce::int64 seq, juce::int64 lastSeq) override
        {
            // A message numbered 5 arriving after 10 is recorded as "5<=10", the form the tests
            // compare against.
            refused.add (juce::String (seq) + "<=" + juce::String (lastSeq));
        }

        void fullProjectSent (juce::int64 numBytes, bool fitted) override
        {
            sentProjects.add (juce::String (numBytes) + (fitted ? " sent" : " too large"));
        }

        bool loading = false;
        juce::String projectName { "Show" };
        double tempo = 120.0;
        juce::StringArray applied, refused, sentProjects;
        std::vector<juce::int64> seqs;
        std::vector<juce::ValueTree> payloads;
    };

    // With port 0 the system picks a free port, so several syncers can listen at once. The port
    // actually in use must then be read back with getListeningPort().
    SessionSyncer::Config sessionSyncerLoopback (int port = 0)
    {
        SessionSyncer::Config config;
        config.port = port;
        config.bindAddress = "127.0.0.1";
        return config;
    }

    // A real primary and a real backup. The models are declared before the syncers that are built
    // on them, so they exist first and are destroyed last.
    struct SyncedPair
    {
        SyncedPair()
        {
            primary.setActive (true);
            primary.startServer (juce::IPAddress ("127.0.0.1"));
            // The primary must already be listening here, because the backup's configuration takes
            // the port the system gave it.
            backup = std::make_unique<SessionSyncer> (backupModel, sessionSyncerLoopback (primary.getListeningPort()));
            backup->setActive (true);
            backup->connectAsBackup ("127.0.0.1");
        }

        // n is the total since the pair was made, not the number of new messages. More than n may
        // have arrived on return, so callers still compare the whole list.
        bool waitForApplied (int n)
        {
            return dispatchMessagesUntil ([this, n] { return backupModel.applied.size() >= n; }, sessionSyncerWaitMs);
        }

        FakeModel primaryModel, backupModel;
        SessionSyncer primary { primaryModel, sessionSyncerLoopback() };
        std::unique_ptr<SessionSyncer> backup;
    };

    juce::ValueTree processorState (int id, double gain)
    {
        juce::ValueTree state (MirroringIDs::processorState);
        state.setProperty ("id", (juce::int64) id, nullptr);
        state.setProperty ("outGain", gain, nullptr);
        return state;
    }

    /** A backup whose primary's end is the test's own: it sends recorded, out-of-order or forged
        frames. */
    struct ForgedPrimary
    {
        ForgedPrimary()
        {
            // Listens on a port chosen by the system, then keeps its number, as the backup's
            // configuration is fixed to it for the life of this object.
            link.listen (0, "127.0.0.1", juce::IPAddress ("127.0.0.1"));
            port = link.getListeningPort();
            backup = std::make_unique<SessionSyncer> (backupModel, sessionSyncerLoopback (port));
            backup->setActive (true);
        }

        // Can be called again after the link was closed. On the first call the listener from the
        // constructor is still open and listen() is skipped; later it is reopened on the same
        // port, the only one the backup knows.
        bool connect()
        {
            if (! link.isConnected() && link.getListeningPort() != port
                 && ! link.listen (port, "127.0.0.1", juce::IPAddress ("127.0.0.1")))
                return false;

            backup->connectAsBackup ("127.0.0.1");
            return dispatchMessagesUntil ([&] { return link.isConnected() && backup->isConnected(); }, sessionSyncerWaitMs);
        }

        bool send (const juce::MemoryBlock& bytes)     { return link.send (bytes.getData(), bytes.getSize()); }

        // The link needs a listener, but these tests look only at the backup's model, so whatever
        // comes back over the link is dropped.
        struct Silent : public MirroringLink::Listener
        {
            void linkConnected() override {}
            void linkLost() override {}
            void linkMessageReceived (const juce::MemoryBlock&) override {}
        } silent;

        MirroringLink link { silent };
        int port = 0;
        FakeModel backupModel;
        std::unique_ptr<SessionSyncer> backup;
    };
}

TEST (SessionSyncerTest, ANewBackupGetsTheProjectThenTheTransport)
{
    SyncedPair pair;
    ASSERT_TRUE (pair.waitForApplied (2));

    EXPECT_EQ (pair.backupModel.applied.joinIntoString (" "), "ProjectData Transport");
    EXPECT_EQ (pair.backupModel.payloads[0]["name"].toString(), "Show");
    EXPECT_EQ ((double) pair.backupModel.payloads[1]["tempo"], 120.0);
    EXPECT_LT (pair.backupModel.seqs[0], pair.backupModel.seqs[1]);
    EXPECT_TRUE (pair.primary.isConnected());
    EXPECT_TRUE (pair.backup->isConnected());
}

TEST (SessionSyncerTest, ChangesBetweenFlushesGoOutOncePerKeyWithTheLatestValues)
{
    SyncedPair pair;
    ASSERT_TRUE (pair.waitForApplied (2));

    // The gains run from 0.02 to 1.0 under the single key "7". One message is expected for all
    // fifty, carrying the last value, 50 / 50.0 = 1.0.
    for (int i = 1; i <= 50; ++i)
        pair.primary.queueMessage (MirroringIDs::processorState, "7", processorState (7, i / 50.0));

    pair.primary.queueMessage (MirroringIDs::processorState, "8", processorState (8, 0.5));
    pair.primary.sendTransport();    // unchanged: nothing
    pair.primaryModel.tempo = 90.0;
    pair.primary.sendTransport();

    // Five is the first two, one for key "7", one for key "8" and one transport. Pending messages
    // are delivered next, so that a surplus one would show in the list.
    ASSERT_TRUE (pair.waitForApplied (5));
    EXPECT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_EQ (pair.backupModel.applied.joinIntoString (" "),
               "ProjectData Transport ProcessorState ProcessorState Transport");
    EXPECT_EQ ((double) pair.backupModel.payloads[2]["outGain"], 1.0);
    EXPECT_EQ ((juce::int64) pair.backupModel.payloads[3]["id"], 8);
    EXPECT_EQ ((double) pair.backupModel.payloads[4]["tempo"], 90.0);

    for (size_t i = 1; i < pair.backupModel.seqs.size(); ++i)
        EXPECT_GT (pair.backupModel.seqs[i], pair.backupModel.seqs[i - 1]);
}

TEST (SessionSyncerTest, ABurstOfRefreshRequestsSendsOneProject)
{
    SyncedPair pair;
    ASSERT_TRUE (pair.waitForApplied (2));

    pair.primaryModel.projectName = "Second act";
    for (int i = 0; i < 5; ++i)
        pair.primary.refreshProject();

    ASSERT_TRUE (pair.waitForApplied (3));
    // Queued directly because the transport has not changed, and sendTransport() sends nothing
    // then. A second project from the burst would take fourth place and break the expected list.
    pair.primary.queueMessage (MirroringIDs::transport, {}, pair.primaryModel.readTransport());
    ASSERT_TRUE (pair.waitForApplied (4)) << "a later message marks the end of what the refresh sent";

    EXPECT_EQ (pair.backupModel.applied.joinIntoString (" "), "ProjectData Transport ProjectData Transport");
    EXPECT_EQ (pair.backupModel.payloads[2]["name"].toString(), "Second act");
}

TEST (SessionSyncerTest, ModelChangesDuringALoadAreNotSentAndAnInactiveBackupDisconnects)
{
    SyncedPair pair;
    ASSERT_TRUE (pair.waitForApplied (2));

    pair.primaryModel.loading = true;
    pair.primaryModel.tempo = 100.0;
    // Called while the model reports a load, so tempo 100 is not sent, nor is it made up for when
    // the flag clears. The processor state queued directly on the next line does go out, as the
    // expected list shows.
    pair.primary.sendTransport();
    pair.primary.queueMessage (MirroringIDs::processorState, "1", processorState (1, 0.3));
    pair.primaryModel.loading = false;

    pair.primary.queueMessage (MirroringIDs::nextCue, {}, juce::ValueTree (MirroringIDs::nextCue));
    ASSERT_TRUE (pair.waitForApplied (4));
    EXPECT_EQ (pair.backupModel.applied.joinIntoString (" "), "ProjectData Transport ProcessorState NextCue");

    // The backup's own end is down as soon as the call returns, while the primary learns of it
    // only through dispatched messages, hence the wait.
    pair.backup->setActive (false);
    EXPECT_FALSE (pair.backup->isConnected());
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! pair.primary.isConnected(); }, sessionSyncerWaitMs));
}

TEST (SessionSyncerTest, ABackupRefusesEveryMessageNotNewerThanTheLastOnItsLinkAndANewLinkStartsANewCount)
{
    ForgedPrimary primary;
    auto& fakePrimary = primary.link;
    auto& backupModel = primary.backupModel;
    auto connect = [&] { return primary.connect(); };

    auto project = [] (const juce::String& name)
    {
        juce::ValueTree tree (MirroringIDs::projectData);
        tree.setProperty ("name", name, nullptr);
        return tree;
    };

    // Writes a well-formed envelope with a number of the test's choosing and puts it straight on
    // the link, with no primary syncer to number or merge it.
    auto send = [&] (juce::int64 seq, const juce::String& name)
    {
        const auto bytes = MirroringEnvelope::write (MirroringIDs::projectData, seq, project (name));
        return fakePrimary.send (bytes.getData(), bytes.getSize());
    };

    ASSERT_TRUE (connect());
    // 10 is taken as the first; 5 is older and 10 is equal, so both are refused; 11 is taken.
    // Refused messages do not move the count.
    ASSERT_TRUE (send (10, "tonight") && send (5, "last week") && send (10, "tonight again") && send (11, "encore"));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return backupModel.applied.size() == 2; }, sessionSyncerWaitMs));
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_EQ (backupModel.payloads[0]["name"].toString(), "tonight");
    EXPECT_EQ (backupModel.payloads[1]["name"].toString(), "encore");
    EXPECT_EQ (backupModel.refused.joinIntoString (" "), "5<=10 10<=10");

    // A new link (a primary that started again, its clock set back) counts from its own first message,
    // and holds to its count from there.
    fakePrimary.close();
    ASSERT_TRUE (connect());
    // 7 is below the 11 reached on the old link yet is taken, being the first on this one. Then 6
    // is refused against 7, and 8 is taken.
    ASSERT_TRUE (send (7, "restarted") && send (6, "replayed") && send (8, "tomorrow"));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return backupModel.applied.size() == 4; }, sessionSyncerWaitMs));
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_EQ (backupModel.payloads[2]["name"].toString(), "restarted");
    EXPECT_EQ (backupModel.payloads[3]["name"].toString(), "tomorrow");
    EXPECT_EQ (backupModel.refused.joinIntoString (" "), "5<=10 10<=10 6<=7");
}

TEST (SessionSyncerTest, APrimaryNumbersFromItsClockSoThatARestartedOneIsNewer)
{
    SyncedPair first;
    ASSERT_TRUE (first.waitForApplied (2));
    // Sequence numbers are on the scale of the clock in microseconds, so the milliseconds are
    // multiplied by 1000. The bound allows a minute of slack.
    EXPECT_GE (first.backupModel.seqs[0], (juce::int64) 1000 * (juce::Time::currentTimeMillis() - 60000));

    SyncedPair restarted;
    ASSERT_TRUE (restarted.waitForApplied (2));
    // Compares the second primary's first number with the last one seen from the first, so the two
    // ranges do not overlap.
    EXPECT_GT (restarted.backupModel.seqs[0], first.backupModel.seqs[1]);
}

// A frame's names enter the process-wide string pool as a project's do: frames of 60,000 names starting
// "zz" and then "aa" froze the backup 17.7 s, and a frame of 45,000 names that are not UTF-8 7.4 s.
// Each frame is now taken or refused within the bounds, and the frames after it still arrive.
TEST (SessionSyncerTest, FramesOfManyNewNamesOrOfNamesThatAreNotUtf8AreTakenOrRefusedInAMoment)
{
    ForgedPrimary primary;
    ASSERT_TRUE (primary.connect());

    // Lays out the serialised tree by hand: a root with two properties and one child, whose own
    // children carry the names. Building it from JUCE identifiers would put the names into the
    // pool this process shares with the backup before the backup read them.
    auto frame = [] (juce::int64 seq, const std::vector<std::string>& names)
    {
        velmora::test::TreeStreamBytes bytes;
        bytes.text ("SessionSyncerData").number (2).text ("TypeId").value ("ProjectData").text ("Seq").value (seq)
             .number (1).text ("ProjectData").number (0);
        ForeignNames::appendChildren (bytes, names);
        return bytes.getBytes();
    };

    const auto overlong = ForeignNames::bytesRiseWhileCharactersFall (8);

    struct Case { const char* what; std::vector<std::string> names; bool taken; };
    // The order matters: the cases share one backup and one string pool, so the second meets a
    // pool already holding the names of the first.
    const Case cases[] = {
        { "60,000 names starting zz", ForeignNames::numbered ("zz", 60000), true },
        // The backup keeps the frame before: the pool could not take 60,000 more in a moment.
        { "60,000 names starting aa", ForeignNames::numbered ("aa", 60000), false },
        { "45,000 names not UTF-8", { overlong.begin(), overlong.begin() + 45000 }, false },
    };

    juce::int64 seq = 100;

    for (const auto& c : cases)
    {
        // Taken before sending because the list keeps growing across the cases.
        const auto numApplied = primary.backupModel.applied.size();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // && evaluates left to right, so the large frame gets the lower number and seq ends as the
        // small one's: 101 and 102 in the first case.
        ASSERT_TRUE (primary.send (frame (++seq, c.names)) && primary.send (frame (++seq, {}))) << c.what;

        // The small frame after it shows that the backup has dealt with the large one.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! primary.backupModel.seqs.empty() && primary.backupModel.seqs.back() == seq; },
                                            sessionSyncerWaitMs)) << c.what;
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

        // The small frame is applied in either case, so a refused large frame leaves one new entry
        // and a taken one leaves two.
        EXPECT_EQ (primary.backupModel.applied.size() - numApplied, c.taken ? 2 : 1) << c.what;
        EXPECT_LT (elapsedMs, 8000.0) << c.what;
    }
}
