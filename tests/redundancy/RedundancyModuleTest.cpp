#include "redundancy/RedundancyModule.h"
#include "LogCapture.h"
#include "LoopbackPair.h"
#include "app/AppGlobals.h"
#include "app/DispatchMessages.h"
#include "app/MirroringIDs.h"
#include "app/RedundancyWords.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "ui/shell/RedundancyStatusComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using velmora::test::dispatchMessagesUntil;
using redundancytest::freeTcpPort;
using redundancytest::freeUdpPort;
using redundancytest::LogCapture;

namespace
{
    // Take-over alone needs three silent seconds plus the discovery's offline sweep.
    constexpr int redundancyModuleWaitMs = 30000;

    struct FakeProject : public SessionSyncer::Model
    {
        bool isLoadingProject() override            { return false; }

        juce::ValueTree writeProject() override
        {
            juce::ValueTree project (MirroringIDs::projectData);
            project.setProperty ("content", juce::MemoryBlock ((size_t) *size, true), nullptr);
            return project;
        }

        juce::ValueTree readTransport() override
        {
            juce::ValueTree transport (MirroringIDs::transport);
            transport.setProperty ("tempo", 120.0, nullptr);
            transport.setProperty ("playing", false, nullptr);
            transport.setProperty ("tsNum", 4, nullptr);
            transport.setProperty ("tsDen", 4, nullptr);
            return transport;
        }

        void applyMessage (const MirroringEnvelope::Message& message) override
        {
            applied->add (message.kind.toString());
            seqs->push_back (message.seq);
        }

        juce::Result keepCopyOfProject (juce::File& copy) override
        {
            ++*copiesAsked;
            copy = juce::File ("/kept/copy " + juce::String (*copiesAsked) + ".rack2");
            return *keepFails ? juce::Result::fail ("the disk is full") : juce::Result::ok();
        }

        std::shared_ptr<int> copiesAsked = std::make_shared<int> (0);
        std::shared_ptr<bool> keepFails = std::make_shared<bool> (false);
        std::shared_ptr<juce::StringArray> applied = std::make_shared<juce::StringArray>();
        std::shared_ptr<std::vector<juce::int64>> seqs = std::make_shared<std::vector<juce::int64>>();
        std::shared_ptr<int> size = std::make_shared<int> (0);
    };

    /** "settings.xml" of the private test home, published as the program's settings while it lives. */
    struct ScopedSettings
    {
        ScopedSettings()    { appSettings = file.get(); }
        ~ScopedSettings()   { appSettings = nullptr; file->getFile().deleteFile(); }

        std::unique_ptr<SettingsFile> file = openSettingsFile();
    };

    /** A machine on loopback that is neither of the pair: it sends words and identities in any name. */
    struct Stranger
    {
        explicit Stranger (const juce::String& address)  { socket.bindToPort (0, address); }

        void send (int port, const juce::String& id, const juce::String& type, const juce::String& word = {})
        {
            const auto text = "<VelmoraRedundancy id=\"" + id + "\" name=\"stranger\" port=\"54152\" protocol=\"1\""
                              " messageType=\"" + type + "\" status=\"Primary\" statusCode=\"1\" messageData=\"" + word + "\"/>";
            socket.write ("127.0.0.1", port, text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        }

        /** An identity message signed with the secret. */
        void sendSignedIdentity (int port, const juce::String& id, const juce::String& secret)
        {
            DiscoveryDatagram::Sender self;
            self.id = id;
            self.name = "stranger";
            self.counter = juce::Time::currentTimeMillis();
            const auto datagram = DiscoveryDatagram::buildIdentity (self, MessageAuthenticator (secret));
            socket.write ("127.0.0.1", port, datagram.getData(), (int) datagram.getSize());
        }

        juce::DatagramSocket socket { false };
    };

    /** The mirroring end of a primary that moved away: it takes every connection and, when it answers,
        sends one project on it; after that nothing more comes, though the connection stays open. */
    struct SilentPrimaryLink : public juce::Thread
    {
        explicit SilentPrimaryLink (int port, const juce::String& address = "127.0.0.1") : juce::Thread ("SilentPrimaryLink")
        {
            listening = listener.createListener (port, address);
            startThread();
        }

        ~SilentPrimaryLink() override
        {
            signalThreadShouldExit();
            listener.close();
            stopThread (4000);
        }

        void run() override
        {
            while (! threadShouldExit())
            {
                std::unique_ptr<juce::StreamingSocket> peer (listener.waitForNextConnection());

                if (peer == nullptr)
                {
                    if (! listener.isConnected())
                        return;

                    continue;
                }

                juce::StreamingSocket* answered = nullptr;
                {
                    const juce::ScopedLock sl (lock);
                    acceptedMs.push_back (juce::Time::getMillisecondCounter());
                    peers.push_back (std::move (peer));
                    answered = answering ? peers.back().get() : nullptr;
                }

                if (answered != nullptr)
                    sendProject (*answered);
            }
        }

        void sendProject (juce::StreamingSocket& peer)
        {
            const auto envelope = MirroringEnvelope::write (MirroringIDs::projectData, ++seq, juce::ValueTree (MirroringIDs::projectData));
            const auto frame = MirroringFrameCodec().encode (envelope.getData(), envelope.getSize());
            peer.write (frame.getData(), (int) frame.getSize());
        }

        /** Answers the newest connection, and from now on every new one. */
        void answer()
        {
            juce::StreamingSocket* newest = nullptr;
            {
                const juce::ScopedLock sl (lock);
                answering = true;
                newest = peers.empty() ? nullptr : peers.back().get();
            }

            if (newest != nullptr)
                sendProject (*newest);
        }

        /** The millisecond counter at each connection taken, just before its project went out. */
        std::vector<juce::uint32> accepted()
        {
            const juce::ScopedLock sl (lock);
            return acceptedMs;
        }

        juce::StreamingSocket listener;
        bool listening = false;
        juce::CriticalSection lock;
        std::vector<juce::uint32> acceptedMs;
        std::vector<std::unique_ptr<juce::StreamingSocket>> peers;
        bool answering = true;
        std::atomic<juce::int64> seq { 0 };
    };

    /** A backup that connects to a primary's mirroring port and never reads: the primary's writes stall
        once the small window and the primary's buffers are full. */
    struct StalledBackupSocket
    {
        ~StalledBackupSocket()      { if (handle >= 0) ::close (handle); }

