/*
 * Runs the application's commands and menus against a real main component and checks what they do
 * to panels, views, dialogs, cues, snapshots and the project. The fixture sets the global command
 * manager before it builds the main component, since the component registers its commands while it
 * is constructed, and takes both down in reverse. Most tests send a command id through the manager
 * with invoke, then read the effect from the model or window concerned and the tick or greying
 * from a fresh command record. Dialogs are found among the desktop's top-level windows by their
 * window-id property and have to be closed or deleted before the next case counts them. Effects
 * that arrive through the message loop are awaited with a time limit.
 */
#include "app/AboutBox.h"
#include "app/AlertAnswerer.h"
#include "app/FileChooserAnswerer.h"
#include "app/ProjectFixture.h"
#include "app/DispatchMessages.h"
#include "../../processors/TestPluginTypes.h"

#include "app/Project.h"
#include "app/SettingsKeys.h"
#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerTopWindow.h"
#include "ui/controllers/ControllersView.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "processors/MidiProperties.h"
#include "processors/GlobalSnapshotListener.h"
#include "processors/MeterSource.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/panels/DockablePanelComponent.h"
#include "ui/panels/GlobalSnapshotFilterDialog.h"

using velmora::test::ProjectFixture;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;

namespace
{
    // Upper limit for a wait, large enough for a slow machine; a wait that succeeds is over as
    // soon as its condition holds.
    constexpr int applicationCommandsWaitMs = 10000;

    /** The main component with the global command manager it registers its commands with, as the
        program has them. */
    struct ApplicationCommandsTest  : public ProjectFixture
    {
        ApplicationCommandsTest()
        {
            // The main component registers its commands through this global while it is built, so
            // the pointer has to be set first.
            commandManager = &commands;
            main = std::make_unique<UiComponent> (dataModule);
            // The manager is told where to deliver commands; otherwise it would look for a target
            // by keyboard focus, which a test run cannot rely on.
            commands.setFirstCommandTarget (main.get());
        }

        ~ApplicationCommandsTest() override
        {
            // Dialogs go first, while the main component and the manager they were opened from
            // still exist.
            deleteOpenedDialogs();
            // The manager outlives the main component, so its raw pointer is cleared before the
            // component is destroyed. The global stays set until the component is gone.
            commands.setFirstCommandTarget (nullptr);
            main.reset();
            commandManager = nullptr;
        }

        // Asks the main component itself with an empty record, so ticks and greying are those of
        // this moment and not the ones stored in the manager at registration.
        juce::ApplicationCommandInfo infoFor (juce::CommandID id)
        {
            juce::ApplicationCommandInfo info (id);
            main->getCommandInfo (id, info);
            return info;
        }

