#include "engine/AppSupportPropertiesFile.h"
#include "app/AppSupportFolder.h"
#include "app/SettingsFile.h"

std::unique_ptr<juce::PropertiesFile> openAppSupportPropertiesFile (const juce::String& fileName)
{
    return std::make_unique<juce::PropertiesFile> (getAppSupportFile (fileName), getSettingsFileOptions());
}
