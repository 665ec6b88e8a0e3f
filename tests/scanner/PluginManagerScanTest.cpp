#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "processors/PluginListFile.h"
#include "processors/PluginTypeManager.h"
#include "scanner/ScanTestHome.h"
#include "ui/library/PluginManagerComp.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/WidgetWindow.h"

// The plug-in manager on the real scanner, each test in a private HOME.
namespace
{
    struct PluginManagerScanTest  : public ::testing::Test
    {
        PluginManagerScanTest()
        {
            settingsFile = std::make_unique<SettingsFile> (settingsTemp.getFile());
            appSettings = settingsFile.get();
            dataModule = new DataModule();
        }

        ~PluginManagerScanTest() override
        {
            manager.reset();
            dataModule = nullptr;
            appSettings = nullptr;

            // An alert a test left open.
            while (auto* modal = juce::Component::getCurrentlyModalComponent())
                delete modal;
        }

        PluginManagerComp& makeManager (const juce::File& scanner = juce::File (VELMORA_PLUGIN_SCANNER))
        {
            manager = std::make_unique<PluginManagerComp> (dataModule->getPluginTypeManager(), scanner);
            return *manager;
        }

        static int vst3Index()      { return 2; }

        bool waitForScanEnd()       { return runMessageLoopUntil ([this] { return ! manager->isScanning(); }); }

        static juce::StringArray names (PluginManagerTable& table)
        {
            juce::StringArray result;

            for (int r = 0; r < table.getNumRows(); ++r)
                result.add (table.getCellText (r, PluginManagerTable::nameColumn));

            return result;
        }

        static juce::StringArray statuses (PluginManagerTable& table)
        {
            juce::StringArray result;

            for (int r = 0; r < table.getNumRows(); ++r)
                result.add (table.getRows().getChild (r)["status"].toString());

            return result;
        }

        static int rowNamed (PluginManagerTable& table, const juce::String& name)
        {
            return names (table).indexOf (name);
        }

        /** Right-clicks the row of the shown table, as the user does, and chooses the entry of its menu. */
        static void chooseFromRowMenu (PluginManagerTable& table, int row, const juce::String& entry)
        {
            ASSERT_GE (row, 0) << entry;
            auto& box = table.getTable();
            ASSERT_TRUE (runMessageLoopUntil ([&] { return box.getComponentForRowNumber (row) != nullptr && box.isShowing(); }, 20000));

            widgettest::MenuAnswerer menu (entry);
            widgettest::x11Click (*box.getComponentForRowNumber (row), { 10, 5 }, juce::ModifierKeys::rightButtonModifier);
            ASSERT_TRUE (menu.waitForMenus()) << entry;
            EXPECT_TRUE (menu.menus[0].contains (entry)) << menu.menus[0];
        }

        ScanTestHome home;
        juce::TemporaryFile settingsTemp { ".xml" };
        std::unique_ptr<SettingsFile> settingsFile;
        DataModule::Ptr dataModule;
        std::unique_ptr<PluginManagerComp> manager;
    };
}

