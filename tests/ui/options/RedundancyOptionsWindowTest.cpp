// "Redundancy Options" over real redundancy modules on loopback: the controls by state and role, the
// diagnostics texts, the partner choice by item position, and two machines paired from their windows
// alone (a primary choosing its backup, the backup accepting it or choosing its primary), with and
// without a shared secret.

#include "ui/options/OptionsTestKit.h"

#include "app/AppGlobals.h"
#include "app/DispatchMessages.h"
#include "app/MirroringIDs.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "redundancy/LogCapture.h"
#include "redundancy/LoopbackPair.h"
#include "redundancy/RedundancyModule.h"
#include "ui/options/RedundancyOptionsWindow.h"

#include <gtest/gtest.h>

using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;
using optionstest::findByTestId;

namespace
{
    struct RedundancyOptionsWindowTest  : public ::testing::Test
    {
        // Pairing takes a few discovery rounds of 500 ms and the primary's request repeats every 2 s.
        static constexpr int waitMs = 30000;

        /** An empty project that counts the full projects a backup applies. */
        struct NoProject : public SessionSyncer::Model
        {
            explicit NoProject (std::shared_ptr<int> counter) : projectsApplied (std::move (counter)) {}

            bool isLoadingProject() override                                { return false; }
            juce::ValueTree writeProject() override                         { return juce::ValueTree (MirroringIDs::projectData); }

            juce::ValueTree readTransport() override
            {
                return juce::ValueTree (MirroringIDs::transport, { { "tempo", 120.0 }, { "playing", false }, { "tsNum", 4 }, { "tsDen", 4 } });
            }

            void applyMessage (const MirroringEnvelope::Message& message) override
            {
                *projectsApplied += message.kind == MirroringIDs::projectData ? 1 : 0;
            }

            std::shared_ptr<int> projectsApplied;
        };

        /** One machine: its module on its own discovery port and the window over it. */
        struct Machine
        {
            Machine (const RedundancyModule::Network& network, const juce::String& id, const juce::String& name)
                : module (std::make_unique<NoProject> (projectsApplied), network, id, name)
            {
            }

            void open()     { window = std::make_unique<RedundancyOptionsWindow> (module); }

            std::shared_ptr<int> projectsApplied = std::make_shared<int> (0);

            template <typename T = juce::Button>
            T& child (const juce::String& id)
            {
                auto* found = findByTestId<T> (*window, id);
                jassert (found != nullptr);
                return *found;
            }

            void click (const juce::String& id)
            {
                child (id).triggerClick();
                dispatchMessages();
            }

            void typeSecret (const juce::String& secret)
            {
                auto& field = child<juce::TextEditor> ("secret");
                field.setText (secret, true);
                field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                dispatchMessages();
            }

            juce::ComboBox& combo()                 { return child<juce::ComboBox> ("partnerChoice"); }
            juce::String diagnostics()              { return window->buildDiagnosticsText(); }

            /** The position of the named peer in the partner combo, or -1. */
            int comboIndexOf (const juce::String& name)
            {
                for (int i = 0; i < combo().getNumItems(); ++i)
                    if (combo().getItemText (i) == name)
                        return i;

                return -1;
            }

            RedundancyModule module;
            std::unique_ptr<RedundancyOptionsWindow> window;
        };

        RedundancyOptionsWindowTest()
        {
            appSettings = settingsFile.get();
            redundancytest::makeLoopbackPair (primaryNetwork, backupNetwork);
        }

        ~RedundancyOptionsWindowTest() override
        {
            for (auto* m : { primary.get(), backup.get() })
                if (m != nullptr)
                    m->window.reset();

            primary.reset();
            backup.reset();
            appSettings = nullptr;
            const auto file = settingsFile->getFile();
            settingsFile.reset();
            file.deleteFile();
        }

        void makeMachines()
        {
            primary = std::make_unique<Machine> (primaryNetwork, "PRIMARY", "primary-host");
            backup = std::make_unique<Machine> (backupNetwork, "BACKUP", "backup-host");
            primary->open();
            backup->open();
        }

        /** Both switched on in their roles from their windows. */
        void switchOn()
        {
            backup->click ("enableRedundancy");
            backup->click ("backup");
            primary->click ("enableRedundancy");
            primary->click ("primary");
        }

        static bool waitUntil (const std::function<bool()>& condition)    { return dispatchMessagesUntil (condition, waitMs); }

