// The "Global Snapshots" panel of the real program on a private JACK server: snapshots made through the
// command's prompt, a MIDI trigger learned from a test client's controller and later recalling by it, a
// rename, a filter edit and a delete through the rows' buttons and menus, a folder with a snapshot
// dragged into it, and the project saved, reopened by a new program and saved again with its folders.

#include "engine/JackDeviceSetup.h"
#include "app/ProjectIDs.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"
#include "PopupChoices.h"

#include <gtest/gtest.h>

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace snapshotpanelsystemtest
{
    using namespace velmora::test;

    /** The controller's sender is on the server before the program starts, so that the program's MIDI
        input takes its port. The user's stored default filter leaves tempo out of new snapshots. */
    struct GlobalSnapshotsOnJack  : public ::testing::Test
    {
        using AppDriver = velmora::test::AppDriver;

        static constexpr const char* triggerWindow = "Global Snapshot Trigger";
        static constexpr const char* filterWindow = "Global Snapshot Filter";
        static constexpr int rowHeight = 36;

        static juce::ValueTree readProject (const juce::File& file)
        {
            juce::MemoryBlock bytes;
            return file.loadFileAsData (bytes) ? juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()) : juce::ValueTree();
        }

        JackTestServer server;
        JackTestClient tester;
        AppDriver app;
        juce::File project;

        void SetUp() override
        {
            ASSERT_TRUE (server.start()) << server.getError();
            ASSERT_TRUE (tester.open (server.getName(), "tester", { 0, 0, 0, 1 })) << tester.getError();

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));

            const auto presets = juce::parseXML (R"(<GlobalSnapshotFilterPresets><GlobalSnapshotFilter name="">
                <SnapshotFilter><GlobalFilter tempoSync="1"/><PluginFilter/></SnapshotFilter></GlobalSnapshotFilter>
                </GlobalSnapshotFilterPresets>)");
            ASSERT_TRUE (presets != nullptr && presets->writeTo (app.appSupportFile ("filterPresets.xml")));

            project = app.appSupportFile ("Snapshots.rack2");
            juce::FileOutputStream out (project);
            juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
        }

        void TearDown() override
        {
            if (HasFailure())
                std::cerr << app.getProgramOutput() << std::endl;

            app.end();
            tester.close();
        }

        void startAndOpenProject()
        {
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
            ASSERT_TRUE (app.waitForComponent ("snapshotTree", 20000)) << app.getProgramOutput();
            ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();
        }

        void command (const char* id)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
        }

        /** Types the name into the open prompt of that title and presses OK. */
        void answerPrompt (const juce::String& title, const juce::String& name)
        {
            ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, title)) << title << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible ("NameBox", title)) << title << " closed again by itself";
            EXPECT_TRUE (app.setText ("NameBox", name, title).ok()) << title;
            EXPECT_TRUE (app.click ("OK", title).ok()) << title;
            EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("NameBox", title); })) << title;
        }

        /** A click at a point of the tree: x from its right edge when negative. */
        void clickTree (float x, float y, int clickCount = 1)
        {
            AppDriver::Gesture click;
            click.clickCount = clickCount;
            click.point = juce::Point<float> (x < 0 ? (float) treeWidth() + x : x, y);
            EXPECT_TRUE (app.mouseGesture ("snapshotTree", click).ok());
        }

        /** The middle of a row's button: filter, MIDI and menu lie over the row's right end. */
        void clickRowButton (int row, int fromRight)
        {
            clickTree ((float) -fromRight, (float) (row * rowHeight + rowHeight / 2));
        }

        void clickFilter (int row)   { clickRowButton (row, 53); }
        void clickMidi (int row)     { clickRowButton (row, 32); }
        void clickMenu (int row)     { clickRowButton (row, 11); }

        void chooseFromRowMenu (int row, const juce::String& item)
        {
            clickMenu (row);
            EXPECT_TRUE (chooseFromMenu (app, item));
        }

        int treeWidth()
        {
            if (width == 0)
                width = app.getScreenshot ("snapshotTree").getWidth();

            return width;
        }

        juce::String activeName()    { return app.getText ("global-snapshot-name"); }

        int width = 0;
    };
}

using GlobalSnapshotsOnJack = snapshotpanelsystemtest::GlobalSnapshotsOnJack;

