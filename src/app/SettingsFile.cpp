#include "app/SettingsFile.h"
#include "app/AppSupportFolder.h"

juce::PropertiesFile::Options getSettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile()
{
    // The folder is made here, not later by the data module: the start-up bookkeeping is saved before the
    // data module exists, and on a first start it would otherwise be lost with a crash of that run.
    return std::make_unique<juce::PropertiesFile> (getAppSupportFile ("settings.xml"), getSettingsFileOptions());
}