        bool paired()
        {
            return waitUntil ([this] { return primary->module.isBackupActive() && *backup->projectsApplied > 0
                                              && backup->module.getState() == RedundancyModule::State::BackupSyncing; });
        }

        /** The primary chooses the backup in its combo once it hears it. */
        void primaryChoosesBackup()
        {
            ASSERT_TRUE (waitUntil ([this] { return primary->comboIndexOf ("backup-host") >= 0; }));
            primary->combo().setSelectedItemIndex (primary->comboIndexOf ("backup-host"), juce::sendNotificationSync);
            dispatchMessages();
        }

        std::unique_ptr<SettingsFile> settingsFile = openSettingsFile();
        RedundancyModule::Network primaryNetwork, backupNetwork;
        std::unique_ptr<Machine> primary, backup;
    };
}

TEST_F (RedundancyOptionsWindowTest, SwitchedOffEveryControlButTheSwitchAndTheSecretIsDisabled)
{
    makeMachines();
    auto& p = *primary;
    EXPECT_EQ (p.window->getWidth(), 700);
    EXPECT_EQ (p.window->getHeight(), 620);
    EXPECT_FALSE (p.child<juce::ToggleButton> ("enableRedundancy").getToggleState());

    for (auto id : { "standalone", "primary", "backup", "resync", "peers" })
        EXPECT_FALSE (p.child<juce::Component> (id).isEnabled()) << id;

    EXPECT_TRUE (p.child<juce::Component> ("secret").isEnabled());
    EXPECT_EQ (p.child<juce::TextEditor> ("secret").getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    EXPECT_EQ (p.child<juce::TextEditor> ("secret").getText(), "") << "no secret by default";
    EXPECT_TRUE (p.child ("standalone").getToggleState());
    EXPECT_EQ (p.child ("resync").getButtonText(), "Refresh Project");
    EXPECT_FALSE (p.child<juce::Component> ("partnerChoice").isVisible());
    EXPECT_EQ (p.child<juce::Label> ("status").getText(), "System is running as Standalone");
    const juce::String diagnostics (juce::CharPointer_UTF8 ("This machine: primary-host \xe2\x80\x94 Standalone\r\nStandalone."));
    EXPECT_EQ (p.diagnostics(), diagnostics);
    EXPECT_EQ (p.child<juce::TextEditor> ("diagnostics").getText(), diagnostics.replace ("\r\n", "\n"));
}

TEST_F (RedundancyOptionsWindowTest, RoleButtonsSetTheRoleEvenWhenItIsInForceAndTheTextsFollow)
{
    makeMachines();
    auto& p = *primary;
    p.click ("enableRedundancy");
    EXPECT_TRUE (p.module.isEnabled());
    EXPECT_TRUE (p.child<juce::Component> ("primary").isEnabled());
    EXPECT_FALSE (p.child<juce::Component> ("secret").isEnabled()) << "the secret changes only while off";

    p.click ("primary");
    EXPECT_EQ (p.module.getRole(), RedundancyModule::primary);
    EXPECT_TRUE (p.child ("primary").getToggleState());
    EXPECT_FALSE (p.child ("standalone").getToggleState());
    EXPECT_TRUE (p.child<juce::Component> ("partnerChoice").isVisible());
    EXPECT_EQ (p.child<juce::Label> ("partnerLabel").getText(), "Selected backup system:");
    EXPECT_EQ (p.child<juce::Label> ("status").getText(), "System is running as primary machine with no backup selected");
    EXPECT_TRUE (p.diagnostics().endsWith ("\r\nNo backup selected."));

    // The module stores the role on every call: a click on the role in force still reaches it.
    appSettings->removeValue (SettingsKeys::red_role);
    p.click ("primary");
    EXPECT_EQ (appSettings->getValue (SettingsKeys::red_role), "1");

    p.click ("backup");
    EXPECT_EQ (p.child<juce::Label> ("partnerLabel").getText(), "Selected primary system:");
    EXPECT_TRUE (p.diagnostics().endsWith ("\r\nWaiting to be adopted by a primary."));
    EXPECT_EQ (p.child ("resync").getButtonText(), "Refresh Project");

    p.click ("standalone");
    EXPECT_FALSE (p.child<juce::Component> ("partnerChoice").isVisible());
    EXPECT_TRUE (p.diagnostics().endsWith ("\r\nStandalone."));
}

TEST_F (RedundancyOptionsWindowTest, APrimaryChoosesItsBackupAndTheBackupAcceptsTheRequestShownToIt)
{
    makeMachines();
    switchOn();
    primaryChoosesBackup();
    EXPECT_EQ (appSettings->getValue (SettingsKeys::red_backupid), "BACKUP");
    EXPECT_EQ (appSettings->getValue (SettingsKeys::red_backupdevice), "backup-host");

    // The backup does not follow a primary it has not chosen: it shows the request for the user.
    ASSERT_TRUE (waitUntil ([this] { return backup->child ("accept").isVisible(); }));
    EXPECT_TRUE (backup->child<juce::Label> ("request").getText().contains ("PRIMARY"));
    EXPECT_NE (backup->module.getState(), RedundancyModule::State::BackupSyncing);

    backup->click ("accept");
    EXPECT_EQ (appSettings->getValue (SettingsKeys::red_backupid), "PRIMARY") << "the backup's partner is stored";
    ASSERT_TRUE (paired()) << backup->diagnostics() << "\n" << primary->diagnostics();
    EXPECT_FALSE (backup->child ("accept").isVisible());

    ASSERT_TRUE (waitUntil ([this] { return primary->diagnostics().endsWith ("  Backup active: yes"); })) << primary->diagnostics();
    EXPECT_TRUE (primary->diagnostics().contains ("\r\nBonded peer: backup-host (127.0.0.1)\r\n"));
    EXPECT_TRUE (primary->diagnostics().contains ("\r\n  TCP sync link: connected\r\n"));
    EXPECT_TRUE (backup->diagnostics().contains ("\r\n  Liveness probe misses: 0 / 3\r\n"));
    EXPECT_EQ (primary->combo().getText(), "backup-host");

    // "Refresh Project" on the backup asks its primary for the whole project again.
    EXPECT_EQ (primary->child ("resync").getButtonText(), "Refresh Project");
    const auto before = *backup->projectsApplied;
    backup->click ("resync");
    EXPECT_TRUE (waitUntil ([&] { return *backup->projectsApplied > before; }));
}

TEST_F (RedundancyOptionsWindowTest, ABackupChoosesItsPrimaryFromThePrimariesItHearsWithASharedSecret)
{
    makeMachines();

    for (auto* m : { primary.get(), backup.get() })
        m->typeSecret ("s3cret");

    EXPECT_EQ (appSettings->getValue (SettingsKeys::red_secret), "s3cret");
    EXPECT_TRUE (primary->module.isAuthenticated());
    EXPECT_TRUE (backup->module.isAuthenticated());

    switchOn();
    primaryChoosesBackup();

    ASSERT_TRUE (waitUntil ([this] { return backup->comboIndexOf ("primary-host") >= 0; }));
    EXPECT_EQ (backup->comboIndexOf ("backup-host"), -1);
    backup->combo().setSelectedItemIndex (backup->comboIndexOf ("primary-host"), juce::sendNotificationSync);
    ASSERT_TRUE (paired()) << backup->diagnostics() << "\n" << primary->diagnostics();
}

TEST_F (RedundancyOptionsWindowTest, MachinesWithDifferentSecretsDoNotPair)
{
    makeMachines();
    primary->typeSecret ("one");
    backup->typeSecret ("two");
    switchOn();

    // A machine signing with the primary's secret speaks after the backup announced itself: once the
    // primary lists it, it has read the backup's announcement, and refused it.
    juce::DatagramSocket stranger (false);
    ASSERT_TRUE (stranger.bindToPort (0, "127.0.0.1"));
    DiscoveryDatagram::Sender self;
    self.id = "STRANGER";
    self.name = "stranger";
    self.status = "Idle Backup";
    self.statusCode = RedundancyModule::State::IdleBackup;
    self.counter = juce::Time::currentTimeMillis();
    const auto datagram = DiscoveryDatagram::buildIdentity (self, MessageAuthenticator ("one"));
    stranger.write ("127.0.0.1", primaryNetwork.discoveryPort, datagram.getData(), (int) datagram.getSize());

    ASSERT_TRUE (waitUntil ([this] { return primary->comboIndexOf ("stranger") >= 0; }));
    EXPECT_EQ (primary->comboIndexOf ("backup-host"), -1);
    EXPECT_EQ (primary->module.getDevices().size(), 1);
}

// The secret taken away from a paired backup while its primary still lists it: the primary asks it again,
// and the backup, which now checks nothing, connects; nothing that comes on the link reads. Both windows
// say why instead of showing a link that works, and so does the log.
TEST_F (RedundancyOptionsWindowTest, ALinkThatCarriesNothingBecauseTheSecretsDifferSaysSoOnBothSides)
{
    redundancytest::LogCapture log;
    makeMachines();

    for (auto* m : { primary.get(), backup.get() })
        m->typeSecret ("s3cret");

    switchOn();
    primaryChoosesBackup();
    ASSERT_TRUE (waitUntil ([this] { return backup->child ("accept").isVisible(); }));
    backup->click ("accept");
    ASSERT_TRUE (paired());
    EXPECT_FALSE (primary->diagnostics().contains ("nothing is mirrored")) << primary->diagnostics();

    backup->click ("enableRedundancy");
    backup->typeSecret ({});
    backup->click ("enableRedundancy");

    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    const auto primarySays = "\r\n  TCP sync link: connected" + dash + "nothing is mirrored: the shared secrets differ: "
                             "the messages of backup-host (127.0.0.1) are not signed with this machine's secret\r\n";
    const auto backupSays = "\r\n  TCP sync link: connected" + dash + "nothing is mirrored: the shared secrets differ: "
                            "primary-host (127.0.0.1) signs its messages with a secret, and this machine has none\r\n";
    ASSERT_TRUE (waitUntil ([&] { return primary->diagnostics().contains (primarySays) && backup->diagnostics().contains (backupSays); }))
        << primary->diagnostics() << "\n\n" << backup->diagnostics();
    // The window reads the datagrams it heard; each module holds the failure at its next supervision.
    EXPECT_TRUE (waitUntil ([this] { return primary->module.isFailureHeld() && backup->module.isFailureHeld(); }));
    EXPECT_EQ (*backup->projectsApplied, 1) << "only the project from before";
    EXPECT_EQ (log.count ("Redundancy: Nothing is mirrored between this machine and backup-host: the shared secrets differ"), 1);
    EXPECT_EQ (log.count ("Redundancy: Nothing is mirrored between this machine and primary-host: the shared secrets differ"), 1);

    // The same secret again: the pair mirrors, and neither window says the secrets differ.
    backup->click ("enableRedundancy");
    backup->typeSecret ("s3cret");
    backup->click ("enableRedundancy");
    ASSERT_TRUE (paired());
    EXPECT_TRUE (waitUntil ([&] { return ! primary->diagnostics().contains ("nothing is mirrored")
                                         && ! backup->diagnostics().contains ("nothing is mirrored"); }))
        << primary->diagnostics() << "\n\n" << backup->diagnostics();
    EXPECT_FALSE (primary->module.isFailureHeld() || backup->module.isFailureHeld());
}

// The combo knows each peer by the hash of its id. A peer without a name, which it cannot show, is not
// offered and takes no other peer's place; two peers of one name are told apart; of two ids that share a
// hash ("Aa" and "BB") only the first heard is offered, the one that item stands for.
TEST_F (RedundancyOptionsWindowTest, TheComboKnowsEachPeerByItsIdSoThatAChoiceNeverPairsWithAnotherMachine)
{
    primary = std::make_unique<Machine> (primaryNetwork, "PRIMARY", "primary-host");
    primary->open();
    primary->click ("enableRedundancy");
    primary->click ("primary");

    juce::DatagramSocket peers (false);
    ASSERT_TRUE (peers.bindToPort (0, "127.0.0.1"));

    // In this order on the discovery port, each one a machine in a backup state.
    const char* announced[][2] = { { "UNNAMED", "" }, { "TWIN-A", "twin" }, { "TWIN-B", "twin" }, { "B-ID", "B" },
                                   { "Aa", "first of a hash" }, { "BB", "second of a hash" } };

    for (auto& peer : announced)
    {
        const auto text = juce::String ("<VelmoraRedundancy id=\"") + peer[0] + "\" name=\"" + peer[1]
                          + "\" port=\"54152\" protocol=\"1\" messageType=\"idMessage\" status=\"Idle Backup\" statusCode=\"2\"/>";
        peers.write ("127.0.0.1", primaryNetwork.discoveryPort, text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    auto& combo = primary->combo();
    ASSERT_TRUE (waitUntil ([&] { return primary->module.getDevices().size() == 6 && combo.getNumItems() == 4; }))
        << combo.getNumItems();
    EXPECT_EQ (primary->window->getNumRows(), 6) << "the table lists every peer heard";

    struct Item { const char* text; const char* id; };
    const Item items[] = { { "twin", "TWIN-A" }, { "twin", "TWIN-B" }, { "B", "B-ID" }, { "first of a hash", "Aa" } };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (combo.getItemText (i), items[i].text) << i;
        EXPECT_EQ (combo.getItemId (i), juce::String (items[i].id).hashCode()) << i;
    }

    // The user picks each item in turn: the machine paired, stored and shown is the one picked.
    for (int i : { 2, 1, 3, 0 })
    {
        SCOPED_TRACE (items[i].id);
        combo.setSelectedItemIndex (i, juce::sendNotificationSync);
        EXPECT_EQ (appSettings->getValue (SettingsKeys::red_backupid), items[i].id);
        EXPECT_EQ (appSettings->getValue (SettingsKeys::red_backupdevice), items[i].text);
        EXPECT_EQ (primary->module.getPartner().id, items[i].id);

        // The window's refresh shows the partner chosen.
        combo.setSelectedId (0, juce::dontSendNotification);
        ASSERT_TRUE (waitUntil ([&] { return combo.getSelectedItemIndex() == i; }));
        EXPECT_EQ (combo.getText(), items[i].text);
    }

    // Choosing the partner again writes nothing.
    appSettings->removeValue (SettingsKeys::red_backupid);
    combo.setSelectedItemIndex (1, juce::dontSendNotification);
    combo.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_FALSE (appSettings->containsKey (SettingsKeys::red_backupid));
}

// A partner that falls silent goes offline and stays in the list for as long as it is the partner, and
// the window says so; a stranger silent as long leaves the list.
TEST_F (RedundancyOptionsWindowTest, APartnerSilentForLongStaysListedOffline)
{
    primary = std::make_unique<Machine> (primaryNetwork, "PRIMARY", "primary-host");
    std::atomic<juce::int64> now { 1000000 };
    primary->module.getDiscovery().clock = [&now] { return now.load(); };
    primary->module.setBackupId ("BACKUP");
    primary->module.setBackupDeviceName ("backup-host");
    primary->open();
    primary->click ("enableRedundancy");
    primary->click ("primary");

    juce::DatagramSocket machines (false);
    ASSERT_TRUE (machines.bindToPort (0, "127.0.0.1"));

    for (auto [id, name] : { std::pair ("BACKUP", "backup-host"), std::pair ("STRANGER", "stranger") })
    {
        const auto text = juce::String ("<VelmoraRedundancy id=\"") + id + "\" name=\"" + name
                          + "\" port=\"54152\" protocol=\"1\" messageType=\"idMessage\" status=\"Idle Backup\" statusCode=\"2\"/>";
        machines.write ("127.0.0.1", primaryNetwork.discoveryPort, text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    ASSERT_TRUE (waitUntil ([&] { return primary->window->getNumRows() == 2
                                         && primary->diagnostics().contains ("\r\n  Discovery heartbeat: ONLINE (last seen "); }))
        << primary->diagnostics();

    // Neither is heard again for longer than peers are kept.
    now += PeerList::forgetAfterMs;
    ASSERT_TRUE (waitUntil ([&] { return primary->window->getNumRows() == 1; })) << "the stranger is forgotten";
    EXPECT_EQ (primary->module.getDevices()[0].id, "BACKUP");
    EXPECT_FALSE (primary->module.getDevices()[0].online);
    EXPECT_TRUE (waitUntil ([&] { return primary->diagnostics().contains ("\r\n  Discovery heartbeat: OFFLINE (last seen "); }))
        << primary->diagnostics();
    EXPECT_FALSE (primary->diagnostics().contains ("not in device list"));
    EXPECT_EQ (primary->child<juce::Label> ("status").getText(), "System is running as primary machine, backup backup-host offline");

    // Still so a while later.
    now += PeerList::forgetAfterMs;
    EXPECT_FALSE (dispatchMessagesUntil ([&] { return primary->window->getNumRows() != 1; }, 2 * TarnwickNetworkDiscovery::tickMs + 500));
}
