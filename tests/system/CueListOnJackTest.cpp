// A cue list run in its floating window in the real program on a private JACK dummy server, the
// operator's road from an empty list to a saved show: a gain cue, a global snapshot cue and a plug-in
// state cue are dragged from the window's toolbar and set in the inspector's pages; "Go Next" in the
// status bar fires the gain cue, whose level the test client hears; the next "Go Next" recalls the
// snapshot; a note learned from the test client as the third cue's trigger fires it and mutes the
// plug-in; Shift+Escape runs "Stop All Cues"; the project is saved and its cues read back from the file.

#include "GainProgramOnJack.h"
#include "PopupChoices.h"

namespace cuelistonjacktest
{
    using namespace velmora::test;

    constexpr const char* window = "CueListWindow";
    constexpr float inputLevel = 0.25f;
    constexpr float minusSixDecibels = 0.501187f;
    constexpr int toolbarItemWidth = 30;

    // The toolbar's places of the cue types dragged here.
    constexpr int globalSnapshotTool = 1, gainTool = 8, stateTool = 9;

    juce::ValueTree readProject (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return file.loadFileAsData (bytes) ? juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()) : juce::ValueTree();
    }

    /** Every tree below the root, depth first, whose "CueTypeId" is the type. */
    void findCuesOfType (const juce::ValueTree& tree, int type, juce::Array<juce::ValueTree>& found)
    {
        for (const auto& child : tree)
        {
            if (child.hasProperty ("CueTypeId") && (int) child["CueTypeId"] == type)
                found.add (child);

            findCuesOfType (child, type, found);
        }
    }

    /** The program on JACK with a MIDI sender that is up before it starts, so that the program's project
        has an input device on the sender's port. */
    struct CueListOnJack  : public GainProgramOnJack
    {
        JackTestClient midi;
        int numDrags = 0;

        CueListOnJack()
        {
            settings["ShowSaveDialogOnClose"] = "0";
        }

        void serverStarted() override
        {
            ASSERT_TRUE (midi.open (server.getName(), "notes", { 0, 0, 0, 1 })) << midi.getError();
        }

        void TearDown() override
        {
            app.end();
            midi.close();
            GainProgramOnJack::TearDown();
        }

        void choose (const juce::String& chooser, const juce::String& text)
        {
            chooseItemContaining (app, chooser, text, window);
        }

        /** Drags the cue type at that place of the toolbar onto the tree at the point. */
        void dragCueType (int toolIndex, juce::Point<float> onTree)
        {
            // Each press at another point, so that two drags of one item never make a double click.
            const auto start = (float) (toolIndex * toolbarItemWidth + 8 + 3 * (numDrags++ % 5));
            AppDriver::Gesture drag;
            drag.point = juce::Point<float> (start, 15.0f);

            for (int step = 1; step <= 5; ++step)
                drag.path.add ({ start + 20.0f * (float) step, 15.0f + 30.0f * (float) step });

            drag.releaseComponentId = "cueListUiComp";
            drag.releaseWindowId = window;
            drag.releasePoint = onTree;
            ASSERT_TRUE (app.mouseGesture ("toolBar", drag, window).ok()) << app.getProgramOutput();
        }

        /** Selects the tree's row at that height and shows the inspector's tab of that name. */
        void inspect (float rowY, const juce::String& tab)
        {
            AppDriver::Gesture row;
            row.point = juce::Point<float> (200.0f, rowY);
            ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("cueListUiComp", row, window).ok()
                                                      && app.waitForComponent (tab, 1000, window); }))
                << "no tab " << tab << " for the row at " << rowY << "\n" << app.getProgramOutput();
            ASSERT_TRUE (app.click (tab, window).ok()) << tab;
        }
    };

