#pragma once

#include "app/DataModule.h"
#include "processors/PluginTypeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace processortest
{
    /** The folder of the in-tree test plug-ins (target velmora_test_plugins), beside the build's tests
        folder; it does not exist when they were not built. */
    inline juce::File getTestPluginsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getParentDirectory().getParentDirectory().getChildFile ("test-plugins");
    }

    /** Makes an in-tree VST3 test plug-in (e.g. "VelmoraTestGain") a known type of the data module and
        returns its description; null when it was not built. */
    inline std::unique_ptr<juce::PluginDescription> addKnownTestPlugin (DataModule& dataModule, const juce::String& name)
    {
        const auto bundle = getTestPluginsFolder().getChildFile ("VST3").getChildFile (name + ".vst3");

        if (! bundle.exists())
            return {};

        auto& types = dataModule.getPluginTypeManager();

        for (auto* format : types.getFormatManager().getFormats())
        {
            if (format->getName() != "VST3")
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            types.getKnownPlugins().scanAndAddFile (bundle.getFullPathName(), true, found, *format);

            if (! found.isEmpty())
                return std::make_unique<juce::PluginDescription> (*found.getFirst());
        }

        return {};
    }
}
