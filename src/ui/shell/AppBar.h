#pragma once

#include "ui/shell/AudioStatusBar.h"
#include "ui/shell/ControllerEditBarComp.h"
#include "ui/shell/CueListApplicationBar.h"
#include "ui/shell/GlobalSnapshotBarComp.h"
#include "ui/shell/ProjectStatusBar.h"
#include "ui/shell/RedundancyStatusComponent.h"
#include "ui/shell/SelectedProcessorBarComp.h"
#include "ui/shell/TempoBarComponent.h"
#include "ui/shell/ViewModeSelectorComponent.h"

class DataModule;
class PluginWindowManager;

/**
    The 40-pixel strip across the top of the main window: side by side the selected processor, the
    project, the audio engine's status, the controllers, the cue lists, the active global snapshot, the
    tempo and the redundancy state, and at the right edge the view-mode buttons. Each section follows
    its own model; the bar only builds, lays out and paints them. Message thread only.
*/
class AppBar  : public juce::Component
{
public:
    AppBar (PluginWindowManager&, DataModule&);
    ~AppBar() override;

    SelectedProcessorBarComp& getSelectedProcessorBar() noexcept   { return *selectedProcessorBar; }
    ViewModeSelectorComponent& getViewModeSelector() noexcept     { return *viewModeSelector; }
    ControllerEditBarComp& getControllerEditBar() noexcept        { return *controllerEditBar; }
    TempoBarComponent& getTempoBar() noexcept                     { return *tempoBar; }
    AudioStatusBar& getAudioStatusBar() noexcept                  { return *audioStatusBar; }
    CueListApplicationBar& getCueListBar() noexcept               { return *cueListBar; }
    ProjectStatusBar& getProjectStatusBar() noexcept              { return *projectStatusBar; }
    GlobalSnapshotBarComp& getGlobalSnapshotBar() noexcept        { return *globalSnapshotBar; }
    RedundancyStatusComponent& getRedundancyStatus() noexcept     { return *redundancyStatus; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<SelectedProcessorBarComp> selectedProcessorBar;
    std::unique_ptr<ViewModeSelectorComponent> viewModeSelector;
    std::unique_ptr<ControllerEditBarComp> controllerEditBar;
    std::unique_ptr<TempoBarComponent> tempoBar;
    std::unique_ptr<AudioStatusBar> audioStatusBar;
    std::unique_ptr<CueListApplicationBar> cueListBar;
    std::unique_ptr<ProjectStatusBar> projectStatusBar;
    std::unique_ptr<GlobalSnapshotBarComp> globalSnapshotBar;
    std::unique_ptr<RedundancyStatusComponent> redundancyStatus;
    DataModule& dataModule;
    PluginWindowManager& windowManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
