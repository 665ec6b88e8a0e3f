#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include "support/AppDriver.h"
#include "ScreenshotPixels.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;
using velmora::test::samePixels;

namespace
{

    juce::var workspacesArgs (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* object = new juce::DynamicObject();

        for (auto& [key, value] : values)
            object->setProperty (key, value);

        return juce::var (object);
    }

    /** The real program with two workspaces made by their command around a changed layout. */
    struct Workspaces  : public ::testing::Test
    {
        AppDriver app;

        void SetUp() override
        {
            // A window over the whole screen, so that the unrolled MIDI editor fits the left area.
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" },
                                                                        { "MainWindowStateString", "0 0 1920 1080" } });
            startProgram();
        }

        void TearDown() override
        {
            app.end();
        }

        void startProgram()
        {
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();
        }

        /** Answers the "Save Project?" question that a quit with unsaved edits asks; false when none came
            or it closed again by itself. */
        bool answerSaveQuestion (const juce::String& answer)
        {
            return app.waitForComponent (answer, AppDriver::defaultTimeoutMs, "Save Project?")
                    && app.staysVisible (answer, "Save Project?")
                    && app.click (answer, "Save Project?").ok();
        }

        /** Quits, answering "No" to the question that must come, and waits for the end. */
        void quitDroppingEdits()
        {
            ASSERT_TRUE (app.quit().ok());
            EXPECT_TRUE (answerSaveQuestion ("No")) << "the quit did not ask to save";
            EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (0));
        }

        void command (int id)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", workspacesArgs ({ { "cmd", juce::String::toHexString (id) } })).ok()) << id;
        }

        /** The size of a panel as it shows: in the main window while docked, on its own while floating. */
        juce::Rectangle<int> panelSize (const juce::String& title, const juce::String& windowId = {})
        {
            const auto image = app.getScreenshot (title, windowId);
            return image.isValid() ? image.getBounds() : juce::Rectangle<int>();
        }

        bool panelShows (const juce::String& title, int width, int height, const juce::String& windowId = {})
        {
            return app.waitUntil ([&] { return panelSize (title, windowId) == juce::Rectangle<int> (width, height); });
        }

        /** Clicks the roll-up button at the left of a docked panel's header. */
        void toggleRollUp (const juce::String& title)
        {
            AppDriver::Gesture click;
            click.point = juce::Point<float> (12.0f, 11.0f);
            auto reply = app.mouseGesture (title, click, "MainWindow");
            EXPECT_TRUE (reply.ok()) << title << ": " << reply.error;
        }

        /** Drags the docked panel by its header out over the centre, where it floats. */
        void floatOut (const juce::String& title)
        {
            AppDriver::Gesture out;
            out.point = juce::Point<float> (100.0f, 10.0f);
            out.path = { juce::Point<float> (90.0f, 10.0f), juce::Point<float> (-100.0f, 60.0f), juce::Point<float> (-400.0f, 100.0f) };
            auto reply = app.mouseGesture (title, out, "MainWindow");
            EXPECT_TRUE (reply.ok()) << title << ": " << reply.error;
        }

        bool activeIs (const juce::String& text)   { return app.waitForText ("labelActive", text); }

        /** "Save As Template" with the name typed into its dialog; the template, a project file. */
        juce::File saveAsTemplate (const juce::String& name)
        {
            command (0x100017);
            EXPECT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, "New Template"));
            EXPECT_TRUE (app.staysVisible ("nameEditor", "New Template")) << "\"New Template\" closed again by itself";
            EXPECT_TRUE (app.setText ("nameEditor", name, "New Template").ok());
            EXPECT_TRUE (app.click ("btnSave", "New Template").ok());

            const auto file = app.appSupportFile ("Templates/" + name + ".RACK2");
            app.waitUntil ([&file] { return file.existsAsFile() && file.getSize() > 0; });
            return file;
        }
    };
}

