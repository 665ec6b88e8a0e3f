/*
 * Builds the main component around the data module: the managers for windows, workspaces and
 * panels, the app bar, the view-set bar and the centre views. Commands from menus and keys are
 * described by getCommandInfo and run by perform, which tries this component's own table first and
 * the managers after it. The project manager reports loads and closes here, and the paired write
 * and read methods carry view sets, node positions and workspaces to and from the project's trees.
 * These parts hold references to each other, so the order of building in the constructor and of
 * release in the destructor matters.
 */
#include "ui/shell/UiComponent.h"
#include "cues/CueListManager.h"
#include "app/AboutBox.h"
#include "app/AppGlobals.h"
#include "app/ApplicationWindow.h"
#include "app/Project.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "app/StartArguments.h"
#include "controllers/ProgramActionControl.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/MidiProperties.h"
#include "ui/library/MissingPluginsView.h"
#include "ui/library/PluginManagerComp.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/look/ThemeColours.h"
#include "ui/controllers/ControllerTopWindow.h"
#include "ui/shell/AppBar.h"
#include "ui/options/AudioMidiOptionsWindow.h"
#include "ui/options/GlobalOscControlOptions.h"
#include "ui/options/PerformanceMonitor.h"
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/options/RedundancyOptionsWindow.h"
#include "ui/options/ShortcutEditor.h"
#include "ui/panels/MeterUpdater.h"
#include "ui/panels/PluginNavigator.h"
#include "ui/shell/ApplicationCommandTable.h"
#include "ui/shell/DialogHelpers.h"
#include "ui/shell/SelfClearingTooltipWindow.h"
#include "ui/shell/ViewSetBar.h"
#include "ui/views/ChainViewComp.h"
#include "ui/views/LiveCueList.h"
#include "ui/views/PatchGridView.h"
#include "ui/views/GraphView.h"
#include "ui/views/WireView.h"

namespace
{
    // The plug-in navigator's openness, a property of the project's view-set section.

    enum MenuIndices
    {
        // These values are positions in the array that getMenuBarNames returns, with "Project" at
        // 0 and "Help" at 5. A menu added or moved in one place must be added or moved in the
        // other, or a title opens the wrong menu.
        projectMenuIndex,
        pluginsMenuIndex,
        controllersMenuIndex,
        viewMenuIndex,
        optionsMenuIndex,
        helpMenuIndex
    };
}

UiComponent::UiComponent (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
    jassert (dataModule != nullptr);

    // The menu bar model then follows changes in the commands. The manager is a global that may be
    // null, so each use of it in this class is tested.
    if (commandManager != nullptr)
        setApplicationCommandManagerToWatch (commandManager);

    // The list has to be in the data module before the workspace manager is made, because it is
    // given that manager as its workspace host further down.
    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
    // From here on UiComponent::of finds this component through the data module.
    dataModule->setProgramWindow (this);

    auto& cues = dataModule->getCueListManager();
    cueListWindowManager = std::make_unique<CueListWindowManager> (*dataModule, cues);

    auto& projects = dataModule->getProjectManager();

    // Plug-in windows, view sets, the selection and the workspaces are stored with the project: their
    // changes are edits of it, which a close would otherwise drop without asking.
    pluginWindowManager = std::make_unique<PluginWindowManager> (*dataModule);
    pluginWindowManager->addChangeListener (&projects);
    dataModule->getProcessorManager().addListener (pluginWindowManager.get());

    workspaceManager = std::make_unique<WorkspaceManager> (*this);
    workspaceManager->addChangeListener (&projects);
    dataModule->getGlobalSnapshotList()->setWorkspaceHost (workspaceManager.get());

    // Takes references to the three managers built above, so it comes after them and is destroyed
    // before them.
    panelManager = std::make_unique<VMPanelManager> (*pluginWindowManager, *dataModule, *workspaceManager, *cueListWindowManager);
    addAndMakeVisible (*panelManager);

    appBar = std::make_unique<AppBar> (*pluginWindowManager, *dataModule);
    addAndMakeVisible (*appBar);

    viewSetBar = std::make_unique<ViewSetBar> (*pluginWindowManager);
    viewSetBar->setSize (500, 40);
    // The panel manager gets a plain pointer while viewSetBar keeps the ownership. That is why the
    // destructor takes the top component out again before it frees the bar.
    panelManager->setTopComponent (viewSetBar.get());
    panelManager->addAndMakeVisible (*viewSetBar);

    // The plug-in window manager's and the workspace manager's commands come with this component's.
    if (commandManager != nullptr)
        commandManager->registerAllCommandsForTarget (this);

    chainView = std::make_unique<ChainViewComp> (*dataModule, dataModule->getProcessorManager().getChainManager(), *pluginWindowManager);
    liveCueListView = std::make_unique<LiveCueList> (*dataModule, *cueListWindowManager, cues);
    patchGridView = std::make_unique<PatchGridView> (*dataModule);

    wireView = std::make_unique<WireView> (*dataModule);

    programActionControl = std::make_unique<ProgramActionControl> (&dataModule->getControllerManager(), *this);

    controllerWindow = std::make_unique<ControllerTopWindow> (dataModule->getControllerManager(), *dataModule);
    controllerWindow->setAlwaysOnTop (true);

    setOpaque (true);
    // Setting a size calls resized, which uses the panel manager and the app bar, so it cannot
    // move above their creation. This size stays when there is no primary display.
    setSize (1280, 800);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        applyToolTipSetting();

        // The user area leaves out task bars and docks. On an area of 1920 by 1080 the component
        // becomes 1536 by 864.
        const auto area = display->userArea;
        setSize (juce::roundToInt (area.getWidth() * 0.8), juce::roundToInt (area.getHeight() * 0.8));
    }

    // Needs the views to exist, since it puts one of them into the panel manager's centre.
    setViewMode (chainViewMode);

    // The callback captures this component, so the destructor must clear it. It is set last, when
    // everything a load may touch has been built.
    projects.progressCallback = [this] (const juce::String& message) { showLoadProgress (message); };
    projects.addProjectFileListener (this);
}