        bool isTicked (juce::CommandID id)   { return (infoFor (id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }
        // The framework has a flag for disabled and none for enabled, hence the test for a cleared
        // bit.
        bool isEnabled (juce::CommandID id)  { return (infoFor (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }

        // With false the command runs before the call returns, so direct effects can be checked on
        // the next line. The result is false if the command is disabled or no target performs it.
        bool invoke (juce::CommandID id)     { return commands.invokeDirectly (id, false); }

        /** Deletes the dialogs the commands opened; the global snapshot filter dialog is the snapshot
            panel's own, hidden while unused, for the panel's lifetime. */
        static void deleteOpenedDialogs()
        {
            // Counts down because deleting a window takes it off the list; counting up would skip
            // the one that moves into its place.
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (dynamic_cast<GlobalSnapshotFilterDialog*> (w) == nullptr)
                        delete w;
        }

        /** The open dialogs whose window-id is the id. */
        static juce::Array<juce::DialogWindow*> findDialogs (const juce::String& windowId)
        {
            // Identifies dialogs by a property and not by their title, as the two can differ: the
            // OSC control dialog is found by its window-id although its title is empty.
            juce::Array<juce::DialogWindow*> found;

            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (w->getProperties()["window-id"] == windowId)
                        found.add (w);

            return found;
        }

        /** The items of a menu, a separator as "-", a sub-menu by its name. */
        static juce::StringArray itemTexts (const juce::PopupMenu& menu)
        {
            // Lists one level only, so the entries of a sub-menu do not appear. Callers pass the
            // sub-menu itself to see them.
            juce::StringArray texts;

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);

            return texts;
        }

        // Looks through sub-menus too and returns the first match. The pointer leads into the
        // given menu, so the menu has to live as long as the result is used.
        static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text == text)
                    return &it.getItem();

            return nullptr;
        }

        juce::ApplicationCommandManager commands;
        std::unique_ptr<UiComponent> main;
    };
}

//==============================================================================
TEST_F (ApplicationCommandsTest, ListsItsFiftySixCommandsInTableOrderAndRegistersThemWithTheManager)
{
    // The order counts as well as the content, since the two arrays are compared element by
    // element.
    const juce::Array<juce::CommandID> expected {
        0x100015, 0x100010, 0x100011, 0x100012, 0x100013, 0x100017, 0x100014, 0x100016, 0x100500, 0x100510,
        0x100530, 0x100531, 0x100533, 0x100540, 0x100545, 0x100550, 0x100551, 0x100552, 0x100553, 0x100560,
        0x100561, 0x100562, 0x100564, 0x100565, 0x100566, 0x100700, 0x100701, 0x100720, 0x100902, 0x100903,
        0x100901, 0x100900, 0x101001, 0x101002, 0x101003, 0x101004, 0x101500, 0x101501, 0x101100, 0x101200,
        0x101201, 0x101202, 0x101203, 0x100499, 0x100498, 0x100501, 0x100502, 0x101400, 0x100503, 0x101301,
        0x101300, 0x101304, 0x101302, 0x101303, 0x101305, 0x101600 };

    juce::Array<juce::CommandID> ids;
    main->getAllCommands (ids);

    ASSERT_GE (ids.size(), expected.size());
    // The list may go on with commands of other targets, so only its first 56 entries are
    // compared. The count passed here is larger than what is left, and the framework cuts it to
    // the end of the array.
    ids.removeRange (expected.size(), ids.size());
    EXPECT_EQ (ids, expected);
    // This id falls in the gap between 0x100562 and 0x100564. The test for unknown ids uses it for
    // that reason.
    EXPECT_FALSE (ids.contains (0x100563));

    // Registered while the main component was built, each with its name for menus and OSC addresses.
    for (auto id : expected)
    {
        // The lookup gives null for an id that was not registered, so the loop proves registration
        // before it compares names.
        const auto* registered = commands.getCommandForID (id);
        ASSERT_NE (registered, nullptr) << std::hex << id;
        EXPECT_EQ (registered->shortName, infoFor (id).shortName) << std::hex << id;
    }
}

TEST_F (ApplicationCommandsTest, CommandsCarryTheirNamesCategoriesDescriptionsAndDefaultKeys)
{
    // The two modifiers are the same key on Windows and Linux and differ on macOS, where command
    // is the Cmd key. The table has to use the one the command itself uses.
    const auto cmd = juce::ModifierKeys::commandModifier, ctrl = juce::ModifierKeys::ctrlModifier;
    const auto alt = juce::ModifierKeys::altModifier, shift = juce::ModifierKeys::shiftModifier;

    // An empty key stands for a command without a default key, which is checked as such below.
    struct Case { juce::CommandID id; const char* name; const char* category; const char* description; juce::KeyPress key; };

    const Case cases[] = {
        { UiComponent::exitApplication, "Exit", "General", "Exit the application", {} },
        { UiComponent::newProject, "New Project", "Project", "Close current project and create a new empty project", juce::KeyPress ('n', cmd, 0) },
        { UiComponent::saveProjectAs, "Save As", "Project", "Save the current project to a new file", juce::KeyPress ('s', cmd | shift, 0) },
        { UiComponent::audioMidiOptions, "Audio & Midi Options", "Options", "Change the audio or MIDI settings", juce::KeyPress ('m', cmd, 0) },
        { UiComponent::togglePluginMidiPanel, "Plugin Midi Panel", "View", "Plugin's Midi Routing and Options Panel", {} },
        { UiComponent::removeSelectedPlugin, "Remove selected plugin", "Selected Plugin", "Remove the selected plugin from the project", {} },
        { UiComponent::showMissingPlugins, "Missing Plugins", "Project", "View list of plugins used in the project that could not be loaded", {} },
        { UiComponent::startStopTransport, "Start / Stop Transport", "Transport & Tempo",
          "Starts / Stops the host tempo sync. Only affects to sequencer-plugins and other tempo/sync based plugins", {} },
        { UiComponent::viewChains, "Chains", "View Modes", "Chain View", juce::KeyPress (juce::KeyPress::F5Key) },
        { UiComponent::viewWire, "Wire View", "View Modes", "Wire View", juce::KeyPress (juce::KeyPress::F8Key) },
        { UiComponent::addNewChain, "Add New Chain", "Chains", "Add a new chain to the project", juce::KeyPress ('c', ctrl, 0) },
        { UiComponent::updateActiveGlobalSnapshot, "Update Active Global Snapshot", "Global Snapshots",
          "Updates the global snapshot that was last loaded", juce::KeyPress ('u', cmd, 0) },
        { UiComponent::fullScreen, "Full Screen", "View", "Make the application full screen", juce::KeyPress ('f', cmd | alt, 0) },
        { UiComponent::midiPanic, "MIDI Panic", "General", "Send note-off message to all midi inputs on all midi channels",
          juce::KeyPress (juce::KeyPress::escapeKey) },
        { UiComponent::quickAssign, "Quick Assign", "Controllers", "Enter Quick-Assign-mode to map hardware controllers", juce::KeyPress ('a', cmd, 0) },
        { UiComponent::stopAllCues, "Stop All Cues", "Cue Lists", "Stop all running Cues (Panic)", juce::KeyPress (juce::KeyPress::escapeKey, shift, 0) },
        { UiComponent::stepUp, "Step Up", "Cue Lists", "Step Up", juce::KeyPress (juce::KeyPress::upKey, alt, 0) },
        { UiComponent::goToTop, "Go to top", "Cue Lists", "Set the first cue in list as 'Next'", {} },
        { UiComponent::resetAllLevelMeters, "Reset all level meters", "General", "Reset the peak-hold off all level meters", {} },
    };

    for (const auto& c : cases)
    {
        const auto info = infoFor (c.id);
        EXPECT_EQ (info.shortName, c.name) << std::hex << c.id;
        EXPECT_EQ (info.categoryName, c.category) << std::hex << c.id;
        EXPECT_EQ (info.description, c.description) << std::hex << c.id;

        if (c.key.isValid())
        {
            // Comparing with a one-element array means that the command must have exactly this key
            // and no second one.
            EXPECT_EQ (info.defaultKeypresses, juce::Array<juce::KeyPress> (c.key)) << std::hex << c.id;
            // Ctrl+U belongs to the main component too, whose ids the manager learnt first.
            EXPECT_EQ (commands.getKeyMappings()->findCommandForKeyPress (c.key), c.id) << std::hex << c.id;
        }
        else
        {
            EXPECT_TRUE (info.defaultKeypresses.isEmpty()) << std::hex << c.id;
        }
    }
}

TEST_F (ApplicationCommandsTest, AnUnknownIdLeavesTheRecordAsItWasAndIsNotPerformed)
{
    // An id in a gap of the table, one above its range, and zero.
    for (auto id : { 0x100563, 0x7fff01, 0 })
    {
        juce::ApplicationCommandInfo info (id);
        // The record starts with values no command has, so any write by getCommandInfo would show.
        info.setInfo ("Caller's", "kept", "Mine", juce::ApplicationCommandInfo::isTicked);
        main->getCommandInfo (id, info);

        EXPECT_EQ (info.shortName, "Caller's");
        EXPECT_EQ (info.categoryName, "Mine");
        EXPECT_EQ (info.flags, juce::ApplicationCommandInfo::isTicked);
        // Returning false tells the framework that this target did not handle the command.
        EXPECT_FALSE (main->perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << std::hex << id;
    }
}

TEST_F (ApplicationCommandsTest, PanelCommandsToggleTheirPanelAndTickWhileItIsVisible)
{
    const std::pair<juce::CommandID, int> panelOfCommand[] = {
        { UiComponent::togglePluginAudioRoutingPanel, VMPanelManager::audioPanel },
        { UiComponent::togglePluginMidiPanel, VMPanelManager::midiPanel },
        { UiComponent::togglePluginSnapshotPanel, VMPanelManager::pluginSnapshotsPanel },
        { UiComponent::togglePluginPresetPanel, VMPanelManager::pluginPresetsPanel },
        { UiComponent::toggleNavigatorPanel, VMPanelManager::navigatorPanel },
        { UiComponent::toggleCueListPanel, VMPanelManager::cueListsPanel },
        { UiComponent::toggleGlobalSnapshotsPanel, VMPanelManager::globalSnapshotsPanel },
        { UiComponent::toggleTransportPanel, VMPanelManager::transportPanel },
        { UiComponent::toggleWorkspacePanel, VMPanelManager::workspacesPanel },
        { UiComponent::toggleAudioPerformancePanel, VMPanelManager::performancePanel },
    };

    // Each panel is toggled twice and so ends as it began, which lets the next round start from
    // the original layout. Nothing is assumed about which panels are open at the start.
    for (auto [command, panelId] : panelOfCommand)
    {
        auto* panel = main->getPanelManager().getSidePanel (panelId);
        ASSERT_NE (panel, nullptr);

        const auto wasVisible = panel->isVisible();
        // The tick is compared before the first toggle too, so a tick that merely flips with the
        // command but starts out wrong is caught.
        EXPECT_EQ (isTicked (command), wasVisible) << std::hex << command;

        ASSERT_TRUE (invoke (command));
        EXPECT_EQ (panel->isVisible(), ! wasVisible) << std::hex << command;
        EXPECT_EQ (isTicked (command), ! wasVisible) << std::hex << command;

        // No other panel moved.
        for (auto [other, otherId] : panelOfCommand)
            if (other != command)
                EXPECT_EQ (isTicked (other), main->getPanelManager().getSidePanel (otherId)->isVisible());

        ASSERT_TRUE (invoke (command));
        EXPECT_EQ (panel->isVisible(), wasVisible) << std::hex << command;
    }
}

TEST_F (ApplicationCommandsTest, ViewModeCommandsSwitchTheCentreViewAndTickTheCurrentMode)
{
    // Chains comes last because it is the starting mode: invoked first, it would switch nothing
    // and prove nothing.
    const std::pair<juce::CommandID, int> modeOfCommand[] = {
        { UiComponent::viewPatchGrid, UiComponent::patchGridMode },
        { UiComponent::viewWire, UiComponent::wireViewMode },
        { UiComponent::viewLiveCueList, UiComponent::liveCueListMode },
        { UiComponent::viewChains, UiComponent::chainViewMode },
    };

    EXPECT_TRUE (isTicked (UiComponent::viewChains));

    for (auto [command, mode] : modeOfCommand)
    {
        ASSERT_TRUE (invoke (command));
        EXPECT_EQ (main->getViewMode(), mode);
        // The centre must hold the very view that belongs to the mode, not just report the mode's
        // number.
        EXPECT_EQ (main->getPanelManager().getCentreComponent(), main->getViewForMode (mode));

        // Exactly one of the four is ticked after each switch.
        for (auto [other, otherMode] : modeOfCommand)
            EXPECT_EQ (isTicked (other), other == command) << std::hex << other << " after " << command;
    }
}

TEST_F (ApplicationCommandsTest, TransportClockSyncAndQuickAssignCommandsSwitchAndTickTheirState)
{
    auto& graph = dataModule->getAudioCore().getGraphProcessor();
    auto& controllers = dataModule->getControllerManager();

    // The state is read from the engine or the controller manager, independent of the tick, so
    // that command, state and tick can be compared with one another.
    struct Case { juce::CommandID id; std::function<bool()> state; };
    const Case cases[] = {
        { UiComponent::startStopTransport, [&] { return graph.playing.load(); } },
        { UiComponent::midiClockSyncOnOff, [&] { return graph.active.load(); } },
        { UiComponent::quickAssign, [&] { return controllers.isQuickAssignMode(); } },
    };

    for (const auto& c : cases)
    {
        // The sequence off, on, off only proves something from a known start, so a state that is
        // already on stops the test.
        ASSERT_FALSE (c.state()) << std::hex << c.id;
        EXPECT_FALSE (isTicked (c.id)) << std::hex << c.id;

        // The same command is invoked once to switch on and once to switch off; it acts as a
        // toggle.
        ASSERT_TRUE (invoke (c.id));
        EXPECT_TRUE (c.state()) << std::hex << c.id;
        EXPECT_TRUE (isTicked (c.id)) << std::hex << c.id;

        ASSERT_TRUE (invoke (c.id));
        EXPECT_FALSE (c.state()) << std::hex << c.id;
        EXPECT_FALSE (isTicked (c.id)) << std::hex << c.id;
    }

    // Neither the full-screen tick nor the command has a main window to act on here.
    EXPECT_FALSE (isTicked (UiComponent::fullScreen));
    EXPECT_TRUE (invoke (UiComponent::fullScreen));
}

TEST_F (ApplicationCommandsTest, MissingPluginsIsGreyedUntilALoadRecordsOne)
{
    EXPECT_FALSE (isEnabled (UiComponent::showMissingPlugins));
    // A disabled command is refused by the manager, which gives false, and no dialog may have
    // opened.
    EXPECT_FALSE (invoke (UiComponent::showMissingPlugins));
    EXPECT_TRUE (findDialogs ("Missing Plugins").isEmpty());

    // The menu is kept in a variable because the item found in it is a pointer into it.
    const auto menu = main->getMenuForIndex (1, {});
    const auto* item = findItem (menu, "Missing Plugins");
    ASSERT_NE (item, nullptr);
    EXPECT_FALSE (item->isEnabled);

    // An empty record is enough, as greying depends on whether one was logged and not on what it
    // says.
    project().getLoadLogger().addMissingPlugin ({});

    EXPECT_TRUE (isEnabled (UiComponent::showMissingPlugins));
    // The menu is built again since an item's enabled state is fixed when the menu is made.
    EXPECT_TRUE (findItem (main->getMenuForIndex (1, {}), "Missing Plugins")->isEnabled);
    EXPECT_TRUE (invoke (UiComponent::showMissingPlugins));
    EXPECT_EQ (findDialogs ("Missing Plugins").size(), 1);
}

TEST_F (ApplicationCommandsTest, PluginCommandsWithNothingSelectedChangeNothing)
{
    // A uid of 0 means that nothing is selected, which is what this test needs as its starting
    // point.
    ASSERT_EQ (main->getSelectedPluginUid(), 0u);
    const auto numProcessors = dataModule->getProcessorManager().getProcessors().size();

    // These commands stay enabled without a selection, so invoking them succeeds although they
    // have nothing to work on.
    for (auto id : { UiComponent::duplicateSelectedPlugin, UiComponent::removeSelectedPlugin, UiComponent::midiPanic,
                     UiComponent::resetAllLevelMeters })
        EXPECT_TRUE (invoke (id)) << std::hex << id;

    // Gives work that was posted for later the chance to run, so that a late change or a message
    // box would be seen by the two checks below.
    dispatchMessages();
    EXPECT_EQ (dataModule->getProcessorManager().getProcessors().size(), numProcessors);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (ApplicationCommandsTest, DuplicateCopiesTheSelectedPluginAndMidiPanicAsksEveryPluginForNoteOffs)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

    // Skipping ends the test here; the rest needs a plug-in that can really be loaded and copied.
    if (gainType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto& processors = dataModule->getProcessorManager();
    auto plugin = processors.createPlugin (*gainType, 0, nullptr, false);
    ASSERT_NE (plugin, nullptr);
    // Cleared by hand so that the flag seen at the end can come only from the command.
    plugin->getMidiProperties().notesOffPending = false;

    // The selection belongs to the plug-in window manager, and the main component has to report
    // the same plug-in as selected.
    main->getPluginWindowManager().getSelection().selectOnly (plugin->getUid());
    ASSERT_EQ (main->getSelectedPluginUid(), plugin->getUid());

    ASSERT_TRUE (invoke (UiComponent::duplicateSelectedPlugin));
    ASSERT_EQ (processors.getPlugins().size(), 2);

    // The copy is a new plug-in whose flag may be set from its creation, so both flags are cleared
    // again before the panic command.
    for (auto& p : processors.getPlugins())
        p->getMidiProperties().notesOffPending = false;

    ASSERT_TRUE (invoke (UiComponent::midiPanic));

    // The command only marks the plug-ins; the test looks at the request, not at note-off messages
    // that were sent.
    for (auto& p : processors.getPlugins())
        EXPECT_TRUE (p->getMidiProperties().notesOffPending.load()) << p->getUid();
}

//==============================================================================
TEST_F (ApplicationCommandsTest, TheSixMenusOfferTheirItemsInOrder)
{
    EXPECT_EQ (main->getMenuBarNames(), juce::StringArray ({ "Project", "Plugins", "Controllers", "View", "Options", "Help" }));

    // The number is the position in the menu bar. Index 6 is one past the last menu and must give
    // an empty menu.
    const std::pair<int, juce::StringArray> menus[] = {
        { 0, { "New Project", "-", "Open Project", "Close Project", "Recent Projects", "-", "Save Project", "Save As",
               "Save As Template", "Rename Project", "-", "Project Options", "Exit" } },
        { 1, { "Add Plugin", "Duplicate selected plugin", "Remove selected plugin", "Missing Plugins" } },
        { 2, { "Hardware Controllers Setup", "Map Controllers", "OSC Control Options" } },
        { 3, { "Plugin Editors", "Navigator", "Global Snapshots Panel", "Cue List Panel", "Transport Panel",
               "Workspace Panel", "Audio Performance Panel", "-", "Chains", "Patch View", "Wire View", "Live Cue List",
               "-", "Full Screen" } },
        { 4, { "Audio & Midi Options", "Plugin Manager", "Program Options", "Project Options", "Redundancy Options",
               "Keyboard Shortcuts" } },
        { 5, { "About" } },
        { 6, {} },
    };

    for (const auto& [index, texts] : menus)
        EXPECT_EQ (itemTexts (main->getMenuForIndex (index, {})), texts) << index;

    // The view menu stays in a variable while items and a sub-menu are read out of it by pointer.
    const auto view = main->getMenuForIndex (3, {});
    const auto* editors = findItem (view, "Plugin Editors");
    ASSERT_NE (editors, nullptr);
    ASSERT_NE (editors->subMenu, nullptr);
    EXPECT_EQ (itemTexts (*editors->subMenu),
               juce::StringArray ({ "Plugin Audio Routing", "Plugin Midi Panel", "Plugin Snapshot Panel", "Plugin Preset List" }));

    // Command items show the command's key and tick.
    EXPECT_TRUE (findItem (view, "Chains")->isTicked);
    EXPECT_FALSE (findItem (view, "Wire View")->isTicked);
    // An item that knows its command manager is shown with the command's key and run through the
    // manager. Its item id is the command id itself.
    EXPECT_EQ (findItem (view, "Chains")->commandManager, &commands);
    EXPECT_EQ (findItem (view, "Chains")->itemID, UiComponent::viewChains);
}

TEST_F (ApplicationCommandsTest, RecentProjectsListsExistingFilesByNameAndDropsTheRestFromTheList)
{
    auto& recent = projects().getRecentProjects();
    // Starts from an empty list, whatever the settings held, so that positions and ids below are
    // exact.
    recent.getTree().removeAllChildren (nullptr);

    const auto otherFolder = folder.getChildFile ("other");
    ASSERT_TRUE (otherFolder.createDirectory());

    const auto show = folder.getChildFile ("Show.rack2");
    // Same file name in another folder: both must be listed, and the id alone tells them apart.
    const auto sameName = otherFolder.getChildFile ("Show.rack2");
    const auto gone = folder.getChildFile ("Gone.rack2");
    // Only the last extension may be cut, so the dot inside the name has to survive: the entry
    // reads "v1.2 Tour".
    const auto dotted = folder.getChildFile ("v1.2 Tour.rack2");

    // One file, Gone.rack2, is left out here and so does not exist when the menu is built.
    for (auto f : { show, sameName, dotted })
        ASSERT_TRUE (f.replaceWithText ("x"));

    // Added oldest first: the list is newest first.
    for (auto f : { dotted, otherFolder, sameName, gone, show })
        recent.add (f);

    const auto menu = main->getMenuForIndex (0, {});
    const auto* sub = findItem (menu, "Recent Projects");
    ASSERT_NE (sub, nullptr);
    ASSERT_NE (sub->subMenu, nullptr);
    EXPECT_TRUE (sub->isEnabled);

    // The ids are collected to show that they are numbered without gaps after the dead entries
    // were dropped.
    juce::Array<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (*sub->subMenu); it.next();)
        ids.add (it.getItem().itemID);

    // Newest first the list is show, gone, sameName, otherFolder, dotted. The missing file and the
    // folder are dropped, which leaves show, sameName and dotted with the ids 100, 101 and 102.
    EXPECT_EQ (itemTexts (*sub->subMenu), juce::StringArray ({ "Show", "Show", "v1.2 Tour" }));
    EXPECT_EQ (ids, juce::Array<int> ({ 100, 101, 102 }));
    // Building the menu changes the stored list: the two dropped entries are removed from the tree
    // as well.
    ASSERT_EQ (recent.getTree().getNumChildren(), 3);
    // Id 101 stands for index 1, the file in the other folder, so the numbering of the menu and
    // the list still match after the dropping.
    EXPECT_EQ (projects().getRecentProjectFile (1), sameName);

    // With every file gone the sub-menu is still there, empty.
    for (auto f : { show, sameName, dotted })
        ASSERT_TRUE (f.deleteFile());

    // A second build finds none of the three files and empties the stored list too.
    const auto emptied = main->getMenuForIndex (0, {});
    ASSERT_NE (findItem (emptied, "Recent Projects"), nullptr);
    EXPECT_EQ (findItem (emptied, "Recent Projects")->subMenu->getNumItems(), 0);
    EXPECT_EQ (recent.getTree().getNumChildren(), 0);
}

namespace
{
    /** Notes the message of every alert window it builds. */
    struct AlertRecorder  : public juce::LookAndFeel_V4
    {
        // Installs itself as the default look for its lifetime. The member below is initialised
        // before this body runs, so it holds the look that was in force before.
        AlertRecorder()   { juce::LookAndFeel::setDefaultLookAndFeel (this); }
        // Restores the earlier default; the framework would otherwise keep a pointer to a
        // destroyed object.
        ~AlertRecorder() override   { juce::LookAndFeel::setDefaultLookAndFeel (previous); }

        juce::LookAndFeel* previous = &juce::LookAndFeel::getDefaultLookAndFeel();

        juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                              const juce::String& button2, const juce::String& button3,
                                              juce::MessageBoxIconType icon, int numButtons, juce::Component* associated) override
        {
            // Alert windows are made by the current look, so this is a place where the message
            // text can be read before it is only drawn.
            messages.add (message);
            return juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, icon, numButtons, associated);
        }

        juce::StringArray messages;
    };
}

