#include "ui/shell/UiComponent.h"
#include "cues/CueListManager.h"
#include "app/AboutBox.h"
#include "app/AppGlobals.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "controllers/ProgramActionControl.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "ui/look/ThemeColours.h"
#include "ui/views/ChainViewComp.h"
#include "ui/views/LiveCueList.h"
#include "ui/views/PatchGridView.h"
#include "ui/views/WireView.h"

UiComponent::UiComponent (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
    jassert (dataModule != nullptr);

    if (commandManager != nullptr)
        setApplicationCommandManagerToWatch (commandManager);

    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule, this));
    dataModule->setMainComponent (this);

    auto& cues = dataModule->getCueListManager();
    cueListWindowManager = std::make_unique<CueListWindowManager> (*dataModule, cues);

    pluginWindowManager = std::make_unique<PluginWindowManager> (*dataModule);
    dataModule->getProcessorManager().addListener (pluginWindowManager.get());
    pluginThumbnails = std::make_unique<PluginWindowThumbnails> (*dataModule, *pluginWindowManager);
    dataModule->getProcessorManager().addListener (pluginThumbnails.get());

    workspaceManager = std::make_unique<WorkspaceManager> (*this);
    dataModule->getGlobalSnapshotList()->setWorkspaceHost (workspaceManager.get());

    panelManager = std::make_unique<VMPanelManager> (*pluginWindowManager, *dataModule, *workspaceManager, *cueListWindowManager);
    addAndMakeVisible (*panelManager);

    appBar = std::make_unique<juce::Component> ("AppBar");
    appBar->setSize (1280, appBarHeight);
    addAndMakeVisible (*appBar);

    viewSetBar = std::make_unique<juce::Component> ("ViewSetBar");
    viewSetBar->setSize (500, 40);
    panelManager->setTopComponent (viewSetBar.get());
    panelManager->addAndMakeVisible (*viewSetBar);

    chainView = std::make_unique<ChainViewComp> (*dataModule, dataModule->getProcessorManager().getChainManager(), *pluginWindowManager);
    liveCueListView = std::make_unique<LiveCueList> (*dataModule, *cueListWindowManager, cues);
    patchGridView = std::make_unique<PatchGridView> (*dataModule);

    const auto storedFlag = [] (const juce::String& key)
    {
        return appSettings == nullptr || appSettings->getBoolValue (key, true);
    };

    patchGridView->setShowHardwareInputs (storedFlag (SettingsKeys::patchGridShowHWI));
    patchGridView->setShowHardwareOutputs (storedFlag (SettingsKeys::patchGridShowHWO));
    patchGridView->setShowChainInputs (storedFlag (SettingsKeys::patchGridShowChainIn));
    patchGridView->setShowChainOutputs (storedFlag (SettingsKeys::patchGridShowChainOut));
    patchGridView->setShowAudioCueOutputs (storedFlag (SettingsKeys::patchGridShowAudioCue));

    wireView = std::make_unique<WireView> (*dataModule);

    programActionControl = std::make_unique<ProgramActionControl> (&dataModule->getControllerManager(), *this);

    setOpaque (true);
    setSize (1280, 800);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        if (appSettings == nullptr || appSettings->getBoolValue (SettingsKeys::enableToolTips, true))
        {
            tooltipWindow = std::make_unique<juce::TooltipWindow>();
            tooltipWindow->setAlwaysOnTop (true);
        }
        else
        {
            tooltipWindow.reset();
        }

        const auto area = display->userArea;
        setSize (juce::roundToInt (area.getWidth() * 0.8), juce::roundToInt (area.getHeight() * 0.8));
    }

    setViewMode (chainViewMode);

    auto& projects = dataModule->getProjectManager();
    projects.progressCallback = [this] (const juce::String& message) { showLoadProgress (message); };
    projects.addProjectFileListener (this);
}

UiComponent::~UiComponent()
{
    auto& projects = dataModule->getProjectManager();
    projects.progressCallback = nullptr;
    projects.removeProjectFileListener (this);

    if (auto* viewSet = pluginWindowManager->getCurrentViewSet())
        viewSet->closeAllWindows();

    cueListWindowManager->deleteAllWindows();

    // The dialog lists this run's model; it does not outlive the main component.
    delete missingPluginsWindow.getComponent();

    programActionControl.reset();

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
    dataModule->getProcessorManager().removeListener (pluginThumbnails.get());
    pluginThumbnails.reset();
    dataModule->getProcessorManager().removeListener (pluginWindowManager.get());
    pluginWindowManager.reset();
    dataModule->setMainComponent (nullptr);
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
    auto* view = getViewForMode (newViewMode);
    jassert (view != nullptr);

    if (view == nullptr)
        return;

    viewMode = newViewMode;
    panelManager->setCentreComponent (view);
}