UiComponent::~UiComponent()
{
    // The project manager is cut off first, so that no progress, load or close reaches a
    // half-destroyed component. With the change listeners gone too, closing the windows below does
    // not count as an edit of the project.
    auto& projects = dataModule->getProjectManager();
    projects.progressCallback = nullptr;
    projects.removeProjectFileListener (this);
    pluginWindowManager->removeChangeListener (&projects);
    workspaceManager->removeChangeListener (&projects);

    if (auto* viewSet = pluginWindowManager->getCurrentViewSet())
        viewSet->closeAllWindows();

    cueListWindowManager->deleteAllWindows();

    controllerWindow.reset();

    // The dialogs list this run's model; they do not outlive the main component.
    for (auto& window : missingPluginsWindows)
        delete window.getComponent();

    programActionControl.reset();

    // The snapshot list belongs to the data module and holds a pointer to the workspace manager,
    // which is freed a few lines on.
    if (auto* snapshots = dataModule->getGlobalSnapshotList())
        snapshots->setWorkspaceHost (nullptr);

    // In the reverse order of building, while this component is still whole: the panels' contents and
    // the views use the managers, and the managers use the model, which goes last of all.
    panelManager->setCentreComponent (nullptr);
    panelManager->setTopComponent (nullptr);
    wireView.reset();
    patchGridView.reset();
    liveCueListView.reset();
    chainView.reset();
    workspaceManager.reset();
    tooltipWindow.reset();
    viewSetBar.reset();
    appBar.reset();
    panelManager.reset();
    cueListWindowManager.reset();
    // The processor manager still lists the window manager as a listener, so it is taken off just
    // before it is destroyed.
    dataModule->getProcessorManager().removeListener (pluginWindowManager.get());
    pluginWindowManager.reset();
    // Cleared last: while the parts above are being destroyed, UiComponent::of can still find this
    // component.
    dataModule->setProgramWindow (nullptr);
}

//==============================================================================
UiComponent* UiComponent::of (const DataModule& dm) noexcept
{
    // Gives null when no program window is set, or when the one set is of another class, so
    // callers have to test the result.
    return dynamic_cast<UiComponent*> (dm.getProgramWindow());
}

//==============================================================================
void UiComponent::showPluginWindow (juce::uint32 processorId)
{
    pluginWindowManager->showPluginWindow (processorId);
}

void UiComponent::hidePluginWindow (juce::uint32 processorId)
{
    if (auto* viewSet = pluginWindowManager->getCurrentViewSet())
        viewSet->setWindowVisible (processorId, false);

    // Sent by hand after the view set was changed directly. The project manager listens to this
    // message, so hiding a window counts as an edit of the project.
    pluginWindowManager->sendChangeMessage();
}

bool UiComponent::isPluginWindowOpen (juce::uint32 processorId) const
{
    // The manager is tested as well, because it is null early in the constructor and late in the
    // destructor. A processor without an item in the current view set counts as having no open
    // window.
    auto* viewSet = pluginWindowManager != nullptr ? pluginWindowManager->getCurrentViewSet() : nullptr;
    auto* item = viewSet != nullptr ? viewSet->findItem (processorId) : nullptr;
    return item != nullptr && item->hasWindow();
}

void UiComponent::selectProcessor (juce::uint32 processorId)
{
    pluginWindowManager->selectProcessor (processorId);
}

void UiComponent::recallViewSet (int index)
{
    pluginWindowManager->recallViewSet (index);
}

