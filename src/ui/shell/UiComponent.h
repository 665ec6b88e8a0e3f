#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DataModule.h"
#include "app/ProgramWindow.h"
#include "app/ProjectFileListener.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/panels/VMPanelManager.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/AppBar.h"
#include "ui/shell/ProjectProgressWindow.h"
#include "ui/shell/WorkspaceManager.h"

class ApplicationWindow;
class ChainViewComp;
class ControllerTopWindow;
class LiveCueList;
class PatchGridView;
class ProgramActionControl;
class WireView;

/**
    The main component: the main window's content, its menu-bar model and the next command target after
    the window. It builds the user interface once per run: the app bar across the top, below it the
    panel manager with the two dock areas, the ten side panels, the view-set bar and one of the four
    centre views (by view mode), and the managers of plug-in windows, cue-list windows and workspaces.

    It holds one of the counted references to the data module and registers itself there as the
    program's window, through which the model reaches the plug-in windows and commands. The project
    manager disables it while a project loads, with a "Please wait" overlay on top; it enables itself and
    hides the overlay when the load has ended.
*/
class UiComponent  : public juce::Component,
                     public juce::MenuBarModel,
                     public juce::ApplicationCommandTarget,
                     public ProgramWindow,
                     private ProjectFileListener
{
public:
    explicit UiComponent (DataModule::Ptr dataModule);
    ~UiComponent() override;

    /** Application command ids of the main component. The listing order, names, keys and categories
        are in ApplicationCommandTable. */
    enum CommandIDs
    {
        exitApplication                 = 0x100015,
        newProject                      = 0x100010,
        openProject                     = 0x100011,
        saveProject                     = 0x100012,
        saveProjectAs                   = 0x100013,
        saveProjectAsTemplate           = 0x100017,
        closeProject                    = 0x100014,
        renameProject                   = 0x100016,
        pluginManager                   = 0x100500,
        audioMidiOptions                = 0x100510,
        programOptions                  = 0x100530,
        projectOptions                  = 0x100531,
        redundancyOptions               = 0x100533,
        keyboardShortcuts               = 0x100540,
        performanceMonitor              = 0x100545,
        togglePluginAudioRoutingPanel   = 0x100550,
        togglePluginMidiPanel           = 0x100551,
        togglePluginSnapshotPanel       = 0x100552,
        togglePluginPresetPanel         = 0x100553,
        toggleNavigatorPanel            = 0x100560,
        toggleCueListPanel              = 0x100561,
        toggleGlobalSnapshotsPanel      = 0x100562,
        toggleTransportPanel            = 0x100564,
        toggleWorkspacePanel            = 0x100565,
        toggleAudioPerformancePanel     = 0x100566,
        duplicateSelectedPlugin         = 0x100700,
        removeSelectedPlugin            = 0x100701,
        showMissingPlugins              = 0x100720,
        tempoTap                        = 0x100902,
        midiClockSyncOnOff              = 0x100903,
        returnToZero                    = 0x100901,
        startStopTransport              = 0x100900,
        viewChains                      = 0x101001,
        viewLiveCueList                 = 0x101002,
        viewPatchGrid                   = 0x101003,
        viewWire                        = 0x101004,
        zoomInWireView                  = 0x101500,
        zoomOutWireView                 = 0x101501,
        addNewChain                     = 0x101100,
        addNewGlobalSnapshot            = 0x101200,
        updateActiveGlobalSnapshot      = 0x101201,
        recallNextGlobalSnapshot        = 0x101202,
        recallPreviousGlobalSnapshot    = 0x101203,
        fullScreen                      = 0x100499,
        midiPanic                       = 0x100498,
        hardwareControllersSetup        = 0x100501,
        mapControllers                  = 0x100502,
        quickAssign                     = 0x101400,
        oscControlOptions               = 0x100503,

        // The operator's cue commands, on the armed cue list ("Stop All Cues" on every list).
        stopAllCues                     = 0x101301,
        fireNextCue                     = 0x101300,
        firePreviousCue                 = 0x101304,
        stepUp                          = 0x101302,
        stepDown                        = 0x101303,
        goToTop                         = 0x101305,

        resetAllLevelMeters             = 0x101600
    };

    /** Plain menu items that the menu-bar model handles itself. */
    enum MenuItemIDs
    {
        addPluginItem       = 10,
        firstRecentProjectItem = 100,
        lastRecentProjectItem  = 129,
        aboutItem           = 1001
    };

    /** The view modes and their centre views. */
    enum ViewModes
    {
        chainViewMode    = 1,
        liveCueListMode  = 2,
        patchGridMode    = 3,
        wireViewMode     = 4
    };

    /** Sets the view mode and makes its view the centre component; the views are kept, never rebuilt.
        A number that names no view (a workspace may store one) is kept and switches no view. */
    void setViewMode (int newViewMode);
    int getViewMode() const noexcept                        { return viewMode; }

    /** The centre view of a view mode (1 to 4), or null for another number. */
    juce::Component* getViewForMode (int mode) const noexcept;

    DataModule& getDataModule() noexcept                    { return *dataModule; }
    PatchGridView& getPatchGridView() noexcept              { return *patchGridView; }
    VMPanelManager& getPanelManager() noexcept              { return *panelManager; }
    CueListWindowManager& getCueListWindowManager() noexcept  { return *cueListWindowManager; }
    AppBar& getAppBar() noexcept                            { return *appBar; }
    juce::Component& getViewSetBar() noexcept               { return *viewSetBar; }
    ProjectProgressWindow& getProgressOverlay() noexcept    { return progressOverlay; }
    juce::TooltipWindow* getTooltipWindow() const noexcept  { return tooltipWindow.get(); }

    /** Shows the overlay with the message, centred and in front; the project manager calls it when a
        load begins. */
    void showLoadProgress (const juce::String& message);

    /** Removes the overlay and enables the component again: once a load or a close has finished. */
    void hideLoadProgress();

    /** Opens the "Missing Plugins" window for the plug-ins the last load could not create. */
    void viewMissingPlugins();

    /** What the program's command-line text asks to open, at start-up and at each second start of the
        program: the project file it names (StartArguments: a text that starts with a path, quotes
        removed), or without one the most recent project when "OpenProjectOnStartup" is on. A named path
        that is no regular file opens nothing and does not fall back to the most recent project; neither
        it nor a most recent project whose file is gone is reported beyond a line in the debug log.
        Opening asks to save the open project first. onDone, when given, gets whether a project was
        loaded. */
    void openProjectFromCommandLine (const juce::String& commandLine, std::function<void (bool)> onDone = nullptr);

    //==============================================================================
    // Dialog openers: each call launches another dialog, without waiting, centred on this component.
    void viewAudioMidiOptions();
    void viewKeyboardShortcuts();
    void viewPerformanceMonitor();
    void viewPluginManager();
    void viewProgramOptions();
    void viewProjectOptions();
    void viewRedundancyOptions();
    void viewOscControlOptions();

    /** The hardware-controller window, for editing the controllers or for mapping them; centred here
        the first time it shows, then where the user left it. */
    void viewControllerSetup();
    void viewControllerMapping();
    ControllerTopWindow& getControllerWindow() noexcept    { return *controllerWindow; }

    /** Switches the main window in or out of full screen; nothing outside the main window. */
    void toggleFullScreen();

    /** What the program options' OK does with "EnableToolTips": a fresh tooltip window when set, none
        when not. */
    void applyToolTipSetting();

    /** The data module's window as the main component; null while the data module has none. */
    static UiComponent* of (const DataModule&) noexcept;

    /** The first selected processor's uid, 0 when nothing is selected. */
    juce::uint32 getSelectedPluginUid() const;

    /** The menu item ids of "Recent Projects" start here: 100 + the entry's index. */
    static constexpr int recentProjectsItemBase = firstRecentProjectItem;

    static constexpr int appBarHeight = 40;

    /** The plug-in windows and view sets, for the whole life of the main component. */
    PluginWindowManager& getPluginWindowManager() noexcept  { return *pluginWindowManager; }
    WireView& getWireView() noexcept                        { return *wireView; }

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

    //==============================================================================
    void showPluginWindow (juce::uint32 processorId) override;
    void hidePluginWindow (juce::uint32 processorId) override;
    bool isPluginWindowOpen (juce::uint32 processorId) const override;
    void selectProcessor (juce::uint32 processorId) override;
    void recallViewSet (int index) override;
    juce::StringArray getViewSetNames() const override;
    int getCurrentViewSetIndex() const override;
    void addViewSetListener (juce::ActionListener*) override;
    void removeViewSetListener (juce::ActionListener*) override;
    juce::ApplicationCommandTarget& getCommandTarget() override   { return *this; }
    juce::String getOwnCommandShortName (int commandId) const override;
    void setWindowEnabled (bool shouldBeEnabled) override          { setEnabled (shouldBeEnabled); }
    void setMetersRunning (bool shouldRun) override;
    void closePluginWindows() override;
    void resetViewSets() override;
    void writeViewSets (juce::ValueTree& section) override;
    void readViewSets (const juce::ValueTree& section) override;
    void writeNodePositions (juce::ValueTree& nodes) override;
    void readNodePositions (const juce::ValueTree& nodes) override;
    void writeWorkspaces (juce::ValueTree& section) override;
    void readWorkspaces (const juce::ValueTree& section) override;

private:
    void projectLoaded (Project*) override;
    void projectClosed() override;

    /** The further command targets after this one: the plug-in window manager, then the workspace
        manager (each only once it is a command target). */
    juce::Array<juce::ApplicationCommandTarget*> getFurtherCommandTargets() const;
    void setCommandStatus (juce::CommandID, juce::ApplicationCommandInfo&);
    bool performOwnCommand (juce::CommandID);
    juce::PopupMenu getRecentProjectsMenu();
    void openRecentProject (int index);
    void showControllerWindow (bool mapping);
    ApplicationWindow* findApplicationWindow() const;

    // Declared first so that it is released last: the window managers below still use the model while
    // they go, and at quit this may be the last reference to it.
    DataModule::Ptr dataModule;
    std::unique_ptr<ProgramActionControl> programActionControl;
    std::unique_ptr<PluginWindowManager> pluginWindowManager;
    std::unique_ptr<CueListWindowManager> cueListWindowManager;
    std::unique_ptr<VMPanelManager> panelManager;
    std::unique_ptr<AppBar> appBar;
    std::unique_ptr<juce::Component> viewSetBar;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<WorkspaceManager> workspaceManager;
    std::unique_ptr<ChainViewComp> chainView;
    std::unique_ptr<LiveCueList> liveCueListView;
    std::unique_ptr<PatchGridView> patchGridView;
    std::unique_ptr<WireView> wireView;
    int viewMode = chainViewMode;
    ProjectProgressWindow progressOverlay;
    juce::Array<juce::Component::SafePointer<juce::DialogWindow>> missingPluginsWindows;
    std::unique_ptr<ControllerTopWindow> controllerWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiComponent)
};