        bool connect (int port)
        {
            handle = ::socket (AF_INET, SOCK_STREAM, 0);
            const int smallWindow = 4096;
            ::setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &smallWindow, sizeof (smallWindow));

            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons ((uint16_t) port);
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            return ::connect (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        }

        int handle = -1;
    };

    /** A primary and a backup on loopback, each with its own discovery port and both with one mirroring
        port, each naming the other as its partner. */
    struct RedundancyModulePairTest : public ::testing::Test
    {
        RedundancyModulePairTest()
        {
            redundancytest::makeLoopbackPair (primaryNetwork, backupNetwork);
        }

        void startBackup()
        {
            backup = makeModule (backupNetwork, "BACKUP", "backup-host", backupApplied, backupProjectSize, &backupSeqs);
            backupProject = lastProject;
            backup->setBackupId ("PRIMARY");
            backup->setBackupDeviceName ("primary-host");
            backup->setEnabled (true);
            backup->setRole (RedundancyModule::backup);
        }

        void startPair()
        {
            startBackup();
            startPrimary();
        }

        std::unique_ptr<RedundancyModule> makeModule (const RedundancyModule::Network& network, const juce::String& id,
                                                      const juce::String& name, std::shared_ptr<juce::StringArray>& applied,
                                                      std::shared_ptr<int>& projectSize,
                                                      std::shared_ptr<std::vector<juce::int64>>* seqs = nullptr)
        {
            auto project = std::make_unique<FakeProject>();
            lastProject = *project;
            applied = project->applied;
            projectSize = project->size;

            if (seqs != nullptr)
                *seqs = project->seqs;

            return std::make_unique<RedundancyModule> (std::move (project), network, id, name);
        }

        /** A module made now: as a primary, it numbers its messages below any module made after this
            returns, as after a clock set back. */
        std::unique_ptr<RedundancyModule> makeLowerNumberedModule (const RedundancyModule::Network& network,
                                                                   const juce::String& id, const juce::String& name)
        {
            std::shared_ptr<int> projectSize;
            std::shared_ptr<juce::StringArray> applied;
            auto module = makeModule (network, id, name, applied, projectSize);
            const auto madeMs = juce::Time::currentTimeMillis();
            waitUntil ([&] { return juce::Time::currentTimeMillis() > madeMs + 5; });
            return module;
        }

        void startPrimary()
        {
            primary = makeModule (primaryNetwork, "PRIMARY", "primary-host", primaryApplied, primaryProjectSize);
            primary->setBackupId ("BACKUP");
            primary->setBackupDeviceName ("backup-host");
            primary->setEnabled (true);
            primary->setRole (RedundancyModule::primary);
        }

        bool waitUntil (const std::function<bool()>& condition)    { return dispatchMessagesUntil (condition, redundancyModuleWaitMs); }

        /** The pair in sync, and the backup holding a project. */
        bool paired()
        {
            return waitUntil ([this] { return primary->isBackupInSync() && projectsApplied() > 0
                                              && backup->getState() == RedundancyModule::State::BackupSyncing; });
        }

        /** Paired, and the primary has heard its backup announce that it syncs. */
        bool pairedAndAnnounced()
        {
            return paired() && waitUntil ([this] {
                NetworkDevice b;
                return primary->findDevice ("BACKUP", b) && b.statusCode == RedundancyModule::State::BackupSyncing;
            }) && velmora::test::deliverPendingMessages();
        }

        int projectsApplied() const
        {
            return (int) std::count (backupApplied->begin(), backupApplied->end(), juce::String ("ProjectData"));
        }

        bool heardBy (RedundancyModule& module, const juce::String& id)
        {
            NetworkDevice found;
            return module.findDevice (id, found);
        }

        bool listedOnline (RedundancyModule& module, const juce::String& id)
        {
            NetworkDevice found;
            return module.findDevice (id, found) && found.online;
        }

        bool tookOver()     { return backup->getState() == RedundancyModule::State::BackupTakeOver; }

        /** The colour the app bar's redundancy section shows for the module now. */
        static juce::Colour shownColour (RedundancyModule& module)
        {
            RedundancyStatusComponent status (module);
            return status.getLabel().findColour (juce::Label::textColourId);
        }

        static inline const juce::Colour green { 0xff99eb3f }, pink { 0xffff097a }, grey { 0xffb2b2b2 };

        /** Sends what the stranger has to say, then an identity of another id: once the backup lists that,
            it has read what came before. */
        bool deliver (Stranger& from, const std::function<void()>& say)
        {
            say();
            const auto marker = "MARKER" + juce::String (++markers);
            from.send (backupNetwork.discoveryPort, marker, "idMessage");
            return waitUntil ([this, marker] { return heardBy (*backup, marker); });
        }

        ScopedSettings settings;
        LogCapture log;
        int markers = 0;
        RedundancyModule::Network primaryNetwork, backupNetwork;
        std::shared_ptr<int> primaryProjectSize, backupProjectSize;
        std::shared_ptr<juce::StringArray> primaryApplied, backupApplied;
        std::shared_ptr<std::vector<juce::int64>> backupSeqs;
        std::unique_ptr<RedundancyModule> backup, primary;
        FakeProject lastProject, backupProject;     // copies that share the made module's state
    };
}

TEST_F (RedundancyModulePairTest, APrimaryAndItsStoredBackupPairAndBothShowIt)
{
    startBackup();
    EXPECT_EQ (backup->getStatusText (false), "Idle Backup");
    EXPECT_EQ (backup->getStatusText (true), "idle backup, waiting for primary");

    startPrimary();
    EXPECT_EQ (primary->getStatusText (false), "Primary");
    EXPECT_EQ (primary->getStatusText (true), "primary machine, backup backup-host offline");

    ASSERT_TRUE (paired()) << backup->getStatusText (true) << " / " << primary->getStatusText (true);

    // The project came first.
    ASSERT_FALSE (backupApplied->isEmpty());
    EXPECT_EQ ((*backupApplied)[0], "ProjectData");
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing");
    EXPECT_EQ (backup->getStatusText (true), "Syncing data from primary-host");
    EXPECT_EQ (primary->getStatusText (true), "primary machine with backup on backup-host");
    EXPECT_TRUE (primaryApplied->isEmpty()) << "the link is one-way";

    // Both sides of a working pair show green, without any notice that would colour them.
    EXPECT_TRUE (primary->getNotice().isEmpty() && backup->getNotice().isEmpty());
    EXPECT_EQ (shownColour (*backup), green);
    EXPECT_EQ (shownColour (*primary), green);

    // Peers learn the shown state from the identity messages.
    EXPECT_TRUE (waitUntil ([this] {
        NetworkDevice b;
        return primary->findDevice ("BACKUP", b) && b.statusCode == 3 && b.status == "Backup Syncing";
    }));
}

TEST_F (RedundancyModulePairTest, TheBackupTakesOverWhenThePrimaryFallsSilentAndComesBackOnlyByForceResync)
{
    startPair();
    ASSERT_TRUE (paired());

    // The primary fails: nothing more comes from it, on discovery or on the mirroring link.
    primary.reset();
    const auto silentFrom = juce::Time::getMillisecondCounter();

    ASSERT_TRUE (waitUntil ([this] { return tookOver(); }));
    const auto takeOverMs = juce::Time::getMillisecondCounter() - silentFrom;
    std::cout << "take-over " << takeOverMs << " ms after the primary fell silent" << std::endl;

    EXPECT_GE (takeOverMs, 3000u) << "three whole silent seconds first";
    EXPECT_EQ (backup->getStatusText (false), "Backup Take Over");
    EXPECT_EQ (backup->getStatusText (true), "Backup has taken over for primary-host");
    EXPECT_FALSE (backup->getSyncer().isConnected()) << "the old primary no longer steers a backup that took over";
    EXPECT_TRUE (backup->getNotice().isEmpty()) << "the state alone shows the take-over";
    EXPECT_EQ (shownColour (*backup), pink);

    // Back on the network, the primary learns that its backup has taken over and asks no more.
    startPrimary();
    ASSERT_TRUE (waitUntil ([this] { return primary->hasBackupTakenOver(); }));
    EXPECT_EQ (primary->getStatusText (true), "primary machine, backup backup-host has taken over (resync needed)");
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupTakeOver);