juce::StringArray UiComponent::getViewSetNames() const
{
    // The position of a name is the index that recallViewSet takes, so the list is neither sorted
    // nor filtered.
    juce::StringArray names;

    for (int i = 0; i < pluginWindowManager->getNumViewSets(); ++i)
        names.add (pluginWindowManager->getViewSet (i)->getName());

    return names;
}

int UiComponent::getCurrentViewSetIndex() const
{
    return pluginWindowManager->getCurrentViewSetIndex();
}

juce::String UiComponent::getOwnCommandShortName (int commandId) const
{
    juce::ApplicationCommandInfo info (commandId);
    // Only this component's own table is asked: an id that belongs to one of the managers gives an
    // empty string.
    return ApplicationCommandTable::fillApplicationCommandInfo (commandId, info) ? info.shortName : juce::String();
}

void UiComponent::addViewSetListener (juce::ActionListener* listener)
{
    pluginWindowManager->addActionListener (listener);
}

void UiComponent::removeViewSetListener (juce::ActionListener* listener)
{
    pluginWindowManager->removeActionListener (listener);
}

void UiComponent::setMetersRunning (bool shouldRun)
{
    if (meterUpdater == nullptr)
        return;

    if (shouldRun)
        meterUpdater->start();
    else
        meterUpdater->stop();
}

void UiComponent::closePluginWindows()
{
    if (auto* viewSet = pluginWindowManager->getCurrentViewSet())
        viewSet->closeAllWindows();
}

void UiComponent::resetViewSets()
{
    // The selection is dropped before the view sets go; 0 is also what getSelectedPluginUid
    // returns when nothing is selected.
    pluginWindowManager->selectProcessor (0);
    pluginWindowManager->clearViewSets();
}

void UiComponent::writeViewSets (juce::ValueTree& section)
{
    // The order of the children is the order of the sets, and readViewSets relies on it to put
    // each one back by position.
    for (int i = 0; i < pluginWindowManager->getNumViewSets(); ++i)
    {
        juce::ValueTree child (ProjectIDs::viewSet);
        pluginWindowManager->getViewSet (i)->writeToValueTree (child);
        section.appendChild (child, nullptr);
    }

    // Without a navigator or with an empty text the property is left out, and readViewSets then
    // leaves the openness alone.
    if (auto* navigator = pluginWindowManager->getNavigator())
        if (const auto openness = navigator->getList().getOpennessText(); openness.isNotEmpty())
            section.setProperty (ProgramWindow::navigatorOpennessId, openness, nullptr);
}

void UiComponent::readViewSets (const juce::ValueTree& section)
{
    // The i-th stored set goes into the i-th set; sets beyond the stored ones stay.
    for (int i = 0; i < section.getNumChildren(); ++i)
    {
        const auto child = section.getChild (i);

        if (! child.hasType (ProjectIDs::viewSet))
            continue;

        auto* set = pluginWindowManager->getViewSet (i);

        // There are fewer sets than stored ones, so one is added. With two sets present and three
        // stored, the first two are overwritten and the third is appended.
        if (set == nullptr)
            set = pluginWindowManager->appendViewSet();

        set->readFromValueTree (child, false, true);
    }

    // Restored once the rows of the loaded processors are there.
    if (auto* navigator = pluginWindowManager->getNavigator(); navigator != nullptr && section.hasProperty (ProgramWindow::navigatorOpennessId))
        navigator->getList().restoreOpennessLater (section[ProgramWindow::navigatorOpennessId].toString());

    // One message after the whole section, so listeners are told once the sets have been read.
    pluginWindowManager->sendChangeMessage();
}

void UiComponent::writeNodePositions (juce::ValueTree& nodes)
{
    // The wire view exists from the constructor on, whichever view is in the centre, so the
    // positions can be written and read without it being shown.
    wireView->getGraphView().writePositions (nodes);
}

void UiComponent::readNodePositions (const juce::ValueTree& nodes)
{
    wireView->getGraphView().readPositions (nodes);
}

void UiComponent::writeWorkspaces (juce::ValueTree& section)
{
    for (int i = 0; i < workspaceManager->getNumWorkspaces(); ++i)
    {
        juce::ValueTree element (ProjectIDs::workspace);
        workspaceManager->getWorkspace (i)->writeToTree (element);
        section.appendChild (element, nullptr);
    }
}

void UiComponent::readWorkspaces (const juce::ValueTree& section)
{
    // Workspaces are replaced, where view sets are overwritten in place. Reading two stored
    // workspaces over three existing ones leaves two, while two stored view sets over three would
    // leave three.
    workspaceManager->clearWorkspaces();

    for (const auto& element : section)
    {
        if (! element.hasType (ProjectIDs::workspace))
            continue;

        // Filled before it is handed over, so the manager does not list a workspace that is still
        // empty.
        auto workspace = std::make_unique<Workspace> (*this);
        workspace->readFromTree (element);
        workspaceManager->appendWorkspace (std::move (workspace));
    }

    workspaceManager->sendChangeMessage();
}

