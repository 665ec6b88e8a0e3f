// Failover drills with two real programs, each on a machine of its own on a private network (network
// namespaces, see RedundancyNetwork.h) and each driven through its end-to-end test connection as an
// operator drives it from its windows.
#include "support/AppDriver.h"
#include "RedundancyNetwork.h"
#include "SettingsXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace redundancydrilltest
{
    using namespace velmora::test;
    using namespace redundancysystemtest;

    constexpr const char* mainWindow = "MainWindow";
    constexpr const char* optionsWindow = "Redundancy Options";
    constexpr const char* cueListWindow = "CueListWindow";

    /** Where the show's OSC cues send on their own machine, and where its OSC remote listens. */
    constexpr int cuePort = 9100, remotePort = 50055;

    /** "Fire Next Cue", mapped to F9 for the drill's primary. */
    constexpr int fireNextCueCommand = 0x101300;
    constexpr int redundancyOptionsCommand = 0x100533;
    constexpr int closeProjectCommand = 0x100014;

    constexpr int oscSendCueType = 34, numCues = 6;

    /** A show of six OSC send cues, "Cue 1" to "Cue 6", that send "/cue1" to "/cue6" to the machine's
        own inbox; "Cue 5" also fires by its OSC trigger "/trig5", which moves the next mark on. The OSC
        remote listens on its usual port. Written as the program writes its files. */
    juce::File writeShow (const juce::File& file)
    {
        juce::ValueTree cues ("CueGroupSubItems");

        for (int i = 1; i <= numCues; ++i)
        {
            const auto uid = (juce::int64) (8000 + i);
            juce::ValueTree cue ("VMCue", { { "CueTypeId", oscSendCueType }, { "CueName", "Cue " + juce::String (i) },
                                            { "CueNumber", juce::String (i) }, { "CueUid", uid },
                                            { "address", "/cue" + juce::String (i) }, { "destination", 1 } });

            if (i == 5)
                cue.appendChild (juce::ValueTree ("OscTrigger", { { "active", true }, { "cueId", uid }, { "Address", "/trig5" } }), nullptr);

            cues.appendChild (cue, nullptr);
        }

        juce::ValueTree list ("CueList", { { "CueName", "Show" }, { "CueUid", 8000 }, { "CueTypeId", 1 }, { "ListNumber", "1" },
                                           { "OscActive", true }, { "TriggerSetsNext", true } });
        list.appendChild (cues, nullptr);

        juce::ValueTree destinations ("OSCdestinations");
        destinations.appendChild (juce::ValueTree ("destination", { { "name", "Inbox" }, { "port", cuePort },
                                                                    { "ip", "127.0.0.1" }, { "uid", 1 } }), nullptr);
        juce::ValueTree cueLists ("CueLists");
        cueLists.appendChild (list, nullptr);
        cueLists.appendChild (destinations, nullptr);

        juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });
        root.appendChild (cueLists, nullptr);
        root.appendChild (juce::ValueTree ("GlobalOscController", { { "enabled", true }, { "inputPort", remotePort } }), nullptr);

        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        root.writeToStream (out);
        return file;
    }

    /** The program on one machine of the network, with its own display and HOME, driven by the test. */
    struct ProgramOnMachine
    {
        ProgramOnMachine (const Network& n, const juce::String& machineName) : network (n), machine (machineName)
        {
            app.setExecutable (scripts.getChildFile ("on-machine.py"));
        }

        /** The stored settings and id of a machine in a role, paired with its partner. */
        void prepare (const juce::String& id, int role, const juce::String& partnerId, const juce::String& partnerName,
                      std::map<juce::String, juce::String> settings = {})
        {
            app.appSupportFile ("peer-id.txt").getParentDirectory().createDirectory();
            app.appSupportFile ("peer-id.txt").replaceWithText (id + "\n");
            settings.insert ({ { "red_enable", "1" }, { "red_role", juce::String (role) }, { "red_backupid", partnerId },
                               { "red_backupdevice", partnerName }, { "CreatePluginThumnails", "0" },
                               { "ShowSaveDialogOnClose", "0" } });
            SettingsXml::write (app.appSupportFile ("settings.xml"), settings);
        }

        bool start()
        {
            const auto pid = network.folder.getChildFile ("pid-" + machine).loadFileAsString().trim();
            return app.start ({ pid, network.folder.getFullPathName(), VELMORA_EXECUTABLE, "splash" }, {}, 60000)
                && app.waitForComponent ("redundancy-status", 60000, mainWindow);
        }

        /** The state the app bar shows ("Primary", "Backup Syncing", "Backup Take Over" …). */
        juce::String status()                       { return app.getText ("redundancy-status", mainWindow); }
        juce::String lastCue()                      { return app.getText ("last-cue-label", mainWindow); }
        juce::String nextCue()                      { return app.getText ("next-cue-label", mainWindow); }

        bool command (int id)
        {
            return app.send ("ApplicationCommand", args ({ { "cmd", juce::String::toHexString (id) } })).ok();
        }

        bool openOptions()
        {
            return command (redundancyOptionsCommand) && app.waitForComponent ("diagnostics", 20000, optionsWindow);
        }

        juce::String diagnostics()                  { return app.getText ("diagnostics", optionsWindow); }

        juce::String debugLog() const
        {
            return app.appSupportFile ("CrashLogs/debuglog.log").loadFileAsString();
        }

        /** Starts the machine's OSC inbox, which writes every address it receives to a file, and waits
            until it listens. */
        bool startInbox()
        {
            Subprocess::Options options;
            options.command = network.enter (machine);
            options.command.addArray ({ "python3", scripts.getChildFile ("osc-inbox.py").getFullPathName(),
                                        juce::String (cuePort), inboxFile().getFullPathName() });
            return inbox.start (options) && waitFor ([this] { return inboxFile().exists(); }, 20000);
        }

        juce::File inboxFile() const                { return network.folder.getChildFile ("inbox-" + machine + ".log"); }

        /** What the machine's inbox received, in order. */
        juce::StringArray received() const
        {
            juce::StringArray lines;
            lines.addLines (inboxFile().loadFileAsString().trim());
            lines.removeEmptyStrings();
            return lines;
        }

        /** Sends OSC to the program's remote from its own machine. */
        bool sendOsc (const juce::String& address)
        {
            return runOn (network, machine, "python3 '" + scripts.getChildFile ("send-osc.py").getFullPathName() + "' "
                                                + juce::String (remotePort) + " " + address).has_value();
        }

        const Network& network;
        const juce::String machine;
        AppDriver app;
        Subprocess inbox;
    };

    struct RedundancyDrill : public ::testing::Test
    {
        void SetUp() override
        {
            if (! canMakeNamespaces())
                GTEST_SKIP() << "unshare -Urn is not allowed here";

            ASSERT_TRUE (network.start()) << network.folder.getChildFile ("network.log").loadFileAsString();
        }

        /** Both programs started in their roles, and the backup in sync with the primary. */
        void startPair (std::map<juce::String, juce::String> primarySettings = {},
                        std::map<juce::String, juce::String> backupSettings = {})
        {
            primary.prepare (primaryId, 1, backupId, "b", primarySettings);
            backup.prepare (backupId, 2, primaryId, "studio", backupSettings);
            ASSERT_TRUE (backup.start()) << backup.app.getError() << backup.app.getProgramOutput();
            ASSERT_TRUE (primary.start()) << primary.app.getError() << primary.app.getProgramOutput();
        }

        bool inSync()
        {
            return backup.app.waitUntil ([this] { return backup.status() == "Backup Syncing"; }, 90000);
        }

        Network network;
        ProgramOnMachine primary { network, "a" }, backup { network, "b" };
    };
}