    primary->forceResync();
    EXPECT_FALSE (primary->hasBackupTakenOver());
    ASSERT_TRUE (paired());
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing");
    EXPECT_EQ (shownColour (*primary), green);
}

// A machine that took over plays the show: before a primary's project replaces it, the project is kept
// in a file, and a machine that cannot keep it goes on playing instead of following.
TEST_F (RedundancyModulePairTest, AMachineThatTookOverKeepsItsShowBeforeFollowingAgainAndFollowsNotWhenItCannot)
{
    startPair();
    ASSERT_TRUE (paired());
    EXPECT_EQ (*backupProject.copiesAsked, 0) << "a backup that only followed has no show of its own to keep";

    primary.reset();
    ASSERT_TRUE (waitUntil ([this] { return tookOver(); }));
    startPrimary();
    ASSERT_TRUE (waitUntil ([this] { return primary->hasBackupTakenOver(); }));

    *backupProject.keepFails = true;
    const auto projectsBefore = projectsApplied();
    primary->forceResync();
    ASSERT_TRUE (waitUntil ([this] { return *backupProject.copiesAsked > 0; }));
    EXPECT_FALSE (dispatchMessagesUntil ([this] { return ! tookOver(); }, 3000)) << "the show was given up without its copy";
    EXPECT_EQ (projectsApplied(), projectsBefore);
    EXPECT_TRUE (backup->isFailureHeld());
    EXPECT_TRUE (backup->getNotice().contains ("could not be kept as a backup file (the disk is full)")) << backup->getNotice();
    EXPECT_EQ (log.count ("could not be kept as a backup file"), 1);

    *backupProject.keepFails = false;
    ASSERT_TRUE (waitUntil ([this] { return primary->hasBackupTakenOver(); }));
    primary->forceResync();
    ASSERT_TRUE (paired());
    EXPECT_FALSE (backup->isFailureHeld());
    EXPECT_TRUE (backup->getNotice().endsWith ("; the project it played is kept as \"/kept/copy " + juce::String (*backupProject.copiesAsked) + ".rack2\""))
        << backup->getNotice();

    // Taken over again and then set back to backup by hand: the primary's next request replaces the show
    // too, and it is kept first as well.
    primary.reset();
    ASSERT_TRUE (waitUntil ([this] { return tookOver(); }));
    const auto asked = *backupProject.copiesAsked;
    backup->setRole (RedundancyModule::backup);
    startPrimary();
    ASSERT_TRUE (paired());
    EXPECT_EQ (*backupProject.copiesAsked, asked + 1);
}

TEST_F (RedundancyModulePairTest, APrimarySwitchedOffSendsTheBackupBackToIdleInsteadOfATakeOver)
{
    startPair();
    ASSERT_TRUE (paired());

    primary->setEnabled (false);
    EXPECT_EQ (primary->getStatusText (false), "Standalone");

    // Long before a take-over could happen (three silent seconds), the word has sent it back to idle.
    ASSERT_TRUE (waitUntil ([this] { return backup->getState() != RedundancyModule::State::BackupSyncing; }));
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::IdleBackup);
    EXPECT_EQ (backup->getStatusText (true), "idle backup, waiting for primary");
    EXPECT_TRUE (backup->getNotice().contains ("said it leaves")) << backup->getNotice();
    EXPECT_EQ (shownColour (*backup), grey) << "an ordinary pairing event: the state shows it";

    // It left as it said, announcing its new state: its silence afterwards is no failure.
    ASSERT_TRUE (waitUntil ([this] { return ! listedOnline (*backup, "PRIMARY"); }));
    EXPECT_FALSE (dispatchMessagesUntil ([this] { return tookOver(); }, 2500));
}

TEST_F (RedundancyModulePairTest, ABackupThatLeavesIsForgottenByItsPrimary)
{
    startPair();
    appSettings->setValue (SettingsKeys::red_backupid, "BACKUP");
    appSettings->setValue (SettingsKeys::red_backupdevice, "backup-host");
    ASSERT_TRUE (paired());

    backup->setRole (RedundancyModule::standalone);
    EXPECT_EQ (backup->getStatusText (false), "Standalone");

    ASSERT_TRUE (waitUntil ([this] { return primary->getBackupId().isEmpty(); }));
    EXPECT_FALSE (primary->isBackupActive());
    EXPECT_EQ (primary->getStatusText (true), "primary machine with no backup selected");
    EXPECT_TRUE (primary->getNotice().contains ("Backup backup-host left")) << primary->getNotice();
    EXPECT_EQ (shownColour (*primary), grey) << "an ordinary pairing event: the state shows it";

    juce::PropertiesFile reread (appSettings->getFile(), getSettingsFileOptions());
    EXPECT_EQ (reread.getValue (SettingsKeys::red_backupid, "unset"), "");
    EXPECT_EQ (reread.getValue (SettingsKeys::red_backupdevice, "unset"), "");
}

