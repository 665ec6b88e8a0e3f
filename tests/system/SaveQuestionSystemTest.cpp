// The save question in the real program: a project is saved, opened again, changed once through an
// editor, then closed. A change of what a save writes asks "Save Project?", and "No" leaves the file on
// disk as it was; what only runs the show, moves the view or changes a per-user setting asks nothing.
// A new editor adds its row to the case of its window; a case that needs more in the saved project
// (controllers, snapshots, cues of each type) makes it before the save, with one program start.
#include "CueToolDrag.h"
#include "MapTreeRows.h"
#include "PopupChoices.h"
#include "ProgramWithTestGain.h"
#include "ScreenshotPixels.h"
#include "support/LoopbackPorts.h"
#include "support/XDesktop.h"

#include <juce_osc/juce_osc.h>

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace savequestionsystemtest
{
    using namespace velmora::test;

    constexpr const char* cueListWindow = "CueListWindow";
    constexpr const char* question = "Save Project?";

    /** The program with a saved project of two free gain plug-ins and a cue list of one cue. */
    struct SaveQuestionSystem  : public ProgramWithTestGain
    {
        void SetUp() override
        {
            ProgramWithTestGain::SetUp();

            if (IsSkipped() || HasFatalFailure())
                return;

            {
                juce::FileOutputStream out (project);
                juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
            }

            ASSERT_NO_FATAL_FAILURE (reload());

            for (int i = 0; i < 2; ++i)
            {
                auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
                ASSERT_TRUE (loaded.ok()) << loaded.error;
                pluginId = loaded.data["id"].toString();
            }

            ASSERT_TRUE (app.click ("createButton").ok());
            ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, cueListWindow));
            ASSERT_NO_FATAL_FAILURE (dropCue());
            ASSERT_NO_FATAL_FAILURE (addToProject());

            ASSERT_TRUE (command ("0x100012"));
            ASSERT_TRUE (app.waitUntil ([&]
            {
                juce::MemoryBlock bytes;
                return project.loadFileAsData (bytes)
                        && juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).getChildWithName ("CueLists").getNumChildren() > 0;
            })) << app.getProgramOutput();
            ASSERT_TRUE (project.loadFileAsData (saved));

            // Every case starts from a closed project, as this one, just saved, closes without asking.
            ASSERT_FALSE (closeAsks());
        }

        /** What a case's rows need in the saved project besides the plug-ins and the cue list. */
        virtual void addToProject() {}

        struct Row { const char* what; std::function<void()> act; };

        /** Each row from the saved project opened again: an edit asks, and "No" leaves the file as it
            was; anything else closes without asking. */
        void checkRows (std::initializer_list<Row> rows, bool edits)
        {
            for (const auto& row : rows)
            {
                SCOPED_TRACE (row.what);
                ASSERT_NO_FATAL_FAILURE (reload());
                ASSERT_NO_FATAL_FAILURE (row.act());

                EXPECT_EQ (closeAsks(), edits);
                EXPECT_TRUE (fileIsAsSaved());
            }
        }

        bool command (const juce::String& id)
        {
            return app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok();
        }

        /** Drags the first cue type of the list window's toolbar onto its tree. */
        void dropCue()
        {
            const auto dropped = app.mouseGesture ("toolBar", dragCueToolOntoList (0, cueListWindow), cueListWindow);
            ASSERT_TRUE (dropped.ok()) << dropped.error;
        }

        /** Opens the saved project again (which never asks) and lets its load settle: the messages that
            a load posts, and those they post in turn, arrive within a few rounds of the message loop,
            and every command here takes one. */
        void reload()
        {
            auto loaded = app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } }), 20000);
            ASSERT_TRUE (loaded.ok()) << loaded.error;
            ASSERT_EQ (loaded.data["project"].toString(), "Show");

            ASSERT_NO_FATAL_FAILURE (settle (40));
        }

        /** Lets the messages that the last step posted, and those they post in turn, arrive: every
            command here is answered on the message thread, after what was posted before it. */
        void settle (int rounds)
        {
            for (int round = 0; round < rounds; ++round)
                ASSERT_TRUE (app.send ("ProjectName").ok());
        }

        /** The project opened again, a cue dropped into its list's window and saved by Ctrl+S: saved in
            this session, not opened since. */
        void changeAndSaveInThisSession()
        {
            ASSERT_NO_FATAL_FAILURE (reload());
            ASSERT_NO_FATAL_FAILURE (openListWindow());
            ASSERT_NO_FATAL_FAILURE (dropCue());
            ASSERT_TRUE (app.pressKey ("ctrl + s").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return ! fileIsAsSaved(); })) << "the save wrote nothing";
            ASSERT_NO_FATAL_FAILURE (settle (10));
        }

        /** The cue list's window, opened from its row in the "Cue Lists" panel unless it is open (a close
            of the project closes it). */
        void openListWindow()
        {
            if (app.isVisible ("cueListUiComp", cueListWindow))
                return;

            AppDriver::Gesture doubleClick;
            doubleClick.point = juce::Point<float> (60.0f, 10.0f);
            doubleClick.clickCount = 2;
            ASSERT_TRUE (app.mouseGesture ("cueListBox", doubleClick).ok());
            ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, cueListWindow));
        }

        /** Clicks a switch of the list's settings, which open from the window's cog wheel. */
        void clickListSetting (const juce::String& id)
        {
            ASSERT_NO_FATAL_FAILURE (openListWindow());
            const auto opened = app.click ("settingsButton", cueListWindow);
            ASSERT_TRUE (opened.ok()) << opened.error;
            ASSERT_TRUE (app.waitForComponent (id)) << id;
            ASSERT_TRUE (app.click (id).ok()) << id;
            ASSERT_TRUE (app.pressKey ("escape", id).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (id) == 0; })) << "the settings stay open";
        }

        /** Selects the list's first cue, which shows its inspector. */
        void selectFirstCue()
        {
            ASSERT_NO_FATAL_FAILURE (openListWindow());
            AppDriver::Gesture firstRow;
            firstRow.point = juce::Point<float> (150.0f, 10.0f);
            ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("cueListUiComp", firstRow, cueListWindow).ok()
                                                      && app.waitForComponent ("editName", 1000, cueListWindow); }));
        }

        // Places of the cue types in the list window's toolbar.
        enum Tool { globalSnapshot = 1, pluginSnapshot = 2, midiMute = 3, midiPatch = 4, midiSend = 5, oscSend = 6, routing = 7,
                    gain = 8, processingState = 9, tempo = 10, controllerMap = 11, viewSet = 12, workspace = 13,
                    audioPlayback = 14, stopAudio = 15, audioFade = 16, comment = 17, cueListCue = 18 };

        void dropCues (std::initializer_list<Tool> tools)
        {
            ASSERT_NO_FATAL_FAILURE (openListWindow());

            for (auto tool : tools)
            {
                const auto dropped = app.mouseGesture ("toolBar", dragCueToolOntoList (tool, cueListWindow), cueListWindow);
                ASSERT_TRUE (dropped.ok()) << tool << ": " << dropped.error;
            }
        }

        /** Selects the rows from the first down, by the arrow key, until the inspector has a tab of
            that name (which only the wanted cue type has), then shows the page of the other name. */
        void inspect (const juce::String& typeTab, const juce::String& page = {}, const juce::String& notTab = {})
        {
            // A press on a row gives the tree the keyboard; Home selects the first row.
            ASSERT_NO_FATAL_FAILURE (openListWindow());
            AppDriver::Gesture press;
            press.point = juce::Point<float> (150.0f, 10.0f);
            ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("cueListUiComp", press, cueListWindow).ok()
                                                      && app.waitForComponent ("Cue", 1000, cueListWindow); }));
            ASSERT_TRUE (app.pressKey ("home", "cueListUiComp").ok());
            ASSERT_NO_FATAL_FAILURE (settle (3));

            const auto shown = [&] { return app.isVisible (typeTab, cueListWindow) && (notTab.isEmpty() || ! app.isVisible (notTab, cueListWindow)); };

            for (int row = 0; row < 60 && ! shown(); ++row)
            {
                // The key arrives after its answer, the inspector follows the selection a message later.
                ASSERT_TRUE (app.pressKey ("cursor down", "cueListUiComp").ok());
                ASSERT_NO_FATAL_FAILURE (settle (3));
            }

            ASSERT_TRUE (shown()) << "no cue has the page " << typeTab;
            ASSERT_TRUE (app.click (page.isEmpty() ? typeTab : page, cueListWindow).ok());
        }

        /** A press on the first row of a list of the inspector's page. */
        void pressFirstRow (const juce::String& list)
        {
            AppDriver::Gesture press;
            press.point = juce::Point<float> (40.0f, 8.0f);
            ASSERT_TRUE (app.mouseGesture (list, press, cueListWindow).ok()) << list;
        }

        /** Types the name into the open prompt of that title and presses OK. */
        void answerPrompt (const juce::String& title, const juce::String& name)
        {
            ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, title)) << title << app.getProgramOutput();
            ASSERT_TRUE (app.setText ("NameBox", name, title).ok()) << title;
            ASSERT_TRUE (app.click ("OK", title).ok()) << title;
            ASSERT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("NameBox", title); })) << title;
        }

        /** "Close Project": true when it asked, answered "No"; false when it closed without asking. */
        bool closeAsks()
        {
            if (! command ("0x100014"))
                return false;

            const auto askedOrClosed = [&]
            {
                return app.isVisible ("No", question) || app.send ("ProjectName").data["projectname"].toString() == "No Project";
            };

            EXPECT_TRUE (app.waitUntil (askedOrClosed, 20000));

            if (! app.isVisible ("No", question))
                return false;

            EXPECT_TRUE (app.click ("No", question).ok());
            EXPECT_TRUE (app.waitUntil ([&] { return app.send ("ProjectName").data["projectname"].toString() == "No Project"; }, 20000));
            return true;
        }

        bool fileIsAsSaved() const
        {
            juce::MemoryBlock bytes;
            return project.loadFileAsData (bytes) && bytes == saved;
        }

        juce::File project { app.getHome().getChildFile ("Show.rack2") };
        juce::MemoryBlock saved;
        juce::String pluginId;
    };

}

