#include "processors/PluginListFile.h"
#include "app/AppSupportFolder.h"

#include <unistd.h>

const juce::String PluginListFile::knownPluginListKey ("KnownPluginList");
const juce::String PluginListFile::failedPluginListKey ("FailedPluginList");
const juce::String PluginListFile::failedListTag ("FAILEDPLUGINS");
const juce::String PluginListFile::failedPluginTag ("PLUGIN");
const juce::Identifier PluginListFile::nameAttribute ("name");
const juce::Identifier PluginListFile::fileAttribute ("file");

// The lock lives in a shared temporary folder: one per user, as another user's lock file could not be
// opened for writing.
static juce::String getLockName()
{
    return "velmora-plugin-list-" + juce::String ((juce::int64) getuid());
}

PluginListFile::PluginListFile (const juce::File& f)
    : file (f), lock (getLockName())
{
    reload();
}

PluginListFile::~PluginListFile() = default;

juce::File PluginListFile::getDefaultFile()
{
    return getAppSupportFile ("Plugins.xml");
}

void PluginListFile::reload()
{
    properties = std::make_unique<SettingsFile> (file, &lock);
}

bool PluginListFile::update (const std::function<void (juce::PropertySet&)>& change)
{
    const juce::InterProcessLock::ScopedLockType scopedLock (lock);

    reload();
    change (*properties);

    if (properties->save())
        return true;

    // A change that could not be saved is dropped rather than left to be written later over newer values.
    properties->setNeedsToBeSaved (false);
    return false;
}