TEST_F (RedundancyModulePairTest, StrangersCannotPairReleaseOrProbeTheBackup)
{
    // One stranger uses its own id, one forges the stored primary's id from another address.
    Stranger other ("127.0.0.1"), forger ("127.0.0.2");
    ASSERT_GT (forger.socket.getBoundPort(), 0) << "127.0.0.2 is on loopback";

    // The backup must have heard the real primary's address before the forger speaks.
    startPair();
    ASSERT_TRUE (paired());
    // The transport follows the project on its own: only a project sent again is a resync.
    const auto syncsBefore = projectsApplied();

    struct Case { Stranger* from; juce::String id, word; };
    const Case cases[] = {
        { &other, "STRANGER", RedundancyWords::requestBackup },
        { &forger, "PRIMARY", RedundancyWords::requestBackup },
        { &forger, "PRIMARY", RedundancyWords::forceResync },
        { &forger, "PRIMARY", RedundancyWords::primaryLeaving },
        { &other, "STRANGER", RedundancyWords::primaryLeaving },
    };

    const auto port = backupNetwork.discoveryPort;

    for (auto& c : cases)
        c.from->send (port, c.id, "generic", c.word);

    // An identity sent after the words is read after them: once it is in the list they were handled.
    other.send (port, "LATECOMER", "idMessage");
    ASSERT_TRUE (waitUntil ([this] { return heardBy (*backup, "LATECOMER"); }));

    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);
    EXPECT_EQ (backup->getPartner().address.toString(), "127.0.0.1");
    EXPECT_TRUE (backup->getSyncer().isConnected());
    EXPECT_EQ (projectsApplied(), syncsBefore) << "no resync: nothing new was sent; applied: " << backupApplied->joinIntoString (" ");
}

TEST_F (RedundancyModulePairTest, AMachineSpeakingInThePartnersNameFromAnotherAddressChangesNothingOnEitherSide)
{
    // It listens where the backup would connect, were it sent there.
    SilentPrimaryLink strangersLink (backupNetwork.mirroringPort, "127.0.0.2");
    ASSERT_TRUE (strangersLink.listening) << "127.0.0.2 is on loopback";
    {
        const juce::ScopedLock sl (strangersLink.lock);
        strangersLink.answering = false;
    }

    Stranger forger ("127.0.0.2");

    startPair();
    ASSERT_TRUE (pairedAndAnnounced());
    const auto syncsBefore = projectsApplied();

    // For longer than a supervision run, it announces each machine's id to the other and speaks every
    // word in that name.
    const auto until = juce::Time::getMillisecondCounter() + 2500;
    juce::uint32 lastSentMs = 0;
    dispatchMessagesUntil ([&] {
        if (juce::Time::getMillisecondCounter() - lastSentMs >= 250)
        {
            lastSentMs = juce::Time::getMillisecondCounter();
            forger.send (backupNetwork.discoveryPort, "PRIMARY", "idMessage");

            for (auto word : { RedundancyWords::forceResync, RedundancyWords::primaryLeaving, RedundancyWords::requestBackup })
                forger.send (backupNetwork.discoveryPort, "PRIMARY", "generic", word);

            forger.send (primaryNetwork.discoveryPort, "BACKUP", "idMessage");
            forger.send (primaryNetwork.discoveryPort, "BACKUP", "generic", RedundancyWords::backupLeaving);
        }

        return juce::Time::getMillisecondCounter() > until;
    }, 10000);

    ASSERT_TRUE (deliver (forger, [] {}));
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);
    EXPECT_EQ (backup->getPartner().address.toString(), "127.0.0.1");
    EXPECT_TRUE (backup->getSyncer().isConnected());
    EXPECT_EQ (projectsApplied(), syncsBefore) << "no resync: " << backupApplied->joinIntoString (" ");
    EXPECT_TRUE (strangersLink.accepted().empty()) << "the backup connected to the stranger";
    EXPECT_TRUE (backup->getNotice().isEmpty()) << backup->getNotice();

    EXPECT_EQ (primary->getBackupId(), "BACKUP");
    EXPECT_TRUE (primary->isBackupInSync()) << primary->getStatusText (true);
    EXPECT_EQ (primary->getSyncer().getServedAddress().toString(), "127.0.0.1");
    EXPECT_TRUE (primary->getNotice().isEmpty()) << primary->getNotice();

    // However many datagrams came, the debug log holds nothing of them.
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

TEST_F (RedundancyModulePairTest, WithASharedSecretAWordFromThePartnersOwnAddressMustBeSignedToo)
{
    primaryNetwork.sharedSecret = backupNetwork.sharedSecret = "stage secret";
    startPair();
    ASSERT_TRUE (pairedAndAnnounced()) << "the pair signs and checks its own words";

    // On loopback the forger even has the primary's address: only the missing signature gives it away.
    Stranger forger ("127.0.0.1");
    const auto port = backupNetwork.discoveryPort;
    forger.send (port, "PRIMARY", "generic", RedundancyWords::primaryLeaving);

    // Read after the word: a signed identity, the only kind this backup still takes in.
    forger.sendSignedIdentity (port, "MARKER", "stage secret");
    ASSERT_TRUE (waitUntil ([this] { return heardBy (*backup, "MARKER"); }));
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);

    // Signed with the secret, as only the partner can, and fresh, the same word is obeyed and shown on
    // the backup.
    DiscoveryDatagram::Sender primaryName;
    primaryName.id = "PRIMARY";
    primaryName.counter = juce::Time::currentTimeMillis() + 500;
    const auto signedWord = DiscoveryDatagram::buildControl (primaryName, RedundancyWords::primaryLeaving,
                                                             MessageAuthenticator ("stage secret"));
    forger.socket.write ("127.0.0.1", port, signedWord.getData(), (int) signedWord.getSize());
    ASSERT_TRUE (waitUntil ([this] { return backup->getNotice().contains ("Primary primary-host said it leaves"); }));

    // The primary, still a primary, takes its backup back; the recorded word, sent again, is stale: the
    // backup, read past it, is still syncing (the word would have made it idle at once).
    ASSERT_TRUE (paired());
    EXPECT_TRUE (primary->getNotice().contains ("Backup backup-host stopped syncing")) << primary->getNotice();
    forger.socket.write ("127.0.0.1", port, signedWord.getData(), (int) signedWord.getSize());
    forger.sendSignedIdentity (port, "MARKER2", "stage secret");
    ASSERT_TRUE (waitUntil ([this] { return heardBy (*backup, "MARKER2"); }));
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);
    EXPECT_TRUE (backup->isAuthenticated());
}

