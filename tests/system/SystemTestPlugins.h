#pragma once

#include "processors/PluginListFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmora::test
{
    /** The in-tree VST3 test plug-in of this build, found from the program's place in the build tree;
        a file that does not exist when it was not built. */
    inline juce::File findTestPlugin (const juce::String& name)
    {
        for (auto folder = juce::File (VELMORA_EXECUTABLE).getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
            if (auto bundle = folder.getChildFile ("test-plugins/VST3/" + name + ".vst3"); bundle.exists())
                return bundle;

        return {};
    }

    /** Writes a "Plugins.xml" whose known list holds the bundles' plug-in types; false when a bundle
        has none or the list could not be written. */
    inline bool writeKnownPluginList (const juce::File& pluginsXml, const juce::Array<juce::File>& bundles)
    {
        juce::KnownPluginList known;
        juce::VST3PluginFormat format;

        for (auto& bundle : bundles)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            known.scanAndAddFile (bundle.getFullPathName(), true, found, format);

            if (found.isEmpty())
                return false;
        }

        return PluginListFile (pluginsXml).update ([&] (juce::PropertySet& values)
        {
            values.setValue (PluginListFile::knownPluginListKey, known.createXml().get());
        });
    }

    /** Writes a "Plugins.xml" whose known list holds the installed LV2 plug-ins of these URIs and the
        VST3 bundles' plug-in types; false when one is missing or the list could not be written. */
    inline bool writeKnownPluginList (const juce::File& pluginsXml, const juce::StringArray& lv2Uris,
                                      const juce::Array<juce::File>& vst3Bundles)
    {
        juce::KnownPluginList known;
        juce::LV2PluginFormat lv2;
        juce::VST3PluginFormat vst3;
        const auto add = [&] (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            known.scanAndAddFile (fileOrIdentifier, true, found, format);
            return ! found.isEmpty();
        };

        for (auto& uri : lv2Uris)
            if (! add (uri, lv2))
                return false;

        for (auto& bundle : vst3Bundles)
            if (! add (bundle.getFullPathName(), vst3))
                return false;

        return PluginListFile (pluginsXml).update ([&] (juce::PropertySet& values)
        {
            values.setValue (PluginListFile::knownPluginListKey, known.createXml().get());
        });
    }

    inline bool writeKnownPluginList (const juce::File& pluginsXml, const juce::File& bundle)
    {
        return writeKnownPluginList (pluginsXml, juce::Array<juce::File> { bundle });
    }

    /** Writes a "Plugins.xml" whose known plug-ins are the named in-tree test plug-in; false when it was
        not built or could not be described. */
    inline bool storeKnownTestPlugin (const juce::File& pluginsXml, const juce::String& name)
    {
        const auto bundle = findTestPlugin (name);
        return bundle.exists() && writeKnownPluginList (pluginsXml, bundle);
    }

    /** The arguments of a test-connection command. */
    inline juce::var args (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* object = new juce::DynamicObject();

        for (auto& [key, value] : values)
            object->setProperty (key, value);

        return juce::var (object);
    }
}