using namespace savequestionsystemtest;

TEST_F (SaveQuestionSystem, EveryEditAsksBeforeCloseDropsItAndNothingElseDoes)
{
    checkRows ({
        { "Triggers Sets Next Cue",             [this] { clickListSetting ("triggerSetsNextToggle"); } },
        { "List must be Armed to be triggered", [this] { clickListSetting ("toggleMidiArm"); } },
        { "Enable Midi Show Control",           [this] { clickListSetting ("mscEnableButton"); } },
        { "the list's show mode",               [this] { openListWindow(); ASSERT_TRUE (app.click ("showModeButton", cueListWindow).ok()); } },
        { "a cue renamed in the inspector",     [this] { selectFirstCue();
                                                         ASSERT_TRUE (app.setText ("editName", "Opening", cueListWindow).ok());
                                                         ASSERT_TRUE (app.pressKey ("return", "editName").ok()); } },
        { "a cue added",                        [this] { openListWindow(); dropCue(); } },
        { "a plug-in parameter",                [this] { ASSERT_TRUE (app.send ("PluginParameter", args ({ { "processorId", pluginId }, { "index", 0 }, { "value", 0.2 } })).ok()); } },
        { "a view set added",                   [this] { ASSERT_TRUE (app.click ("addViewSetButton").ok()); } },
    }, true);

    checkRows ({
        { "Select Next Plugin",                 [this] { ASSERT_TRUE (command ("0x100805")); ASSERT_TRUE (command ("0x100805")); } },
        { "a cue selected",                     [this] { selectFirstCue(); } },
        { "the list's window opened and closed", [this] { openListWindow(); ASSERT_TRUE (app.pressKey ("escape").ok()); } },
        { "the Plugin Manager opened and closed", [this] { ASSERT_TRUE (app.invokeMenu ("Options", "Plugin Manager").ok());
                                                           ASSERT_TRUE (app.waitForComponent ({}, AppDriver::defaultTimeoutMs, "Plugin Manager"));
                                                           ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "Plugin Manager" } })).ok()); } },
        { "the main view switched and back",    [this] { ASSERT_TRUE (app.pressKey ("F7").ok());
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("PatchGridView", "MainWindow") == 1; }));
                                                         ASSERT_TRUE (app.pressKey ("F5").ok());
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("ChainViewComp", "MainWindow") == 1; })); } },
    }, false);
}