TEST_F (RedundancyModulePairTest, WhileItsFramesArriveThePrimaryIsAliveWhateverDiscoveryHears)
{
    startPair();
    ASSERT_TRUE (paired());

    // As when another program takes the primary's datagrams: the backup hears nothing on discovery,
    // but the mirroring link still brings the primary's keep-alives.
    primary->getDiscovery().stop();
    ASSERT_TRUE (waitUntil ([this] { return ! listedOnline (*backup, "PRIMARY"); }));
    EXPECT_FALSE (dispatchMessagesUntil ([this] { return tookOver(); },
                                         RedundancyModule::takeOverAfterSeconds * 1000 + 1500));
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing");

    // Once the primary is gone from the link too, the backup takes over, after three silent seconds
    // counted from the last once-a-second check that still heard it: that check may lie up to a second
    // before the primary went.
    const auto goneFrom = juce::Time::getMillisecondCounter();
    primary.reset();
    ASSERT_TRUE (waitUntil ([this] { return tookOver(); }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - goneFrom,
               (juce::uint32) (RedundancyModule::takeOverAfterSeconds * 1000 - RedundancyModule::supervisionIntervalMs));
}

TEST_F (RedundancyModulePairTest, AMachineThatAnnouncedThePrimarysIdFirstDoesNotBlockThePairing)
{
    Stranger squatter ("127.0.0.2");
    ASSERT_GT (squatter.socket.getBoundPort(), 0) << "127.0.0.2 is on loopback";
    startBackup();

    // The backup hears the primary's id from the squatter, and a word of it, before the primary starts.
    ASSERT_TRUE (deliver (squatter, [&] {
        squatter.send (backupNetwork.discoveryPort, "PRIMARY", "idMessage");
        squatter.send (backupNetwork.discoveryPort, "PRIMARY", "generic", RedundancyWords::iAmHere);
    }));

    startPrimary();
    ASSERT_TRUE (paired()) << backup->getStatusText (true) << " / " << primary->getStatusText (true);
    EXPECT_EQ (backup->getPartner().address.toString(), "127.0.0.1");
}

TEST_F (RedundancyModulePairTest, WithASecretThePartnerIsFollowedToANewAddress)
{
    primaryNetwork.sharedSecret = backupNetwork.sharedSecret = "stage secret";
    backupNetwork.broadcastAddresses = { "127.0.0.1", "127.0.0.2" };
    startPair();
    ASSERT_TRUE (paired());

    // The primary comes back at once on another address (a new lease, another interface).
    primary.reset();
    primaryNetwork.bindAddress = "127.0.0.2";
    startPrimary();

    ASSERT_TRUE (waitUntil ([this] { return backup->getPartner().address.toString() == "127.0.0.2"; }));
    ASSERT_TRUE (paired()) << backup->getStatusText (true) << " / " << primary->getStatusText (true);
}

TEST_F (RedundancyModulePairTest, AProjectTooLargeToMirrorIsShownOnBothSidesUntilOneFits)
{
    primaryNetwork.maxMirroringMessageSize = backupNetwork.maxMirroringMessageSize = 64 * 1024;
    startBackup();
    startPrimary();
    *primaryProjectSize = 200 * 1024;

    const juce::String tooLarge ("too large to mirror");
    ASSERT_TRUE (waitUntil ([&] { return primary->getNotice().contains (tooLarge) && backup->getNotice().contains (tooLarge); }))
        << primary->getNotice() << " / " << backup->getNotice();
    EXPECT_TRUE (primary->getNotice().contains ("backup backup-host does not have it")) << primary->getNotice();
    EXPECT_TRUE (backup->getNotice().contains ("The project of primary-host")) << backup->getNotice();
    EXPECT_FALSE (backupApplied->contains ("ProjectData"));
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing") << "paired, and the failure held says what it lacks";
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    // The backup is active on a link that is up, and says that it syncs: the primary shows the pair, not
    // a backup offline, while the notice says what does not reach it.
    ASSERT_TRUE (waitUntil ([this] { return primary->getStatusText (true) == "primary machine with backup on backup-host"; }))
        << primary->getStatusText (true);

    // The app bar shows it on both machines in colour; its tooltip stays the long status text.
    for (auto* module : { primary.get(), backup.get() })
    {
        RedundancyStatusComponent status (*module);
        EXPECT_EQ (status.getSection().getTooltip(), module->getStatusText (true));
        EXPECT_EQ (status.getLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff097a));
    }

    // A project that fits again goes out, and the notices go.
    *primaryProjectSize = 1024;
    primary->getSyncer().sendFullProject();
    ASSERT_TRUE (paired());
    EXPECT_TRUE (waitUntil ([this] { return primary->getNotice().isEmpty() && backup->getNotice().isEmpty(); }));
}