TEST_F (PluginManagerScanTest, TheScanMenuOffersEveryFormatAndAScanFillsTheTablesAndListsTheCrashingPlugin)
{
    home.installTestPlugin ("VelmoraTestGain", "VST3");
    const auto crashing = home.installMisbehavingVst3 ("Crashing", "CrashingFirst");
    auto& pm = makeManager();

    EXPECT_EQ (pm.getWidth(), 900);
    EXPECT_EQ (pm.getHeight(), 800);
    EXPECT_EQ (pm.getScanButton().getButtonText(), "Look for new Plugins");
    EXPECT_EQ (pm.getOptionsButton().getButtonText(), "Options");
    EXPECT_EQ (pm.getCloseButton().getName(), "okbutton");

    const auto scanMenu = pm.createScanMenu();
    juce::PopupMenu::MenuItemIterator items (scanMenu);
    juce::StringArray menu;

    while (items.next())
        menu.add (juce::String (items.getItem().itemID) + " " + items.getItem().text);

    EXPECT_EQ (menu, juce::StringArray ("10 Scan for new or updated LV2 plug-ins", "11 Scan for new or updated VST plug-ins",
                                        "12 Scan for new or updated VST3 plug-ins"));

    pm.startScan (vst3Index());
    EXPECT_EQ (pm.getScanButton().getButtonText(), "Cancel Scanning");
    EXPECT_TRUE (pm.getScanButton().getToggleState());
    EXPECT_FALSE (pm.getCloseButton().isEnabled());

    ASSERT_TRUE (waitForScanEnd());

    EXPECT_EQ (pm.getScanButton().getButtonText(), "Scan for plugins");
    EXPECT_FALSE (pm.getScanButton().getToggleState());
    EXPECT_TRUE (pm.getCloseButton().isEnabled());
    EXPECT_GE (pm.getRunner().getNumLaunches(), 2) << "started again after the crash";
    EXPECT_TRUE (pm.getScanProblem().isEmpty());

    EXPECT_TRUE (names (pm.getTable (0)).contains ("Velmora Test Gain"));
    EXPECT_EQ (names (pm.getTable (2)), juce::StringArray (crashing.getFullPathName()));
    EXPECT_EQ (statuses (pm.getTable (2)), juce::StringArray ("Crashed"));
    EXPECT_EQ (pm.getTabs().getTabNames()[2], "Failed Plugins (1)");
    EXPECT_EQ (pm.getTabs().getTabNames()[0], "Active Plugins (" + juce::String (pm.getTable (0).getNumRows()) + ")");
}

TEST_F (PluginManagerScanTest, CancelKillsTheScannerAndFinishesWithoutStartingItAgain)
{
    const auto hanging = home.installMisbehavingVst3 ("Hanging", "Hanging");
    auto& pm = makeManager();

    pm.startScan (vst3Index());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pm.getRunner().isScannerRunning(); }));

    pm.buttonClicked (&pm.getScanButton());
    EXPECT_EQ (pm.getScanButton().getButtonText(), "Scan for plugins");
    EXPECT_TRUE (pm.getCloseButton().isEnabled());

    ASSERT_TRUE (waitForScanEnd());
    EXPECT_FALSE (pm.getRunner().isScannerRunning());
    EXPECT_EQ (pm.getRunner().getNumLaunches(), 1);
    EXPECT_FALSE (dataModule->getPluginTypeManager().getKnownPlugins().getBlacklistedFiles().contains (hanging.getFullPathName()));
}

TEST_F (PluginManagerScanTest, AScannerThatCannotRunEndsTheScanWithAMessageInsteadOfRetryingForEver)
{
    const auto failing = home.getFolder().getChildFile ("failing-scanner");
    ASSERT_TRUE (failing.replaceWithText ("#!/bin/sh\nexit 1\n", false, false, "\n"));
    ASSERT_TRUE (failing.setExecutePermission (true));

    struct Case { juce::File scanner; int launches; const char* words; };
    const Case cases[] = { { home.getFolder().getChildFile ("no-such-scanner"), 0, "does not exist" },
                           { failing, PluginScanRunner::failedStartsBeforeWarning, "without getting any further (last: exit code 1)" } };

    for (auto& c : cases)
    {
        auto& pm = makeManager (c.scanner);
        pm.startScan (vst3Index());

        ASSERT_TRUE (waitForScanEnd()) << c.words;
        EXPECT_TRUE (pm.getScanProblem().contains (c.words)) << pm.getScanProblem();
        EXPECT_TRUE (pm.getScanProblem().contains (c.scanner.getFullPathName()));
        EXPECT_EQ (pm.getRunner().getNumLaunches(), c.launches);
        EXPECT_EQ (pm.getScanButton().getButtonText(), "Scan for plugins");
        EXPECT_TRUE (pm.getCloseButton().isEnabled());

        // The user is told, in a box of its own.
        EXPECT_TRUE (runMessageLoopUntil ([] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }));

        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            // An alert describes itself by its title and message.
            EXPECT_EQ (box->getDescription(), "Plugin Scanner. " + pm.getScanProblem());
            box->exitModalState (0);
        }
    }
}

