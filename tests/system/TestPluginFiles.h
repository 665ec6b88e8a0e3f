#pragma once

#include "processors/PluginListFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmora::test
{

/** The in-tree test plug-ins of this build, for the program under test to know and load. */
struct TestPluginFiles
{
    /** The VST3 bundle of the named test plug-in, found from the program's place in the build tree;
        a file that does not exist when it was not built. */
    static juce::File find (const juce::String& name)
    {
        for (auto folder = juce::File (VELMORA_EXECUTABLE).getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
            if (auto bundle = folder.getChildFile ("test-plugins/VST3/" + name + ".vst3"); bundle.exists())
                return bundle;

        return {};
    }

    /** Writes a "Plugins.xml" whose known list holds the bundle's plug-in; false when it has none. */
    static bool writeKnownList (const juce::File& pluginsXml, const juce::File& bundle)
    {
        juce::KnownPluginList known;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        known.scanAndAddFile (bundle.getFullPathName(), true, found, format);

        if (found.isEmpty())
            return false;

        PluginListFile list (pluginsXml);
        return list.update ([&] (juce::PropertySet& values)
        {
            values.setValue (PluginListFile::knownPluginListKey, known.createXml().get());
        });
    }

    /** Command arguments from key-value pairs. */
    static juce::var args (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* object = new juce::DynamicObject();

        for (auto& [key, value] : values)
            object->setProperty (key, value);

        return juce::var (object);
    }
};

} // namespace velmora::test