TEST_F (RedundancyModulePairTest, AForgedPrimaryLeavingIsShownAndThePrimaryTakesItsBackupBack)
{
    startPair();
    ASSERT_TRUE (pairedAndAnnounced());

    // Without a secret, anyone on the primary's address speaks for it (loopback: anyone on the host).
    Stranger forger ("127.0.0.1");
    forger.send (backupNetwork.discoveryPort, "PRIMARY", "generic", RedundancyWords::primaryLeaving);
    ASSERT_TRUE (waitUntil ([this] { return backup->getNotice().contains ("Primary primary-host said it leaves"); }));

    ASSERT_TRUE (waitUntil ([this] { return primary->getNotice().contains ("Backup backup-host stopped syncing"); }));
    EXPECT_TRUE (paired());
    EXPECT_FALSE (backup->isAuthenticated());

    // Paired again: the notices stay, the colours follow the state.
    EXPECT_FALSE (primary->getNotice().isEmpty() || backup->getNotice().isEmpty());
    EXPECT_EQ (shownColour (*primary), green);
    EXPECT_EQ (shownColour (*backup), green);

    // The app bar's tooltip is the long status text alone, and nothing of it went to the debug log.
    RedundancyStatusComponent status (*backup);
    EXPECT_EQ (status.getSection().getTooltip(), backup->getStatusText (true));
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

TEST_F (RedundancyModulePairTest, ABackupToldThePrimaryLeavesStillTakesOverWhenThePrimaryThenFails)
{
    startPair();
    ASSERT_TRUE (paired());

    Stranger forger ("127.0.0.1");
    forger.send (backupNetwork.discoveryPort, "PRIMARY", "generic", RedundancyWords::primaryLeaving);
    ASSERT_TRUE (waitUntil ([this] { return backup->getNotice().contains ("Primary primary-host said it leaves"); }));
    primary.reset();

    ASSERT_TRUE (waitUntil ([this] { return tookOver(); })) << backup->getStatusText (true);

    // A forged resync pulls it back to syncing: the backup says so, and so does the primary, which
    // asked for none.
    startPrimary();
    ASSERT_TRUE (waitUntil ([this] { return primary->hasBackupTakenOver(); }));
    forger.send (backupNetwork.discoveryPort, "PRIMARY", "generic", RedundancyWords::forceResync);
    ASSERT_TRUE (waitUntil ([this] { return backup->getNotice().contains ("forced a resync"); }));
    EXPECT_TRUE (waitUntil ([this] { return primary->getNotice().contains ("Backup backup-host gave up its take-over without a resync"); }))
        << primary->getNotice();
    EXPECT_TRUE (paired());
}

TEST_F (RedundancyModulePairTest, ABackupWhoseLinkFallsSilentWhileDiscoveryHearsThePrimaryConnectsAgainAndSaysItIsNotInSync)
{
    // As after the primary moved to another address: discovery hears it at once, its old connection
    // stays established, and no frame comes on it any more.
    SilentPrimaryLink link (backupNetwork.mirroringPort);
    ASSERT_TRUE (link.listening);
    Stranger primaryAnnouncing ("127.0.0.1");
    const auto port = backupNetwork.discoveryPort;
    startBackup();

    juce::uint32 lastIdentityMs = 0;
    auto whileAnnounced = [&] (const std::function<bool()>& condition) {
        return waitUntil ([&] {
            if (juce::Time::getMillisecondCounter() - lastIdentityMs >= 250)
            {
                primaryAnnouncing.send (port, "PRIMARY", "idMessage");
                lastIdentityMs = juce::Time::getMillisecondCounter();
            }

            return condition();
        });
    };

    ASSERT_TRUE (whileAnnounced ([this] { return listedOnline (*backup, "PRIMARY"); }));
    primaryAnnouncing.send (port, "PRIMARY", "generic", RedundancyWords::requestBackup);
    ASSERT_TRUE (whileAnnounced ([this] { return projectsApplied() == 1; }));
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);
    EXPECT_EQ (link.accepted().size(), 1u);

    // The next connection is taken but not answered, so that the state in between can be seen.
    {
        const juce::ScopedLock sl (link.lock);
        link.answering = false;
    }

    ASSERT_TRUE (whileAnnounced ([&] { return link.accepted().size() >= 2; }))
        << "the backup still trusts a link that has carried nothing for long";
    const auto accepted = link.accepted();
    const auto silentMs = accepted[1] - accepted[0];
    std::cout << "connected again " << silentMs << " ms after the last frame" << std::endl;
    EXPECT_GE (silentMs, SessionSyncer::primarySilenceMs);
    EXPECT_LE (silentMs, SessionSyncer::primarySilenceMs + 15000u);

    // Not in sync, and saying so, yet the primary, heard all along, is still followed, not replaced.
    ASSERT_TRUE (whileAnnounced ([this] { return backup->getNotice().contains ("not in sync"); })) << backup->getNotice();
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);
    EXPECT_EQ (shownColour (*backup), pink) << "a failure held";
    EXPECT_FALSE (tookOver());

    // The project comes again on the new connection: in sync once more.
    link.answer();
    ASSERT_TRUE (whileAnnounced ([this] { return projectsApplied() >= 2; }));
    EXPECT_GE (backupApplied->size(), 2);
    EXPECT_EQ (backupApplied->size(), projectsApplied()) << backupApplied->joinIntoString (" ");
    EXPECT_TRUE (whileAnnounced ([this] { return backup->getNotice().isEmpty(); })) << backup->getNotice();
    EXPECT_EQ (shownColour (*backup), green);
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

TEST_F (RedundancyModulePairTest, APrimaryDropsTheLinkOfABackupThatTakesNothing)
{
    // A project far larger than what the kernel buffers between the two ends.
    Stranger backupAnnouncing ("127.0.0.1");
    startPrimary();
    *primaryProjectSize = 24 * 1024 * 1024;
    backupAnnouncing.send (primaryNetwork.discoveryPort, "BACKUP", "idMessage");
    ASSERT_TRUE (waitUntil ([this] { return primary->getSyncer().getServedAddress().toString() == "127.0.0.1"; }));

    StalledBackupSocket stalled;
    ASSERT_TRUE (stalled.connect (primaryNetwork.mirroringPort));
    ASSERT_TRUE (waitUntil ([this] { return primary->getSyncer().isConnected(); }));
    const auto connectedMs = juce::Time::getMillisecondCounter();

    // The first flush writes the project; the writes stall and the connection is dropped.
    ASSERT_TRUE (waitUntil ([this] { return ! primary->getSyncer().isConnected(); }))
        << "a backup that takes nothing holds the primary's link for good";
    const auto heldMs = juce::Time::getMillisecondCounter() - connectedMs;
    EXPECT_GE (heldMs, (juce::uint32) MirroringLink::stallTimeoutMs);
    EXPECT_LE (heldMs, (juce::uint32) (MirroringLink::stallTimeoutMs + SessionSyncer::flushIntervalMs + 15000));
    EXPECT_FALSE (primary->isBackupActive());
}

TEST_F (RedundancyModulePairTest, APrimaryDropsTheLinkOfABackupThatNowAnnouncesAnotherAddress)
{
    startPair();
    ASSERT_TRUE (paired());

    // The backup comes up on another address (a new lease, another interface) and announces itself
    // there, once a second as every machine does; at its old address it falls silent.
    backup->getDiscovery().stop();
    Stranger movedBackup ("127.0.0.2");
    ASSERT_GT (movedBackup.socket.getBoundPort(), 0) << "127.0.0.2 is on loopback";
    juce::uint32 announcedMs = 0;

    ASSERT_TRUE (waitUntil ([&] {
        if (juce::Time::getMillisecondCounter() - announcedMs >= 1000)
        {
            movedBackup.send (primaryNetwork.discoveryPort, "BACKUP", "idMessage");
            announcedMs = juce::Time::getMillisecondCounter();
        }

        return primary->getSyncer().getServedAddress().toString() == "127.0.0.2";
    })) << "the primary still writes to the old address";
    EXPECT_FALSE (primary->getSyncer().isConnected());
    EXPECT_FALSE (primary->isBackupActive());
    EXPECT_TRUE (primary->getNotice().contains ("moved to 127.0.0.2: asked to connect again")) << primary->getNotice();

    // The old connection is closed, so the backup does not go on believing in it.
    EXPECT_TRUE (waitUntil ([this] { return ! backup->getSyncer().isConnected(); }));
}