TEST_F (ApplicationCommandsTest, ARecentProjectGoneSinceTheMenuWasBuiltIsReportedAndNothingOpens)
{
    AlertRecorder alerts;
    auto& recent = projects().getRecentProjects();
    const auto file = folder.getChildFile ("Moved Show.rack2");
    ASSERT_TRUE (file.replaceWithText ("x"));
    recent.add (file);
    // Built while the file exists, so the entry gets its place in the list. The menu itself is not
    // needed.
    main->getMenuForIndex (0, {});
    ASSERT_TRUE (file.deleteFile());

    // The base id plus nothing is the first recent project, and 0 is the Project menu.
    main->menuItemSelected (UiComponent::recentProjectsItemBase, 0);

    juce::AlertWindow* box = nullptr;
    // The box comes up through the message loop. The condition stores the window it finds in box,
    // which the lines below use after the wait.
    ASSERT_TRUE (dispatchMessagesUntil ([&]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if ((box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i))) != nullptr)
                return true;

        return false;
    }, applicationCommandsWaitMs));

    EXPECT_EQ (box->getName(), "Project not found");
    EXPECT_EQ (alerts.messages, juce::StringArray ("The project Moved Show could not be located. Has it been renamed or moved?"));
    // An empty file means that no project was opened.
    EXPECT_EQ (project().file, juce::File());
    // The fixture deletes dialog windows only, and an alert window is not one, so the test ends
    // and deletes it here while the recorder that built it is still alive.
    box->exitModalState (0);
    delete box;
}