TEST_F (SaveQuestionSystem, ClicksIntoTheListWindowAfterASaveAskNothing)
{
    // Clicked into after the save: a row, a group's open mark, the empty tree below the rows, and Go,
    // which fires the list's cue.
    ASSERT_NO_FATAL_FAILURE (changeAndSaveInThisSession());

    for (const auto& point : { juce::Point<float> (150.0f, 10.0f), juce::Point<float> (5.0f, 5.0f), juce::Point<float> (300.0f, 600.0f) })
    {
        AppDriver::Gesture press;
        press.point = point;
        ASSERT_TRUE (app.mouseGesture ("cueListUiComp", press, cueListWindow).ok()) << point.toString();
    }

    ASSERT_TRUE (app.click ("goButton", cueListWindow).ok());
    ASSERT_NO_FATAL_FAILURE (settle (10));
    EXPECT_FALSE (closeAsks());
}

TEST_F (SaveQuestionSystem, ClicksOfThePointerIntoTheListWindowAfterASaveAskNothing)
{
    // As the user's hand does it, through the X server: a click on the window's title bar (which takes
    // the window to the front and may start a move), on a row, and on the empty tree below the rows.
    ASSERT_NO_FATAL_FAILURE (changeAndSaveInThisSession());

    XDesktop desktop;
    ASSERT_TRUE (desktop.open (app.getDisplay())) << "no XTEST on " << app.getDisplay();

    const auto window = app.getScreenBounds ({}, cueListWindow);
    const auto tree = app.getScreenBounds ("cueListUiComp", cueListWindow);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_FALSE (tree.isEmpty());

    for (const auto point : { juce::Point<int> (window.getCentreX(), window.getY() + 8), tree.getPosition() + juce::Point<int> (150, 10),
                              tree.getPosition() + juce::Point<int> (150, tree.getHeight() - 20) })
        desktop.click (point);

    ASSERT_NO_FATAL_FAILURE (settle (10));
    EXPECT_FALSE (closeAsks());
}