namespace redundancydrilltest
{

// The operator drives the show on the primary in every way there is (a key, the menu's command, the cue
// list window's "Go Next", the OSC remote, a cue's own trigger); after each the backup's app bar shows
// where the primary stands, also after a whole project came again. The primary dies: the backup takes
// over standing where the primary stood, and its first GO sends the cue that comes next. The primary
// comes back without the show: its resync asks before the backup's show is replaced, and the backup
// keeps that show in a file.
TEST_F (RedundancyDrill, TheBackupStandsWhereThePrimaryStoodAndAResyncAsksFirstAndKeepsTheShowItPlayed)
{
    const auto show = writeShow (primary.app.appSupportFile ("Show.rack2"));
    primary.app.appSupportFile ("KeyCommands.xml").replaceWithText (
        "<KEYMAPPINGS basedOnDefaults=\"1\"><MAPPING commandId=\"" + juce::String::toHexString (fireNextCueCommand)
        + "\" description=\"Fire Next Cue\" key=\"F9\"/></KEYMAPPINGS>");
    startPair();
    ASSERT_TRUE (primary.startInbox() && backup.startInbox());
    ASSERT_TRUE (inSync()) << backup.status() << "\n" << backup.debugLog();

    const auto loaded = primary.app.send ("LoadProject", args ({ { "projectPath", show.getFullPathName() } }), 30000);
    ASSERT_TRUE (loaded.ok()) << loaded.error << primary.app.getProgramOutput();

    // A key of the program's own moves the primary's mark to the first cue; the backup shows it once it
    // has the show.
    ASSERT_TRUE (primary.app.pressKey ("alt + cursor down", "redundancy-status").ok());
    ASSERT_TRUE (primary.app.waitUntil ([&] { return primary.nextCue() == "Cue 1"; })) << primary.nextCue();
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == "Cue 1"; }, 20000)) << backup.nextCue();

    struct Step { const char* way; std::function<bool()> drive; const char* sent; const char* last; const char* next; };
    const Step steps[] = {
        { "the menu's command", [&] { return primary.command (fireNextCueCommand); }, "/cue1", "Cue 1", "Cue 2" },
        { "a key", [&] { return primary.app.pressKey ("F9", "redundancy-status").ok(); }, "/cue2", "Cue 2", "Cue 3" },
        { "the cue list window's Go Next", [&] {
              AppDriver::Gesture doubleClick;
              doubleClick.clickCount = 2;
              doubleClick.point = juce::Point<float> (40.0f, 10.0f);
              return primary.app.mouseGesture ("cueListBox", doubleClick, mainWindow).ok()
                  && primary.app.waitForComponent ("goButton", 20000, cueListWindow)
                  && primary.app.click ("goButton", cueListWindow).ok();
          }, "/cue3", "Cue 3", "Cue 4" },
        { "the OSC remote", [&] { return primary.sendOsc ("/Cue/Recall"); }, "/cue4", "Cue 4", "Cue 5" },
        { "the cue's OSC trigger", [&] { return primary.sendOsc ("/trig5"); }, "/cue5", "Cue 5", "Cue 6" },
    };

    const auto drive = [&] (const Step& step, int numSent)
    {
        ASSERT_TRUE (step.drive()) << step.way << primary.app.getProgramOutput();
        ASSERT_TRUE (waitFor ([&] { return primary.received().size() == numSent; }, 20000))
            << step.way << ": the primary's cues sent " << primary.received().joinIntoString (" ") << ", it stands at "
            << primary.lastCue() << " / " << primary.nextCue();
        EXPECT_EQ (primary.received()[numSent - 1], step.sent) << step.way;
    };

    for (int i = 0; i < 4; ++i)
    {
        const auto& step = steps[i];
        drive (step, i + 1);
        EXPECT_EQ (primary.nextCue(), step.next) << step.way;
        EXPECT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == step.next && backup.lastCue() == step.last; }, 5000))
            << step.way << ": the backup shows " << backup.lastCue() << " / " << backup.nextCue();
        EXPECT_TRUE (backup.app.holdsFor ([&] { return backup.nextCue() == step.next; })) << step.way;
    }

    EXPECT_TRUE (backup.received().isEmpty()) << "a backup in sync fires nothing: " << backup.received().joinIntoString (" ");

    // Its operator moves the backup's mark by a key of its own; the whole project the primary then sends
    // (its "Refresh Project") puts it back where the primary stands.
    ASSERT_TRUE (backup.app.pressKey ("alt + cursor up", "redundancy-status").ok());
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == "Cue 4"; })) << backup.nextCue();
    ASSERT_TRUE (primary.openOptions());
    ASSERT_TRUE (primary.app.click ("resync", optionsWindow).ok());
    EXPECT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == "Cue 5"; }, 20000)) << backup.nextCue();
    EXPECT_TRUE (backup.app.holdsFor ([&] { return backup.nextCue() == "Cue 5" && backup.lastCue() == "Cue 4"; }, 1500))
        << backup.lastCue() << " / " << backup.nextCue();

    // The primary dies as soon as the trigger's cue has sent, before a second has passed: where it stood
    // went to the backup with the GO, not with the next second's flush.
    drive (steps[4], 5);
    primary.app.kill();
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.status() == "Backup Take Over"; }, 30000)) << backup.status();
    EXPECT_EQ (backup.lastCue(), "Cue 5");
    EXPECT_EQ (backup.nextCue(), "Cue 6");

    ASSERT_TRUE (backup.command (fireNextCueCommand));
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.received().size() == 1; }, 20000));
    EXPECT_EQ (backup.received()[0], "/cue6");
    EXPECT_TRUE (backup.app.holdsFor ([&] { return backup.received().size() == 1; }));

    // The primary comes back without the show. Its "Resync Backup" would replace the show the backup
    // plays: it says which machine's project replaces which, and asks; "Cancel" leaves the backup playing.
    ASSERT_TRUE (primary.start()) << primary.app.getError() << primary.app.getProgramOutput();
    ASSERT_TRUE (primary.openOptions());
    ASSERT_TRUE (primary.app.waitForText ("resync", "Resync Backup", 30000, optionsWindow)) << primary.diagnostics();

    const juce::String question ("Resync Backup");
    ASSERT_TRUE (primary.app.click ("resync", optionsWindow).ok());
    ASSERT_TRUE (primary.app.waitForComponent ("Cancel", AppDriver::defaultTimeoutMs, question));
    ASSERT_TRUE (primary.app.staysVisible ("Cancel", question)) << "the question closed again by itself";
    const auto asked = primary.app.getText ({}, question);
    EXPECT_TRUE (asked.contains ("Backup b has taken over and plays the show.")) << asked;
    EXPECT_TRUE (asked.contains ("A resync replaces the project of b with the project of this machine, studio (")) << asked;
    EXPECT_TRUE (asked.contains ("The project that b plays now is kept as a backup file on b.")) << asked;

    ASSERT_TRUE (primary.app.click ("Cancel", question).ok());
    EXPECT_TRUE (backup.app.holdsFor ([&] { return backup.status() == "Backup Take Over"; }, 4000)) << backup.status();
    EXPECT_EQ (primary.app.getText ("resync", optionsWindow), "Resync Backup");
    EXPECT_EQ (backup.lastCue(), "Cue 6");

    // "Resync": the backup follows the primary again, and the show it played is in a file on its machine.
    ASSERT_TRUE (primary.app.click ("resync", optionsWindow).ok());
    ASSERT_TRUE (primary.app.waitForComponent ("Resync", AppDriver::defaultTimeoutMs, question));
    ASSERT_TRUE (primary.app.click ("Resync", question).ok());
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.status() == "Backup Syncing"; }, 60000)) << backup.status();
    EXPECT_TRUE (primary.app.waitForText ("resync", "Refresh Project", 20000, optionsWindow));

    const auto kept = backup.app.appSupportFile ("ResyncBackup").findChildFiles (juce::File::findFiles, false, "*.rack2");
    ASSERT_EQ (kept.size(), 1) << backup.debugLog();
    EXPECT_TRUE (kept[0].getFileName().startsWith ("Untitled before resync ")) << kept[0].getFileName();
    EXPECT_TRUE (backup.debugLog().contains ("the project it played is kept as \"" + kept[0].getFullPathName() + "\""))
        << backup.debugLog();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (kept[0].loadFileAsData (bytes));
    const auto cues = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize())
                          .getChildWithName ("CueLists").getChildWithName ("CueList").getChildWithName ("CueGroupSubItems");
    ASSERT_EQ (cues.getNumChildren(), numCues);
    EXPECT_EQ (cues.getChild (5)["address"].toString(), "/cue6");
}