//==============================================================================
juce::Component* UiComponent::getViewForMode (int mode) const noexcept
{
    switch (mode)
    {
        case chainViewMode:    return chainView.get();
        case liveCueListMode:  return liveCueListView.get();
        case patchGridMode:    return patchGridView.get();
        case wireViewMode:     return wireView.get();
        default:               return nullptr;
    }
}

void UiComponent::setViewMode (int newViewMode)
{
    viewMode = newViewMode;

    // An unknown mode has no view, and the centre then keeps what it shows. The views stay owned
    // by this component, so switching between them does not create them anew.
    if (auto* view = getViewForMode (newViewMode))
        panelManager->setCentreComponent (view);
}

void UiComponent::resized()
{
    // In a component lower than the app bar the difference is negative, and jmax turns it into an
    // empty panel area.
    panelManager->setBounds (0, appBarHeight, getWidth(), juce::jmax (0, getHeight() - appBarHeight));
    appBar->setBounds (0, 0, getWidth(), appBarHeight);
}

void UiComponent::showLoadProgress (const juce::String& message)
{
    // Called for each progress message, so the steps have to stand being repeated. Adding the
    // overlay again while it is a child here changes nothing, and making it visible starts its
    // busy bar through visibilityChanged.
    addAndMakeVisible (progressOverlay);
    progressOverlay.setAlwaysOnTop (true);
    progressOverlay.setVisible (true);
    progressOverlay.centreWithSize (300, 120);
    progressOverlay.setMessage (message);
    progressOverlay.toFront (true);
}

void UiComponent::viewMissingPlugins()
{
    // The entries are safe pointers that turn null when a dialog is closed. Dropping those keeps
    // the list short; what remains is deleted by the destructor, so a newly opened dialog must be
    // added here.
    missingPluginsWindows.removeIf ([] (auto& window) { return window == nullptr; });
    missingPluginsWindows.add (launchDialogAsync ("Missing Plugins", std::make_unique<MissingPluginsView> (*dataModule),
                                                  true, this));
}

// Chooses a file in two steps: the one named on the command line, else the most recent project if
// the setting allows it. Each path that opens nothing calls onDone with false; otherwise onDone
// goes to openProject.
void UiComponent::openProjectFromCommandLine (const juce::String& commandLine, std::function<void (bool)> onDone)
{
    auto& projects = dataModule->getProjectManager();
    auto file = StartArguments (commandLine).getProjectFile();
    // Holds onDone by reference, so it may be called only before onDone is moved into openProject
    // at the end, and must not outlive this call.
    const auto openNothing = [&onDone]
    {
        if (onDone != nullptr)
            onDone (false);
    };

    if (file == juce::File())
    {
        // Without settings nothing is opened, whatever the default says. The first recent project
        // is read only after this test.
        if (appSettings == nullptr || ! appSettings->getBoolValue (SettingsKeys::openProjectOnStartup, SettingsDefaults::openProjectOnStartup))
            return openNothing();

        file = projects.getRecentProjectFile (0);

        if (file == juce::File())
            return openNothing();
    }

    // Covers both sources of the file. A problem goes to the log and shows no message box at
    // start-up.
    if (const auto problem = StartArguments::checkProjectFile (file); problem.isNotEmpty())
    {
        juce::Logger::writeToLog ("Project not opened: " + problem);
        return openNothing();
    }

    projects.openProject (file, true, std::move (onDone));
}

void UiComponent::hideLoadProgress()
{
    setEnabled (true);
    progressOverlay.setVisible (false);
}

void UiComponent::projectClosed()
{
    // A close shows the overlay too, and no load follows a "New Project", a "Close Project" or an
    // open that fails after the close.
    hideLoadProgress();
}

void UiComponent::projectLoaded (Project* project)
{
    // The loaded project may have set up another device and brought its chains in any order.
    for (auto* area : { &patchGridView->getSourceArea(), &patchGridView->getDestinationArea() })
    {
        // The hardware nodes take their buses from the device now in use, and each area is laid
        // out again afterwards to fit them.
        area->getHardwareNode()->updateBusesLayout();
        area->resized();
    }

    patchGridView->sortNodesByChainOrder();
    hideLoadProgress();

    // Comes after the overlay has been hidden, so the dialog does not open behind it. The project
    // pointer may be null, in which case there is no load log to ask.
    if (project != nullptr && project->getLoadLogger().hasMissingPlugins())
        viewMissingPlugins();
}