// Cancel at "Save Project?" leaves the open project as it was, whichever way the question came: the
// app bar still names the project's file, and Ctrl+S writes that file without asking for one, for as
// long as the user goes on working.
TEST_F (SaveQuestionSystem, CancelAtTheQuestionKeepsTheProjectsFileWhicheverWayItWasAsked)
{
    const auto writeProject = [] (const juce::File& file, bool isTemplate)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", isTemplate } }).writeToStream (out);
        return true;
    };

    // Another project, opened once so that the recent list names it, and a template.
    const auto other = app.getHome().getChildFile ("Other.rack2");
    ASSERT_TRUE (writeProject (other, false));
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", other.getFullPathName() } }), 20000).ok());

    const auto templates = app.appSupportFile ("Templates");
    const auto bytesOf = [] (const juce::File& file) { juce::MemoryBlock bytes; file.loadFileAsData (bytes); return bytes; };
    const auto isOpen = [&] (const juce::String& windowId) { return app.send ("get-component-count", args ({ { "window-id", windowId } })).ok(); };
    const auto name = [&] { return app.send ("ProjectName").data["projectname"].toString(); };

    // The browser lists its templates a moment after it opens: the template's row is chosen once it is
    // drawn (the rows are filled in their own grey, the selected one lighter).
    const auto chooseTemplate = [&]
    {
        ASSERT_TRUE (templates.createDirectory());
        ASSERT_TRUE (writeProject (templates.getChildFile ("Band.rack2"), true));
        ASSERT_TRUE (command ("0x100010"));
        ASSERT_TRUE (app.waitForComponent ("templateList", AppDriver::defaultTimeoutMs, "New Project")) << app.getProgramOutput();

        const juce::Point<int> templateRow (20, 48 + 24);
        const auto rowColour = [&] { const auto shot = app.getScreenshot ("templateList", "New Project");
                                     return shot.isValid() ? shot.getPixelAt (templateRow.x, templateRow.y) : juce::Colour(); };
        ASSERT_TRUE (app.waitUntil ([&] { return rowColour() == juce::Colour (0xff3c3c3c); })) << "the template is not listed";

        AppDriver::Gesture press;
        press.point = templateRow.toFloat();
        ASSERT_TRUE (app.mouseGesture ("templateList", press, "New Project").ok());
        ASSERT_TRUE (app.waitUntil ([&] { return rowColour().getBrightness() > juce::Colour (0xff3c3c3c).getBrightness(); })) << "not selected";
        ASSERT_TRUE (app.click ("newButton", "New Project").ok());
    };

    const Row ways[] = {
        { "New Project without templates",   [&] { ASSERT_TRUE (templates.deleteRecursively()); ASSERT_TRUE (command ("0x100010")); } },
        { "New Project from a template",     [&] { chooseTemplate(); } },
        { "a project of the recent list",    [&] { ASSERT_TRUE (app.invokeMenu ("Project", "Other").ok()); } },
        { "Close Project",                   [&] { ASSERT_TRUE (command ("0x100014")); } },
        { "Quit",                            [&] { ASSERT_TRUE (app.quit().ok()); } },
        { "a second start naming a project", [&] { const auto handedOver = app.runSecondInstance ({ other.getFullPathName() });
                                                   ASSERT_TRUE (handedOver.has_value());
                                                   EXPECT_EQ (*handedOver, 0); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        ASSERT_NO_FATAL_FAILURE (reload());
        ASSERT_TRUE (app.click ("addViewSetButton").ok());
        const auto before = bytesOf (project);

        ASSERT_NO_FATAL_FAILURE (way.act());
        ASSERT_TRUE (app.waitForComponent ("Cancel", 20000, question)) << app.getProgramOutput();
        ASSERT_TRUE (app.click ("Cancel", question).ok());
        ASSERT_TRUE (app.waitUntil ([&] { return ! isOpen (question); }));

        // Left a while, the project keeps its name; then Ctrl+S writes its file and asks for none.
        ASSERT_NO_FATAL_FAILURE (settle (20));
        EXPECT_EQ (name(), "Show");
        EXPECT_EQ (app.getText ("project-name"), "Show");

        ASSERT_TRUE (app.pressKey ("ctrl + s").ok());
        EXPECT_TRUE (app.waitUntil ([&] { return bytesOf (project) != before; })) << "Ctrl+S wrote nothing";
        ASSERT_NO_FATAL_FAILURE (settle (20));
        EXPECT_FALSE (isOpen ("Save project")) << "Ctrl+S asked for a file";
        EXPECT_EQ (app.getText ("project-name"), "Show");
        EXPECT_FALSE (isOpen (question));
    }
}

namespace savequestionsystemtest
{
    /** The saved project also has a MIDI controller whose fader is mapped to the first plug-in's gain,
        and an OSC controller with a fader on a free port of the loopback address. */
    struct ControllerSaveQuestion  : public SaveQuestionSystem
    {
        static constexpr const char* window = "Controllers";
        static constexpr const char* midiButton = "Button0";
        static constexpr const char* oscButton = "Button1";
        static constexpr int gainRow = 6;

        void addToProject() override
        {
            // A cue that recalls the map made below, dropped while the list's window is in front.
            ASSERT_NO_FATAL_FAILURE (dropCues ({ controllerMap }));

            oscPort = velmora::test::LoopbackPorts::freeUdp();
            ASSERT_NE (oscPort, 0);

            ASSERT_NO_FATAL_FAILURE (addController ("newMidiController", "New Midi Controller", midiButton));
            ASSERT_NO_FATAL_FAILURE (addController ("newOSCcontroller", "New OSC Controller", oscButton));

            // Mapping mode, and a map made in the list of maps, made the active one by a double click.
            ASSERT_NO_FATAL_FAILURE (mappingMode());
            ASSERT_TRUE (app.click ("ControllerMapsButton", window).ok());
            ASSERT_TRUE (app.waitForComponent ("controllerMapList")) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("createbutton").ok());
            AppDriver::Gesture firstMap;
            firstMap.point = juce::Point<float> (40.0f, 11.0f);
            firstMap.clickCount = 2;
            ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("controllerMapListBox", firstMap).ok()
                                                      && app.getText ("ControllerMapsButton", window) != "No Map Selected"; }))
                << app.getText ("ControllerMapsButton", window);
            ASSERT_TRUE (app.pressKey ("escape", "controllerMapList").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("controllerMapList") == 0; }));

            // The fader mapped to the first plug-in's gain by its badge.
            ASSERT_NO_FATAL_FAILURE (showGainRow());
            ASSERT_NO_FATAL_FAILURE (pressBadge (gainRow, 1));
        }

        void addController (const juce::String& kind, const juce::String& dialog, const juce::String& button)
        {
            ASSERT_NO_FATAL_FAILURE (openControllers());
            ASSERT_TRUE (app.click ("add", window).ok());
            ASSERT_TRUE (app.waitForComponent (kind));
            ASSERT_TRUE (app.click (kind).ok());
            ASSERT_TRUE (app.waitForComponent ("ok-button", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();

            if (app.countComponents ("osc-controller-input-port", dialog) > 0)
                ASSERT_TRUE (app.setText ("osc-controller-input-port", juce::String (oscPort), dialog).ok());

            ASSERT_TRUE (app.click ("ok-button", dialog).ok());
            ASSERT_TRUE (app.waitForComponent (button, AppDriver::defaultTimeoutMs, window)) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("NewFaderButton", window).ok());
            ASSERT_TRUE (app.waitForComponent ("controlRow", AppDriver::defaultTimeoutMs, window));
        }

        /** The window, opened by its command unless it shows (a close of the project closes it). */
        void openControllers()
        {
            if (app.isVisible ("controllersView", window))
                return;

            ASSERT_TRUE (command ("0x100501"));
            ASSERT_TRUE (app.waitForComponent ("controllersView", AppDriver::defaultTimeoutMs, window)) << app.getProgramOutput();
        }

        /** The window in the mode that edits the controls or in the one that maps them: the mode
            button switches between the two, and the window keeps its mode while the program runs. */
        void showMode (bool mapping)
        {
            ASSERT_NO_FATAL_FAILURE (openControllers());

            if (app.isVisible ("mapTree", window) != mapping)
                ASSERT_TRUE (app.click ("modeButton", window).ok());

            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("mapTree", window) == mapping
                                                      && app.isVisible ("NewFaderButton", window) != mapping; }));
        }

        /** The controller's button, then its fader's row, which the control editor then shows. */
        void selectFader (const juce::String& controller = midiButton)
        {
            ASSERT_NO_FATAL_FAILURE (showMode (false));
            ASSERT_TRUE (app.click (controller, window).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("controlRow", {}, window).ok()
                                                      && app.getText ("editName", window) == "Fader"; }))
                << app.getText ("editName", window);
        }

        void mappingMode()
        {
            ASSERT_NO_FATAL_FAILURE (selectFader());
            ASSERT_NO_FATAL_FAILURE (showMode (true));
            ASSERT_TRUE (app.waitForText ("controlLabel", "Mapping For Fader", AppDriver::defaultTimeoutMs, window))
                << app.getText ("controlLabel", window);
        }

        /** Mapping mode with the plug-ins listed: their rows carry the map's buttons. */
        void pluginRows()
        {
            ASSERT_NO_FATAL_FAILURE (mappingMode());

            ASSERT_NO_FATAL_FAILURE (openGroup (1, 2));
            ASSERT_TRUE (app.waitForComponent ("SelectedModeButton", AppDriver::defaultTimeoutMs, window));
        }

        void openGroup (int row, int memberRow)
        {
            ASSERT_TRUE (openMapTreeGroup (app, row, memberRow, window)) << "row " << row << " does not open";
        }

        /** A badge pressed until the active map has that many links. */
        void pressBadge (int row, int linksAfter)
        {
            ASSERT_TRUE (actOnMapTreeUntil (app, [&] { return pressMapTreeRow (app, row, window); },
                                            [&] { return mapCount() == linksAfter; })) << mapCount();
        }

        /** A tool of the map tree's rows clicked until its effect shows. */
        void clickTool (const juce::String& id, const std::function<bool()>& done)
        {
            ASSERT_TRUE (actOnMapTreeUntil (app, [&] { return app.click (id, window).ok(); }, done)) << id;
        }

        /** Mapping mode down to the first plug-in's "Gain": "Plugins", the plug-in (its second row
            shows only while it is open) and its "Plugin Parameters" (which push the second plug-in
            down to row 9). */
        void showGainRow()
        {
            ASSERT_NO_FATAL_FAILURE (pluginRows());
            ASSERT_NO_FATAL_FAILURE (openGroup (2, 4));
            ASSERT_NO_FATAL_FAILURE (openGroup (5, 9));
        }

        void rightClick (const juce::String& id)
        {
            AppDriver::Gesture press;
            press.button = "right";
            ASSERT_TRUE (app.mouseGesture (id, press, window).ok()) << id;
        }

        /** The controller's settings panel from its button's menu: a new name, applied by OK. */
        void renameInSettings (const juce::String& controller, const juce::String& nameField)
        {
            ASSERT_NO_FATAL_FAILURE (openControllers());
            ASSERT_NO_FATAL_FAILURE (rightClick (controller));
            ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem ("Controller settings").ok(); }));
            ASSERT_TRUE (app.waitForComponent (nameField)) << app.getProgramOutput();
            ASSERT_TRUE (app.setText (nameField, "Desk").ok());
            ASSERT_TRUE (app.click ("ok-button").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (nameField) == 0; }));
        }

        /** Learning takes the next message's address; the fader is named after it. */
        void learnFromOsc()
        {
            ASSERT_NO_FATAL_FAILURE (selectFader (oscButton));
            ASSERT_TRUE (app.click ("Learn", window).ok());

            juce::OSCSender sender;
            ASSERT_TRUE (sender.connect ("127.0.0.1", oscPort));
            ASSERT_TRUE (app.waitUntil ([&]
            {
                sender.send ("/stage/volume", 0.7f);
                return app.getText ("editName", window) == "volume";
            }, 20000)) << app.getText ("editName", window);
        }

        int mapCount()          { return (int) app.send ("ControllerMap").data["mapcount"]; }
        int onlyIfSelected()    { return (int) app.send ("ControllerMap").data["onlyifselected"]; }

        int oscPort = 0;
    };
}

