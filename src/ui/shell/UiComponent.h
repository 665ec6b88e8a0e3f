#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DataModule.h"
#include "app/ProjectFileListener.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/WorkspaceManager.h"

class ProgramActionControl;

/**
    The main component: the main window's content, its menu-bar model and the next command target after
    the window. It holds one of the counted references to the data module and registers itself there.
    The project manager disables it while a project loads; it enables itself when the load has ended.
*/
class UiComponent  : public juce::Component,
                     public juce::MenuBarModel,
                     public juce::ApplicationCommandTarget,
                     private ProjectFileListener
{
public:
    explicit UiComponent (DataModule::Ptr dataModule);
    ~UiComponent() override;

    /** Application command ids of the main component. */
    enum CommandIDs
    {
        newProject            = 0x100010,
        saveProjectAsTemplate = 0x100017,

        // The operator's cue commands, on the armed cue list ("Stop All Cues" on every list).
        fireNextCue           = 0x101300,
        stopAllCues           = 0x101301,
        stepUp                = 0x101302,
        stepDown              = 0x101303,
        firePreviousCue       = 0x101304,
        goToTop               = 0x101305
    };

    /** Plain menu items that the menu-bar model handles itself. */
    enum MenuItemIDs
    {
        aboutItem = 1001
    };

    /** The plug-in windows and view sets, for the whole life of the main component. */
    PluginWindowManager& getPluginWindowManager() noexcept  { return *pluginWindowManager; }

    /** The user's workspaces, and the windows' side of the global snapshots. */
    WorkspaceManager& getWorkspaceManager() noexcept        { return *workspaceManager; }

    /** The program's commands, view-set recalls and touch'n turn as parameters for controllers; null
        while it is being deleted. */
    ProgramActionControl* getProgramActionControl() noexcept  { return programActionControl.get(); }

    void paint (juce::Graphics&) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    void projectLoaded (Project*) override;

    DataModule::Ptr dataModule;
    std::unique_ptr<PluginWindowManager> pluginWindowManager;
    std::unique_ptr<WorkspaceManager> workspaceManager;
    std::unique_ptr<ProgramActionControl> programActionControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiComponent)
};
