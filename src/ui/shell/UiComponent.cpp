#include "ui/shell/UiComponent.h"
#include "cues/CueListManager.h"
#include "app/AboutBox.h"
#include "app/AppGlobals.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "controllers/ProgramActionControl.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "ui/look/ThemeColours.h"

UiComponent::UiComponent (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
    jassert (dataModule != nullptr);
    dataModule->setMainComponent (this);
    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule, this));

    pluginWindowManager = std::make_unique<PluginWindowManager> (*dataModule);
    dataModule->getProcessorManager().addListener (pluginWindowManager.get());

    workspaceManager = std::make_unique<WorkspaceManager> (*this);
    dataModule->getGlobalSnapshotList()->setWorkspaceHost (workspaceManager.get());

    dataModule->getProjectManager().addProjectFileListener (this);

    programActionControl = std::make_unique<ProgramActionControl> (&dataModule->getControllerManager(), *this);

    setOpaque (true);
    setSize (1280, 800);
}

UiComponent::~UiComponent()
{
    dataModule->getProjectManager().removeProjectFileListener (this);
    programActionControl.reset();
    if (auto* snapshots = dataModule->getGlobalSnapshotList())
        snapshots->setWorkspaceHost (nullptr);

    workspaceManager.reset();
    dataModule->getProcessorManager().removeListener (pluginWindowManager.get());
    pluginWindowManager.reset();
    dataModule->setMainComponent (nullptr);
}

namespace
{
    constexpr int helpMenuIndex = 5;
}

void UiComponent::projectLoaded (Project*)
{
    setEnabled (true);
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
