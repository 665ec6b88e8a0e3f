#include "redundancy/RedundancyModule.h"
#include "app/AppGlobals.h"
#include "app/DispatchMessages.h"
#include "app/MirroringIDs.h"
#include "app/RedundancyWords.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"

#include <gtest/gtest.h>

using velmora::test::dispatchMessagesUntil;

namespace
{
    // Take-over alone needs three silent seconds plus the discovery's offline sweep.
    constexpr int redundancyModuleWaitMs = 30000;

    struct FakeProject : public SessionSyncer::Model
    {
        bool isLoadingProject() override            { return false; }
        juce::ValueTree writeProject() override     { return juce::ValueTree (MirroringIDs::projectData); }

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
        }

        std::shared_ptr<juce::StringArray> applied = std::make_shared<juce::StringArray>();
    };

    /** A port nobody uses right now, on loopback. */
    int freeUdpPort()
    {
        juce::DatagramSocket socket (false);
        socket.bindToPort (0, "127.0.0.1");
        return socket.getBoundPort();
    }

    int freeTcpPort()
    {
        juce::StreamingSocket socket;
        socket.createListener (0, "127.0.0.1");
        return socket.getBoundPort();
    }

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
            const auto datagram = DiscoveryDatagram::buildIdentity (self, MessageAuthenticator (secret));
            socket.write ("127.0.0.1", port, datagram.getData(), (int) datagram.getSize());
        }

        juce::DatagramSocket socket { false };
    };

    /** A primary and a backup on loopback, each with its own discovery port and both with one mirroring
        port, each naming the other as its partner. */
    struct RedundancyModulePairTest : public ::testing::Test
    {
        RedundancyModulePairTest()
        {
            primaryNetwork.discoveryPort = backupNetwork.peerDiscoveryPort = freeUdpPort();
            backupNetwork.discoveryPort = primaryNetwork.peerDiscoveryPort = freeUdpPort();
            primaryNetwork.mirroringPort = backupNetwork.mirroringPort = freeTcpPort();

            for (auto* network : { &primaryNetwork, &backupNetwork })
            {
                network->bindAddress = "127.0.0.1";
                network->broadcastAddresses = { "127.0.0.1" };
            }

        }

        void startBackup()
        {
            backup = makeModule (backupNetwork, "BACKUP", "backup-host", backupApplied);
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
                                                      const juce::String& name, std::shared_ptr<juce::StringArray>& applied)
        {
            auto project = std::make_unique<FakeProject>();
            applied = project->applied;
            return std::make_unique<RedundancyModule> (std::move (project), network, id, name);
        }

        void startPrimary()
        {
            primary = makeModule (primaryNetwork, "PRIMARY", "primary-host", primaryApplied);
            primary->setBackupId ("BACKUP");
            primary->setBackupDeviceName ("backup-host");
            primary->setEnabled (true);
            primary->setRole (RedundancyModule::primary);
        }

        bool waitUntil (const std::function<bool()>& condition)    { return dispatchMessagesUntil (condition, redundancyModuleWaitMs); }

        bool paired()
        {
            return waitUntil ([this] { return primary->isBackupActive()
                                              && backup->getState() == RedundancyModule::State::backupSyncing; });
        }

        bool heardBy (RedundancyModule& module, const juce::String& id)
        {
            NetworkDevice found;
            return module.findDevice (id, found);
        }

        ScopedSettings settings;
        RedundancyModule::Network primaryNetwork, backupNetwork;
        std::shared_ptr<juce::StringArray> primaryApplied, backupApplied;
        std::unique_ptr<RedundancyModule> backup, primary;
    };
}