TEST_F (PluginManagerScanTest, DroppedFilesAndReScansAreScannedByTheScannerProcessSoACrashOnlyListsThePlugin)
{
    // Dropped from a folder of their own: the plug-in folder ".vst3" would pass for a bundle itself.
    const auto dropped = home.getFolder().getChildFile ("dropped");
    const auto crashing = dropped.getChildFile ("CrashingFirst.vst3");
    ASSERT_TRUE (home.installMisbehavingVst3 ("Crashing", "CrashingFirst").copyDirectoryTo (crashing));
    ASSERT_TRUE (home.installTestPlugin ("VelmoraTestGain", "VST3").copyDirectoryTo (dropped.getChildFile ("VelmoraTestGain.vst3")));
    const auto text = home.getFolder().getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("no plug-in"));
    auto& pm = makeManager();

    pm.filesDropped ({ text.getFullPathName() }, 0, 0);
    EXPECT_FALSE (pm.isScanning()) << "nothing in it for any format";

    // A folder no format claims is searched for plug-ins.
    pm.filesDropped ({ dropped.getFullPathName() }, 0, 0);
    EXPECT_TRUE (pm.isScanning());
    ASSERT_TRUE (waitForScanEnd());

    EXPECT_EQ (names (pm.getTable (0)), juce::StringArray ("Velmora Test Gain"));
    EXPECT_EQ (statuses (pm.getTable (2)), juce::StringArray ("Crashed"));

    // Re-scanned, the crashing plug-in leaves its row and comes back as crashed once more.
    auto& failed = pm.getTable (2);
    failed.performMenuItem (PluginManagerTable::rescanItem, 0);
    EXPECT_EQ (failed.getNumRows(), 0);
    EXPECT_TRUE (pm.isScanning());
    ASSERT_TRUE (waitForScanEnd());
    EXPECT_EQ (names (pm.getTable (2)), juce::StringArray (crashing.getFullPathName()));

    // A known type re-scanned is found again.
    pm.getTable (0).performMenuItem (PluginManagerTable::rescanItem, 0);
    ASSERT_TRUE (waitForScanEnd());
    EXPECT_EQ (names (pm.getTable (0)), juce::StringArray ("Velmora Test Gain"));
    EXPECT_EQ (dataModule->getPluginTypeManager().getKnownPlugins().getNumTypes(), 1);
}