void UiComponent::paint (juce::Graphics& g)
{
    // The constructor declares the component opaque, so each pixel has to be filled here; whatever
    // was left out would show stale content.
    g.fillAll (themeAppBackground);
}

juce::StringArray UiComponent::getMenuBarNames()
{
    return { "Project", "Plugins", "Controllers", "View", "Options", "Help" };
}

juce::PopupMenu UiComponent::getMenuForIndex (int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    // Each id a command item, 0 a separator.
    const auto addCommands = [] (juce::PopupMenu& m, std::initializer_list<int> ids)
    {
        for (auto id : ids)
        {
            if (id == 0)
                m.addSeparator();
            else if (commandManager != nullptr)
                m.addCommandItem (commandManager, id);
        }
    };

    switch (menuIndex)
    {
        case projectMenuIndex:
            addCommands (menu, { newProject, 0, openProject, closeProject });
            menu.addSubMenu ("Recent Projects", getRecentProjectsMenu(), true);
            addCommands (menu, { 0, saveProject, saveProjectAs, saveProjectAsTemplate, renameProject, 0,
                                 projectOptions, exitApplication });
            break;

        case pluginsMenuIndex:
            // A plain item and not a command: choosing it comes back through menuItemSelected,
            // while the command items are run by the command manager.
            menu.addItem (addPluginItem, "Add Plugin");
            addCommands (menu, { duplicateSelectedPlugin, removeSelectedPlugin, showMissingPlugins });
            break;

        case controllersMenuIndex:
            addCommands (menu, { hardwareControllersSetup, mapControllers, oscControlOptions });
            break;

        case viewMenuIndex:
        {
            juce::PopupMenu editors;
            addCommands (editors, { togglePluginAudioRoutingPanel, togglePluginMidiPanel,
                                    togglePluginSnapshotPanel, togglePluginPresetPanel });
            menu.addSubMenu ("Plugin Editors", editors);
            addCommands (menu, { toggleNavigatorPanel, toggleGlobalSnapshotsPanel, toggleCueListPanel,
                                 toggleTransportPanel, toggleWorkspacePanel, toggleAudioPerformancePanel, 0,
                                 viewChains, viewPatchGrid, viewWire, viewLiveCueList, 0, fullScreen });
            break;
        }

        case optionsMenuIndex:
            addCommands (menu, { audioMidiOptions, pluginManager, programOptions, projectOptions,
                                 redundancyOptions, keyboardShortcuts });
            break;

        case helpMenuIndex:
            menu.addItem (aboutItem, "About");
            break;

        default:
            break;
    }

    return menu;
}

juce::PopupMenu UiComponent::getRecentProjectsMenu()
{
    auto& recent = dataModule->getProjectManager().getRecentProjects();
    auto& tree = recent.getTree();

    // Entries whose file has gone, or that name a folder or nothing, leave the list itself.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto path = tree.getChild (i)["file"].toString();

        // The absolute test stands first because a juce::File must not be built from a relative
        // path, and an empty text fails it too.
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            tree.removeChild (i, nullptr);
    }

    juce::PopupMenu menu;

    // The item id carries the index: menuItemSelected subtracts the same base again. The entry at
    // 2 becomes base + 2 and opens as 2, provided the list has not changed while the menu was
    // open.
    for (int i = 0; i < tree.getNumChildren(); ++i)
        menu.addItem (recentProjectsItemBase + i, recent.getFile (i).getFileNameWithoutExtension());

    return menu;
}

void UiComponent::menuItemSelected (int menuItemID, int topLevelMenuIndex)
{
    // The ids are matched together with the menu they come from. Ids that fit no branch do nothing
    // here.
    if (topLevelMenuIndex == projectMenuIndex && menuItemID >= firstRecentProjectItem && menuItemID <= lastRecentProjectItem)
    {
        openRecentProject (menuItemID - recentProjectsItemBase);
    }
    else if (topLevelMenuIndex == pluginsMenuIndex && menuItemID == addPluginItem)
    {
        // The chooser points at the main window's top edge, where the menu bar starts.
        const juce::Rectangle<int> anchor (119, 11, 13, 20);
        // The anchor is measured from the parent, whose top edge holds the menu bar. Without a
        // parent it is taken from this component, so the chooser still gets a place on screen.
        auto* parent = getParentComponent();
        dataModule->getProcessorManager().loadPluginFromMenu (parent != nullptr ? parent->localAreaToGlobal (anchor)
                                                                                : localAreaToGlobal (anchor));
    }
    else if (topLevelMenuIndex == helpMenuIndex && menuItemID == aboutItem)
    {
        AboutBox::launchAsync (this);
    }
}

