#pragma once

#include "engine/AudioGraphIOProcessor.h"

class AudioCore;

namespace AudioEngine
{

/**
    The hardware input (node 1) or hardware output (node 2) of the router. The input side has one
    output channel per device input, the output side one input channel per device output; the router
    sets these widths whenever the device changes, and views that show the channels listen for the
    change message sent when they do.
*/
class AudioHardwareProcessor  : public AudioGraphIOProcessor,
                                public juce::ChangeBroadcaster
{
public:
    enum HardwareType
    {
        hardwareInput = 0,
        hardwareOutput = 1
    };

    AudioHardwareProcessor (AudioCore&, int hardwareType);
    ~AudioHardwareProcessor() override;

    int getHardwareType() const noexcept { return hardwareType; }

    /** The name of a device input channel as the audio core lists it (empty past its list); on the
        output side, only the channel's index as text. */
    juce::String getHardwareInputName (int channel) const;

    /** The name of a device output channel as the audio core lists it (empty past its list); on the
        input side, only the channel's index as text. */
    juce::String getHardwareOutputName (int channel) const;

    void numChannelsChanged() override;
    void fillInPluginDescription (juce::PluginDescription&) const override;

private:
    AudioCore& audioCore;
    const int hardwareType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioHardwareProcessor)
};

} // namespace AudioEngine
