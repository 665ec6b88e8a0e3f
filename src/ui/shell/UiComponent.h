#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DataModule.h"
#include "app/ProjectFileListener.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/panels/VMPanelManager.h"
#include "ui/library/PluginWindowThumbnails.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/ProjectProgressWindow.h"
#include "ui/shell/WorkspaceManager.h"

class ChainViewComp;
class LiveCueList;
class PatchGridView;
class ProgramActionControl;
class WireView;

/**
    The main component: the main window's content, its menu-bar model and the next command target after
    the window. It builds the user interface once per run: the app bar across the top, below it the
    panel manager with the two dock areas, the ten side panels, the view-set bar and one of the four
    centre views (by view mode), and the managers of plug-in windows, cue-list windows and workspaces.

    It holds one of the counted references to the data module and registers itself there. The project
    manager disables it while a project loads, with a "Please wait" overlay on top; it enables itself and
    hides the overlay when the load has ended.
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

    /** The view modes and their centre views. */
    enum ViewModes
    {
        chainViewMode    = 1,
        liveCueListMode  = 2,
        patchGridMode    = 3,
        wireViewMode     = 4
    };

    /** Makes the mode's view the centre component; the views are kept, never rebuilt. */
    void setViewMode (int newViewMode);
    int getViewMode() const noexcept                        { return viewMode; }

    /** The centre view of a view mode (1 to 4), or null for another number. */
    juce::Component* getViewForMode (int mode) const noexcept;

    PatchGridView& getPatchGridView() noexcept              { return *patchGridView; }
    VMPanelManager& getPanelManager() noexcept              { return *panelManager; }
    CueListWindowManager& getCueListWindowManager() noexcept  { return *cueListWindowManager; }
    juce::Component& getAppBar() noexcept                   { return *appBar; }
    juce::Component& getViewSetBar() noexcept               { return *viewSetBar; }
    ProjectProgressWindow& getProgressOverlay() noexcept    { return progressOverlay; }
    juce::TooltipWindow* getTooltipWindow() const noexcept  { return tooltipWindow.get(); }

    /** Shows the overlay with the message, centred and in front; the project manager calls it when a
        load begins. */
    void showLoadProgress (const juce::String& message);

    /** Opens the "Missing Plugins" window for the plug-ins the last load could not create. */
    void viewMissingPlugins();

    static constexpr int appBarHeight = 40;

    /** The plug-in windows and view sets, for the whole life of the main component. */
    PluginWindowManager& getPluginWindowManager() noexcept  { return *pluginWindowManager; }

    /** The thumbnail pictures of new plug-ins' windows. */
    PluginWindowThumbnails& getPluginThumbnails() noexcept  { return *pluginThumbnails; }

    /** The user's workspaces, and the windows' side of the global snapshots. */
    WorkspaceManager& getWorkspaceManager() noexcept        { return *workspaceManager; }

    /** The program's commands, view-set recalls and touch'n turn as parameters for controllers; null
        while it is being deleted. */
    ProgramActionControl* getProgramActionControl() noexcept  { return programActionControl.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    void projectLoaded (Project*) override;

    // Declared first so that it is released last: the window managers below still use the model while
    // they go, and at quit this may be the last reference to it.
    DataModule::Ptr dataModule;
    std::unique_ptr<ProgramActionControl> programActionControl;
    std::unique_ptr<PluginWindowManager> pluginWindowManager;
    std::unique_ptr<PluginWindowThumbnails> pluginThumbnails;
    std::unique_ptr<CueListWindowManager> cueListWindowManager;
    std::unique_ptr<VMPanelManager> panelManager;
    std::unique_ptr<juce::Component> appBar;
    std::unique_ptr<juce::Component> viewSetBar;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<WorkspaceManager> workspaceManager;
    std::unique_ptr<ChainViewComp> chainView;
    std::unique_ptr<LiveCueList> liveCueListView;
    std::unique_ptr<PatchGridView> patchGridView;
    std::unique_ptr<WireView> wireView;
    int viewMode = chainViewMode;
    ProjectProgressWindow progressOverlay;
    juce::Component::SafePointer<juce::DialogWindow> missingPluginsWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiComponent)
};