void UiComponent::openRecentProject (int index)
{
    auto& projects = dataModule->getProjectManager();
    const auto file = projects.getRecentProjectFile (index);

    // The menu left out missing files when it was built, but a file can vanish before it is
    // clicked. An index without an entry gives an empty path and ends here as well.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Project not found",
                                                "The project " + file.getFileNameWithoutExtension()
                                                    + " could not be located. Has it been renamed or moved?");
        return;
    }

    projects.openProject (file, true);
}

//==============================================================================
juce::ApplicationCommandTarget* UiComponent::getNextCommandTarget()
{
    // Commands that perform turns down go on to this target. Without a command manager the result
    // is null and the chain ends at this component.
    auto* target = commandManager != nullptr ? commandManager->findDefaultComponentTarget() : nullptr;

    // The focused target is mostly this component or the main window before it; handing on to either
    // would close the chain into a loop and lose the application's own commands (quit) at its end.
    if (target == this || target == dynamic_cast<juce::ApplicationCommandTarget*> (getTopLevelComponent()))
        return juce::JUCEApplication::getInstance();

    return target;
}

juce::Array<juce::ApplicationCommandTarget*> UiComponent::getFurtherCommandTargets() const
{
    juce::Array<juce::ApplicationCommandTarget*> targets;

    // Cross-casts: a manager takes part once it is a command target of its own.
    for (auto* target : { dynamic_cast<juce::ApplicationCommandTarget*> (pluginWindowManager.get()),
                          dynamic_cast<juce::ApplicationCommandTarget*> (workspaceManager.get()) })
        if (target != nullptr)
            targets.add (target);

    return targets;
}

void UiComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // This component offers the managers' ids as its own, so getCommandInfo and perform have to
    // answer for those ids too.
    commands.addArray (ApplicationCommandTable::getCommandIds());

    for (auto* target : getFurtherCommandTargets())
        target->getAllCommands (commands);
}

void UiComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    // False for an id outside the own table; the info is then filled by the managers alone. The
    // status is added after the fixed data, as it sets flags in the same object.
    if (ApplicationCommandTable::fillApplicationCommandInfo (commandID, info))
        setCommandStatus (commandID, info);

    for (auto* target : getFurtherCommandTargets())
        target->getCommandInfo (commandID, info);
}

namespace
{
    /** The side panel that each panel command shows and hides. */
    int getPanelForCommand (juce::CommandID id)
    {
        // 0 stands for "no panel command", and both callers test for it, so no panel that is
        // toggled here may have the id 0.
        switch (id)
        {
            case UiComponent::togglePluginAudioRoutingPanel:  return VMPanelManager::audioPanel;
            case UiComponent::togglePluginMidiPanel:          return VMPanelManager::midiPanel;
            case UiComponent::togglePluginSnapshotPanel:      return VMPanelManager::pluginSnapshotsPanel;
            case UiComponent::togglePluginPresetPanel:        return VMPanelManager::pluginPresetsPanel;
            case UiComponent::toggleNavigatorPanel:           return VMPanelManager::navigatorPanel;
            case UiComponent::toggleCueListPanel:             return VMPanelManager::cueListsPanel;
            case UiComponent::toggleGlobalSnapshotsPanel:     return VMPanelManager::globalSnapshotsPanel;
            case UiComponent::toggleTransportPanel:           return VMPanelManager::transportPanel;
            case UiComponent::toggleWorkspacePanel:           return VMPanelManager::workspacesPanel;
            case UiComponent::toggleAudioPerformancePanel:    return VMPanelManager::performancePanel;
            default:                                          return 0;
        }
    }

    int getViewModeForCommand (juce::CommandID id)
    {
        // The same rule holds for the view modes: 0 means the command is not a view command, so a
        // view mode with that value could be neither chosen nor ticked.
        switch (id)
        {
            case UiComponent::viewChains:       return UiComponent::chainViewMode;
            case UiComponent::viewLiveCueList:  return UiComponent::liveCueListMode;
            case UiComponent::viewPatchGrid:    return UiComponent::patchGridMode;
            case UiComponent::viewWire:         return UiComponent::wireViewMode;
            default:                            return 0;
        }
    }
}

void UiComponent::setCommandStatus (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    auto& graph = dataModule->getAudioCore().getGraphProcessor();

    // Panel and view commands are recognised by the same two lookups that performOwnCommand uses,
    // so the tick and the action of a command cannot drift apart. A panel that does not exist is
    // shown without a tick.
    if (const auto panelId = getPanelForCommand (commandID); panelId != 0)
    {
        const auto* panel = panelManager->getSidePanel (panelId);
        info.setTicked (panel != nullptr && panel->isVisible());
    }
    else if (const auto mode = getViewModeForCommand (commandID); mode != 0)
    {
        info.setTicked (viewMode == mode);
    }

    switch (commandID)
    {
        case fullScreen:
        {
            auto* window = findApplicationWindow();
            info.setTicked (window != nullptr && window->isFullScreen());
            break;
        }

        case showMissingPlugins:
            // The item can be chosen only while the current project's load log lists missing
            // plug-ins.
            info.setActive (dataModule->getProjectManager().getProject().getLoadLogger().hasMissingPlugins());
            break;

        case startStopTransport:  info.setTicked (graph.playing.load()); break;
        case midiClockSyncOnOff:  info.setTicked (graph.active.load()); break;
        case quickAssign:         info.setTicked (dataModule->getControllerManager().isQuickAssignMode()); break;
        default:                  break;
    }

    workspaceManager->getCommandInfo (commandID, info);
}

