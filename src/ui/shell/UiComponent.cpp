#include "ui/shell/UiComponent.h"
#include "app/AppGlobals.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/look/ThemeColours.h"

UiComponent::UiComponent (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
    jassert (dataModule != nullptr);
    dataModule->setMainComponent (this);
    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule, this));
    setOpaque (true);
    setSize (1280, 800);
}

UiComponent::~UiComponent()
{
    dataModule->setMainComponent (nullptr);
}

void UiComponent::openProjectFromCommandLine (const juce::String& commandLine)
{
    auto text = commandLine.removeCharacters ("\"");
    auto& projects = dataModule->getProjectManager();

    auto openIfFile = [&projects] (const juce::File& file)
    {
        if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            projects.openProject (file, true);
    };

    // The whole text is one path, blanks included: it is not split into arguments. The file class
    // expands a leading "~" to the home folder.
    if (text.startsWith ("~") || text.startsWith ("/"))
    {
        openIfFile (juce::File (text));
        return;
    }

    if (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::openProjectOnStartup, false))
        openIfFile (projects.getRecentProjectFile (0));
}

void UiComponent::paint (juce::Graphics& g)
{
    g.fillAll (themeAppBackground);
}

juce::StringArray UiComponent::getMenuBarNames()
{
    return { "Project", "Plugins", "Controllers", "View", "Options", "Help" };
}

juce::PopupMenu UiComponent::getMenuForIndex (int, const juce::String&)
{
    return {};
}

void UiComponent::menuItemSelected (int, int)
{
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

void UiComponent::getAllCommands (juce::Array<juce::CommandID>&)
{
}

void UiComponent::getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&)
{
}

bool UiComponent::perform (const InvocationInfo&)
{
    return false;
}