TEST_F (ApplicationCommandsTest, AboutOpensTheAboutBoxAroundTheMainComponent)
{
    // A known size and place gives the centre check something definite to compare with.
    main->setBounds (100, 80, 1000, 700);
    main->menuItemSelected (UiComponent::aboutItem, 5);
    main->menuItemSelected (UiComponent::aboutItem, 4);     // the wrong menu: nothing

    // Exactly one dialog also shows that the second call, with the wrong menu, opened nothing.
    ASSERT_EQ (findDialogs ("About").size(), 1);
    auto* dialog = findDialogs ("About")[0];
    EXPECT_LE (dialog->getBounds().getCentre().getDistanceFrom (main->getScreenBounds().getCentre()), 8);
    EXPECT_EQ (dialog->getName(), "About");
    EXPECT_NE (dynamic_cast<AboutBox*> (dialog->getContentComponent()), nullptr);

    // Otherwise the launcher's defaults: the native title bar, resizable, its own background, modal.
    const juce::DialogWindow::LaunchOptions defaults;
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isResizable());
    EXPECT_EQ (dialog->getBackgroundColour(), defaults.dialogBackgroundColour);
    // With false the dialog counts as modal even if another modal component is in front of it.
    EXPECT_TRUE (dialog->isCurrentlyModal (false));

    // Escape closes it and deletes the box.
    juce::Component::SafePointer<juce::Component> content (dialog->getContentComponent());
    // Called through the base class, where the method is public; being virtual it still runs the
    // dialog's own handling of Escape.
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Closing finishes through the message loop, so the dialog may still exist right after the
    // key. The safe pointer turns null once the content is deleted.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return findDialogs ("About").isEmpty(); }, applicationCommandsWaitMs));
    EXPECT_EQ (content.getComponent(), nullptr);
}

