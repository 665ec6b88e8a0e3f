#include "ui/panels/VMPanelManager.h"
#include "ui/panels/AudioPerformancePanel.h"
#include "ui/panels/CueListPanel.h"
#include "ui/panels/DockImages.h"
#include "ui/panels/GlobalSnapshotsPanel.h"
#include "ui/panels/PluginNavigator.h"
#include "ui/panels/TransportPanel.h"
#include "ui/panels/WorkspacePanel.h"
#include "ui/plugins/PluginPresetComponent.h"
#include "ui/plugins/ProcessorSnapshotComp.h"
#include "app/AppGlobals.h"
#include "ui/plugins/ProcessorAudioRoutingEditor.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "ui/plugins/PluginMidiRoutingEditor.h"

namespace
{
    struct SidePanelSpec
    {
        int id;
        const char* title;
        int side;
        bool rolledUp;
        const char* icon;
        int contentWidth, contentHeight;
    };

    // Top to bottom in each area. Contents not built yet are plain components of their final size.
    constexpr SidePanelSpec sidePanelSpecs[] =
    {
        { VMPanelManager::audioPanel,           "Audio",             0, false, "Audio",           233, 250 },
        { VMPanelManager::midiPanel,            "MIDI",              0, true,  "Midi-Black",      233, 200 },
        { VMPanelManager::pluginSnapshotsPanel, "Plugin Snapshots",  0, false, "PluginSnapshots", 233, 184 },
        { VMPanelManager::pluginPresetsPanel,   "Plugin Presets",    0, true,  "Presets",         233, 184 },
        { VMPanelManager::navigatorPanel,       "Navigator",         1, false, "Navigator",       260, 200 },
        { VMPanelManager::cueListsPanel,        "Cue Lists",         1, false, "CueList",         200, 200 },
        { VMPanelManager::globalSnapshotsPanel, "Global Snapshots",  1, false, "GlobalSnapshots", 200, 200 },
        { VMPanelManager::transportPanel,       "Transport & Tempo", 1, true,  "Play",            222, 120 },
        { VMPanelManager::workspacesPanel,      "Workspaces",        1, true,  "Workspace",       300, 300 },
        { VMPanelManager::performancePanel,     "Audio Performance", 1, true,  "",                222, 120 }
    };

    juce::Component* createContent (const SidePanelSpec& spec, DataModule& dataModule, PluginWindowManager& pluginWindows,
                                    WorkspaceManager& workspaces, CueListWindowManager& cueListWindows)
    {
        switch (spec.id)
        {
            case VMPanelManager::cueListsPanel:     return new CueListPanel (dataModule, cueListWindows);
            case VMPanelManager::transportPanel:    return new TransportPanel (dataModule);
            case VMPanelManager::performancePanel:  return new AudioPerformancePanel (dataModule);
            case VMPanelManager::globalSnapshotsPanel:  return new GlobalSnapshotsPanel (dataModule);
            case VMPanelManager::midiPanel:         return new PluginMidiRoutingEditor (pluginWindows, dataModule, dataModule.getAudioCore().getRouter());
            default:                                break;
        }

        juce::Component* content = nullptr;

        if (spec.id == VMPanelManager::audioPanel)
            content = new ProcessorAudioRoutingEditor (pluginWindows, dataModule);
        else if (spec.id == VMPanelManager::navigatorPanel)
            content = new PluginNavigator (dataModule, pluginWindows);
        else if (spec.id == VMPanelManager::workspacesPanel)
            content = new WorkspacePanel (dataModule, workspaces);
        else if (spec.id == VMPanelManager::pluginSnapshotsPanel)
            content = new ProcessorSnapshotComp (pluginWindows, dataModule);
        else if (spec.id == VMPanelManager::pluginPresetsPanel)
            content = new PluginPresetComponent (pluginWindows, dataModule);
        else
            content = new juce::Component (spec.title);

        content->setSize (spec.contentWidth, spec.contentHeight);
        return content;
    }
}

VMPanelManager::VMPanelManager (PluginWindowManager& pluginWindowManager, DataModule& dataModule,
                                WorkspaceManager& workspaceManager, CueListWindowManager& cueListWindows)
{
    auto* keyMappings = commandManager != nullptr ? commandManager->getKeyMappings() : nullptr;

    for (const auto& spec : sidePanelSpecs)
    {
        auto icon = DockImages::create (spec.icon);

        auto* content = createContent (spec, dataModule, pluginWindowManager, workspaceManager, cueListWindows);
        auto* panel = createPanel (content, icon.get(), spec.id, spec.title);
        (spec.side == 0 ? getLeftArea() : getRightArea()).addPanel (panel);
        panel->setRolledUp (spec.rolledUp);

        // Shortcuts reach the application's commands while the panel or its content has the focus.
        if (keyMappings != nullptr)
        {
            panel->addKeyListener (keyMappings);
            content->addKeyListener (keyMappings);
        }

        sidePanels.add (panel);
    }
}

DockablePanelComponent* VMPanelManager::getSidePanel (int panelId) const
{
    for (auto* panel : sidePanels)
        if (panel->getPanelId() == panelId)
            return panel;

    return nullptr;
}