// Inside the named namespace: the test sources are compiled in batches, where using-directives meet.
TEST_F (CueListOnJack, AListBuiltInItsWindowFiresByGoNextAndByALearnedNoteAndIsSaved)
{
    const auto project = app.appSupportFile ("Show.rack2");
    {
        juce::FileOutputStream out (project);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();

    loadGainBetweenFirstPorts (inputLevel);
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (heardOnFirstOutput (inputLevel)) << "the plug-in starts at unity gain";

    // Two global snapshots: the second made is the active one.
    for (auto* name : { "Verse", "Chorus" })
    {
        ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x101200" } })).ok());
        ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "New Global Snapshot")) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("NameBox", "New Global Snapshot")) << "\"New Global Snapshot\" closed again by itself";
        ASSERT_TRUE (app.setText ("NameBox", name, "New Global Snapshot").ok());
        ASSERT_TRUE (app.click ("OK", "New Global Snapshot").ok());
        ASSERT_TRUE (app.waitForText ("global-snapshot-name", name)) << app.getText ("global-snapshot-name");
    }

    // A new list opens in its floating window. Each cue type dropped below the rows makes a new cue of the
    // list, a group 35 pixels high, holding the new action, 30 pixels high.
    ASSERT_TRUE (app.waitForComponent ("createButton")) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("createButton").ok());
    ASSERT_TRUE (app.waitForComponent ("cueListUiComp", 20000, window)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("cueListUiComp", window)) << window << " closed again by itself";

    // A row is there once its cue's group row is drawn over the tree's background.
    const auto rowIsDrawn = [&] (int top)
    {
        const auto image = app.getScreenshot ("cueListUiComp", window);
        return image.isValid() && image.getHeight() > top + 40
                && image.getPixelAt (image.getWidth() / 2, top + 2) != image.getPixelAt (image.getWidth() / 2, image.getHeight() - 2);
    };

    int nextCueTop = 0;

    for (auto tool : { gainTool, globalSnapshotTool, stateTool })
    {
        dragCueType (tool, { 200.0f, 400.0f });
        ASSERT_TRUE (app.waitUntil ([&] { return rowIsDrawn (nextCueTop); })) << "no cue at " << nextCueTop;
        nextCueTop += 65;
    }

    constexpr float gainRow = 50.0f, snapshotRow = 115.0f, thirdCueRow = 147.0f, stateRow = 180.0f;

    // The first gain action lowers the plug-in's output by 6 dB.
    inspect (gainRow, "Change Gain");
    ASSERT_TRUE (app.waitForComponent ("comboPlugin", AppDriver::defaultTimeoutMs, window));
    choose ("comboPlugin", "gain");
    ASSERT_TRUE (app.setSliderValue ("outputGainSlider", minusSixDecibels, window).ok());

    // The second cue recalls the first snapshot: a click on its row.
    inspect (snapshotRow, "Global Snapshot");
    AppDriver::Gesture firstSnapshot;
    firstSnapshot.point = juce::Point<float> (40.0f, 8.0f);
    ASSERT_TRUE (app.mouseGesture ("listBox", firstSnapshot, window).ok());

    // The third cue's trigger: switched on and learned from a note of the test client. The list takes MIDI
    // from the client's device only afterwards, so that the notes sent for the learn fire nothing.
    inspect (thirdCueRow, "Triggers");
    ASSERT_TRUE (app.click ("midiTriggerEnable", window).ok());
    ASSERT_TRUE (app.click ("learnButton", window).ok());
    ASSERT_TRUE (app.waitForText ("learnButton", "Listening..", AppDriver::defaultTimeoutMs, window));
    const auto note = juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100);
    EXPECT_TRUE (app.waitUntil ([&]
    {
        if (app.getText ("learnButton", window) == "Listening..")
            midi.sendMidi (0, note);

        return app.getText ("messageLabel", window) == "Note On 61 (C#)";
    }, 20000)) << app.getText ("messageLabel", window) << "\n" << app.getProgramOutput();
    choose ("cmbDevice", "notes");

    // The third cue's state action mutes the plug-in's audio.
    inspect (stateRow, "Processing States");
    ASSERT_TRUE (app.waitForComponent ("comboPlugin", AppDriver::defaultTimeoutMs, window));
    choose ("comboPlugin", "gain");
    ASSERT_TRUE (app.click ("audioMuteButton", window).ok());

    // "Go Next" fires the first cue: 6 dB less.
    EXPECT_TRUE (heardOnFirstOutput (inputLevel)) << "the cues changed nothing while they were built";
    ASSERT_TRUE (app.click ("goButton", window).ok());
    EXPECT_TRUE (heardOnFirstOutput (inputLevel * minusSixDecibels));

    // The next "Go Next" recalls the first snapshot.
    ASSERT_EQ (app.getText ("global-snapshot-name"), "Chorus");
    ASSERT_TRUE (app.click ("goButton", window).ok());
    EXPECT_TRUE (app.waitForText ("global-snapshot-name", "Verse")) << app.getText ("global-snapshot-name");
    EXPECT_TRUE (heardOnFirstOutput (inputLevel)) << "the snapshot, made before the cues, brings unity gain back";

    // The learned note fires the third cue, which mutes the plug-in.
    midi.sendMidi (0, note);
    EXPECT_TRUE (heardOnFirstOutput (0.0f));

    // Shift+Escape in the window runs "Stop All Cues" (its effect on a running cue is tested in-process);
    // the list fires on afterwards: "Go Next" fires the third cue again, which keeps the plug-in muted.
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "shift + escape" }, { "window-id", window } })).ok());
    ASSERT_TRUE (app.click ("goButton", window).ok());
    EXPECT_TRUE (heardOnFirstOutput (0.0f));

    // Saved: the cues with their targets, their gains and the group's learned trigger.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100012" } })).ok());
    juce::Array<juce::ValueTree> gainCues, snapshotCues, stateCues, groups;
    ASSERT_TRUE (app.waitUntil ([&]
    {
        gainCues.clearQuick();
        findCuesOfType (readProject (project).getChildWithName ("CueLists"), 20, gainCues);
        return gainCues.size() == 1;
    })) << readProject (project).toXmlString();

    const auto saved = readProject (project).getChildWithName ("CueLists");
    findCuesOfType (saved, 18, snapshotCues);
    findCuesOfType (saved, 21, stateCues);
    findCuesOfType (saved, 16, groups);
    EXPECT_NEAR ((double) gainCues[0]["outputGain"], minusSixDecibels, 1.0e-4);
    ASSERT_EQ (stateCues.size(), 1);
    EXPECT_TRUE ((bool) stateCues[0]["audioMute"]) << stateCues[0].toXmlString();
    ASSERT_EQ (snapshotCues.size(), 1);
    EXPECT_NE ((int) snapshotCues[0]["GlobalSnapshotId"], 0);
    ASSERT_EQ (groups.size(), 4) << "the list and its three cues";
    EXPECT_TRUE (groups[3].toXmlString().contains ("triggerMessage")) << groups[3].toXmlString();
}
} // namespace cuelistonjacktest
