// The save question in the real program: a project is saved, opened again, changed once through an
// editor, then closed. A change of what a save writes asks "Save Project?", and "No" leaves the file on
// disk as it was; what only runs the show or moves the view asks nothing. A new editor adds its row.
#include "CueToolDrag.h"
#include "ProgramWithTestGain.h"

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

        bool command (const juce::String& id)
        {
            return app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok();
        }

        /** Drags the first cue type of the list window's toolbar onto its tree. */
        void dropCue()
        {
            ASSERT_TRUE (app.mouseGesture ("toolBar", dragCueToolOntoList (0, cueListWindow), cueListWindow).ok());
        }

        /** Opens the saved project again (which never asks) and lets its load settle: the messages that
            a load posts, and those they post in turn, arrive within a few rounds of the message loop,
            and every command here takes one. */
        void reload()
        {
            auto loaded = app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } }), 20000);
            ASSERT_TRUE (loaded.ok()) << loaded.error;
            ASSERT_EQ (loaded.data["project"].toString(), "Show");

            for (int round = 0; round < 40; ++round)
                ASSERT_TRUE (app.send ("ProjectName").ok());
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

    struct Row { const char* what; std::function<void()> act; };
}

using namespace savequestionsystemtest;

TEST_F (SaveQuestionSystem, EveryEditAsksBeforeCloseDropsItAndNothingElseDoes)
{
    const Row edits[] = {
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
    };

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        ASSERT_NO_FATAL_FAILURE (reload());
        ASSERT_NO_FATAL_FAILURE (e.act());

        EXPECT_TRUE (closeAsks());
        EXPECT_TRUE (fileIsAsSaved());
    }

    const Row nonEdits[] = {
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
    };

    for (const auto& e : nonEdits)
    {
        SCOPED_TRACE (e.what);
        ASSERT_NO_FATAL_FAILURE (reload());
        ASSERT_NO_FATAL_FAILURE (e.act());

        EXPECT_FALSE (closeAsks());
    }
}