//==============================================================================
TEST_F (ApplicationCommandsTest, OpenersLaunchAnotherDialogOfTheirTitleAndSizeAtEveryCall)
{
    main->setBounds (100, 80, 1200, 900);

    // A width or height of 0 is not checked. The flag centredHere leaves the OSC dialog out of the
    // centre check.
    struct Case { juce::CommandID id; const char* windowId; const char* title; int width, height; juce::uint32 colour; bool centredHere; };
    const Case cases[] = {
        { UiComponent::audioMidiOptions, "Audio & Midi Options", "Audio & Midi Options", 860, 700, 0xffd3d3d3, true },
        { UiComponent::keyboardShortcuts, "Edit Keyboard Shortcuts", "Edit Keyboard Shortcuts", 500, 600, 0xffd3d3d3, true },
        { UiComponent::pluginManager, "Plugin Manager", "Plugin Manager", 900, 800, 0xffd3d3d3, true },
        { UiComponent::performanceMonitor, "Performance Monitor", "Performance Monitor", 600, 600, 0xffd3d3d3, true },
        { UiComponent::programOptions, "Program Options", "Program Options", 0, 0, 0xffd3d3d3, true },
        { UiComponent::projectOptions, "Project Options", "Project Options", 600, 500, 0xffd3d3d3, true },
        { UiComponent::redundancyOptions, "Redundancy Options", "Redundancy Options", 700, 620, 0xffd3d3d3, true },
        { UiComponent::oscControlOptions, "OSC Control Options", "", 400, 500, 0xff3b3b3b, false },
    };

    for (const auto& c : cases)
    {
        // Invoked twice on purpose: the second call must open another dialog, not bring the first
        // to the front.
        ASSERT_TRUE (invoke (c.id)) << c.windowId;
        ASSERT_TRUE (invoke (c.id)) << c.windowId;

        const auto dialogs = findDialogs (c.windowId);
        ASSERT_EQ (dialogs.size(), 2) << c.windowId;

        for (auto* dialog : dialogs)
        {
            EXPECT_EQ (dialog->getName(), c.title);
            EXPECT_FALSE (dialog->isUsingNativeTitleBar()) << c.windowId;
            EXPECT_TRUE (dialog->isResizable()) << c.windowId;
            EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (c.colour)) << c.windowId;
            EXPECT_TRUE (dialog->isCurrentlyModal (false)) << c.windowId;

            // Sizes are those of the content, since the window around it also has a border and a
            // title bar.
            if (c.width > 0)
                EXPECT_EQ (dialog->getContentComponent()->getBounds().getWidth(), c.width) << c.windowId;

            if (c.height > 0)
                EXPECT_EQ (dialog->getContentComponent()->getBounds().getHeight(), c.height) << c.windowId;

            // Within the frame's few pixels: the window grows its border after it has been centred.
            if (c.centredHere)
                EXPECT_LE (dialog->getBounds().getCentre().getDistanceFrom (main->getScreenBounds().getCentre()), 8) << c.windowId;
        }

        // Escape closes the dialog and deletes it with its content.
        juce::Component::SafePointer<juce::Component> content (dialogs[1]->getContentComponent());
        static_cast<juce::Component*> (dialogs[1])->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // One of the two must remain, which shows that Escape closes its own dialog and not its
        // twin.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return findDialogs (c.windowId).size() == 1; }, applicationCommandsWaitMs)) << c.windowId;
        EXPECT_EQ (content.getComponent(), nullptr) << c.windowId;

        // The remaining dialog is deleted directly, so it does not stay modal during the next
        // case.
        delete findDialogs (c.windowId)[0];
    }
}

