// The plug-in snapshot and preset side panels of the running program with two test gain plug-ins,
// driven through its end-to-end test connection. One program start serves all checks.

#include "ProgramWithTestGain.h"

using velmora::test::AppDriver;
using velmora::test::args;

namespace
{
    const juce::String snapshotPanelHeaderWindow ("TEST"), snapshotPanelPowerButton ("plugin-window-powerbutton");
    const juce::String createButton ("plugin-snapshot-panel-create-button"), updateButton ("plugin-snapshot-panel-update-button"),
                       deleteButton ("plugin-snapshot-panel-delete-button"), firstRow ("plugin-snapshot-row-0");

    using SnapshotPanel = velmora::test::ProgramWithTestGain;
}

TEST_F (SnapshotPanel, SnapshotsAreMadeAnsweredThroughTheDialogsAndDraggedOntoAnotherPluginsHeader)
{
    for (int i = 0; i < 2; ++i)
    {
        auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
        ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
    }

    const auto command = [this] (const char* id)
    {
        EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
    };

    // Nothing selected: both panels are disabled.
    ASSERT_TRUE (app.waitForComponent (createButton)) << app.getProgramOutput();
    EXPECT_FALSE (app.isEnabled (createButton));
    EXPECT_FALSE (app.isEnabled ("PresetsTree"));
    EXPECT_EQ (app.getText ("plugin-snapshot-panel-active-label"), "Active: No Snapshot");

    // The first plug-in selected, its windows opened; then the second selected.
    command ("0x100805");
    ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled (createButton); }));
    EXPECT_TRUE (app.isEnabled ("PresetsTree"));
    command ("0x100600");
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (snapshotPanelPowerButton) == 1; })) << app.getProgramOutput();
    command ("0x100805");

    // A new snapshot: the prompt proposes "Snapshot 1"; OK makes it the active one.
    EXPECT_TRUE (app.click (createButton).ok());
    ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "New Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("NameBox", "New Snapshot")) << "\"New Snapshot\" closed again by itself";
    EXPECT_EQ (app.getText ("NameBox", "New Snapshot"), "Snapshot 1");
    EXPECT_TRUE (app.click ("OK", "New Snapshot").ok());
    EXPECT_TRUE (app.waitForText ("plugin-snapshot-panel-active-label", "Active: Snapshot 1")) << app.getText ("plugin-snapshot-panel-active-label");
    ASSERT_TRUE (app.waitForComponent (firstRow));

    // Updating the selected row asks first.
    EXPECT_TRUE (app.click (firstRow).ok());
    EXPECT_TRUE (app.click (updateButton).ok());
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "Update Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", "Update Snapshot")) << "\"Update Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("OK", "Update Snapshot").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "Update Snapshot") == 0; }));

    // A second snapshot is the active one; an update of the first one declined stores nothing, but
    // makes the first one active.
    EXPECT_TRUE (app.click (createButton).ok());
    ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "New Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("NameBox", "New Snapshot")) << "\"New Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("OK", "New Snapshot").ok());
    EXPECT_TRUE (app.waitForText ("plugin-snapshot-panel-active-label", "Active: Snapshot 2"));
    EXPECT_TRUE (app.click (firstRow).ok());
    EXPECT_TRUE (app.click (updateButton).ok());
    ASSERT_TRUE (app.waitForComponent ("Cancel", AppDriver::defaultTimeoutMs, "Update Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("Cancel", "Update Snapshot")) << "\"Update Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("Cancel", "Update Snapshot").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "Update Snapshot") == 0; }));
    EXPECT_TRUE (app.waitForText ("plugin-snapshot-panel-active-label", "Active: Snapshot 1"));

    // The row dragged onto the first plug-in's header bar is copied into that plug-in's list.
    AppDriver::Gesture drag;
    drag.path.addArray ({ juce::Point<float> (30.0f, 8.0f), juce::Point<float> (60.0f, 30.0f) });
    drag.releaseComponentId = snapshotPanelPowerButton;
    drag.releaseWindowId = snapshotPanelHeaderWindow;
    EXPECT_TRUE (app.mouseGesture (firstRow, drag).ok()) << app.getProgramOutput();

    // The first plug-in selected again: its list holds the copy, not active there.
    command ("0x100806");
    EXPECT_TRUE (app.waitForText ("plugin-snapshot-panel-active-label", "Active: No Snapshot"));
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents (firstRow) == 1; })) << "the dropped snapshot was not copied";

    // Deleting it after the question empties the list.
    EXPECT_TRUE (app.click (firstRow).ok());
    EXPECT_TRUE (app.click (deleteButton).ok());
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "Delete Plugin Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", "Delete Plugin Snapshot")) << "\"Delete Plugin Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("OK", "Delete Plugin Snapshot").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents (firstRow) == 0; }));

    EXPECT_TRUE (app.quit().ok());
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
    EXPECT_TRUE (app.click ("No", "Save Project?").ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
}
