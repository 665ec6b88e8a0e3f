// Windows and call-outs that edit one object of the project, in the real program: each is opened, its
// object is removed another way (the OSC remote's "/Command/Project/CloseProject", another window, a
// new or an opened project), and then a key is typed and a click made in it. The program lives, the
// window closes or stops editing, and nothing reaches the project file or the next project.
#include "support/AppDriver.h"
#include "CueToolDrag.h"
#include "support/LoopbackPorts.h"
#include "MapTreeRows.h"
#include "PopupChoices.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <juce_osc/juce_osc.h>

#include <gtest/gtest.h>

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace editorlifetimesystemtest
{
    using namespace velmora::test;

    constexpr const char* listWindow = "CueListWindow";

    /** A project with no list, whose OSC remote listens on the one port and sends its feedback to the
        other (when it is switched on): every row starts from it. */
    void writeProject (const juce::File& file, int remotePort, int feedbackPort, bool remoteOn = true)
    {
        juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });
        root.appendChild (juce::ValueTree ("GlobalOscController", { { "enabled", remoteOn }, { "hostIp", "127.0.0.1" },
                                                                     { "inputPort", remotePort }, { "outputPort", feedbackPort } }), nullptr);
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        root.writeToStream (out);
    }

    struct EditorLifetimeSystem  : public ::testing::Test
    {
        void SetUp() override
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" },
                                                                       { "OpenPluginWindowWhenAddingPlugin", "0" } });
            if (pluginBundle.exists())
                ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), pluginBundle));

            // Freed memory is filled with a pattern: an editor that reads what its gone object owned
            // then fails here, instead of reading what the memory still happened to hold.
            app.setEnvironmentVariable ("MALLOC_PERTURB_", "165");

            writeProject (project, remotePort, feedbackPort);
            writeProject (remoteOffProject, remotePort, feedbackPort, false);
            project.loadFileAsData (projectBytes);

            ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForComponent ("createButton")) << app.getProgramOutput();
        }

        void TearDown() override
        {
            if (app.isRunning())
            {
                EXPECT_TRUE (app.quit().ok());
                EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
            }
        }

        /** The project, its remote listening on the ports of its file whatever a row before typed: a
            read project's ports reach a remote that stays on only when it is switched again, so the
            project with the remote off is read first. */
        bool loadProject()
        {
            return app.send ("LoadProject", args ({ { "projectPath", remoteOffProject.getFullPathName() } })).ok()
                && app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok();
        }

        /** The program still answers, and its project file is as the test wrote it. */
        void expectUnharmed()
        {
            ASSERT_TRUE (app.isRunning()) << app.getProgramOutput();
            EXPECT_TRUE (app.send ("ProjectName").ok()) << app.getProgramOutput();

            juce::MemoryBlock now;
            project.loadFileAsData (now);
            EXPECT_TRUE (now == projectBytes) << "the project file was written";
        }

        //==============================================================================
        /** The ways an object goes without its editor's doing. */
        enum class Removal { oscCloseProject, newProject, openProject, otherWindow };

        static const char* describe (Removal removal)
        {
            switch (removal)
            {
                case Removal::oscCloseProject: return "closed through the OSC remote";
                case Removal::newProject:      return "a new project";
                case Removal::openProject:     return "another project opened";
                case Removal::otherWindow:     return "removed in another window";
            }

            return "";
        }

        bool closeProjectThroughRemote()
        {
            juce::OSCSender sender;
            return sender.connect ("127.0.0.1", remotePort) && sender.send ("/Command/Project/CloseProject");
        }

        bool removeProjectWide (Removal removal)
        {
            switch (removal)
            {
                case Removal::oscCloseProject: return closeProjectThroughRemote();
                case Removal::newProject:      return app.send ("ApplicationCommand", args ({ { "cmd", "0x100010" } })).ok();
                case Removal::openProject:     return loadProject();
                case Removal::otherWindow:     break;
            }

            return false;
        }

        /** Types into the field and clicks the button, when each is still there; a closed window is a
            good answer too. */
        void typeAndClick (const juce::String& field, const juce::String& button, const juce::String& window = {})
        {
            if (field.isNotEmpty() && app.countComponents (field, window) > 0)
            {
                app.pressKey ("x", field);
                app.pressKey ("backspace", field);
                app.pressKey ("return", field);
            }

            if (button.isNotEmpty() && app.countComponents (button, window) > 0)
                app.click (button, window);

            // The clicks and keys are delivered after their answers: a round trip behind them.
            app.send ("ProjectName");
        }

        /** The main window in its cue list mode, showing a new list. */
        void showNewLiveList()
        {
            const juce::String mainWindow ("MainWindow");
            ASSERT_TRUE (app.click ("cueListModeButton").ok());
            ASSERT_TRUE (app.waitForComponent ("addButton", AppDriver::defaultTimeoutMs, mainWindow)) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("addButton", mainWindow).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("cueListUiComp", mainWindow); })) << app.getProgramOutput();
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("toolBar", mainWindow); }));
        }

        /** Whether the remote's feedback names the address within the time; what came before it is read
            and dropped. */
        static bool receiveFeedback (juce::DatagramSocket& socket, const juce::String& address)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) AppDriver::defaultTimeoutMs;

            for (auto now = juce::Time::getMillisecondCounter(); now < end; now = juce::Time::getMillisecondCounter())
            {
                char buffer[1024] = {};

                if (socket.waitUntilReady (true, (int) (end - now)) > 0 && socket.read (buffer, (int) sizeof (buffer) - 1, false) > 0
                     && juce::String (buffer) == address)
                    return true;
            }

            return false;
        }

        /** A global snapshot "Verse" of the project as it is, and a cue that recalls it in the main
            window's live list, made by dragging the snapshot's row onto the list. */
        void addSnapshotCue()
        {
            ASSERT_TRUE (app.click ("createbutton").ok());
            answerPrompt ("New Global Snapshot", "Verse");

            AppDriver::Gesture drag;
            drag.point = juce::Point<float> (40.0f, 18.0f);
            drag.path.addArray ({ juce::Point<float> (50.0f, 30.0f), juce::Point<float> (80.0f, 60.0f) });
            drag.releaseComponentId = "cueListUiComp";
            drag.releaseWindowId = "MainWindow";
            drag.releasePoint = juce::Point<float> (200.0f, 100.0f);
            ASSERT_TRUE (app.mouseGesture ("snapshotTree", drag).ok()) << app.getProgramOutput();
        }

        /** "Go" on the list whose number is empty (a cue number it lacks) through the remote. */
        bool goThroughRemote()
        {
            juce::OSCSender sender;
            return sender.connect ("127.0.0.1", remotePort)
                && sender.send (juce::OSCMessage ("/Cue/Recall", 0.0f, juce::String ("none")));
        }

        /** As above, and a global snapshot's recall heard from the remote's feedback. */
        bool goAndHearRecall (juce::DatagramSocket& feedback)
        {
            return goThroughRemote() && receiveFeedback (feedback, "/GlobalSnapshots/Recalled");
        }

        /** Selects the cue of the list's second row in the window, until its page shows the component. */
        bool selectCueRow (const juce::String& window, const juce::String& pageComponent)
        {
            AppDriver::Gesture cueRow;
            cueRow.point = juce::Point<float> (150.0f, 50.0f);
            return app.waitUntil ([&] { return app.mouseGesture ("cueListUiComp", cueRow, window).ok()
                                               && app.countComponents (pageComponent, window) > 0; });
        }

        /** A cue of the toolbar's type (index from 0) in the main window's live list, whose page recalls
            the target picked from its chooser. */
        void addRecallCue (int toolIndex, const juce::String& target)
        {
            const juce::String mainWindow ("MainWindow"), chooser ("cmbWorkspace");
            ASSERT_TRUE (app.mouseGesture ("toolBar", dragCueToolOntoList (toolIndex, mainWindow), mainWindow).ok()) << app.getProgramOutput();
            ASSERT_TRUE (selectCueRow (mainWindow, chooser)) << app.getProgramOutput();
            ASSERT_TRUE (app.waitUntil ([&] { return app.click (chooser, mainWindow).ok()
                                                     && app.waitUntil ([&] { return ! popupItems (app).isEmpty(); }, 1000); })) << target;
            ASSERT_TRUE (chooseFromMenu (app, target));
            ASSERT_TRUE (app.waitForText (chooser, target, AppDriver::defaultTimeoutMs, mainWindow)) << app.getProgramOutput();
        }

        /** Types the name into the open prompt of that title and presses OK. */
        void answerPrompt (const juce::String& title, const juce::String& name)
        {
            ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, title)) << title << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible ("NameBox", title)) << title << " closed again by itself";
            ASSERT_TRUE (app.setText ("NameBox", name, title).ok());
            ASSERT_TRUE (app.click ("OK", title).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("NameBox", title); })) << title;
        }

        /** The fixture's project opened again, with a chain "Keys" made through the chain settings dialog. */
        void addChainInItsDialog()
        {
            ASSERT_TRUE (loadProject()) << app.getProgramOutput();
            addChain();
        }

        /** A chain "Keys" made through the chain settings dialog, the only one. */
        void addChain()
        {
            const juce::String chainWindow ("Chain Settings");
            ASSERT_TRUE (app.click ("add-new-chain-button").ok());
            ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, chainWindow)) << app.getProgramOutput();
            ASSERT_TRUE (app.setText ("nameEditor", "Keys", chainWindow).ok());
            ASSERT_TRUE (app.click ("ok-button", chainWindow).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("ListenButton") == 1; })) << app.getProgramOutput();
        }

        /** The main window's chain view, and the settings dialog of its only chain, from its header's menu. */
        void openChainSettingsInChainView()
        {
            ASSERT_TRUE (app.click ("chain-mode-button").ok());
            openChainSettingsFromItsHeader();
        }

        /** The settings dialog of the only chain, from its header's menu once the header shows. */
        void openChainSettingsFromItsHeader()
        {
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("optionsButton"); })) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("optionsButton").ok());
            ASSERT_TRUE (chooseFromMenu (app, "Settings"));
            ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, "Chain Settings")) << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible ("nameEditor", "Chain Settings")) << "\"Chain Settings\" closed again by itself";
        }

        /** The fixture's project opened again, with a new OSC controller made in the controller window. */
        void addOscControllerInItsWindow()
        {
            const juce::String controllers ("Controllers");
            ASSERT_TRUE (loadProject()) << app.getProgramOutput();
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100501" } })).ok());
            ASSERT_TRUE (app.waitForComponent ("controllersView", AppDriver::defaultTimeoutMs, controllers)) << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible ("controllersView", controllers)) << controllers << " closed again by itself";
            ASSERT_TRUE (app.click ("add", controllers).ok());
            ASSERT_TRUE (app.waitForComponent ("newOSCcontroller"));
            ASSERT_TRUE (app.click ("newOSCcontroller").ok());
            ASSERT_TRUE (app.waitForComponent ("ok-button", AppDriver::defaultTimeoutMs, "New OSC Controller"));
            ASSERT_TRUE (app.staysVisible ("ok-button", "New OSC Controller")) << "\"New OSC Controller\" closed again by itself";

            // A port of its own: the dialog's 8000 may be held by another program, which OK would tell in a box.
            const auto port = LoopbackPorts::freeUdp();
            ASSERT_NE (port, 0);
            ASSERT_TRUE (app.setText ("osc-controller-input-port", juce::String (port), "New OSC Controller").ok());
            ASSERT_TRUE (app.click ("ok-button", "New OSC Controller").ok());
            ASSERT_TRUE (app.waitForText ("Button0", "New OSC Controller", AppDriver::defaultTimeoutMs, controllers));
        }

        /** As above, with a new fader on the controller, its editor open. */
        void addFaderInItsWindow()
        {
            const juce::String controllers ("Controllers");
            addOscControllerInItsWindow();
            ASSERT_FALSE (HasFatalFailure());
            ASSERT_TRUE (app.click ("NewFaderButton", controllers).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("controlRow", controllers); }));
            ASSERT_TRUE (app.mouseGesture ("controlRow", {}, controllers).ok());
            ASSERT_TRUE (app.waitForText ("editName", "Fader", AppDriver::defaultTimeoutMs, controllers));
        }

        /** The fixture's project opened again, with the test plug-in selected and its window opened by
            their commands. */
        void openPluginWindow()
        {
            ASSERT_TRUE (loadProject()) << app.getProgramOutput();
            const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
            ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100600" } })).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (powerButton) == 1; })) << app.getProgramOutput();
        }

        AppDriver app;
        const int remotePort = LoopbackPorts::freeUdp(), feedbackPort = LoopbackPorts::freeUdp();
        const juce::File project = app.appSupportFile ("Lifetime.rack2");
        const juce::File remoteOffProject = app.appSupportFile ("RemoteOff.rack2");
        juce::MemoryBlock projectBytes;
        const juce::File pluginBundle = findTestPlugin ("VelmoraTestSizedEditor");
        const juce::String powerButton { "plugin-window-powerbutton" };
    };
}

