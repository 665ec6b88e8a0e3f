#pragma once

#include "engine/ProcessorWithoutExtras.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace AudioEngine
{

/**
    Stands for one side of the audio interface inside the router, so that connections, patches and
    views treat the hardware like any other processor. Only the audio input side processes: it hands
    the device's input channels of the current block to whatever is connected to it.
*/
class AudioGraphIOProcessor  : public ProcessorWithoutExtras<juce::AudioPluginInstance>
{
public:
    enum IOType
    {
        audioInput = 0,
        audioOutput = 1,
        midiInput = 2,
        midiOutput = 3
    };

    explicit AudioGraphIOProcessor (int ioType);
    ~AudioGraphIOProcessor() override;

    int getIOType() const noexcept { return ioType; }

    /** The device buffer of the current block; set by the processing graph before the block runs. */
    void setDeviceBuffer (juce::AudioBuffer<float>* buffer) noexcept { deviceBuffer = buffer; }

    const juce::String getName() const override;
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool acceptsMidi() const override { return ioType == midiOutput; }
    bool producesMidi() const override { return ioType == midiInput; }
    void fillInPluginDescription (juce::PluginDescription&) const override {}

private:
    juce::AudioBuffer<float>* deviceBuffer = nullptr;
    const int ioType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraphIOProcessor)
};

} // namespace AudioEngine
