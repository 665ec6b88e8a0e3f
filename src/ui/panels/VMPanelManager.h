#pragma once

#include "ui/panels/DockManager.h"

class CueListWindowManager;
class DataModule;
class PluginWindowManager;
class WorkspaceManager;

/**
    The main window's dock manager with its ten side panels: "Audio", "MIDI", "Plugin Snapshots" and
    "Plugin Presets" on the left; "Navigator", "Cue Lists", "Global Snapshots", "Transport & Tempo",
    "Workspaces" and "Audio Performance" on the right. It builds them once, docked in that order, with
    "MIDI", "Plugin Presets", "Transport & Tempo", "Workspaces" and "Audio Performance" rolled up, and
    lets the application's shortcuts work while a panel has the keyboard focus.
*/
class VMPanelManager  : public DockManager
{
public:
    /** The side-panel ids, stored in workspaces and named by the panel commands. */
    enum PanelIDs
    {
        audioPanel            = 100,
        midiPanel             = 110,
        pluginSnapshotsPanel  = 120,
        pluginPresetsPanel    = 140,
        navigatorPanel        = 600,
        cueListsPanel         = 610,
        globalSnapshotsPanel  = 620,
        transportPanel        = 640,
        workspacesPanel       = 650,
        performancePanel      = 660
    };

    /** The managers and the model are those the panels' contents show and edit. */
    VMPanelManager (PluginWindowManager&, DataModule&, WorkspaceManager&, CueListWindowManager&);

    /** The side panel with that id, or null. */
    DockablePanelComponent* getSidePanel (int panelId) const;

    /** The ten side panels in the order they were built. */
    const juce::Array<DockablePanelComponent*>& getSidePanels() const noexcept  { return sidePanels; }

private:
    juce::Array<DockablePanelComponent*> sidePanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMPanelManager)
};