TEST_F (ControllerSaveQuestion, EveryEditOfTheControllerWindowAsksAndChoosingAControlDoesNot)
{
    checkRows ({
        { "a control added",                    [this] { ASSERT_NO_FATAL_FAILURE (showMode (false)); ASSERT_TRUE (app.click ("NewKnobButton", window).ok()); } },
        { "a control renamed",                  [this] { ASSERT_NO_FATAL_FAILURE (selectFader()); ASSERT_TRUE (app.setText ("editName", "Master", window).ok()); } },
        { "a control deleted",                  [this] { ASSERT_NO_FATAL_FAILURE (selectFader());
                                                         ASSERT_TRUE (app.click ("deleteControlButton", window).ok());
                                                         ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "Remove Control"));
                                                         ASSERT_TRUE (app.click ("OK", "Remove Control").ok());
                                                         ASSERT_TRUE (app.waitForText ("editName", {}, AppDriver::defaultTimeoutMs, window)); } },
        { "a control learned",                  [this] { learnFromOsc(); } },
        { "relative mode",                      [this] { ASSERT_NO_FATAL_FAILURE (selectFader());
                                                         ASSERT_TRUE (app.mouseGesture ("relativeCombo", {}, window).ok());
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem ("Mode 1 (1/127)").ok(); })); } },
        { "a switch of the transformation",     [this] { ASSERT_NO_FATAL_FAILURE (selectFader()); ASSERT_TRUE (app.click ("reverseSwitch", window).ok()); } },
        { "a range of the transformation",      [this] { ASSERT_NO_FATAL_FAILURE (selectFader()); ASSERT_TRUE (app.setSliderRange ("inputRange", 10.0, 100.0, window).ok()); } },
        { "the MIDI controller renamed",        [this] { renameInSettings (midiButton, "midi-controller-name"); } },
        { "the OSC controller renamed",         [this] { renameInSettings (oscButton, "osc-controller-name"); } },
        { "a mapping badge pressed",            [this] { ASSERT_NO_FATAL_FAILURE (showGainRow()); pressBadge (gainRow, 0); } },
        { "Only If Selected",                   [this] { ASSERT_NO_FATAL_FAILURE (pluginRows());
                                                         clickTool ("SelectedModeButton", [this] { return onlyIfSelected() == 1; }); } },
        { "Clear Mapping",                      [this] { ASSERT_NO_FATAL_FAILURE (mappingMode());
                                                         ASSERT_NO_FATAL_FAILURE (rightClick ("controlRow"));
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem ("Clear Mapping").ok(); }));
                                                         ASSERT_TRUE (app.waitUntil ([&] { return mapCount() == 0; })) << mapCount(); } },
        { "Apply to all",                       [this] { ASSERT_NO_FATAL_FAILURE (pluginRows());
                                                         clickTool ("ApplyToAllButton", [this] { return mapCount() == 2; }); } },
        { "the controller map cue's map",       [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Controller Map")); pressFirstRow ("mapList"); } },
        { "a map preset saved",                 [this] { ASSERT_NO_FATAL_FAILURE (pluginRows());
                                                         ASSERT_NO_FATAL_FAILURE (clickTool ("SaveButton", [this] { return app.countComponents ({}, "New Preset Name") > 0; }));
                                                         ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "New Preset Name"));
                                                         ASSERT_TRUE (app.click ("OK", "New Preset Name").ok());
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "New Preset Name") == 0; })); } },
    }, true);

    checkRows ({
        { "a control selected in mapping mode", [this] { ASSERT_NO_FATAL_FAILURE (mappingMode()); } },
    }, false);
}

namespace savequestionsystemtest
{
    /** The saved project also has the global snapshots "Verse" and "Chorus" (the active one) and,
        below them, a folder of the snapshot tree, a workspace and a chain named "Keys". */
    struct PanelSaveQuestion  : public SaveQuestionSystem
    {
        static constexpr const char* projectOptions = "Project Options";
        static constexpr const char* programOptions = "Program Options";
        static constexpr const char* audioOptions = "Audio & Midi Options";
        static constexpr int snapshotRowHeight = 36;
        static constexpr int folderRow = 2;     // below the snapshots "Verse" and "Chorus"