bool UiComponent::perform (const InvocationInfo& invocation)
{
    // The own table has precedence over the managers, and the first manager that returns true ends
    // the search. False lets the command manager carry on with getNextCommandTarget.
    if (performOwnCommand (invocation.commandID))
        return true;

    for (auto* target : getFurtherCommandTargets())
        if (target->perform (invocation))
            return true;

    return false;
}

bool UiComponent::performOwnCommand (juce::CommandID commandID)
{
    // Ids outside the table are refused before anything is looked up, which leaves them to the
    // managers. Beyond this test the method returns true on each path.
    if (! ApplicationCommandTable::getCommandIds().contains (commandID))
        return false;

    auto& projects = dataModule->getProjectManager();
    auto& processors = dataModule->getProcessorManager();
    auto& cues = dataModule->getCueListManager();
    auto& graph = dataModule->getAudioCore().getGraphProcessor();
    auto* snapshots = dataModule->getGlobalSnapshotList();

    // Panels and views are handled ahead of the switch, so their commands have no case in it. A
    // new one needs an entry in the lookup function, not here.
    if (const auto panelId = getPanelForCommand (commandID); panelId != 0)
    {
        if (auto* panel = panelManager->getSidePanel (panelId))
            panel->toggleVisibility();

        return true;
    }

    if (const auto mode = getViewModeForCommand (commandID); mode != 0)
    {
        setViewMode (mode);
        return true;
    }

    switch (commandID)
    {
        case newProject:               projects.newProjectFromTemplate(); break;
        case openProject:              projects.userOpenProject(); break;
        case saveProject:              projects.saveProject(); break;
        case saveProjectAs:            projects.saveProjectAs(); break;
        case closeProject:             projects.userCloseProject(); break;
        case renameProject:            projects.renameProject(); break;
        case saveProjectAsTemplate:    projects.saveProjectAsTemplate(); break;

        case exitApplication:
            // Quitting takes the same path as a click on the window's close button, so whatever
            // that does before closing applies to this command too. Outside an ApplicationWindow
            // nothing happens.
            if (auto* window = findApplicationWindow())
                window->closeButtonPressed();
            break;

        case midiPanic:
            // The audio thread sends the note-offs for the notes each plug-in holds and clears the flag.
            for (auto& plugin : processors.getPlugins())
                plugin->getMidiProperties().notesOffPending.exchange (true);
            break;

        case fullScreen:                toggleFullScreen(); break;
        case pluginManager:             viewPluginManager(); break;
        case hardwareControllersSetup:  viewControllerSetup(); break;
        case mapControllers:            viewControllerMapping(); break;
        case oscControlOptions:         viewOscControlOptions(); break;
        case audioMidiOptions:          viewAudioMidiOptions(); break;
        case programOptions:            viewProgramOptions(); break;
        case projectOptions:            viewProjectOptions(); break;
        case redundancyOptions:         viewRedundancyOptions(); break;
        case keyboardShortcuts:         viewKeyboardShortcuts(); break;
        case performanceMonitor:        viewPerformanceMonitor(); break;
        case showMissingPlugins:        viewMissingPlugins(); break;

        case duplicateSelectedPlugin:   processors.duplicatePlugin (getSelectedPluginUid(), 0); break;
        case removeSelectedPlugin:      processors.tryRemovePlugin (getSelectedPluginUid()); break;

        case startStopTransport:
            if (graph.playing.load())
                graph.stop();
            else
                graph.play();
            break;

        case returnToZero:              graph.rewind(); break;
        case tempoTap:                  graph.tapTempo(); break;
        case midiClockSyncOnOff:        graph.setActive (! graph.active.load()); break;
        case addNewChain:               processors.getChainManager().userAddNewChain(); break;

        case addNewGlobalSnapshot:
            // The data module may hold no snapshot list, so each snapshot command tests the
            // pointer.
            if (snapshots != nullptr)
            {
                juce::String name;     // empty: the list asks for one
                snapshots->addNewSnapshot (name);
            }
            break;

        case updateActiveGlobalSnapshot:    if (snapshots != nullptr) snapshots->updateActiveSnapshot(); break;
        case recallNextGlobalSnapshot:      if (snapshots != nullptr) snapshots->recallNext(); break;
        case recallPreviousGlobalSnapshot:  if (snapshots != nullptr) snapshots->recallPrevious(); break;

        case fireNextCue:               cues.fireNextCue(); break;
        case stopAllCues:               cues.stopAllCues(); break;
        case stepUp:                    cues.stepUp(); break;
        case stepDown:                  cues.stepDown(); break;
        case firePreviousCue:           cues.firePreviousCue(); break;
        case goToTop:                   cues.goToTop(); break;

        case quickAssign:               dataModule->getControllerManager().toggleQuickAssign(); break;
        case resetAllLevelMeters:       processors.clearMeterClipFlags(); break;

        // The zoom acts on the wire view even while another view is in the centre.
        case zoomInWireView:            wireView->getGraphView().zoomIn(); break;
        case zoomOutWireView:           wireView->getGraphView().zoomOut(); break;

        default:
            break;
    }

    // A command from the table counts as handled even if there was nothing to act on, such as a
    // missing panel or window. Returning false would pass it on to other targets.
    return true;
}

