#include "processors/PluginTypeManager.h"
#include "app/AppSupportFolder.h"

PluginTypeManager::PluginTypeManager (DataModule& dm)
    : crashedPluginsFile (getAppSupportFile ("CrashedPlugs.xml")),
      dataModule (dm)
{
}

PluginTypeManager::~PluginTypeManager() = default;

void PluginTypeManager::loadPluginList()
{
    // Opened afresh each time: the scanner process may have rewritten it.
    pluginListFile = std::make_unique<PluginListFile>();

    if (auto xml = pluginListFile->getProperties().getXmlValue (PluginListFile::knownPluginListKey))
    {
        knownPlugins.clear();
        knownPlugins.clearBlacklistedFiles();
        knownPlugins.recreateFromXml (*xml);
    }

    sendChangeMessage();
}
