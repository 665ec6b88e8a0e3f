#pragma once

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "processors/PluginListFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmora::test
{
    /** The in-tree VST3 test plug-in of this build, found from the program's place in the build tree. */
    inline juce::File findTestPlugin (const juce::String& name)
    {
        for (auto folder = juce::File (VELMORA_EXECUTABLE).getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
            if (auto bundle = folder.getChildFile ("test-plugins/VST3/" + name + ".vst3"); bundle.exists())
                return bundle;

        return {};
    }

    /** Writes the program's known-plug-in list with the test plug-in's types; false (with a failure
        noted) when the bundle gives none. */
    inline bool writeKnownTestPlugin (AppDriver& app, const juce::File& bundle)
    {
        juce::KnownPluginList known;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        known.scanAndAddFile (bundle.getFullPathName(), true, found, format);
        EXPECT_FALSE (found.isEmpty());

        PluginListFile list (app.appSupportFile ("Plugins.xml"));
        return ! found.isEmpty() && list.update ([&] (juce::PropertySet& values)
        {
            values.setValue (PluginListFile::knownPluginListKey, known.createXml().get());
        });
    }
}