        void addToProject() override
        {
            ASSERT_TRUE (app.waitForComponent ("snapshotTree")) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("createbutton").ok());
            ASSERT_NO_FATAL_FAILURE (answerPrompt ("New Global Snapshot", "Verse"));
            ASSERT_TRUE (command ("0x101200"));
            ASSERT_NO_FATAL_FAILURE (answerPrompt ("New Global Snapshot", "Chorus"));
            ASSERT_TRUE (app.waitForText ("global-snapshot-name", "Chorus")) << app.getText ("global-snapshot-name");
            ASSERT_TRUE (app.click ("folderButton").ok());
            ASSERT_NO_FATAL_FAILURE (answerPrompt ("New Folder", "Songs"));
            ASSERT_TRUE (command ("0x100570"));
            ASSERT_TRUE (app.waitForText ("labelActive", "Active: Workspace 1")) << app.getText ("labelActive");
            ASSERT_NO_FATAL_FAILURE (addChain ("Keys"));
        }

        /** A chain from the navigator's menu, named in its settings dialog. */
        void addChain (const juce::String& name)
        {
            ASSERT_NO_FATAL_FAILURE (navigatorMenu ("Add New Chain"));
            ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, "Chain Settings"));
            ASSERT_TRUE (app.setText ("nameEditor", name, "Chain Settings").ok());
            ASSERT_TRUE (app.click ("ok-button", "Chain Settings").ok());
            ASSERT_TRUE (app.waitForComponent ("add-plugin-button-" + name + "-1")) << app.getProgramOutput();
        }

        /** "Select Next Plugin" selects the first plug-in, and a command of that id acts on it. */
        void onFirstPlugin (const char* commandId)
        {
            ASSERT_TRUE (command ("0x100805"));
            ASSERT_TRUE (command (commandId));
        }

        bool pluginWindowsShown (int expected)
        {
            return app.waitUntil ([&] { return app.countComponents ("plugin-window-powerbutton") == expected; }, 20000);
        }

        /** Clicks the button of the open question of that title. */
        void answer (const juce::String& title, const juce::String& button = "OK")
        {
            ASSERT_TRUE (app.waitForComponent (button, AppDriver::defaultTimeoutMs, title)) << title << app.getProgramOutput();
            ASSERT_TRUE (app.click (button, title).ok()) << title;
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, title) == 0; })) << title;
        }

        /** A press on a row of the snapshot tree: x from the tree's right edge when negative. */
        void pressSnapshotRow (int row, float x, const juce::String& button = "left", int clickCount = 1)
        {
            const auto width = (float) app.getScreenshot ("snapshotTree").getWidth();
            AppDriver::Gesture press;
            press.button = button;
            press.clickCount = clickCount;
            press.point = juce::Point<float> (x < 0 ? width + x : x, (float) (row * snapshotRowHeight + snapshotRowHeight / 2));
            ASSERT_TRUE (app.mouseGesture ("snapshotTree", press).ok());
        }

        /** An item of a row's menu: a snapshot's from its menu button, a folder's from a right click. */
        void chooseFromRow (int row, const juce::String& item, bool folder = false)
        {
            ASSERT_NO_FATAL_FAILURE (folder ? pressSnapshotRow (row, 40.0f, "right") : pressSnapshotRow (row, -11.0f));
            ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem (item).ok(); })) << item;
        }

        /** The options window of that command, on the page of that tab. */
        void openOptions (const char* commandId, const juce::String& window, const juce::String& tab, const juce::String& shown)
        {
            ASSERT_TRUE (command (commandId));
            ASSERT_TRUE (app.waitForComponent (tab, AppDriver::defaultTimeoutMs, window)) << app.getProgramOutput();
            ASSERT_TRUE (app.click (tab, window).ok());
            ASSERT_TRUE (app.waitForComponent (shown, AppDriver::defaultTimeoutMs, window)) << shown;
        }

        void closeOptions (const juce::String& window)
        {
            ASSERT_TRUE (app.click ("okButton", window).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return ! app.send ("get-component-count", args ({ { "window-id", window } })).ok(); })) << window;
        }

        /** One click on an options page, and the window closed by OK. */
        void clickOption (const char* commandId, const juce::String& window, const juce::String& tab, const juce::String& id)
        {
            ASSERT_NO_FATAL_FAILURE (openOptions (commandId, window, tab, id));
            ASSERT_TRUE (app.click (id, window).ok());
            ASSERT_NO_FATAL_FAILURE (closeOptions (window));
        }

        /** A number typed into a field of the project options' OSC page, taken by Return. */
        void enterOscPort (const juce::String& field)
        {
            ASSERT_NO_FATAL_FAILURE (openOptions ("0x100531", projectOptions, "Osc Control", field));
            ASSERT_TRUE (app.setText (field, "9123", projectOptions).ok());
            ASSERT_TRUE (app.send ("key-press", args ({ { "key", "return" }, { "component-id", field }, { "window-id", projectOptions } })).ok());
            ASSERT_NO_FATAL_FAILURE (closeOptions (projectOptions));
        }

        /** An item of the menu of the first row of the "Workspaces" panel, which starts rolled up at the
            foot of the right area: its header's roll-up button shows its list. (Its buttons share their
            ids with those of the "Plugin Snapshots" panel, so the rows' menu is the way here.) */
        void workspaceMenu (const juce::String& item)
        {
            if (! app.isVisible ("workspaceList"))
            {
                AppDriver::Gesture rollUp;
                rollUp.point = juce::Point<float> (12.0f, 11.0f);
                ASSERT_TRUE (app.mouseGesture ("Workspaces", rollUp, "MainWindow").ok());
                ASSERT_TRUE (app.waitForComponent ("workspaceList"));
            }

            AppDriver::Gesture rightClick;
            rightClick.button = "right";
            rightClick.point = juce::Point<float> (40.0f, 8.0f);
            ASSERT_TRUE (app.mouseGesture ("workspaceList", rightClick).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem (item).ok(); })) << item << ": " << popupItems (app).joinIntoString (" | ");
        }

        /** A right click on the navigator's list, and an item of its menu. */
        void navigatorMenu (const juce::String& item)
        {
            AppDriver::Gesture rightClick;
            rightClick.button = "right";
            rightClick.point = juce::Point<float> (60.0f, 150.0f);
            ASSERT_TRUE (app.mouseGesture ("navigator-list", rightClick).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem (item).ok(); })) << item;
        }
    };
}