// Two workspaces around a floated and an unrolled panel; Alt+1 and the recall command switch between
// them, and they travel in the project file to a new run of the program.
TEST_F (Workspaces, RecallSwitchesLayoutsAndTheProjectKeepsThem)
{
    EXPECT_EQ (app.getText ("labelActive"), "Active: No Workspace");
    command (0x100570);
    EXPECT_TRUE (activeIs ("Active: Workspace 1"));

    const auto dockedNavigator = app.getScreenshot ("Navigator", "MainWindow");
    ASSERT_TRUE (dockedNavigator.isValid());

    floatOut ("Navigator");
    ASSERT_TRUE (panelShows ("Navigator", 260, 222));
    // Unrolled, the MIDI editor still fits the left area of a window that fills the screen: no scroll bar.
    toggleRollUp ("MIDI");
    ASSERT_TRUE (panelShows ("MIDI", 224, 384, "MainWindow")) << panelSize ("MIDI", "MainWindow").toString();

    command (0x100570);
    EXPECT_TRUE (activeIs ("Active: Workspace 2"));

    // Back to the first layout by its key.
    EXPECT_TRUE (app.pressKey ("alt + 1").ok());
    EXPECT_TRUE (activeIs ("Active: Workspace 1"));
    EXPECT_TRUE (panelShows ("Navigator", 224, 222, "MainWindow"));
    EXPECT_TRUE (panelShows ("MIDI", 224, 22, "MainWindow"));
    EXPECT_TRUE (samePixels (app.getScreenshot ("Navigator", "MainWindow"), dockedNavigator)) << "docked where it was";

    // And to the second by its command; a number past the count changes nothing.
    command (0x100573);
    EXPECT_TRUE (activeIs ("Active: Workspace 2"));
    EXPECT_TRUE (panelShows ("Navigator", 260, 222));
    EXPECT_TRUE (panelShows ("MIDI", 224, 384, "MainWindow"));
    command (0x100579);
    EXPECT_TRUE (app.waitForText ("labelActive", "Active: Workspace 2"));

    const auto file = saveAsTemplate ("Layouts");
    ASSERT_TRUE (file.existsAsFile());

    juce::FileInputStream in (file);
    ASSERT_TRUE (in.openedOk());
    const auto root = juce::ValueTree::readFromStream (in);
    const auto section = root.getChildWithName ("Workspaces");
    ASSERT_EQ (section.getNumChildren(), 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto workspace = section.getChild (i);
        EXPECT_EQ (workspace.getType().toString(), "Workspace");
        EXPECT_EQ (workspace["WorkspaceName"].toString(), "Workspace " + juce::String (i + 1));
        EXPECT_EQ (workspace.getChildWithName ("DockablePanelLayout").getNumChildren(), 12);

        for (const auto& entry : workspace.getChildWithName ("DockablePanelLayout"))
        {
            if ((int) entry["ID"] == 600)
                EXPECT_EQ ((bool) entry["docked"], i == 0);

            if ((int) entry["ID"] == 110)
                EXPECT_EQ ((bool) entry["rolledUp"], i == 0);
        }
    }

    // A new run opens the file: the workspaces are there, none active, and recall as before. The
    // workspaces made here are edits of this run's project, which the quit offers to save.
    quitDroppingEdits();
    startProgram();

    EXPECT_TRUE (app.send ("LoadProject", workspacesArgs ({ { "projectPath", file.getFullPathName() } })).ok());
    EXPECT_TRUE (activeIs ("No Active Workspace"));
    EXPECT_TRUE (app.pressKey ("alt + 2").ok());
    EXPECT_TRUE (activeIs ("Active: Workspace 2"));
    EXPECT_TRUE (panelShows ("Navigator", 260, 222));
    EXPECT_TRUE (panelShows ("MIDI", 224, 384, "MainWindow"));
}

// Workspaces and view sets are stored with the project: making one is an edit that a quit asks to save,
// and Cancel keeps the program running.
TEST_F (Workspaces, AddingAWorkspaceOrAViewSetMakesQuittingAskToSave)
{
    command (0x100570);
    command (0x100570);
    EXPECT_TRUE (activeIs ("Active: Workspace 2"));

    ASSERT_TRUE (app.quit().ok());
    ASSERT_TRUE (answerSaveQuestion ("Cancel")) << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([this] { return app.countComponents ("Cancel") == 0; }));
    EXPECT_TRUE (app.isRunning());
    EXPECT_EQ (app.getText ("labelActive"), "Active: Workspace 2");

    quitDroppingEdits();
    startProgram();

    command (0x1001650);
    EXPECT_TRUE (app.waitForComponent ("view-set-button-2"));
    quitDroppingEdits();
}
