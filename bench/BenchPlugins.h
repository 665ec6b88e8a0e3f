#pragma once

#include "app/DataModule.h"
#include "processors/PluginTypeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

/** Makes the in-tree VST3 gain test plug-in a known type of the data module and returns it; null, after
    saying so, when it is not built. */
inline std::unique_ptr<juce::PluginDescription> findGainPlugin (DataModule& dataModule)
{
    const auto bundle = juce::File (VELMORA_TEST_PLUGINS_DIR).getChildFile ("VST3/VelmoraTestGain.vst3");
    auto& types = dataModule.getPluginTypeManager();

    for (auto* format : types.getFormatManager().getFormats())
    {
        juce::OwnedArray<juce::PluginDescription> found;

        if (format->getName() == "VST3"
             && types.getKnownPlugins().scanAndAddFile (bundle.getFullPathName(), true, found, *format)
             && ! found.isEmpty())
            return std::make_unique<juce::PluginDescription> (*found.getFirst());
    }

    std::printf ("The test plug-in is not built in %s\n", VELMORA_TEST_PLUGINS_DIR);
    return {};
}
