#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    A plug-in instance that the program implements itself instead of loading it from a plug-in file,
    such as the placeholder of a missing plug-in. Containers host it like any other instance.
*/
class InternalPlugin  : public juce::AudioPluginInstance
{
public:
    using juce::AudioPluginInstance::AudioPluginInstance;
};