// A drop or a re-scan takes from the scanner only what it found in its files: plug-ins and crashed
// entries the user removed stay removed, also in the list written at the end; a file that holds no
// plug-in adds no failed entry, and one that failed before keeps its entry; no image check starts, as
// one does at the end of a format's scan.
TEST_F (PluginManagerScanTest, AScanOfFilesTakesOnlyWhatItFoundInThem)
{
    home.installTestPlugin ("VelmoraTestGain", "VST3");
    home.installTestPlugin ("VelmoraTestMono", "VST3");
    const auto crashing = home.installMisbehavingVst3 ("Crashing", "CrashingFirst");
    const auto broken = home.getFolder().getChildFile (".vst3/Broken.vst3");
    ASSERT_TRUE (broken.createDirectory());

    // Dropped: a plug-in not scanned yet, and a file that a format claims but that holds none.
    const auto dropped = home.getFolder().getChildFile ("dropped");
    ASSERT_TRUE (dropped.createDirectory());
    ASSERT_TRUE (home.installTestPlugin ("VelmoraTestSizedEditor", "VST3").moveFileTo (dropped.getChildFile ("VelmoraTestSizedEditor.vst3")));
    const auto empty = dropped.getChildFile ("Empty.so");
    ASSERT_TRUE (empty.replaceWithText ("not a plug-in"));

    // The user agreed to plug-in images; the service is not there.
    appSettings->setValue (SettingsKeys::createPluginThumnails, true);
    appSettings->setValue (SettingsKeys::pluginImageServiceHost, "127.0.0.1:1");

    auto& pm = makeManager();
    widgettest::Window window (pm, { 0, 0, 900, 800 });
    auto& images = dataModule->getPluginTypeManager().getDatabaseController();
    auto& runner = pm.getRunner();
    juce::Array<bool> checkStartedAtEnd;
    runner.onScanFinished = [&images, &checkStartedAtEnd, finished = runner.onScanFinished] (bool completely)
    {
        finished (completely);
        checkStartedAtEnd.add (images.isCheckRunning());
    };

    pm.startScan (vst3Index());
    ASSERT_TRUE (waitForScanEnd());
    ASSERT_EQ (checkStartedAtEnd, juce::Array<bool> (true)) << "the end of a format's scan checks the images";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! images.isCheckRunning() && ! images.isDownloadRunning(); }));
    checkStartedAtEnd.clear();

    auto& active = pm.getTable (0);
    auto& failed = pm.getTable (2);
    ASSERT_GE (rowNamed (active, "Velmora Test Gain"), 0);
    ASSERT_GE (rowNamed (active, "Velmora Test Mono"), 0);
    ASSERT_GE (rowNamed (failed, crashing.getFullPathName()), 0);
    ASSERT_GE (rowNamed (failed, "Broken"), 0);

    // The user removes a plug-in and the crashed entry.
    ASSERT_NO_FATAL_FAILURE (chooseFromRowMenu (active, rowNamed (active, "Velmora Test Mono"), "Remove Selected Plugins"));
    pm.getTabs().setCurrentTabIndex (2);
    ASSERT_NO_FATAL_FAILURE (chooseFromRowMenu (failed, rowNamed (failed, crashing.getFullPathName()), "Remove Selected Plugins"));
    ASSERT_EQ (rowNamed (active, "Velmora Test Mono"), -1);
    ASSERT_EQ (rowNamed (failed, crashing.getFullPathName()), -1);

    const auto sorted = [] (juce::StringArray texts) { texts.sort (true); return texts; };
    auto usersActive = sorted (names (active));
    usersActive.add ("Velmora Test Sized Editor");
    usersActive = sorted (usersActive);
    const auto usersFailed = sorted (names (failed));
    const auto failedTab = pm.getTabs().getTabNames()[2];

    const auto expectOnlyTheUsersList = [&] (const juce::String& after)
    {
        SCOPED_TRACE (after);
        EXPECT_EQ (sorted (names (active)), usersActive);
        EXPECT_EQ (sorted (names (failed)), usersFailed);
        EXPECT_FALSE (statuses (failed).contains ("Crashed"));
        EXPECT_EQ (pm.getTabs().getTabNames()[2], failedTab);

        auto failedList = home.readFailedList();
        ASSERT_NE (failedList, nullptr);
        EXPECT_EQ (failedList->getChildByAttribute (PluginListFile::fileAttribute, empty.getFullPathName()), nullptr)
            << failedList->toString();
        EXPECT_NE (failedList->getChildByAttribute (PluginListFile::fileAttribute, broken.getFullPathName()), nullptr)
            << failedList->toString();

        EXPECT_FALSE (checkStartedAtEnd.contains (true)) << "an image check started";
        EXPECT_FALSE (images.isCheckRunning());
    };

    pm.filesDropped ({ dropped.getFullPathName() }, 10, 10);
    ASSERT_TRUE (pm.isScanning());
    ASSERT_TRUE (waitForScanEnd());
    EXPECT_EQ (checkStartedAtEnd.size(), 2) << "one scan for each format that claims a file";
    expectOnlyTheUsersList ("the drop");

    // Re-scanned, a plug-in is found again and leaves the others as they were; a failed entry whose
    // file still holds no plug-in comes back.
    pm.getTabs().setCurrentTabIndex (0);
    ASSERT_NO_FATAL_FAILURE (chooseFromRowMenu (active, rowNamed (active, "Velmora Test Gain"), "Re-Scan Plugin"));
    ASSERT_TRUE (waitForScanEnd());
    expectOnlyTheUsersList ("a re-scan of a plug-in");

    pm.getTabs().setCurrentTabIndex (2);
    ASSERT_NO_FATAL_FAILURE (chooseFromRowMenu (failed, rowNamed (failed, "Broken"), "Re-Scan Plugin"));
    ASSERT_TRUE (waitForScanEnd());
    expectOnlyTheUsersList ("a re-scan of the failed entry");

    // The list as the user left it is what the program writes at its end.
    window.removeAllChildren();
    manager.reset();
    dataModule = nullptr;

    auto written = home.readKnownList();
    ASSERT_NE (written, nullptr);
    juce::StringArray writtenNames;

    for (const auto& type : written->getTypes())
        writtenNames.add (type.descriptiveName);

    EXPECT_EQ (sorted (writtenNames), usersActive);
    EXPECT_FALSE (written->getBlacklistedFiles().contains (crashing.getFullPathName()));
}

