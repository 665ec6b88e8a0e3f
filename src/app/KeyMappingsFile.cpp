#include "app/KeyMappingsFile.h"
#include "app/AppSupportFolder.h"
#include "app/PerUserXmlFile.h"

juce::File KeyMappingsFile::getFile()
{
    return getAppSupportFile ("KeyCommands.xml");
}

void KeyMappingsFile::restore (juce::KeyPressMappingSet& mappings)
{
    // An empty file leaves the default keys, as a missing one does, and is no damage to tell about.
    if (auto xml = PerUserXmlFile::readUnlessEmpty (getFile()))
        mappings.restoreFromXml (*xml);
}

juce::Result KeyMappingsFile::save (const juce::KeyPressMappingSet& mappings)
{
    const auto file = getFile();
    const auto xml = mappings.createXml (true);

    if (xml == nullptr || ! xml->writeTo (file))
        return juce::Result::fail ("The keyboard shortcuts could not be saved to \"" + file.getFullPathName()
                                    + "\". They stay in force until Velmora quits.");

    return juce::Result::ok();
}