// What the options window of each machine says and does: a Return in the secret field, which cannot be
// edited while redundancy is on, changes nothing; a backup that has taken over says so; machines whose
// shared secrets differ say why nothing is mirrored, in the window and the debug log, on both sides.
TEST_F (RedundancyDrill, TheOptionsWindowChangesNothingOnAReturnAndSaysWhatHoldsAfterATakeOverAndWithSecretsThatDiffer)
{
    startPair ({ { "red_secret", "stage one" } }, { { "red_secret", "stage one" } });
    ASSERT_TRUE (inSync()) << backup.status() << "\n" << backup.debugLog();
    ASSERT_TRUE (primary.openOptions() && backup.openOptions());

    // A click on the greyed secret field, then Return.
    const auto field = primary.app.getScreenBounds ("secret", optionsWindow);
    const auto window = primary.app.getScreenBounds ({}, optionsWindow);
    ASSERT_FALSE (field.isEmpty() || window.isEmpty());
    ASSERT_FALSE (primary.app.isEnabled ("secret", optionsWindow));
    AppDriver::Gesture click;
    click.point = (field.getCentre() - window.getPosition()).toFloat();
    ASSERT_TRUE (primary.app.mouseGesture ({}, click, optionsWindow).ok());
    ASSERT_TRUE (primary.app.pressKey ("return").ok());

    // Switched off, the primary would say "Standalone" at once, and its backup would go idle.
    const auto unchanged = [&] { return primary.status() == "Primary" && backup.status() == "Backup Syncing"; };
    EXPECT_TRUE (primary.app.holdsFor (unchanged, 2000)) << primary.status() << " / " << backup.status();
    EXPECT_TRUE (primary.diagnostics().contains ("Backup active: yes")) << primary.diagnostics();

    // The primary dies; the backup that took over says what it is, and it stays so.
    primary.app.kill();
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.status() == "Backup Take Over"; }, 30000)) << backup.status();
    const juce::String takenOver (juce::CharPointer_UTF8 ("  Liveness probe misses: 3 / 3  (TAKEN OVER \xe2\x80\x94 this machine plays the show until the primary resyncs it)"));
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.diagnostics().contains (takenOver); })) << backup.diagnostics();
    EXPECT_TRUE (backup.app.holdsFor ([&] { return backup.diagnostics().contains (takenOver)
                                                    && ! backup.diagnostics().contains ("VERIFYING"); }, 1500))
        << backup.diagnostics();

    // It comes back with another secret: neither takes the other's messages, and both say why.
    SettingsXml::write (primary.app.appSupportFile ("settings.xml"),
                        [&] { auto values = SettingsXml::read (primary.app.appSupportFile ("settings.xml"));
                              values["red_secret"] = "stage two";
                              return values; }());
    ASSERT_TRUE (primary.start()) << primary.app.getError() << primary.app.getProgramOutput();
    ASSERT_TRUE (primary.openOptions());

    const juce::String differ ("nothing is mirrored: the shared secrets differ: the messages of ");
    EXPECT_TRUE (primary.app.waitUntil ([&] { return primary.diagnostics().contains (differ + "b (" + backupAddress
                                                                                      + ") are not signed with this machine's secret"); }, 20000))
        << primary.diagnostics();
    EXPECT_TRUE (backup.app.waitUntil ([&] { return backup.diagnostics().contains (differ + "studio (" + primaryAddress
                                                                                    + ") are not signed with this machine's secret"); }, 20000))
        << backup.diagnostics();

    for (auto* machine : { &primary, &backup })
        EXPECT_TRUE (machine->app.waitUntil ([&] { return machine->debugLog().contains ("Redundancy: Nothing is mirrored between this machine and "); }))
            << machine->machine << ": " << machine->debugLog();

    EXPECT_EQ (backup.status(), "Backup Take Over");
}