using namespace editorlifetimesystemtest;

TEST_F (EditorLifetimeSystem, AnEditorWhoseObjectGoesNeitherCrashesNorWrites)
{
    const juce::String triggerWindow ("Global Snapshot Trigger"), filterWindow ("Global Snapshot Filter"), chainWindow ("Chain Settings"),
                       controllers ("Controllers");

    // The inspector of the live cue list in the main window's cue list view, showing a plug-in snapshot
    // cue's page. The chain view comes back after it, as the rows below expect.
    for (auto removal : { Removal::oscCloseProject, Removal::newProject, Removal::openProject })
    {
        SCOPED_TRACE (juce::String ("live cue list inspector, the cue ") + describe (removal));
        const juce::String mainWindow ("MainWindow");
        ASSERT_TRUE (loadProject()) << app.getProgramOutput();
        showNewLiveList();
        ASSERT_FALSE (HasFatalFailure());

        // The toolbar's third type, "Plugin Snapshot"; its row is the second.
        ASSERT_TRUE (app.mouseGesture ("toolBar", dragCueToolOntoList (2, mainWindow), mainWindow).ok()) << app.getProgramOutput();

        ASSERT_TRUE (selectCueRow (mainWindow, "comboSnapshot")) << app.getProgramOutput();

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("cueListUiComp", mainWindow); })) << "the list goes from the view";

        typeAndClick ("editFadeTime", "Don't Load Chunks", mainWindow);
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("comboSnapshot", mainWindow) == 0; })) << "the inspector empties";

        ASSERT_TRUE (app.click ("chain-mode-button").ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("add-new-chain-button"); })) << app.getProgramOutput();
    }

    // The page of an audio route cue, "Change Routing", showing its stored patch for the test plug-in,
    // in the live cue list's inspector and in the list's own window: a project change deletes the cue
    // and its patch while the page shows them. The page then takes the router's change messages, a
    // press on a row of the patch, and its own going (the window's close, the inspector's emptying).
    for (auto removal : { Removal::oscCloseProject, Removal::newProject, Removal::openProject })
    {
        for (const juce::String window : { "MainWindow", listWindow })
        {
            if (! pluginBundle.exists())
                break;

            SCOPED_TRACE ("audio route cue page in " + window + ", the cue " + describe (removal));
            ASSERT_TRUE (loadProject()) << app.getProgramOutput();
            const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
            ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();

            if (window == listWindow)
            {
                ASSERT_TRUE (app.click ("createButton").ok());
                ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, listWindow)) << app.getProgramOutput();
            }
            else
            {
                showNewLiveList();
                ASSERT_FALSE (HasFatalFailure());
            }

            // The toolbar's eighth type, the audio route cue.
            ASSERT_TRUE (app.mouseGesture ("toolBar", dragCueToolOntoList (7, window), window).ok()) << app.getProgramOutput();
            ASSERT_TRUE (selectCueRow (window, "comboPlugin")) << app.getProgramOutput();
            chooseItemContaining (app, "comboPlugin", "Sized", window);
            ASSERT_FALSE (HasFatalFailure());
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("input0", window); })) << "the patch shows the plug-in's inputs";

            ASSERT_TRUE (removeProjectWide (removal));
            ASSERT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("cueListUiComp", window); })) << "the list goes";

            if (app.isVisible ("input0", window))
            {
                app.mouseGesture ("input0", {}, window);
                app.pressKey ("escape");
            }

            expectUnharmed();
            EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("input0", window) == 0; })) << "the page goes";

            if (window != listWindow)
            {
                ASSERT_TRUE (app.click ("chain-mode-button").ok());
                ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("add-new-chain-button"); })) << app.getProgramOutput();
            }
        }
    }

    // A cue list's settings call-out, opened from its window's status bar. It is modal: a click into
    // another window closes it, so only the remote, a cue or a project change take its list away.
    for (auto removal : { Removal::oscCloseProject, Removal::newProject, Removal::openProject })
    {
        SCOPED_TRACE (juce::String ("cue list settings, the list ") + describe (removal));
        ASSERT_TRUE (loadProject()) << app.getProgramOutput();
        ASSERT_TRUE (app.click ("createButton").ok());
        ASSERT_TRUE (app.waitForComponent ("settingsButton", AppDriver::defaultTimeoutMs, listWindow)) << app.getProgramOutput();
        ASSERT_TRUE (app.click ("settingsButton", listWindow).ok());
        ASSERT_TRUE (app.waitForComponent ("nameEditor")) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("nameEditor")) << "the call-out closed again by itself";

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("settingsButton", listWindow) == 0; })) << "the list's window closes";

        typeAndClick ("nameEditor", "triggerSetsNextToggle");
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("nameEditor") == 0; })) << "the call-out closes";
    }

    // Call-outs of a cue in a list's window: the OSC destination editor of a "Send OSC" cue's page, and
    // the pre-wait pop-up of its row.
    for (auto removal : { Removal::oscCloseProject, Removal::openProject })
    {
        for (const auto& [opener, field, control] : { std::tuple { "btnDestination", "ipEditor", "btnAddNew" },
                                                      std::tuple { "preWaitButton", "editor1", "" } })
        {
            SCOPED_TRACE (juce::String ("cue call-out of ") + opener + ", the list " + describe (removal));
            ASSERT_TRUE (loadProject()) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("createButton").ok());
            ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, listWindow)) << app.getProgramOutput();

            // The toolbar's seventh type, "Send OSC".
            ASSERT_TRUE (app.mouseGesture ("toolBar", dragCueToolOntoList (6, listWindow), listWindow).ok()) << app.getProgramOutput();

            AppDriver::Gesture cueRow;
            cueRow.point = juce::Point<float> (150.0f, 50.0f);
            ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("cueListUiComp", cueRow, listWindow).ok()
                                                     && app.waitForComponent ("btnDestination", 1000, listWindow); }))
                << app.getProgramOutput();
            ASSERT_TRUE (app.waitForComponent (opener, AppDriver::defaultTimeoutMs, listWindow));
            ASSERT_TRUE (app.click (opener, listWindow).ok());
            ASSERT_TRUE (app.waitForComponent (field)) << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible (field)) << "the call-out closed again by itself";

            ASSERT_TRUE (removeProjectWide (removal));
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("cueListUiComp", listWindow) == 0; })) << "the list's window closes";

            typeAndClick (field, control);
            expectUnharmed();
            EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents (field) == 0; })) << "the call-out closes";
        }
    }

    // A global snapshot's trigger call-out, and the filter window, opened from the snapshot's row.
    for (auto removal : { Removal::oscCloseProject, Removal::openProject })
    {
        for (const auto& [button, window, field, control] : { std::tuple { "Midi", triggerWindow, "", "learnButton" },
                                                              std::tuple { "filterButton", filterWindow, "", "filterAllButton" } })
        {
            SCOPED_TRACE (juce::String ("global snapshot ") + window + ", the snapshot " + describe (removal));
            ASSERT_TRUE (loadProject()) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("createbutton").ok());
            answerPrompt ("New Global Snapshot", "Verse");
            ASSERT_TRUE (app.waitForComponent (button)) << app.getProgramOutput();
            ASSERT_TRUE (app.click (button).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, window) > 0; })) << app.getProgramOutput();

            ASSERT_TRUE (removeProjectWide (removal));
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("Midi") == 0; })) << "the snapshot's row goes";

            typeAndClick (field, control, window);
            expectUnharmed();
            EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible (control, window); })) << "the editor closes";
        }
    }

    // The same editors while a cue of the live list recalls their snapshot: a recall builds the panel's
    // rows anew. The snapshot stays, so the editor may go on editing it; nothing reaches the file.
    for (const auto& [button, window, control] : { std::tuple { "Midi", triggerWindow, "learnButton" },
                                                   std::tuple { "filterButton", filterWindow, "filterAllButton" } })
    {
        SCOPED_TRACE (juce::String ("global snapshot ") + window + ", the snapshot recalled by a cue");
        juce::DatagramSocket feedback (false);
        ASSERT_TRUE (feedback.bindToPort (feedbackPort, "127.0.0.1"));

        ASSERT_TRUE (loadProject()) << app.getProgramOutput();
        showNewLiveList();
        ASSERT_FALSE (HasFatalFailure());
        addSnapshotCue();
        ASSERT_FALSE (HasFatalFailure());

        ASSERT_TRUE (app.click (button).ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, window) > 0; })) << app.getProgramOutput();
        ASSERT_TRUE (goAndHearRecall (feedback)) << "the cue recalls the snapshot";

        typeAndClick ({}, control, window);
        expectUnharmed();
        EXPECT_EQ (app.countComponents ("Midi"), 1) << "the snapshot stays";

        // The editor goes on with its snapshot: Escape puts it away, as the user would.
        ASSERT_TRUE (app.pressKey ("escape", control).ok());
        ASSERT_TRUE (app.waitUntil ([&] { return ! app.isVisible (control, window); })) << app.getProgramOutput();
        ASSERT_TRUE (app.click ("chain-mode-button").ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("add-new-chain-button"); })) << app.getProgramOutput();
    }

    // A list's settings call-out and its cue's pre-wait pop-up, opened in the list's own window, while a
    // cue of the list recalls a workspace in which the list has no window: the window closes, and its
    // call-out with it.
    // A project file without workspaces leaves those of the project before it: each case's workspace
    // is the next one taken.
    int numWorkspaces = 0;

    for (const auto& [opener, field, control] : { std::tuple { "settingsButton", "nameEditor", "triggerSetsNextToggle" },
                                                  std::tuple { "preWaitButton", "editor1", "" } })
    {
        SCOPED_TRACE (juce::String ("call-out of ") + opener + ", the list's window closed by a workspace cue");
        ASSERT_TRUE (loadProject()) << app.getProgramOutput();
        showNewLiveList();
        ASSERT_FALSE (HasFatalFailure());

        // A workspace taken while the list shows in the main window alone; the toolbar's fourteenth
        // type, "Workspace Cue", recalls it.
        ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100570" } })).ok());
        addRecallCue (13, "Workspace " + juce::String (++numWorkspaces));
        ASSERT_FALSE (HasFatalFailure());

        // The list's own window, from its row in the "Cue Lists" panel, its cue selected there.
        AppDriver::Gesture doubleClick;
        doubleClick.point = juce::Point<float> (60.0f, 10.0f);
        doubleClick.clickCount = 2;
        ASSERT_TRUE (app.mouseGesture ("cueListBox", doubleClick).ok());
        ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, listWindow)) << app.getProgramOutput();
        ASSERT_TRUE (selectCueRow (listWindow, "cmbWorkspace")) << app.getProgramOutput();
        ASSERT_TRUE (app.waitForComponent (opener, AppDriver::defaultTimeoutMs, listWindow));
        ASSERT_TRUE (app.click (opener, listWindow).ok());
        ASSERT_TRUE (app.waitForComponent (field)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible (field)) << "the call-out closed again by itself";

        ASSERT_TRUE (goThroughRemote());
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("cueListUiComp", listWindow) == 0; })) << "the list's window closes";

        typeAndClick (field, control);
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents (field) == 0; })) << "the call-out closes";
        ASSERT_TRUE (app.click ("chain-mode-button").ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("add-new-chain-button"); })) << app.getProgramOutput();
    }

    // A plug-in's window (its header bar above its editor), opened by its commands.
    for (auto removal : { Removal::oscCloseProject, Removal::openProject, Removal::otherWindow })
    {
        if (! pluginBundle.exists())
        {
            ADD_FAILURE() << "the test plug-ins were not built (target velmora_test_plugins)";
            break;
        }

        SCOPED_TRACE (juce::String ("plug-in window, the plug-in ") + describe (removal));
        openPluginWindow();
        ASSERT_FALSE (HasFatalFailure());

        // In the main window: its "Remove Plugin" command on the selected plug-in, and the question's "Yes".
        if (removal == Removal::otherWindow)
        {
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100701" } })).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.click ("Yes", "Remove plugin?").ok(); })) << app.getProgramOutput();
        }
        else
        {
            ASSERT_TRUE (removeProjectWide (removal));
        }

        ASSERT_TRUE (app.waitUntil ([&] { return (int) app.send ("PluginCount").data["plugincount"] == 0; }));

        typeAndClick ({}, powerButton);
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents (powerButton) == 0; })) << "the window closes";
    }

    // The "Midi Filter Editor" dialog of the MIDI side panel, opened on the selected plug-in's filter.
    for (auto removal : { Removal::oscCloseProject, Removal::openProject })
    {
        if (! pluginBundle.exists())
            break;

        SCOPED_TRACE (juce::String ("MIDI filter dialog, the plug-in ") + describe (removal));
        const juce::String dialog ("Midi Filter Editor");
        ASSERT_TRUE (loadProject()) << app.getProgramOutput();
        const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
        ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();

        // The panel starts rolled up; its header's roll-up button opens it, once.
        if (! app.isVisible ("editFilterButton"))
        {
            AppDriver::Gesture rollDown;
            rollDown.point = juce::Point<float> (13.0f, 11.0f);
            ASSERT_TRUE (app.mouseGesture ("MIDI", rollDown, "MainWindow").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("editFilterButton"); })) << app.getProgramOutput();
        }

        ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled ("editFilterButton"); }));
        ASSERT_TRUE (app.click ("editFilterButton").ok());
        ASSERT_TRUE (app.waitForComponent ("AddButton", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("AddButton", dialog)) << dialog << " closed again by itself";

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return (int) app.send ("PluginCount").data["plugincount"] == 0; }));

        typeAndClick ({}, "AddButton", dialog);
        typeAndClick ({}, "okButton", dialog);
        typeAndClick ({}, "editFilterButton");
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("AddButton", dialog) == 0; })) << "the dialog closes";
        EXPECT_EQ (app.getText ("filterContent"), "Filter is empty") << "the panel shows no plug-in's filter";
    }

    // The bus window of the "Audio" panel's plug-in, a call-out opened by the panel's bus button.
    for (auto removal : { Removal::oscCloseProject, Removal::openProject })
    {
        if (! pluginBundle.exists())
            break;

        SCOPED_TRACE (juce::String ("bus window, the plug-in ") + describe (removal));
        ASSERT_TRUE (loadProject()) << app.getProgramOutput();
        const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
        ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
        ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("busConfigButton"); })) << app.getProgramOutput();
        ASSERT_TRUE (app.click ("busConfigButton").ok());
        ASSERT_TRUE (app.waitForComponent ("infoLabel")) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("infoLabel")) << "the call-out closed again by itself";

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return (int) app.send ("PluginCount").data["plugincount"] == 0; }));

        typeAndClick ({}, "addInpBus");
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("infoLabel") == 0; })) << "the call-out closes";
    }

    // A chain's settings dialog, opened from its header's menu. It closes with its chain; an "OK" that
    // would reach it before then changes nothing.
    for (auto removal : { Removal::oscCloseProject, Removal::newProject, Removal::openProject })
    {
        SCOPED_TRACE (juce::String ("chain settings, the chain ") + describe (removal));
        addChainInItsDialog();
        ASSERT_FALSE (HasFatalFailure());
        openChainSettingsFromItsHeader();
        ASSERT_FALSE (HasFatalFailure());

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("ListenButton") == 0; })) << "the chain goes";
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, chainWindow) == 0; })) << "the dialog closes";

        if (app.countComponents ("nameEditor", chainWindow) > 0)
            app.setText ("nameEditor", "Lost", chainWindow);

        typeAndClick ({}, "ok-button", chainWindow);
        expectUnharmed();
        EXPECT_EQ (app.countComponents ("ListenButton"), 0) << "no chain comes back";
    }

    // A chain's settings dialog while a cue recalls a snapshot of the chain's settings: the chain stays
    // and the dialog with it; its "OK" changes the chain in memory alone.
    {
        SCOPED_TRACE ("chain settings, the chain's settings recalled by a cue");
        juce::DatagramSocket feedback (false);
        ASSERT_TRUE (feedback.bindToPort (feedbackPort, "127.0.0.1"));

        addChainInItsDialog();
        ASSERT_FALSE (HasFatalFailure());

        showNewLiveList();
        ASSERT_FALSE (HasFatalFailure());
        addSnapshotCue();
        ASSERT_FALSE (HasFatalFailure());
        openChainSettingsInChainView();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (goAndHearRecall (feedback)) << "the cue recalls the snapshot";

        app.setText ("nameEditor", "Lead", chainWindow);
        typeAndClick ({}, "ok-button", chainWindow);
        expectUnharmed();
        EXPECT_EQ (app.countComponents ("ListenButton"), 1) << "the chain stays";
    }

    // A plug-in's window and its chain's settings dialog while a cue recalls an empty view set: the
    // plug-in's window goes with the set it belongs to, the dialog stays with its chain, and neither
    // reaches the file.
    if (pluginBundle.exists())
    {
        SCOPED_TRACE ("plug-in window and chain settings, the view set changed by a cue");
        openPluginWindow();
        ASSERT_FALSE (HasFatalFailure());

        // "View Set 2" stays empty; the first, with the window, is current again. The toolbar's
        // thirteenth type, "ViewSet Cue", recalls the second.
        ASSERT_TRUE (app.click ("addViewSetButton").ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (powerButton) == 0; })) << app.getProgramOutput();
        ASSERT_TRUE (app.click ("view-set-button-1").ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (powerButton) == 1; })) << app.getProgramOutput();

        addChain();
        ASSERT_FALSE (HasFatalFailure());
        showNewLiveList();
        ASSERT_FALSE (HasFatalFailure());
        addRecallCue (12, "View Set 2");
        ASSERT_FALSE (HasFatalFailure());

        openChainSettingsInChainView();
        ASSERT_FALSE (HasFatalFailure());

        ASSERT_TRUE (goThroughRemote());
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (powerButton) == 0; })) << "the recalled set takes the plug-in's window away";

        typeAndClick ({}, powerButton);
        app.setText ("nameEditor", "Lead", chainWindow);
        typeAndClick ({}, "ok-button", chainWindow);
        expectUnharmed();
        EXPECT_EQ (app.countComponents ("ListenButton"), 1) << "the chain stays";
        EXPECT_EQ ((int) app.send ("PluginCount").data["plugincount"], 1) << "the plug-in stays";
    }

    // "Project Options" on its "Osc Control" page, the remote's own dialog, and its call-out opened from a
    // cue list's settings call-out, whose fields show the remote of the project they were opened on: each
    // closes with that project. A port typed into the field and left there stays with it: the project
    // opened next keeps its own.
    const juce::String oscWindow ("OSC Control Options");
    const auto openRemotePage = [&] (const juce::String& opener)
    {
        if (opener == "settingsButton")
        {
            ASSERT_TRUE (app.click ("createButton").ok());
            ASSERT_TRUE (app.waitForComponent ("settingsButton", AppDriver::defaultTimeoutMs, listWindow)) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("settingsButton", listWindow).ok());
            ASSERT_TRUE (app.waitForComponent ("oscControlButton")) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("oscControlButton").ok());
        }
        else
        {
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", opener } })).ok());
        }
    };

    for (auto removal : { Removal::oscCloseProject, Removal::newProject, Removal::openProject })
    {
        for (const auto& [opener, window, page] : { std::tuple { "0x100531", "Project Options", "Osc Control" },
                                                    std::tuple { "0x100503", "OSC Control Options", "" },
                                                    std::tuple { "settingsButton", "OSC Control Options", "" } })
        {
            SCOPED_TRACE (juce::String (window) + " opened by " + opener + ", the project " + describe (removal));
            ASSERT_TRUE (loadProject()) << app.getProgramOutput();
            openRemotePage (opener);
            ASSERT_FALSE (HasFatalFailure());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, window) > 0; })) << app.getProgramOutput();

            if (juce::String (page).isNotEmpty())
                ASSERT_TRUE (app.click (page, window).ok());

            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("inputPort", window); }));
            const auto typedPort = juce::String (LoopbackPorts::freeUdp());
            ASSERT_TRUE (app.setText ("inputPort", typedPort, window).ok());
            ASSERT_TRUE (app.click ("inputPort", window).ok());

            ASSERT_TRUE (removeProjectWide (removal));
            EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, window) == 0; })) << "the window closes";

            typeAndClick ("inputPort", "enableOsc", window);
            expectUnharmed();

            // The opened project's remote listens on the port of its file, as its own dialog shows. (A
            // closed project leaves the remote as it was, the typed port too when the focus left the
            // field before the project went.)
            if (removal == Removal::openProject)
            {
                ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100503" } })).ok());
                ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("inputPort", oscWindow); })) << app.getProgramOutput();
                EXPECT_EQ (app.getText ("inputPort", oscWindow), juce::String (remotePort)) << "the typed port reached the next project";
                ASSERT_TRUE (app.click ("okButton", oscWindow).ok());
                ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, oscWindow) == 0; }));
            }
        }
    }

    // The controller window's editors of an OSC controller and of its fader, both left open.
    for (auto removal : { Removal::oscCloseProject, Removal::newProject, Removal::openProject })
    {
        SCOPED_TRACE (juce::String ("controller and control editors, the controller ") + describe (removal));
        addFaderInItsWindow();
        ASSERT_FALSE (HasFatalFailure());

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("Button0", controllers) == 0; })) << "the controller goes";

        typeAndClick ("editName", "Learn", controllers);
        typeAndClick ({}, "NewFaderButton", controllers);
        expectUnharmed();
        EXPECT_EQ (app.countComponents ("Button0", controllers), 0) << "no controller comes back";
    }
    // The settings call-out of an OSC controller, opened from the controller window's editor.
    for (auto removal : { Removal::oscCloseProject, Removal::openProject })
    {
        SCOPED_TRACE (juce::String ("controller settings, the controller ") + describe (removal));
        addOscControllerInItsWindow();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (app.waitForComponent ("settingsButton", AppDriver::defaultTimeoutMs, controllers));
        ASSERT_TRUE (app.click ("settingsButton", controllers).ok());
        ASSERT_TRUE (app.waitForComponent ("acceptFromNetwork")) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("acceptFromNetwork")) << "the call-out closed again by itself";

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("Button0", controllers) == 0; })) << "the controller goes";

        typeAndClick ({}, "acceptFromNetwork");
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("acceptFromNetwork") == 0; })) << "the call-out closes";
    }

    // The controller window in mapping mode for an OSC controller's fader: its map tree, and the map
    // presets listed from the tree's first map. A preset is saved once, so that the list has a row.
    for (auto removal : { Removal::oscCloseProject, Removal::openProject })
    {
        SCOPED_TRACE (juce::String ("map tree and presets, the controller ") + describe (removal));
        const auto assignments = [&] { return (int) app.send ("ControllerMap").data["mapcount"]; };
        addFaderInItsWindow();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (app.click ("modeButton", controllers).ok());
        ASSERT_TRUE (app.waitForText ("controlLabel", "Mapping For Fader", AppDriver::defaultTimeoutMs, controllers));

        // Saving needs an active map: the map list's create button makes one, a double-click on its row
        // activates it.
        if (removal == Removal::oscCloseProject)
        {
            ASSERT_TRUE (app.click ("ControllerMapsButton", controllers).ok());
            ASSERT_TRUE (app.waitForComponent ("createbutton", AppDriver::defaultTimeoutMs)) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("createbutton").ok());
            AppDriver::Gesture firstRow;
            firstRow.point = juce::Point<float> (40.0f, 8.0f);
            firstRow.clickCount = 2;
            ASSERT_TRUE (app.mouseGesture ("controllerMapListBox", firstRow).ok());
            ASSERT_TRUE (app.pressKey ("escape", "controllerMapList").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("controllerMapList") == 0; }));

            ASSERT_TRUE (app.waitForComponent ("SaveButton", AppDriver::defaultTimeoutMs, controllers)) << app.getProgramOutput();
            ASSERT_TRUE (actOnMapTreeUntil (app, [&] { return app.click ("SaveButton", controllers).ok(); },
                                            [&] { return app.countComponents ({}, "New Preset Name") > 0; }));
            ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "New Preset Name")) << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible ("OK", "New Preset Name")) << "\"New Preset Name\" closed again by itself";
            ASSERT_TRUE (app.click ("OK", "New Preset Name").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "New Preset Name") == 0; }));
        }

        ASSERT_TRUE (actOnMapTreeUntil (app, [&] { return app.click ("LoadButton", controllers).ok(); },
                                        [&] { return app.countComponents ("mapPresetListBox") > 0; }))
            << app.getProgramOutput();

        ASSERT_TRUE (removeProjectWide (removal));
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("Button0", controllers) == 0; })) << "the controller goes";

        // A double-click on the preset applies it, to nothing now; then a press on each badge of the
        // tree's first rows would map them, to nothing now.
        if (app.countComponents ("mapPresetListBox") > 0)
        {
            AppDriver::Gesture doubleClick;
            doubleClick.point = juce::Point<float> (40.0f, 10.0f);
            doubleClick.clickCount = 2;
            app.mouseGesture ("mapPresetListBox", doubleClick);
        }

        for (int row = 0; row < 4; ++row)
        {
            AppDriver::Gesture press;
            press.point = juce::Point<float> (40.0f, (float) (row * 24 + 12));

            if (app.isVisible ("mapTree", controllers))
                app.mouseGesture ("mapTree", press, controllers);
        }

        typeAndClick ({}, "modeButton", controllers);
        expectUnharmed();
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("mapPresetListBox") == 0; })) << "the preset list closes";
        EXPECT_EQ (assignments(), 0) << "nothing was mapped";
        EXPECT_EQ (app.countComponents ("Button0", controllers), 0) << "no controller comes back";
    }
}
