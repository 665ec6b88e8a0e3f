#include "ui/shell/UiComponent.h"
#include "app/AboutBox.h"
#include "app/AppGlobals.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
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
    dataModule->getProjectManager().addProjectFileListener (this);

    setOpaque (true);
    setSize (1280, 800);
}

UiComponent::~UiComponent()
{
    dataModule->getProjectManager().removeProjectFileListener (this);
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
    commands.addArray ({ newProject, saveProjectAsTemplate });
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

        default:
            break;
    }
}

bool UiComponent::perform (const InvocationInfo& invocation)
{
    auto& projects = dataModule->getProjectManager();

    switch (invocation.commandID)
    {
        case newProject:             projects.newProjectFromTemplate(); return true;
        case saveProjectAsTemplate:  projects.saveProjectAsTemplate();  return true;
        default:                     return false;
    }
}
