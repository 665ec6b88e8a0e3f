#include "scanner/PluginScanner.h"
#include "processors/PluginListFile.h"

namespace
{
    // JUCE's default VST path lacks the lxvst folders, where Debian's Linux VST plug-ins live.
    const juce::String vstSearchPath ("/usr/lib/vst;/usr/lib/lxvst;/usr/local/lib/vst;/usr/local/lib/lxvst;"
                                      "~/.vst;~/.lxvst");
    const juce::String vst3SearchPath ("~/.vst3;/usr/lib/vst3;/usr/local/lib/vst3");

    const juce::String knownListTag ("KNOWNPLUGINS");
    const juce::String blacklistTag ("BLACKLISTED");
    const juce::Identifier blacklistIdAttribute ("id");
    const juce::Identifier typeFileAttribute ("file");
    const juce::Identifier typeFormatAttribute ("format");

    std::unique_ptr<juce::XmlElement> getXmlOrNew (const juce::PropertySet& properties,
                                                   const juce::String& key, const juce::String& tag)
    {
        auto xml = properties.getXmlValue (key);

        if (xml == nullptr || ! xml->hasTagName (tag))
            xml = std::make_unique<juce::XmlElement> (tag);

        return xml;
    }

    void removeChildren (juce::XmlElement& parent, const std::function<bool (const juce::XmlElement&)>& matches)
    {
        for (auto* child = parent.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();

            if (matches (*child))
                parent.removeChildElement (child, true);

            child = next;
        }
    }

    // Files are named by their file name; LV2 plug-ins, named by URIs, by their URI.
    juce::String getFailedPluginName (const juce::String& fileOrIdentifier)
    {
        return juce::File::isAbsolutePath (fileOrIdentifier)
                   ? juce::File (fileOrIdentifier).getFileNameWithoutExtension()
                   : fileOrIdentifier;
    }
}

PluginScanner::PluginScanner (juce::AudioPluginFormat& f, PluginListFile& l)
    : format (f), listFile (l), record (f.getName())
{
    if (auto xml = listFile.getProperties().getXmlValue (PluginListFile::knownPluginListKey))
        knownAtStart.recreateFromXml (*xml);
}

juce::FileSearchPath PluginScanner::getSearchPath (juce::AudioPluginFormat& f)
{
    if (dynamic_cast<juce::VSTPluginFormat*> (&f) != nullptr)
        return juce::FileSearchPath (vstSearchPath);

    if (dynamic_cast<juce::VST3PluginFormat*> (&f) != nullptr)
        return juce::FileSearchPath (vst3SearchPath);

    return f.getDefaultLocationsToSearch();
}

bool PluginScanner::scan()
{
    auto crashed = record.getInterruptedFile();

    if (crashed.isNotEmpty())
    {
        if (! saveResult (crashed, {}, true) || ! record.markDone (crashed))
            return false;

        knownAtStart.addToBlacklist (crashed);
    }

    for (auto& file : format.searchPathsForPlugins (getSearchPath (format), true, false))
        if (! scanFile (file))
            return false;

    record.clear();
    return true;
}

bool PluginScanner::scanFile (const juce::String& file)
{
    if (record.isDone (file)
         || knownAtStart.getBlacklistedFiles().contains (file)
         || knownAtStart.isListingUpToDate (file, format))
        return true;

    if (! record.begin (file))
        return false;

    juce::OwnedArray<juce::PluginDescription> typesFound;
    format.findAllTypesForFile (typesFound, file);

    return saveResult (file, typesFound, false) && record.markDone (file);
}

bool PluginScanner::saveResult (const juce::String& file,
                                const juce::OwnedArray<juce::PluginDescription>& typesFound,
                                bool crashed)
{
    const auto formatName = format.getName();

    return listFile.update ([&] (juce::PropertySet& properties)
    {
        auto known = getXmlOrNew (properties, PluginListFile::knownPluginListKey, knownListTag);
        auto failed = getXmlOrNew (properties, PluginListFile::failedPluginListKey, PluginListFile::failedListTag);

        removeChildren (*known, [&] (const juce::XmlElement& e)
        {
            return ! e.hasTagName (blacklistTag)
                && e.getStringAttribute (typeFileAttribute) == file
                && e.getStringAttribute (typeFormatAttribute) == formatName;
        });

        removeChildren (*failed, [&] (const juce::XmlElement& e)
        {
            return e.getStringAttribute (PluginListFile::fileAttribute) == file;
        });

        for (auto* type : typesFound)
            known->addChildElement (type->createXml().release());

        if (crashed)
        {
            if (known->getChildByAttribute (blacklistIdAttribute, file) == nullptr)
                known->createNewChildElement (blacklistTag)->setAttribute (blacklistIdAttribute, file);
        }
        else if (typesFound.isEmpty())
        {
            auto* entry = failed->createNewChildElement (PluginListFile::failedPluginTag);
            entry->setAttribute (PluginListFile::nameAttribute, getFailedPluginName (file));
            entry->setAttribute (PluginListFile::fileAttribute, file);
        }

        properties.setValue (PluginListFile::knownPluginListKey, known.get());
        properties.setValue (PluginListFile::failedPluginListKey, failed.get());
    });
}