// While a scanner runs, the manager reads "Plugins.xml" again at its first poll and then every 20 polls of
// 500 ms: what the scanner adds shows in the tables within ten seconds, and not at every poll. The polls
// are counted, not timed, so that a busy machine's late timers change nothing.
TEST_F (PluginManagerScanTest, WhileTheScannerRunsTheTablesReadTheListAgainEveryTenSeconds)
{
    // Two lists as the scanner writes them, the second with one more plug-in.
    home.installTestPlugin ("VelmoraTestGain", "VST3");
    ASSERT_EQ (home.runScanner ("VST3"), std::optional<int> (100));
    const auto listFile = PluginListFile::getDefaultFile();
    const auto withGain = listFile.loadFileAsString();

    home.installTestPlugin ("VelmoraTestMono", "VST3");
    ASSERT_EQ (home.runScanner ("VST3"), std::optional<int> (100));
    const auto withMono = listFile.loadFileAsString();
    ASSERT_TRUE (listFile.deleteFile());

    // A scanner that stays running and writes nothing: the test writes the list in its place.
    const auto busy = home.getFolder().getChildFile ("busy-scanner");
    ASSERT_TRUE (busy.replaceWithText ("#!/bin/sh\nexec sleep 60\n", false, false, "\n"));
    ASSERT_TRUE (busy.setExecutePermission (true));

    // The manager starts on no list; the first poll reads the one the "scanner" has written since.
    auto& pm = makeManager (busy);
    auto& runner = pm.getRunner();
    std::vector<int> readAtPoll;
    runner.onListChanged = [&runner, &readAtPoll, read = runner.onListChanged]
    {
        readAtPoll.push_back (runner.getNumPolls());
        read();
    };

    auto& active = pm.getTable (0);
    const auto lists = [&] (const char* name) { return names (active).contains (name); };
    ASSERT_FALSE (lists ("Velmora Test Gain"));
    ASSERT_TRUE (listFile.replaceWithText (withGain));
    pm.startScan (vst3Index());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return lists ("Velmora Test Gain"); }, 20000)) << "the first poll read no list";
    ASSERT_TRUE (runner.isScannerRunning());
    EXPECT_EQ (readAtPoll, std::vector<int> ({ 1 }));

    ASSERT_TRUE (listFile.replaceWithText (withMono));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return lists ("Velmora Test Mono"); }, 60000)) << "the list was not read again";
    EXPECT_EQ (readAtPoll, std::vector<int> ({ 1, 21 })) << "read again exactly 20 polls later";
    EXPECT_TRUE (runner.isScannerRunning());
    EXPECT_EQ (pm.getRunner().getNumLaunches(), 1);

    pm.buttonClicked (&pm.getScanButton());
    ASSERT_TRUE (waitForScanEnd());
}
