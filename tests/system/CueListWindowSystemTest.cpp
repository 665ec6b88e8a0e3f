// The road of an operator who builds a cue list in its floating window in the real program: the list made
// in the "Cue Lists" panel, a cue type dragged from the window's toolbar onto its tree, the new row
// selected and renamed in the inspector, "Go Next", the project saved with the list and its cue, and the
// file opened again while the window is open.
#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <gtest/gtest.h>

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace cuelistwindowsystemtest
{
    using namespace velmora::test;

    constexpr const char* window = "CueListWindow";

    juce::ValueTree readProject (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return file.loadFileAsData (bytes) ? juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()) : juce::ValueTree();
    }

    /** The first tree below the root, itself included, whose "CueName" is the name. */
    juce::ValueTree findCueNamed (const juce::ValueTree& tree, const juce::String& name)
    {
        if (tree["CueName"].toString() == name)
            return tree;

        for (const auto& child : tree)
            if (auto found = findCueNamed (child, name); found.isValid())
                return found;

        return {};
    }

    /** The wake-ups of the program's cue engine thread so far (its voluntary context switches: each
        sleep that a wake-up ended), or -1 when it has no such thread. */
    juce::int64 cueEngineWakeUps (int pid)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (pid) + "/task"), false, "*",
                                                                juce::File::findDirectories))
            if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == "Cue engine")
                for (const auto& line : juce::StringArray::fromLines (entry.getFile().getChildFile ("status").loadFileAsString()))
                    if (line.startsWith ("voluntary_ctxt_switches"))
                        return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return -1;
    }
}

using namespace cuelistwindowsystemtest;

TEST (CueListWindowSystem, AListIsBuiltInItsWindowFiredAndSaved)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
    const auto project = app.appSupportFile ("Cues.rack2");
    {
        juce::FileOutputStream out (project);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("createButton")) << app.getProgramOutput();
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();

    // The panel's new list opens in its own window, named after the list, with nothing to fire yet.
    ASSERT_TRUE (app.click ("createButton").ok());
    ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, window)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("cueListUiComp", window)) << window << " closed again by itself";
    EXPECT_EQ (app.getText ("goButton", window), "Go Next");
    EXPECT_EQ (app.getText ("showModeButton", window), "Edit Mode");
    EXPECT_TRUE (app.isVisible ("cueEditorArea", window));

    // The cue engine ticks every 5 ms on its thread also while no cue runs: until the first GO below, its
    // thread wakes once a period, some periods missed on a busy machine, never twice as often.
    const auto wakeUpsAtStart = cueEngineWakeUps (app.getProcessId());
    const auto countedFromMs = juce::Time::getMillisecondCounterHiRes();
    ASSERT_GE (wakeUpsAtStart, 0) << "no cue engine thread";

    // The first cue type of the toolbar, dragged onto the tree.
    AppDriver::Gesture drag;
    drag.point = juce::Point<float> (15.0f, 15.0f);

    for (int step = 1; step <= 5; ++step)
        drag.path.add ({ 15.0f + 40.0f * (float) step, 15.0f + 30.0f * (float) step });

    drag.releaseComponentId = "cueListUiComp";
    drag.releaseWindowId = window;
    drag.releasePoint = juce::Point<float> (200.0f, 100.0f);
    ASSERT_TRUE (app.mouseGesture ("toolBar", drag, window).ok()) << app.getProgramOutput();

    // Selecting the new row brings its inspector; its name is typed there.
    AppDriver::Gesture firstRow;
    firstRow.point = juce::Point<float> (150.0f, 10.0f);
    ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("cueListUiComp", firstRow, window).ok() && app.waitForComponent ("editName", 1000, window); }))
        << "a row to select and inspect" << app.getProgramOutput();
    ASSERT_TRUE (app.setText ("editName", "Opening", window).ok());
    EXPECT_TRUE (app.pressKey ("return", "editName").ok());

    const auto periods = (juce::Time::getMillisecondCounterHiRes() - countedFromMs) / 5.0;
    const auto wakeUps = (double) (cueEngineWakeUps (app.getProcessId()) - wakeUpsAtStart);
    EXPECT_GE (wakeUps, periods / 10.0) << wakeUps << " wake-ups in " << periods << " periods of 5 ms";
    EXPECT_LE (wakeUps, periods * 2.0 + 20.0) << wakeUps << " wake-ups in " << periods << " periods of 5 ms";

    EXPECT_TRUE (app.click ("goButton", window).ok());
    EXPECT_TRUE (app.click ("showModeButton", window).ok());
    EXPECT_TRUE (app.waitForText ("showModeButton", "Show Mode", AppDriver::defaultTimeoutMs, window));
    EXPECT_FALSE (app.isVisible ("cueEditorArea", window)) << "show mode hides the inspector";

    // Saved: the list's section holds the renamed cue and the list's mode.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100012" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return findCueNamed (readProject (project).getChildWithName ("CueLists"), "Opening").isValid(); }))
        << readProject (project).toXmlString();

    const auto saved = readProject (project);
    const auto cue = findCueNamed (saved.getChildWithName ("CueLists"), "Opening");
    const auto members = cue.getParent();
    EXPECT_TRUE ((bool) members.getParent()["ShowMode"]) << "the list's mode is saved with it";
    EXPECT_EQ (members.indexOf (cue), 0) << "the dropped cue is the list's first";

    // The same file opened again brings a list of the same id in place of the one the window shows, and
    // its last state opens the list's window again: a window on the list read from the file, whose Go
    // fires its cue, not the window of the list that went, empty. The app bar forgets the cue fired
    // before.
    EXPECT_TRUE (app.waitForText ("last-cue-label", "Opening")) << app.getText ("last-cue-label");
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();
    EXPECT_EQ (app.getText ("last-cue-label"), "");

    if (! app.isVisible ("cueListUiComp", window))
    {
        AppDriver::Gesture doubleClick;
        doubleClick.point = juce::Point<float> (60.0f, 10.0f);
        doubleClick.clickCount = 2;
        ASSERT_TRUE (app.mouseGesture ("cueListBox", doubleClick).ok());
    }

    ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, window)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("cueListUiComp", window)) << window << " closed again by itself";
    EXPECT_EQ (app.countComponents ("cueListUiComp", window), 1);
    EXPECT_TRUE (app.waitUntil ([&] { return app.isEnabled ("goButton", window); })) << "the window shows no list";
    EXPECT_TRUE (app.click ("goButton", window).ok());
    EXPECT_TRUE (app.waitForText ("last-cue-label", "Opening")) << app.getText ("last-cue-label");

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}