TEST_F (RedundancyModulePairTest, APrimaryAndItsStoredBackupPairAndTheBackupShowsSyncingOnlyWithTheProject)
{
    startBackup();
    EXPECT_EQ (backup->getStatusText (false), "Idle Backup");
    EXPECT_EQ (backup->getStatusText (true), "idle backup, waiting for primary");

    startPrimary();
    EXPECT_EQ (primary->getStatusText (false), "Primary");
    EXPECT_EQ (primary->getStatusText (true), "primary machine, backup backup-host offline");

    ASSERT_TRUE (paired()) << backup->getStatusText (true) << " / " << primary->getStatusText (true);

    // Syncing is shown only once the first project has been applied, and it came first.
    ASSERT_FALSE (backupApplied->isEmpty());
    EXPECT_EQ ((*backupApplied)[0], "ProjectData");
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing");
    EXPECT_EQ (backup->getStatusText (true), "Syncing data from primary-host");
    EXPECT_EQ (primary->getStatusText (true), "primary machine with backup on backup-host");
    EXPECT_TRUE (primaryApplied->isEmpty()) << "the link is one-way";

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

    // The primary stops announcing and reading: it neither broadcasts nor answers the probes.
    primary->getDiscovery().stop();
    const auto silentFrom = juce::Time::getMillisecondCounter();

    ASSERT_TRUE (waitUntil ([this] { return backup->getState() == RedundancyModule::State::backupTakeOver; }));
    const auto takeOverMs = juce::Time::getMillisecondCounter() - silentFrom;
    std::cout << "take-over " << takeOverMs << " ms after the primary fell silent" << std::endl;

    EXPECT_GE (takeOverMs, 3000u) << "three whole silent seconds first";
    EXPECT_EQ (backup->getStatusText (false), "Backup Take Over");
    EXPECT_EQ (backup->getStatusText (true), "Backup has taken over for primary-host");
    EXPECT_FALSE (backup->getSyncer().isConnected()) << "the old primary no longer steers a backup that took over";

    // Back on the network, the primary learns that its backup has taken over and asks no more.
    primary->getDiscovery().start();
    ASSERT_TRUE (waitUntil ([this] { return primary->hasBackupTakenOver(); }));
    EXPECT_EQ (primary->getStatusText (true), "primary machine, backup backup-host has taken over (resync needed)");
    EXPECT_EQ (backup->getState(), (int) RedundancyModule::State::backupTakeOver);

    primary->forceResync();
    EXPECT_FALSE (primary->hasBackupTakenOver());
    ASSERT_TRUE (paired());
    EXPECT_EQ (backup->getStatusText (false), "Backup Syncing");
}

TEST_F (RedundancyModulePairTest, APrimarySwitchedOffSendsTheBackupBackToIdleInsteadOfATakeOver)
{
    startPair();
    ASSERT_TRUE (paired());

    primary->setEnabled (false);
    EXPECT_EQ (primary->getStatusText (false), "Standalone");

    // Long before a take-over could happen (three silent seconds), the word has sent it back to idle.
    ASSERT_TRUE (waitUntil ([this] { return backup->getPairingState() != RedundancyModule::State::backupSyncing; }));
    EXPECT_EQ (backup->getPairingState(), (int) RedundancyModule::State::idleBackup);
    EXPECT_EQ (backup->getStatusText (true), "idle backup, waiting for primary");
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
    const auto syncsBefore = backupApplied->size();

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

    EXPECT_EQ (backup->getPairingState(), (int) RedundancyModule::State::backupSyncing);
    EXPECT_EQ (backup->getPartner().address.toString(), "127.0.0.1");
    EXPECT_TRUE (backup->getSyncer().isConnected());
    EXPECT_EQ (backupApplied->size(), syncsBefore) << "no resync: nothing new was sent";
}

TEST_F (RedundancyModulePairTest, WithASharedSecretAWordFromThePartnersOwnAddressMustBeSignedToo)
{
    primaryNetwork.sharedSecret = backupNetwork.sharedSecret = "stage secret";
    startPair();
    ASSERT_TRUE (paired()) << "the pair signs and checks its own words";

    // On loopback the forger even has the primary's address: only the missing signature gives it away.
    Stranger forger ("127.0.0.1");
    const auto port = backupNetwork.discoveryPort;
    forger.send (port, "PRIMARY", "generic", RedundancyWords::primaryLeaving);

    // Read after the word: a signed identity, the only kind this backup still takes in.
    forger.sendSignedIdentity (port, "MARKER", "stage secret");
    ASSERT_TRUE (waitUntil ([this] { return heardBy (*backup, "MARKER"); }));
    EXPECT_EQ (backup->getPairingState(), (int) RedundancyModule::State::backupSyncing);

    // Signed with the secret, as only the partner can, the same word is obeyed.
    DiscoveryDatagram::Sender primaryName;
    primaryName.id = "PRIMARY";
    const auto signedWord = DiscoveryDatagram::buildControl (primaryName, RedundancyWords::primaryLeaving,
                                                             MessageAuthenticator ("stage secret"));
    forger.socket.write ("127.0.0.1", port, signedWord.getData(), (int) signedWord.getSize());
    EXPECT_TRUE (waitUntil ([this] { return backup->getPairingState() == RedundancyModule::State::idleBackup; }));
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
