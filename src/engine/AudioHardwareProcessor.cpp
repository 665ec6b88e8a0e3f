/*
 * Presents the audio core's device channels as the input or output processor of the graph. Names
 * and counts are read from the core at each call, so the core must outlive this object.
 */
#include "engine/AudioHardwareProcessor.h"
#include "engine/AudioCore.h"

namespace AudioEngine
{

AudioHardwareProcessor::AudioHardwareProcessor (AudioCore& core, int type)
    : AudioGraphIOProcessor (type),
      audioCore (core),
      hardwareType (type)
{
    // The same number also goes to the base class as its IO type, which fits because hardwareInput
    // and hardwareOutput share the values 0 and 1 with audioInput and audioOutput.
    jassert (type == hardwareInput || type == hardwareOutput);
}

AudioHardwareProcessor::~AudioHardwareProcessor() = default;

juce::String AudioHardwareProcessor::getHardwareInputName (int channel) const
{
    return hardwareType == hardwareInput ? audioCore.inputChannelNames[channel] : juce::String (channel);
}

juce::String AudioHardwareProcessor::getHardwareOutputName (int channel) const
{
    return hardwareType == hardwareOutput ? audioCore.outputChannelNames[channel] : juce::String (channel);
}

void AudioHardwareProcessor::numChannelsChanged()
{
    sendChangeMessage();
}

void AudioHardwareProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = getName();
    // Both ids are the hash of the name, so changing the text in getName() changes them too.
    description.uniqueId = description.deprecatedUid = description.name.hashCode();
    description.category = "I/O devices";
    description.pluginFormatName = "Internal";
    description.manufacturerName = "Tarnwick";
    description.version = "1.0";
    description.isInstrument = false;

    // Only the side that faces the graph carries the device's channels.
    if (hardwareType == hardwareOutput)
        description.numInputChannels = audioCore.getNumOutputChannels();
    else
        description.numOutputChannels = audioCore.getNumInputChannels();
}

} // namespace AudioEngine