TEST_F (ApplicationCommandsTest, PluginManagerClosesAnOpenPluginChooserFirst)
{
    auto& chooser = PluginMenuComponent::getInstance (dataModule->getPluginTypeManager());
    // Set by the chooser's callback, to tell a chooser that was closed from one in which something
    // was picked.
    bool chose = false;
    chooser.showMenu ({ 200, 200, 10, 10 }, [&] (const juce::PluginDescription&) { chose = true; });
    // The chooser must really be on screen first, or the command would have nothing to close.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return chooser.isShowing(); }, applicationCommandsWaitMs));

    ASSERT_TRUE (invoke (UiComponent::pluginManager));

    // A chooser without a parent has been taken out of its window. It is a shared instance and is
    // not deleted, so its parent is what shows the closing.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return chooser.getParentComponent() == nullptr; }, applicationCommandsWaitMs));
    ASSERT_EQ (findDialogs ("Plugin Manager").size(), 1);
    // With true the dialog has to be the foremost modal component, so nothing of the chooser may
    // be left in front of it.
    EXPECT_TRUE (findDialogs ("Plugin Manager")[0]->isCurrentlyModal (true));
    EXPECT_FALSE (chose);
}

TEST_F (ApplicationCommandsTest, TheControllerWindowIsCentredTheFirstTimeOnlyAndComesToTheFront)
{
    main->setBounds (100, 80, 1200, 1000);
    // One window serves both controller commands and exists before its first use, hidden, with its
    // content size already set.
    auto& window = main->getControllerWindow();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (window.getName(), "Controllers");
    EXPECT_EQ (window.getContentComponent()->getWidth(), 900);
    EXPECT_EQ (window.getContentComponent()->getHeight(), 800);

    ASSERT_TRUE (invoke (UiComponent::hardwareControllersSetup));
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isAlwaysOnTop());
    // The first opening centres the window exactly; the dialogs in the tests above are allowed a
    // few pixels.
    EXPECT_EQ (window.getBounds().getCentre(), main->getScreenBounds().getCentre());

    // The user moves it; switching to mapping leaves it there.
    window.setTopLeftPosition (40, 30);
    // Hidden again so that the next command has to show it, while the position the user chose must
    // be kept.
    window.setVisible (false);
    EXPECT_FALSE (window.getView().getEditor().isMappingMode());
    ASSERT_TRUE (invoke (UiComponent::mapControllers));
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getPosition(), juce::Point<int> (40, 30));
    EXPECT_TRUE (window.getView().getEditor().isMappingMode()) << "each command sets its mode";
}

