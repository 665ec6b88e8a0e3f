#include "ui/shell/ApplicationCommandTable.h"
#include "ui/shell/UiComponent.h"

namespace
{
    struct Row
    {
        juce::CommandID id;
        const char* shortName;
        const char* category;
        const char* description;
        int keyCode;                // 0: no default key
        int modifiers;
    };

    // Cmd is the command modifier and Ctrl the control key: the same key here, not on every platform.
    constexpr int none = 0;
    constexpr int cmd = juce::ModifierKeys::commandModifier;
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;

    const Row rows[] =
    {
        { UiComponent::exitApplication, "Exit", "General", "Exit the application", 0, none },
        { UiComponent::newProject, "New Project", "Project", "Close current project and create a new empty project", 'n', cmd },
        { UiComponent::openProject, "Open Project", "Project", "Close current project and open a saved project", 'o', cmd },
        { UiComponent::saveProject, "Save Project", "Project", "Save the current project to file", 's', cmd },
        { UiComponent::saveProjectAs, "Save As", "Project", "Save the current project to a new file", 's', cmd | shift },
        { UiComponent::saveProjectAsTemplate, "Save As Template", "Project", "Save the current project as a new template", 0, none },
        { UiComponent::closeProject, "Close Project", "Project", "Close current project and create a new empty project", 0, none },
        { UiComponent::renameProject, "Rename Project", "Project", "Rename the project (And the project file)", 0, none },
        { UiComponent::pluginManager, "Plugin Manager", "Options", "Manage the list of installed plugins", 0, none },
        { UiComponent::audioMidiOptions, "Audio & Midi Options", "Options", "Change the audio or MIDI settings", 'm', cmd },
        { UiComponent::programOptions, "Program Options", "Options", "Change the global program settings", 0, none },
        { UiComponent::projectOptions, "Project Options", "Options", "Change settings related to this project", 0, none },
        { UiComponent::redundancyOptions, "Redundancy Options", "Options", "Keep another computer synced for live backup", 0, none },
        { UiComponent::keyboardShortcuts, "Keyboard Shortcuts", "Options", "Keyboard Shortcuts", 0, none },
        { UiComponent::performanceMonitor, "Performance Monitor", "Options", "Performance Monitor", 'p', cmd },
        { UiComponent::togglePluginAudioRoutingPanel, "Plugin Audio Routing", "View", "Plugin Audio Routing Panel", 0, none },
        { UiComponent::togglePluginMidiPanel, "Plugin Midi Panel", "View", "Plugin's Midi Routing and Options Panel", 0, none },
        { UiComponent::togglePluginSnapshotPanel, "Plugin Snapshot Panel", "View", "Plugin Snapshot Panel", 0, none },
        { UiComponent::togglePluginPresetPanel, "Plugin Preset List", "View", "Plugin's List Of Presets", 0, none },
        { UiComponent::toggleNavigatorPanel, "Navigator", "View", "Navigator Panel", 0, none },
        { UiComponent::toggleCueListPanel, "Cue List Panel", "View", "Overview Of All Cue Lists", 0, none },
        { UiComponent::toggleGlobalSnapshotsPanel, "Global Snapshots Panel", "View", "List Of All Global Snapshots", 0, none },
        { UiComponent::toggleTransportPanel, "Transport Panel", "View", "Playback & Tempo Controls", 0, none },
        { UiComponent::toggleWorkspacePanel, "Workspace Panel", "View", "List Of Workspaces", 0, none },
        { UiComponent::toggleAudioPerformancePanel, "Audio Performance Panel", "View", "Monitor audio performance", 0, none },
        { UiComponent::duplicateSelectedPlugin, "Duplicate selected plugin", "Selected Plugin", "Adds a new plugin, copying all settings from the selected plugin", 0, none },
        { UiComponent::removeSelectedPlugin, "Remove selected plugin", "Selected Plugin", "Remove the selected plugin from the project", 0, none },
        { UiComponent::showMissingPlugins, "Missing Plugins", "Project", "View list of plugins used in the project that could not be loaded", 0, none },
        { UiComponent::tempoTap, "Tempo Tap", "Transport & Tempo", "Tap along the beat to set the project tempo", 0, none },
        { UiComponent::midiClockSyncOnOff, "Midi Clock Sync On/Off", "Transport & Tempo", "Turns MIDI Clock sync on or off. When Clock Sync is active the project tempo will mach that of the incoming clock signal", 0, none },
        { UiComponent::returnToZero, "Return To Zero", "Transport & Tempo", "Resets the current time Position to zero, affecting all tempo synced effects", 0, none },
        { UiComponent::startStopTransport, "Start / Stop Transport", "Transport & Tempo", "Starts / Stops the host tempo sync. Only affects to sequencer-plugins and other tempo/sync based plugins", 0, none },
        { UiComponent::viewChains, "Chains", "View Modes", "Chain View", juce::KeyPress::F5Key, none },
        { UiComponent::viewLiveCueList, "Live Cue List", "View Modes", "Live Cue List View", juce::KeyPress::F6Key, none },
        { UiComponent::viewPatchGrid, "Patch View", "View Modes", "Patch Grid View", juce::KeyPress::F7Key, none },
        { UiComponent::viewWire, "Wire View", "View Modes", "Wire View", juce::KeyPress::F8Key, none },
        { UiComponent::zoomInWireView, "Zoom In Wire View", "View Modes", "Zoom In Wire View", 0, none },
        { UiComponent::zoomOutWireView, "Zoom Out Wire View", "View Modes", "Zoom Out Wire View", 0, none },
        { UiComponent::addNewChain, "Add New Chain", "Chains", "Add a new chain to the project", 'c', ctrl },
        { UiComponent::addNewGlobalSnapshot, "Add New Global Snapshot", "Global Snapshots", "Add a new Global Snapshot to the project", 'g', cmd },
        // Cmd+U is also the selected plug-in's "Update Active Snapshot"; a press runs this one, whose
        // mapping the command manager learns first.
        { UiComponent::updateActiveGlobalSnapshot, "Update Active Global Snapshot", "Global Snapshots", "Updates the global snapshot that was last loaded", 'u', cmd },
        { UiComponent::recallNextGlobalSnapshot, "Recall Next Global Snapshot", "Global Snapshots", "Recall Next Global Snapshot", 0, none },
        { UiComponent::recallPreviousGlobalSnapshot, "Recall Previous Global Snapshot", "Global Snapshots", "Recall Previous Global Snapshot", 0, none },
        { UiComponent::fullScreen, "Full Screen", "View", "Make the application full screen", 'f', cmd | alt },
        { UiComponent::midiPanic, "MIDI Panic", "General", "Send note-off message to all midi inputs on all midi channels", juce::KeyPress::escapeKey, none },
        { UiComponent::hardwareControllersSetup, "Hardware Controllers Setup", "Controllers", "Create and edit hardware controllers", 0, none },
        { UiComponent::mapControllers, "Map Controllers", "Controllers", "Map Controls to parameters", 0, none },
        { UiComponent::quickAssign, "Quick Assign", "Controllers", "Enter Quick-Assign-mode to map hardware controllers", 'a', cmd },
        { UiComponent::oscControlOptions, "OSC Control Options", "Controllers", "Control the application using OSC-Protocol", 0, none },
        { UiComponent::stopAllCues, "Stop All Cues", "Cue Lists", "Stop all running Cues (Panic)", juce::KeyPress::escapeKey, shift },
        { UiComponent::fireNextCue, "Fire Next Cue", "Cue Lists", "Run the next cue in the armed list", 0, none },
        { UiComponent::firePreviousCue, "Fire Previous Cue", "Cue Lists", "Fire the cue above the current", 0, none },
        { UiComponent::stepUp, "Step Up", "Cue Lists", "Step Up", juce::KeyPress::upKey, alt },
        { UiComponent::stepDown, "Step Down", "Cue Lists", "Step Down", juce::KeyPress::downKey, alt },
        { UiComponent::goToTop, "Go to top", "Cue Lists", "Set the first cue in list as 'Next'", 0, none },
        { UiComponent::resetAllLevelMeters, "Reset all level meters", "General", "Reset the peak-hold off all level meters", 0, none },
    };

    const Row* findRow (juce::CommandID id)
    {
        for (const auto& row : rows)
            if (row.id == id)
                return &row;

        return nullptr;
    }
}

const juce::Array<juce::CommandID>& ApplicationCommandTable::getCommandIds()
{
    static const auto ids = []
    {
        juce::Array<juce::CommandID> result;

        for (const auto& row : rows)
            result.add (row.id);

        return result;
    }();

    return ids;
}

bool ApplicationCommandTable::fillApplicationCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const auto* row = findRow (id);

    if (row == nullptr)
        return false;

    info.setInfo (juce::CharPointer_UTF8 (row->shortName), juce::CharPointer_UTF8 (row->description),
                  row->category, 0);

    if (row->keyCode != 0)
        info.addDefaultKeypress (row->keyCode, juce::ModifierKeys (row->modifiers));

    return true;
}