TEST_F (GlobalSnapshotsOnJack, TheUsersRoadThroughThePanelAndBackFromTheProject)
{
    startAndOpenProject();

    // Two snapshots through the command's prompt, from the panel's button and from the command itself.
    EXPECT_TRUE (app.click ("createbutton").ok());
    answerPrompt ("New Global Snapshot", "Verse");
    command ("0x101200");
    answerPrompt ("New Global Snapshot", "Chorus");
    EXPECT_TRUE (app.waitUntil ([&] { return activeName() == "Chorus"; })) << activeName();
    EXPECT_EQ (app.countComponents ("Midi"), 2);

    // Verse's trigger learned from a controller; clock messages on the way are not taken.
    clickMidi (0);
    ASSERT_TRUE (app.waitForComponent ("learnButton", AppDriver::defaultTimeoutMs, triggerWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("learnButton", triggerWindow)) << triggerWindow << " closed again by itself";
    EXPECT_EQ (app.getText ("triggerLabel", triggerWindow), "No Trigger Set");
    EXPECT_FALSE (app.isVisible ("editButton", triggerWindow));
    EXPECT_TRUE (app.click ("learnButton", triggerWindow).ok());
    EXPECT_TRUE (app.waitForText ("learnButton", "Listening..", AppDriver::defaultTimeoutMs, triggerWindow));
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::midiClock()));
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::controllerEvent (1, 20, 1)));
    EXPECT_TRUE (app.waitForText ("triggerLabel", "Controller 20 - 1", AppDriver::defaultTimeoutMs, triggerWindow))
        << app.getText ("triggerLabel", triggerWindow);
    EXPECT_TRUE (app.isVisible ("clearButton", triggerWindow));
    EXPECT_TRUE (app.send ("key-press", velmora::test::args ({ { "key", "escape" }, { "window-id", triggerWindow } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("learnButton", triggerWindow); }));

    // A double click recalls Chorus; the controller then recalls Verse.
    clickTree (40.0f, rowHeight + 18.0f, 2);
    EXPECT_TRUE (app.waitUntil ([&] { return activeName() == "Chorus"; })) << activeName();
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::controllerEvent (1, 20, 1)));
    EXPECT_TRUE (app.waitUntil ([&] { return activeName() == "Verse"; })) << activeName();

    // Chorus renamed from its menu, its filter set to recall nothing in the filter dialog.
    chooseFromRowMenu (1, "Rename Snapshot");
    answerPrompt ("Rename Global Snapshot", "Bridge");
    clickFilter (1);
    ASSERT_TRUE (app.waitForComponent ("filterAllButton", AppDriver::defaultTimeoutMs, filterWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("filterAllButton", filterWindow)) << filterWindow << " closed again by itself";
    EXPECT_TRUE (app.click ("filterAllButton", filterWindow).ok());
    EXPECT_TRUE (app.send ("key-press", velmora::test::args ({ { "key", "escape" }, { "window-id", filterWindow } })).ok());

    // A third one deleted from its menu after the question.
    command ("0x101200");
    answerPrompt ("New Global Snapshot", "Temp");
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("Midi") == 3; }));
    chooseFromRowMenu (2, "Delete Snapshot");
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "Delete Global Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", "Delete Global Snapshot")) << "\"Delete Global Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("OK", "Delete Global Snapshot").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("Midi") == 2; }));

    // A folder below the rows, and Bridge dragged into it: its row goes out of sight in the closed folder.
    EXPECT_TRUE (app.click ("folderButton").ok());
    answerPrompt ("New Folder", "Songs");
    clickTree (40.0f, rowHeight + 18.0f);
    AppDriver::Gesture drag;
    drag.point = juce::Point<float> (40.0f, rowHeight + 18.0f);
    for (auto y : { rowHeight + 30.0f, 2 * rowHeight + 2.0f, 2 * rowHeight + 8.0f })
        drag.path.add (juce::Point<float> (44.0f, y));

    drag.releasePoint = juce::Point<float> (40.0f, 2 * rowHeight + 10.0f);
    EXPECT_TRUE (app.mouseGesture ("snapshotTree", drag).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("Midi") == 1; })) << "Bridge is not in the folder";

    command ("0x100012");
    ASSERT_TRUE (app.waitUntil ([&] { return readProject (project).getChildWithName ("uiComp").getNumChildren() > 0; }));

    const auto saved = readProject (project);
    const auto snapshots = saved.getChildWithName (ProjectIDs::globalSnapshots);
    juce::StringArray names;
    juce::String verseId;

    for (const auto& s : snapshots)
    {
        if (s.hasType (ProjectIDs::globalSnapshot))
        {
            names.add (s[ProjectIDs::gsName].toString());
            const auto flags = s.getChildWithName ("GlobalSnapshotFilter").getChild (0).getChildWithName ("GlobalFilter");
            EXPECT_TRUE ((bool) flags["tempoSync"]) << names.strings.getLast() << ": the stored default filter";

            if (names.strings.getLast() == "Bridge")
                EXPECT_TRUE ((bool) flags["pluginGain"]) << "the filter dialog's All";
        }
    }

    // Bridge went to the first place of its folder, and so to the first place of the list.
    EXPECT_EQ (names.joinIntoString (", "), "Bridge, Verse");
    const auto triggers = snapshots.getChildWithName (ProjectIDs::globalSnapshotTriggers);
    EXPECT_EQ (triggers.getNumChildren(), 1);

    const auto folders = saved.getChildWithName ("uiComp");
    ASSERT_EQ (folders.getNumChildren(), 2);
    EXPECT_EQ (folders.getChild (1)["name"].toString(), "Songs");
    EXPECT_EQ (folders.getChild (1).getNumChildren(), 1);

    // A new program opens the project with Bridge still in its folder, and its save keeps the folder.
    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
    width = 0;
    startAndOpenProject();
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("Midi") == 1; })) << app.countComponents ("Midi");

    // The file loses its folders behind the program's back: the save writes them from the program.
    auto withoutFolders = readProject (project);
    withoutFolders.removeChild (withoutFolders.getChildWithName ("uiComp"), nullptr);
    {
        project.deleteFile();
        juce::FileOutputStream out (project);
        withoutFolders.writeToStream (out);
    }
    command ("0x100012");
    ASSERT_TRUE (app.waitUntil ([&] { return readProject (project).getChildWithName ("uiComp").isValid(); }));
    EXPECT_TRUE (readProject (project).getChildWithName ("uiComp").isEquivalentTo (folders));

    // Verse's trigger learned again through the panel is an edit: closing asks, and "No" leaves the
    // file as saved, with which the project is opened again.
    juce::MemoryBlock savedBytes;
    ASSERT_TRUE (project.loadFileAsData (savedBytes));
    EXPECT_TRUE (app.click ("Midi").ok());
    ASSERT_TRUE (app.waitForComponent ("learnButton", AppDriver::defaultTimeoutMs, triggerWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("learnButton", triggerWindow)) << triggerWindow << " closed again by itself";
    EXPECT_TRUE (app.click ("learnButton", triggerWindow).ok());
    EXPECT_TRUE (app.waitForText ("learnButton", "Listening..", AppDriver::defaultTimeoutMs, triggerWindow));
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::controllerEvent (1, 21, 1)));
    EXPECT_TRUE (app.waitForText ("triggerLabel", "Controller 21 - 1", AppDriver::defaultTimeoutMs, triggerWindow))
        << app.getText ("triggerLabel", triggerWindow);
    EXPECT_TRUE (app.send ("key-press", velmora::test::args ({ { "key", "escape" }, { "window-id", triggerWindow } })).ok());

    command ("0x100014");
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?")) << "closing did not ask";
    ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
    EXPECT_TRUE (app.click ("No", "Save Project?").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.send ("ProjectName").data["projectname"].toString() == "No Project"; }));
    juce::MemoryBlock bytes;
    EXPECT_TRUE (project.loadFileAsData (bytes) && bytes == savedBytes);

    ASSERT_TRUE (app.send ("LoadProject", velmora::test::args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("Midi") == 1; })) << app.countComponents ("Midi");

    // The learned controller still recalls Verse in the reopened project, after Bridge was recalled.
    command ("0x101202");
    EXPECT_TRUE (app.waitUntil ([&] { return activeName() == "Bridge"; })) << activeName();
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::controllerEvent (1, 20, 1)));
    EXPECT_TRUE (app.waitUntil ([&] { return activeName() == "Verse"; })) << activeName();
}