TEST_F (ApplicationCommandsTest, TooltipsFollowTheProgramOptionsSettingAtOnce)
{
    // Covers off, on, on again and off, so setting the same value twice is tested as well as both
    // changes.
    for (auto enabled : { false, true, true, false })
    {
        appSettings->setValue (SettingsKeys::enableToolTips, enabled);
        // The new setting takes effect in this call: the tooltip window exists while tooltips are
        // on and is null while they are off.
        main->applyToolTipSetting();

        EXPECT_EQ (main->getTooltipWindow() != nullptr, enabled);
    }
}

//==============================================================================
// Each command that reaches its action only through the main component's own switch (and the window
// manager's three snapshot commands), invoked through the command manager as a key or a menu invokes
// it: a case dropped or swapped shows here as the wrong effect.
TEST_F (ApplicationCommandsTest, EachCommandInvokedThroughTheManagerHasItsOwnEffect)
{
    using velmora::test::AlertAnswerer;
    using velmora::test::FileChooserAnswerer;

    auto& cues = dataModule->getCueListManager();
    auto* list = cues.addCueList();
    // The cue commands below are judged by this list's current and next cue, so it has to be the
    // armed one.
    ASSERT_EQ (cues.getArmedList(), list);

    // Keeps pointers to the three cues, so that the effects can be compared by identity.
    juce::Array<Cue*> cue;

    for (int i = 0; i < 3; ++i)
    {
        cue.add (new Cue (1));
        list->insertCue (cue[i], i, false);
    }

    // The last cue waits a minute before it acts: fired, it keeps running until it is stopped.
    cue[2]->setPreWait (60000);

    auto& snapshots = *dataModule->getGlobalSnapshotList();
    auto& processors = dataModule->getProcessorManager();
    auto& windows = main->getPluginWindowManager();

    // Describes a plug-in at a made-up path, so the test does not depend on one being built. The
    // snapshot and meter cases need the container, not its sound.
    juce::PluginDescription type;
    type.pluginFormatName = "VST3";
    type.name = type.descriptiveName = "Keys";
    type.fileOrIdentifier = "/nowhere/Keys.vst3";
    auto plugin = processors.createPlugin (type, 0, nullptr, true);
    ASSERT_NE (plugin, nullptr);
    // The three plug-in snapshot commands work on the selected plug-in.
    windows.selectProcessor (plugin->getUid());

    int snapshotUpdates = 0;

    // An update of a global snapshot leaves the list and the active snapshot as they were, so it
    // is detected by counting the callback.
    struct UpdateCounter  : public GlobalSnapshotListener
    {
        explicit UpdateCounter (int& c) : count (c) {}
        void globalSnapshotUpdated (int) override                { ++count; }
        void globalSnapshotRemoved (GlobalSnapshot*) override    {}
        void globalSnapshotsChanged() override                   {}
        void globalSnapshotsCleared() override                   {}
        void globalSnapshotRecalled (GlobalSnapshot*, int) override  {}
        int& count;
    } updateCounter (snapshotUpdates);

    snapshots.addGlobalSnapshotListener (&updateCounter);

    // Rename Project and the file commands at the end need a project that is already on disk; the
    // other two paths are targets in the same folder.
    const auto file = save ("Commands");
    const auto renamed = file.getSiblingFile ("Renamed.rack2");
    const auto savedAs = file.getSiblingFile ("Copy.rack2");

    auto& pluginSnapshots = plugin->getSnapshotList();

    // The text a name prompt gets, and the button that answers the boxes that come up.
    struct Case { const char* what; juce::CommandID id; const char* typed; std::function<void()> prepare; std::function<bool()> effect;
                  // Most boxes are answered with OK; a case names another button where it needs
                  // one.
                  const char* answer = "OK"; };
    // The order matters, since cases build on what earlier ones left. Recall Next needs the
    // snapshot First and adds Second, and Recall Previous goes back from there. Fire Previous
    // starts with cue 1 current, from the case before it, and cue 2 next; it must make cue 0
    // current and cue 1 next. Close Project empties the project, so the plug-in cases have to come
    // before it.
    const Case cases[] =
    {
        { "Go To Top", UiComponent::goToTop, "",
          [&] { list->setNextCue (cue[2]); },                      [&] { return list->getNextCue() == cue[0]; } },
        { "Step Down", UiComponent::stepDown, "",
          [&] { list->setNextCue (cue[0]); },                      [&] { return list->getNextCue() == cue[1]; } },
        { "Step Up", UiComponent::stepUp, "",
          [&] { list->setNextCue (cue[1]); },                      [&] { return list->getNextCue() == cue[0]; } },
        { "Fire Next Cue", UiComponent::fireNextCue, "",
          [&] { list->setNextCue (cue[1]); },                      [&] { return list->getCurrentCue() == cue[1] && list->getNextCue() == cue[2]; } },
        { "Fire Previous Cue", UiComponent::firePreviousCue, "",
          [&] { list->setNextCue (cue[2]); },                      [&] { return list->getCurrentCue() == cue[0] && list->getNextCue() == cue[1]; } },
        { "Stop All Cues", UiComponent::stopAllCues, "",
          [&] { list->fireCue (cue[2], false);
                // Firing only requests the cue. Without this wait it would not be running yet, the
                // expected effect would already hold, and the check before the command would fail.
                ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return cue[2]->isRunning(); }, 10000)) << "the engine's tick takes the cue up"; },
                                                                   [&] { return ! cue[2]->isRunning(); } },
        { "Add New Global Snapshot", UiComponent::addNewGlobalSnapshot, "First",
          {},                                                      [&] { return snapshots.getNumSnapshots() == 1 && snapshots.getActiveSnapshot() == snapshots.getSnapshot (0); } },
        { "Update Active Global Snapshot", UiComponent::updateActiveGlobalSnapshot, "",
          [&] { snapshotUpdates = 0; },                            [&] { return snapshotUpdates == 1; } },
        { "Recall Next Global Snapshot", UiComponent::recallNextGlobalSnapshot, "",
          [&] { juce::String name ("Second"); snapshots.addNewSnapshot (name); snapshots.recallSnapshot (snapshots.getSnapshot (0)); },
                                                                   [&] { return snapshots.getActiveSnapshot() == snapshots.getSnapshot (1); } },
        { "Recall Previous Global Snapshot", UiComponent::recallPreviousGlobalSnapshot, "",
          {},                                                      [&] { return snapshots.getActiveSnapshot() == snapshots.getSnapshot (0); } },
        { "Create New Plugin Snapshot", PluginWindowManager::createNewPluginSnapshot, "Made",
          {},                                                      [&] { return pluginSnapshots.getSnapshots().size() == 1 && pluginSnapshots.getSnapshots()[0]->name == "Made"; } },
        { "Rename Active Plugin Snapshot", PluginWindowManager::renameActiveSnapshot, "Typed",
          {},                                                      [&] { return pluginSnapshots.getActiveSnapshot()->name == "Typed"; } },
        { "Update Active Plugin Snapshot", PluginWindowManager::updateActiveSnapshot, "",
          [&] { pluginSnapshots.getActiveSnapshot()->updateTime = 0; },
                                                                   [&] { return pluginSnapshots.getActiveSnapshot()->updateTime > 0; } },
        { "Reset All Level Meters", UiComponent::resetAllLevelMeters, "",
          [&]
          {
              // Two channels are set up first, so that the buffer below has meters to write to.
              static_cast<MeterSource&> (*plugin).setNumChannels (2, 2);
              juce::AudioBuffer<float> loud (2, 64);
              loud.clear();
              // A single sample at full scale on channel 0 is enough to set that channel's clip
              // mark, which the command then has to clear.
              loud.setSample (0, 10, 1.0f);
              plugin->updateOutputLevels (loud);
              ASSERT_TRUE (plugin->getOutputClip (0));
          },                                                       [&] { return ! plugin->getOutputClip (0); } },
        { "Add New Chain", UiComponent::addNewChain, "",
          {},                                                      [&] { return findDialogs ("Chain Settings").size() == 1; } },
        { "Rename Project", UiComponent::renameProject, "Renamed",
          {},                                                      [&] { return project().file == renamed && renamed.existsAsFile(); } },
        { "Close Project", UiComponent::closeProject, "",
          {},                                                      [&] { return project().file == juce::File() && processors.getPlugins().isEmpty(); },
          "No" },
        { "New Project", UiComponent::newProject, "",
          [&] { ASSERT_TRUE (ProjectManager::getTemplatesFolder().createDirectory()); },
                                                                   [&] { return findDialogs ("New Project").size() == 1; } },
    };

    // Each round prepares, proves that the effect is absent, invokes, waits for the effect and
    // clears up.
    for (const auto& c : cases)
    {
        // Cases without a preparation hold an empty function, and calling that would throw.
        if (c.prepare != nullptr)
            c.prepare();

        // Lets messages posted by the preparation arrive before the state is judged.
        dispatchMessages();
        // Only an effect that was absent before can prove the command, so a stale state stops the
        // whole test here.
        ASSERT_FALSE (c.effect()) << c.what << ": the effect was there before the command";

        {
            // Must exist before the command runs, as a prompt can come up during the call. It is
            // limited to this block so that each case gets its own answer.
            AlertAnswerer prompts ({ c.answer });
            // Runs on a box before its button is pressed. The text is captured as a string of its
            // own.
            prompts.beforeAnswer = [typed = juce::String (c.typed)] (juce::AlertWindow& box)
            {
                // Puts the text into the editors directly inside the box; a box without an editor
                // is just answered.
                for (auto* child : box.getChildren())
                    if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                        editor->setText (typed);
            };

            ASSERT_TRUE (invoke (c.id)) << c.what;
            // The effect may come after the prompt was answered, so it is awaited. A missing
            // effect is reported and the remaining cases still run.
            EXPECT_TRUE (dispatchMessagesUntil (c.effect, applicationCommandsWaitMs)) << c.what;
        }

        dispatchMessages();

        // Add New Chain and New Project leave a dialog open, which would otherwise stay modal and
        // be counted in later checks.
        deleteOpenedDialogs();
    }

    // The snapshot list outlives this local counter and must not keep a pointer to it.
    snapshots.removeGlobalSnapshotListener (&updateCounter);
    // The New Project case created this folder, so it is removed with its content.
    ProjectManager::getTemplatesFolder().deleteRecursively();

    // The file commands that ask for a file, where the test can answer the chooser.
    if (! FileChooserAnswerer::isAvailable())
        return;

    // Turns down questions about saving for the rest of the test, so that opening a project is not
    // held up by one.
    AlertAnswerer noSaving ({ "No" });

    {
        // Lives for one command only, so that the next block can answer with another file.
        FileChooserAnswerer chooser (savedAs.getFullPathName());
        ASSERT_TRUE (invoke (UiComponent::saveProjectAs));
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return savedAs.existsAsFile() && project().file == savedAs; }, applicationCommandsWaitMs)) << "Save As";
    }

    {
        // The Rename Project case left this file on disk. The project is Copy.rack2 at this point,
        // so the change to Renamed.rack2 can come only from the open command.
        FileChooserAnswerer chooser (renamed.getFullPathName());
        ASSERT_TRUE (invoke (UiComponent::openProject));
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return project().file == renamed; }, applicationCommandsWaitMs)) << "Open Project";
    }
}