juce::uint32 UiComponent::getSelectedPluginUid() const
{
    // With several processors selected the first in the selection counts, so duplicating and
    // removing act on one plug-in at a time. 0 means nothing is selected.
    const auto& selection = pluginWindowManager->getSelection();
    return selection.getNumSelected() > 0 ? selection.getSelectedItem (0) : 0;
}

ApplicationWindow* UiComponent::findApplicationWindow() const
{
    // Null until the component sits in a window of that class, so the callers test it. Quitting,
    // the full-screen switch and its tick depend on it.
    return dynamic_cast<ApplicationWindow*> (getTopLevelComponent());
}

//==============================================================================
void UiComponent::viewAudioMidiOptions()
{
    AudioMidiOptionsWindow::launch (*dataModule, this);
}

void UiComponent::viewKeyboardShortcuts()
{
    if (commandManager != nullptr)
        ShortcutEditor::launch (*commandManager, this);
}

void UiComponent::viewPerformanceMonitor()
{
    PerformanceMonitor::launch (*dataModule, this);
}

void UiComponent::viewPluginManager()
{
    // The chooser's call-out would stay modal above the manager: it closes first, without a choice.
    auto& chooser = PluginMenuComponent::getInstance (dataModule->getPluginTypeManager());

    // The call-out is closed only if it is the modal component at this moment. Another dialog on
    // top of it is left alone, and 0 is the result that stands for no choice.
    if (auto* box = chooser.getParentComponent(); box != nullptr && chooser.isVisible()
                                                  && box == juce::Component::getCurrentlyModalComponent())
        box->exitModalState (0);

    launchDialogAsync ("Plugin Manager", std::make_unique<PluginManagerComp> (dataModule->getPluginTypeManager()), true, this);
}

void UiComponent::viewProgramOptions()
{
    // The options window may still be open when this component goes, so the callback holds a safe
    // pointer and does nothing once that has turned null.
    ProgramOptionsWindow::launch ([safeThis = juce::Component::SafePointer<UiComponent> (this)]
                                  {
                                      if (safeThis != nullptr)
                                          safeThis->applyToolTipSetting();
                                  },
                                  dataModule.get(), this);
}

void UiComponent::applyToolTipSetting()
{
    // The old window goes first in either case, so there is never more than one, and switching
    // tips off needs no further step. Without settings the tips are on.
    tooltipWindow.reset();

    if (appSettings == nullptr || appSettings->getBoolValue (SettingsKeys::enableToolTips, SettingsDefaults::enableToolTips))
    {
        tooltipWindow = std::make_unique<SelfClearingTooltipWindow>();
        tooltipWindow->setAlwaysOnTop (true);
    }
}

void UiComponent::viewProjectOptions()
{
    ProjectOptionsWindow::launch (*dataModule, this);
}

void UiComponent::viewRedundancyOptions()
{
    RedundancyOptionsWindow::launch (dataModule->getRedundancyModule(), this);
}

void UiComponent::viewOscControlOptions()
{
    GlobalOscControlOptions::launch (*dataModule);
}

void UiComponent::viewControllerSetup()
{
    showControllerWindow (false);
}

void UiComponent::viewControllerMapping()
{
    showControllerWindow (true);
}

void UiComponent::showControllerWindow (bool mapping)
{
    // Set-up and mapping share one window that lives as long as this component; the flag only
    // chooses the mode it is shown in.
    controllerWindow->showInMode (mapping, *this);
}

void UiComponent::toggleFullScreen()
{
    // Reads the state from the window itself and keeps no copy, so the command still works after
    // the window has left full screen in some other way.
    if (auto* window = findApplicationWindow())
        window->switchFullScreen (! window->isFullScreen());
}
