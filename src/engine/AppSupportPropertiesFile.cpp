/*
 * Resolves the name through getAppSupportFile and gives each call its own new SettingsFile on the
 * result.
 */
#include "engine/AppSupportPropertiesFile.h"
#include "app/AppSupportFolder.h"
#include "app/SettingsFile.h"

std::unique_ptr<SettingsFile> openAppSupportPropertiesFile (const juce::String& fileName)
{
    return std::make_unique<SettingsFile> (getAppSupportFile (fileName));
}