TEST_F (PanelSaveQuestion, EditsOfSnapshotsOptionsWorkspacesChainsAndPluginsAskAndPerUserSettingsDoNot)
{
    checkRows ({
        { "a global snapshot taken",            [this] { ASSERT_TRUE (command ("0x101200")); answerPrompt ("New Global Snapshot", "Bridge"); } },
        { "a global snapshot renamed",          [this] { chooseFromRow (0, "Rename Snapshot"); answerPrompt ("Rename Global Snapshot", "Bridge"); } },
        { "a global snapshot deleted",          [this] { chooseFromRow (0, "Delete Snapshot"); answer ("Delete Global Snapshot"); } },
        // The project keeps which snapshot is active, and makes it active again when it is opened.
        { "another global snapshot recalled",   [this] { pressSnapshotRow (0, 40.0f, "left", 2);
                                                         ASSERT_TRUE (app.waitForText ("global-snapshot-name", "Verse")) << app.getText ("global-snapshot-name"); } },
        { "a global snapshot's filter",         [this] { pressSnapshotRow (0, -53.0f);
                                                         ASSERT_TRUE (app.waitForComponent ("filterAllButton", AppDriver::defaultTimeoutMs, "Global Snapshot Filter"));
                                                         ASSERT_TRUE (app.click ("filterAllButton", "Global Snapshot Filter").ok());
                                                         ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "Global Snapshot Filter" } })).ok()); } },
        { "a snapshot folder added",            [this] { ASSERT_TRUE (app.click ("folderButton").ok()); answerPrompt ("New Folder", "Encores"); } },
        { "a snapshot folder renamed",          [this] { chooseFromRow (folderRow, "Rename Folder", true); answerPrompt ("Rename Folder", "Set 2"); } },
        { "a snapshot folder deleted",          [this] { chooseFromRow (folderRow, "Delete Folder And Content", true); answer ("Delete folder"); } },
        { "the project's solo mode",            [this] { clickOption ("0x100531", projectOptions, "General", "soloModeSIPButton"); } },
        { "the project's MIDI clock average",   [this] { clickOption ("0x100531", projectOptions, "Midi", "averageButton"); } },
        { "the project's OSC remote port",      [this] { enterOscPort ("inputPort"); } },
        { "a virtual input added",              [this] { clickOption ("0x100510", audioOptions, "Audio Inputs & Outputs", "btnAddVirtualInput"); } },
        { "a MIDI input device added",          [this] { clickOption ("0x100510", audioOptions, "MIDI Devices", "buttonAddInputDevice"); } },
        { "a workspace added",                  [this] { ASSERT_TRUE (command ("0x100570"));
                                                         ASSERT_TRUE (app.waitForText ("labelActive", "Active: Workspace 2")) << app.getText ("labelActive"); } },
        { "a workspace renamed",                [this] { workspaceMenu ("Rename"); answerPrompt ("Rename Workspace", "Band"); } },
        { "a workspace deleted",                [this] { workspaceMenu ("Delete"); answer ("Delete Workspace"); } },
        { "a chain added",                      [this] { addChain ("Drums"); } },
        { "a chain renamed",                    [this] { AppDriver::Gesture doubleClick;
                                                         doubleClick.clickCount = 2;
                                                         ASSERT_TRUE (app.mouseGesture ("chainNameLabel", doubleClick).ok());
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.send ("get-focus-component").data["component-id"].toString() == "chainNameLabel"; }));
                                                         for (auto key : { "shift + l", "e", "a", "d", "return" })
                                                             ASSERT_TRUE (app.pressKey (key).ok()) << key;
                                                         ASSERT_TRUE (app.waitForComponent ("add-plugin-button-Lead-1")); } },
        // The current view set now remembers where the plug-in's windows stood, for their next opening
        // and for every recall of the set: the project file keeps that.
        { "a plug-in window opened and closed", [this] { ASSERT_NO_FATAL_FAILURE (onFirstPlugin ("0x100600"));
                                                         ASSERT_TRUE (pluginWindowsShown (1));
                                                         ASSERT_TRUE (command ("0x100600"));
                                                         ASSERT_TRUE (pluginWindowsShown (0)); } },
        { "a plug-in removed",                  [this] { ASSERT_NO_FATAL_FAILURE (onFirstPlugin ("0x100701")); answer ("Remove plugin?", "Yes"); } },
        { "a plug-in snapshot without a name",  [this] { ASSERT_TRUE (command ("0x100805"));
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled ("plugin-snapshot-panel-create-button"); }));
                                                         ASSERT_TRUE (app.click ("plugin-snapshot-panel-create-button").ok());
                                                         answerPrompt ("New Snapshot", {});
                                                         ASSERT_TRUE (app.waitForText ("plugin-snapshot-panel-active-label", "Active: ")); } },
    }, true);

    checkRows ({
        { "a global snapshot selected",         [this] { pressSnapshotRow (0, 40.0f); } },
        { "the project options opened and closed", [this] { openOptions ("0x100531", projectOptions, "General", "soloModeSIPButton");
                                                            closeOptions (projectOptions); } },
        { "a program option",                   [this] { clickOption ("0x100530", programOptions, "General", "useAllTapsButton"); } },
        { "a message option",                   [this] { clickOption ("0x100530", programOptions, "Messages", "showToolTips"); } },
        { "a global snapshot option",           [this] { clickOption ("0x100530", programOptions, "Global Snapshots", "bypassButton"); } },
        { "an automatic backup option",         [this] { openOptions ("0x100530", programOptions, "Auto Save", "sliderCopyCount");
                                                         ASSERT_TRUE (app.setSliderValue ("sliderCopyCount", 4, programOptions).ok());
                                                         closeOptions (programOptions); } },
        { "the default channel labels saved",   [this] { clickOption ("0x100510", audioOptions, "Audio Inputs & Outputs", "SaveDefaultButton"); } },
        // The file names the snapshot active at the save, but a reopened project has none active.
        { "the project reopened without an active global snapshot", [this] { ASSERT_NO_FATAL_FAILURE (settle (5));
                                                                             ASSERT_EQ (app.getText ("global-snapshot-name"), ""); } },
    }, false);
}