TEST_F (RedundancyModulePairTest, ABackupMovedToAnotherPrimaryTakesItsMessagesThoughTheyAreNumberedLower)
{
    // The other primary runs since before the first: every number it gives is below the first's. It
    // listens on the first's discovery port, which a machine holds alone: it starts once the first
    // has given up its role and gone.
    auto otherNetwork = primaryNetwork;
    otherNetwork.bindAddress = "127.0.0.2";
    backupNetwork.broadcastAddresses = { "127.0.0.1", "127.0.0.2" };
    auto other = makeLowerNumberedModule (otherNetwork, "OTHER", "other-host");

    startPair();
    ASSERT_TRUE (paired());
    primary->setRole (RedundancyModule::standalone);
    ASSERT_TRUE (waitUntil ([&] {
        NetworkDevice first;
        return backup->findDevice ("PRIMARY", first) && first.statusCode == RedundancyModule::State::Standalone;
    }));
    primary.reset();
    other->setEnabled (true);
    other->setRole (RedundancyModule::primary);
    ASSERT_TRUE (other->getDiscovery().isBound()) << other->getNotice();

    // The user makes the backup follow the other primary, and that primary take it as its backup.
    NetworkDevice otherPrimary, theBackup;
    ASSERT_TRUE (waitUntil ([&] { return backup->findDevice ("OTHER", otherPrimary) && other->findDevice ("BACKUP", theBackup); }));
    const auto projectsBefore = projectsApplied();
    backup->choosePartner (otherPrimary);
    other->choosePartner (theBackup);

    // The count of projects taken may move before the backup's state does: both are waited for.
    ASSERT_TRUE (waitUntil ([&] { return other->isBackupActive() && projectsApplied() > projectsBefore
                                         && backup->getStatusText (true) == "Syncing data from other-host"; }))
        << backup->getStatusText (true) << " / " << backup->getNotice();
    EXPECT_EQ (backup->getPartner().id, "OTHER");
    EXPECT_FALSE (backup->getNotice().contains ("Refused a mirroring message")) << backup->getNotice();
}

TEST_F (RedundancyModulePairTest, APrimaryThatStartsAgainNumberingLowerIsMirroredAgain)
{
    // The primary's second run numbers from a clock that was set back: made before the first run, it
    // numbers below everything the first run sent.
    auto secondRun = makeLowerNumberedModule (primaryNetwork, "PRIMARY", "primary-host");

    startPair();
    ASSERT_TRUE (paired());
    const auto firstRunLastSeq = backupSeqs->back();
    const auto firstRunProjects = projectsApplied();

    // It dies without a word and comes back at once on the same address.
    primary.reset();
    secondRun->setBackupId ("BACKUP");
    secondRun->setBackupDeviceName ("backup-host");
    secondRun->setEnabled (true);
    secondRun->setRole (RedundancyModule::primary);
    ASSERT_TRUE (secondRun->getDiscovery().isBound()) << secondRun->getNotice();

    // Should the backup have taken over meanwhile (a busy machine), the primary brings it back.
    ASSERT_TRUE (waitUntil ([&] {
        if (secondRun->hasBackupTakenOver())
            secondRun->forceResync();

        return secondRun->isBackupInSync() && projectsApplied() > firstRunProjects
            && backup->getState() == RedundancyModule::State::BackupSyncing;
    })) << backup->getStatusText (true) << " / " << backup->getNotice();

    EXPECT_LT (backupSeqs->back(), firstRunLastSeq) << "the second run numbers lower, and is taken";
    EXPECT_FALSE (backup->getNotice().contains ("Refused a mirroring message")) << backup->getNotice();
    EXPECT_FALSE (backup->isFailureHeld());

    // It stays mirrored: what the second run sends next is taken too.
    const auto applied = backupApplied->size();
    secondRun->getSyncer().sendFullProject();
    EXPECT_TRUE (waitUntil ([&] { return backupApplied->size() > applied; }));
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);
}

TEST_F (RedundancyModulePairTest, APrimaryWhoseLinkAnotherConnectionHoldsDoesNotShowItsIdleBackupAsActive)
{
    // Something on the backup's address connects to the primary's mirroring port before the backup does.
    Stranger backupAnnouncing ("127.0.0.1");
    startPrimary();
    backupAnnouncing.send (primaryNetwork.discoveryPort, "BACKUP", "idMessage");
    ASSERT_TRUE (waitUntil ([this] { return primary->getSyncer().getServedAddress().toString() == "127.0.0.1"; }));
    juce::StreamingSocket squatter;
    ASSERT_TRUE (squatter.connect ("127.0.0.1", primaryNetwork.mirroringPort, 3000));
    ASSERT_TRUE (waitUntil ([this] { return primary->getSyncer().isConnected(); }));

    // The backup itself comes up and announces that it syncs nothing: the primary must not show it in sync.
    startBackup();
    ASSERT_TRUE (waitUntil ([this] {
        NetworkDevice b;
        return primary->findDevice ("BACKUP", b) && b.status == "Idle Backup";
    }));
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_FALSE (primary->getStatusText (true).startsWith ("primary machine with backup on")) << primary->getStatusText (true);
    EXPECT_NE (shownColour (*primary), green);
    EXPECT_EQ (backup->getStatusText (false), "Idle Backup");
}

TEST_F (RedundancyModulePairTest, APrimaryWhoseLinkNeverConnectsNeverShowsItsBackupInSync)
{
    // Another program holds the mirroring port on the primary's address, so the primary cannot listen.
    juce::StreamingSocket foreign;
    ASSERT_TRUE (foreign.createListener (primaryNetwork.mirroringPort, "127.0.0.1"));
    startPair();
    ASSERT_TRUE (waitUntil ([this] { return backup->getState() == RedundancyModule::State::BackupSyncing; }));

    // The primary asks again every two seconds and the backup accepts each time: none of it is a pair in sync.
    EXPECT_FALSE (dispatchMessagesUntil ([this] {
        return primary->getStatusText (true).startsWith ("primary machine with backup on");
    }, 3 * (int) RedundancyModule::requestRepeatMs)) << primary->getStatusText (true);
    EXPECT_NE (shownColour (*primary), green);

    // The backup, asked, syncs from the request on and says so; it is the primary that lacks the link.
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing");
    EXPECT_TRUE (waitUntil ([this] {
        NetworkDevice b;
        return primary->findDevice ("BACKUP", b) && b.statusCode == RedundancyModule::State::BackupSyncing;
    }));
}