void UiComponent::resized()
{
    panelManager->setBounds (0, appBarHeight, getWidth(), juce::jmax (0, getHeight() - appBarHeight));
    appBar->setBounds (0, 0, getWidth(), appBarHeight);
}

void UiComponent::showLoadProgress (const juce::String& message)
{
    addAndMakeVisible (progressOverlay);
    progressOverlay.setAlwaysOnTop (true);
    progressOverlay.setVisible (true);
    progressOverlay.centreWithSize (300, 120);
    progressOverlay.setMessage (message);
    progressOverlay.toFront (true);
}

void UiComponent::viewMissingPlugins()
{
    // The list of missing plug-ins and their replacement live in the dialog's own content.
    auto content = std::make_unique<juce::Component> ("Missing Plugins");
    content->setSize (600, 400);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content.release());
    options.dialogTitle = "Missing Plugins";
    options.dialogBackgroundColour = juce::Colour (0xff3b3b3b);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.componentToCentreAround = this;

    missingPluginsWindow = options.launchAsync();

    if (missingPluginsWindow != nullptr)
        missingPluginsWindow->getProperties().set ("window-id", "Missing Plugins");
}

namespace
{
    constexpr int helpMenuIndex = 5;
}

void UiComponent::projectLoaded (Project* project)
{
    setEnabled (true);
    progressOverlay.setVisible (false);

    if (project != nullptr && project->getLoadLogger().hasMissingPlugins())
        viewMissingPlugins();
}

void UiComponent::paint (juce::Graphics& g)
{
    g.fillAll (themeAppBackground);
}

juce::StringArray UiComponent::getMenuBarNames()
{
    return { "Project", "Plugins", "Controllers", "View", "Options", "Help" };
}

juce::PopupMenu UiComponent::getMenuForIndex (int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    if (menuIndex == helpMenuIndex)
        menu.addItem (aboutItem, "About");

    return menu;
}

void UiComponent::menuItemSelected (int menuItemID, int topLevelMenuIndex)
{
    if (topLevelMenuIndex == helpMenuIndex && menuItemID == aboutItem)
        AboutBox::launchAsync();
}

juce::ApplicationCommandTarget* UiComponent::getNextCommandTarget()
{
    auto* target = commandManager != nullptr ? commandManager->findDefaultComponentTarget() : nullptr;

    // The focused target is mostly this component or the main window before it; handing on to either
    // would close the chain into a loop and lose the application's own commands (quit) at its end.
    if (target == this || target == dynamic_cast<juce::ApplicationCommandTarget*> (getTopLevelComponent()))
        return juce::JUCEApplication::getInstance();

    return target;
}

void UiComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ newProject, saveProjectAsTemplate,
                         fireNextCue, stopAllCues, stepUp, stepDown, firePreviousCue, goToTop });
}

void UiComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    switch (commandID)
    {
        case newProject:
            info.setInfo ("New Project", "Close current project and create a new empty project", "Project", 0);
            info.addDefaultKeypress ('n', juce::ModifierKeys::commandModifier);
            break;

        case saveProjectAsTemplate:
            info.setInfo ("Save As Template", "Save the current project as a new template", "Project", 0);
            break;

        case fireNextCue:      info.setInfo ("Fire Next Cue", "Run the next cue in the armed list", "Cue Lists", 0); break;
        case stopAllCues:      info.setInfo ("Stop All Cues", "Stop all running Cues (Panic)", "Cue Lists", 0); break;
        case stepUp:           info.setInfo ("Step Up", "Step Up", "Cue Lists", 0); break;
        case stepDown:         info.setInfo ("Step Down", "Step Down", "Cue Lists", 0); break;
        case firePreviousCue:  info.setInfo ("Fire Previous Cue", "Fire the cue above the current", "Cue Lists", 0); break;
        case goToTop:          info.setInfo ("Go to top", "Set the first cue in list as 'Next'", "Cue Lists", 0); break;

        default:
            break;
    }
}

bool UiComponent::perform (const InvocationInfo& invocation)
{
    auto& projects = dataModule->getProjectManager();
    auto& cues = dataModule->getCueListManager();

    switch (invocation.commandID)
    {
        case newProject:             projects.newProjectFromTemplate(); return true;
        case saveProjectAsTemplate:  projects.saveProjectAsTemplate();  return true;
        case fireNextCue:            cues.fireNextCue();                return true;
        case stopAllCues:            cues.stopAllCues();                return true;
        case stepUp:                 cues.stepUp();                     return true;
        case stepDown:               cues.stepDown();                   return true;
        case firePreviousCue:        cues.firePreviousCue();            return true;
        case goToTop:                cues.goToTop();                    return true;
        default:                     return false;
    }
}
