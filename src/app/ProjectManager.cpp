#include "app/ProjectManager.h"
#include "app/AppGlobals.h"
#include "app/ProjectIDs.h"
#include "app/SettingsKeys.h"

ProjectManager::ProjectManager (DataModule& dm)
    : dataModule (dm)
{
}

ProjectManager::~ProjectManager() = default;

void ProjectManager::openProject (const juce::File& file, bool askToSave)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        if (! isSilent())
            showLoadError ("The project " + file.getFileNameWithoutExtension() + " "
                           + "can not be loaded. The file could not be accessed");
        return;
    }

    auto root = juce::ValueTree::readFromStream (stream);

    if (! root.isValid() || ! root.hasType (ProjectIDs::velmoraProjectFile))
    {
        if (! isSilent())
            showLoadError ("The file " + file.getFileNameWithoutExtension() + " "
                           + "can not be loaded. Not a valid project file");
        return;
    }

    root.setProperty (ProjectIDs::projectFilePath, file.getFullPathName(), nullptr);

    if (! closeProject (askToSave))
        return;
}

bool ProjectManager::closeProject (bool)
{
    return true;
}

juce::File ProjectManager::getRecentProjectFile (int) const
{
    return {};
}

bool ProjectManager::isSilent()
{
    return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::silentProjectLoad, false);
}

void ProjectManager::showLoadError (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Can't load project", message);
}