// The backup's operator has "Save Project?" open (an edit, then "Close Project") when the primary loads
// its show: nothing replaces the backup's project under the question, and the show loads there as soon
// as the question is answered. It goes on following: the primary's moves and its next whole project.
TEST_F (RedundancyDrill, AProjectThatComesWhileTheBackupsOperatorIsAskedLoadsThereOnceTheQuestionIsAnswered)
{
    const auto show = writeShow (primary.app.appSupportFile ("Show.rack2"));
    startPair ({}, { { "ShowSaveDialogOnClose", "1" } });
    ASSERT_TRUE (inSync()) << backup.status() << "\n" << backup.debugLog();

    const juce::String question ("Save Project?");
    ASSERT_TRUE (backup.app.click ("addViewSetButton", mainWindow).ok());
    ASSERT_TRUE (backup.command (closeProjectCommand));
    ASSERT_TRUE (backup.app.waitForComponent ("Cancel", 20000, question)) << backup.app.getProgramOutput();

    const auto loaded = primary.app.send ("LoadProject", args ({ { "projectPath", show.getFullPathName() } }), 30000);
    ASSERT_TRUE (loaded.ok()) << loaded.error << primary.app.getProgramOutput();
    ASSERT_TRUE (primary.app.pressKey ("alt + cursor down", "redundancy-status").ok());
    ASSERT_TRUE (primary.app.waitUntil ([&] { return primary.nextCue() == "Cue 1"; })) << primary.nextCue();

    EXPECT_TRUE (backup.app.holdsFor ([&] { return backup.nextCue() != "Cue 1" && backup.app.isVisible ("Cancel", question); }, 4000))
        << backup.nextCue();

    ASSERT_TRUE (backup.app.click ("Cancel", question).ok());
    EXPECT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == "Cue 1"; }, 20000))
        << "the primary's show never loaded on the backup: " << backup.nextCue();
    EXPECT_EQ (backup.status(), "Backup Syncing");

    // The primary moves its mark on, and the backup's operator moves the backup's back: the move reaches
    // the backup, and the primary's next whole project ("Refresh Project") puts it where the primary stands.
    ASSERT_TRUE (primary.app.pressKey ("alt + cursor down", "redundancy-status").ok());
    EXPECT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == "Cue 2"; }, 20000)) << backup.nextCue();
    ASSERT_TRUE (backup.app.pressKey ("alt + cursor up", "redundancy-status").ok());
    ASSERT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == "Cue 1"; })) << backup.nextCue();
    ASSERT_TRUE (primary.openOptions());
    ASSERT_TRUE (primary.app.click ("resync", optionsWindow).ok());
    EXPECT_TRUE (backup.app.waitUntil ([&] { return backup.nextCue() == "Cue 2"; }, 20000)) << backup.nextCue();
    EXPECT_FALSE (backup.app.isVisible ("Cancel", question));
}

} // namespace redundancydrilltest