// A backup syncs from its primary's request on: it shows and announces "Backup Syncing" while its link
// connects and the first project is on its way.
TEST_F (RedundancyModulePairTest, ABackupShowsAndAnnouncesThatItSyncsFromTheRequestOnBeforeAnyProject)
{
    // The primary's mirroring end takes the connection and sends nothing on it.
    SilentPrimaryLink link (backupNetwork.mirroringPort);
    ASSERT_TRUE (link.listening);
    {
        const juce::ScopedLock sl (link.lock);
        link.answering = false;
    }

    // Where the primary would listen on discovery: what the backup announces arrives here.
    juce::DatagramSocket primaryEar (false);
    ASSERT_TRUE (primaryEar.bindToPort (primaryNetwork.discoveryPort, "127.0.0.1"));
    Stranger primaryAnnouncing ("127.0.0.1");
    startBackup();

    const auto announced = [&primaryEar] {
        juce::String last;
        char buffer[2048];

        while (primaryEar.waitUntilReady (true, 0) > 0)
        {
            const auto n = primaryEar.read (buffer, (int) sizeof (buffer) - 1, false);

            if (n <= 0)
                break;

            const auto text = juce::String::fromUTF8 (buffer, n);

            if (text.contains ("messageType=\"idMessage\""))
                last = text;
        }

        return last;
    };

    // The primary announces itself as every machine does, so that the backup never takes over here.
    juce::uint32 lastIdentityMs = 0;
    auto whileAnnounced = [&] (const std::function<bool()>& condition) {
        return waitUntil ([&] {
            if (juce::Time::getMillisecondCounter() - lastIdentityMs >= 250)
            {
                primaryAnnouncing.send (backupNetwork.discoveryPort, "PRIMARY", "idMessage");
                lastIdentityMs = juce::Time::getMillisecondCounter();
            }

            return condition();
        });
    };

    ASSERT_TRUE (whileAnnounced ([this] { return listedOnline (*backup, "PRIMARY"); }));
    EXPECT_TRUE (whileAnnounced ([&] { return announced().contains ("statusCode=\"2\""); })) << "idle before the request";

    primaryAnnouncing.send (backupNetwork.discoveryPort, "PRIMARY", "generic", RedundancyWords::requestBackup);
    ASSERT_TRUE (whileAnnounced ([&] { return ! link.accepted().empty() && backup->getSyncer().isConnected(); }));

    juce::String lastAnnounced;
    ASSERT_TRUE (whileAnnounced ([&] {
        if (const auto text = announced(); text.isNotEmpty())
            lastAnnounced = text;

        return lastAnnounced.contains ("status=\"Backup Syncing\"") && lastAnnounced.contains ("statusCode=\"3\"");
    })) << lastAnnounced;

    EXPECT_EQ (projectsApplied(), 0);
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::BackupSyncing);
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing");
    EXPECT_EQ (backup->getStatusText (true), "Syncing data from stranger");
}

TEST (RedundancyModuleTest, StatusTextsFollowRoleAndSwitchWithoutTheNetwork)
{
    ScopedSettings settings;
    RedundancyModule::Network network;
    network.bindAddress = "127.0.0.1";
    network.broadcastAddresses = { "127.0.0.1" };
    network.discoveryPort = network.peerDiscoveryPort = freeUdpPort();
    network.mirroringPort = freeTcpPort();

    RedundancyModule module (std::make_unique<FakeProject>(), network, "SELF", "self-host");
    EXPECT_EQ (module.getStatusText (true), "Standalone");

    // Off, the role is taken and shown but the discovery is not started.
    module.setRole (RedundancyModule::backup);
    EXPECT_EQ (module.getStatusText (false), "Idle Backup");
    EXPECT_FALSE (module.getDiscovery().isTimerRunning());

    module.setRole (RedundancyModule::primary);
    EXPECT_EQ (module.getStatusText (true), "primary machine with no backup selected");

    module.setEnabled (true);
    EXPECT_TRUE (module.getDiscovery().isTimerRunning());
    EXPECT_EQ (appSettings->getValue (SettingsKeys::red_role), "1");
    EXPECT_EQ (appSettings->getValue (SettingsKeys::red_enable), "1");

    module.setEnabled (false);
    EXPECT_EQ (module.getStatusText (false), "Standalone");
    EXPECT_EQ (module.getRole(), (int) RedundancyModule::primary) << "switching off keeps the role";
    EXPECT_FALSE (module.getDiscovery().isTimerRunning());
}

TEST (RedundancyModuleTest, AMachineWhoseDiscoveryCannotListenSaysSoInsteadOfWaitingSilently)
{
    struct Case { const char* bindAddress; bool portHeld; const char* says; };
    const Case cases[] = {
        { "127.0.0.1", true, "is taken by another program" },
        { "", true, "is taken by another program" },
        { "192.0.2.1", false, "192.0.2.1 is no address of this machine" },
    };

    for (const auto& c : cases)
    {
        ScopedSettings settings;
        LogCapture log;
        juce::DatagramSocket holder (false);
        holder.setEnablePortReuse (false);
        ASSERT_TRUE (holder.bindToPort (0, "127.0.0.1"));

        RedundancyModule::Network network;
        network.bindAddress = c.bindAddress;
        network.broadcastAddresses = { "127.0.0.1" };
        network.discoveryPort = network.peerDiscoveryPort = c.portHeld ? holder.getBoundPort() : freeUdpPort();
        network.mirroringPort = freeTcpPort();

        RedundancyModule module (std::make_unique<FakeProject>(), network, "SELF", "self-host");
        module.setRole (RedundancyModule::backup);
        module.setEnabled (true);

        EXPECT_FALSE (module.getDiscovery().isBound()) << c.bindAddress;
        EXPECT_TRUE (module.getNotice().contains ("Discovery cannot listen")) << module.getNotice();
        EXPECT_TRUE (module.getNotice().contains (c.says)) << module.getNotice();
        EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
        EXPECT_TRUE (module.isFailureHeld());
        EXPECT_EQ (RedundancyStatusComponent::getStatusColour (module), juce::Colour (0xffff097a)) << "Idle Backup, and deaf";
    }
}