namespace savequestionsystemtest
{
    /** The saved list also holds a cue of each type whose inspector pages are edited here; the cues
        that act on a plug-in act on the first one. */
    struct CuePageSaveQuestion  : public SaveQuestionSystem
    {
        void addToProject() override
        {
            // What the recalling cues' pages choose from: a global snapshot, a workspace and a view set.
            ASSERT_TRUE (command ("0x101200"));
            ASSERT_NO_FATAL_FAILURE (answerPrompt ("New Global Snapshot", "Verse"));
            ASSERT_TRUE (command ("0x100570"));
            ASSERT_TRUE (app.waitForText ("labelActive", "Active: Workspace 1")) << app.getText ("labelActive");
            ASSERT_TRUE (app.click ("addViewSetButton").ok());

            ASSERT_NO_FATAL_FAILURE (dropCues ({ globalSnapshot, pluginSnapshot, midiMute, midiPatch, midiSend, oscSend, routing, gain,
                                                 processingState, tempo, viewSet, workspace, audioPlayback, stopAudio, audioFade,
                                                 comment, cueListCue }));

            ASSERT_NO_FATAL_FAILURE (inspect ("Change Routing"));
            ASSERT_NO_FATAL_FAILURE (choosePlugin());
        }

        /** Picks the first item of a chooser of the page that contains the text. */
        void choose (const juce::String& chooser, const juce::String& text)
        {
            chooseItemContaining (app, chooser, text, cueListWindow);
        }

        void choosePlugin()  { choose ("comboPlugin", "gain"); }

        /** A drag up of the slider from its middle, as a hand moves a fader. */
        void dragUp (const juce::String& slider)
        {
            const auto centre = app.getScreenshot (slider, cueListWindow).getBounds().getCentre().toFloat();
            AppDriver::Gesture drag;
            drag.point = centre;
            drag.path = { centre.translated (0.0f, -10.0f), centre.translated (0.0f, -30.0f) };
            ASSERT_TRUE (app.mouseGesture (slider, drag, cueListWindow).ok()) << slider;
        }

        /** Types into the field of the page and presses Return in it. */
        void enter (const juce::String& field, const juce::String& text)
        {
            ASSERT_TRUE (app.setText (field, text, cueListWindow).ok()) << field;
            ASSERT_TRUE (app.send ("key-press", args ({ { "key", "return" }, { "component-id", field }, { "window-id", cueListWindow } })).ok());
        }
    };
}

TEST_F (CuePageSaveQuestion, AnEditOnEachCueInspectorPageAsksAndScrollingTheListDoesNot)
{
    checkRows ({
        { "an audio cue's fader on its Levels page", [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Source", "Levels")); dragUp ("masterFader"); } },
        { "a fade cue's fader",                 [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Levels", "Levels", "Source")); dragUp ("masterFader"); } },
        { "the routing cue's stored patch",     [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Change Routing"));
                                                         AppDriver::Gesture rightClick;
                                                         rightClick.button = "right";
                                                         rightClick.point = juce::Point<float> (20.0f, 10.0f);
                                                         ASSERT_TRUE (app.mouseGesture ("inputPatchComponent", rightClick, cueListWindow).ok());
                                                         ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem ("Velmora Test Gain/Velmora Test Gain Output 02").ok(); }))
                                                             << popupItems (app).joinIntoString (" | "); } },
        { "the gain cue's plug-in",             [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Change Gain")); choosePlugin(); } },
        { "the plug-in snapshot cue's plug-in", [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Plugin Snapshot Settings")); choosePlugin(); } },
        { "the MIDI patch cue's plug-in",       [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Midi Routing")); choosePlugin(); } },
        { "the state cue's plug-in",            [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Processing States")); choosePlugin(); } },
        { "the tempo cue's tempo",              [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Tempo Settings")); enter ("editTempo", "98"); } },
        { "the comment",                        [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Comment")); ASSERT_TRUE (app.setText ("commentEditor", "Cue the choir", cueListWindow).ok()); } },
        { "the MIDI message to send",           [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Send Midi Message")); ASSERT_TRUE (app.click ("msgTypeNoteOn", cueListWindow).ok()); } },
        { "the OSC address to send",            [this] { ASSERT_NO_FATAL_FAILURE (inspect ("OSC")); enter ("addressEditor", "/lights/go"); } },
        { "a group's OSC trigger switched on",  [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Triggers")); ASSERT_TRUE (app.click ("oscTriggerEnable", cueListWindow).ok()); } },
        { "the MIDI mute cue's Mute All",       [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Midi Mute")); ASSERT_TRUE (app.click ("btnAll", cueListWindow).ok()); } },
        { "the global snapshot cue's snapshot", [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Global Snapshot")); pressFirstRow ("listBox"); } },
        { "the view set cue's view set",        [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Recall View Set")); choose ("cmbWorkspace", {}); } },
        { "the workspace cue's workspace",      [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Change Workspace")); choose ("cmbWorkspace", "Workspace 1"); } },
        { "the stop cue's audio cue",           [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Stop Audio Cue")); choose ("targetCombo", {}); } },
        { "the cue list cue's command",         [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Control Cues")); choose ("cmbCommand", "Arm List"); } },
        { "an audio cue's loop on its Source page", [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Source")); ASSERT_TRUE (app.click ("btnLoop", cueListWindow).ok()); } },
        { "a MIDI patch cue's key zones recalled", [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Midi Routing", "Key Zones & Filter"));
                                                            ASSERT_TRUE (app.click ("recallZonesBtn", cueListWindow).ok()); } },
    }, true);

    checkRows ({
        { "the list scrolled by its scroll bar", [this] { ASSERT_NO_FATAL_FAILURE (openListWindow());
                                                          const auto width = (float) app.getScreenshot ("cueListUiComp", cueListWindow).getWidth();
                                                          AppDriver::Gesture drag;
                                                          drag.point = juce::Point<float> (width - 5.0f, 20.0f);
                                                          drag.path.add (juce::Point<float> (width - 5.0f, 60.0f), juce::Point<float> (width - 5.0f, 120.0f));
                                                          const auto before = app.getScreenshot ("cueListUiComp", cueListWindow);
                                                          ASSERT_TRUE (app.mouseGesture ("cueListUiComp", drag, cueListWindow).ok());
                                                          ASSERT_TRUE (app.waitUntil ([&] { return ! samePixels (app.getScreenshot ("cueListUiComp", cueListWindow), before); }))
                                                              << "the list did not scroll"; } },
        { "a cue selected by the arrow key",    [this] { ASSERT_NO_FATAL_FAILURE (inspect ("Comment")); } },
    }, false);
}

