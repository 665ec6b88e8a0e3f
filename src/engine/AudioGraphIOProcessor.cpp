/*
 * Copies the device's input channels into the graph's buffer for the audio input type; for the
 * other types a block passes untouched. The device buffer must be set before the block runs, and a
 * null one also leaves the block as it came.
 */
#include "engine/AudioGraphIOProcessor.h"

namespace AudioEngine
{

AudioGraphIOProcessor::AudioGraphIOProcessor (int type)
    : ioType (type)
{
}

AudioGraphIOProcessor::~AudioGraphIOProcessor() = default;

const juce::String AudioGraphIOProcessor::getName() const
{
    switch (ioType)
    {
        case audioInput:  return "Audio Inputs";
        case audioOutput: return "Audio Outputs";
        case midiInput:   return "Midi Inputs";
        case midiOutput:  return "Midi Outputs";
        default:          return {};
    }
}

// Audio thread: never locks, allocates, logs or waits.
void AudioGraphIOProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (ioType != audioInput || deviceBuffer == nullptr)
        return;

    // With 8 channels here and 2 on the device, channels 2 to 7 keep what they held.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), deviceBuffer->getNumChannels());

    for (int channel = numChannels; --channel >= 0;)
    {
        if (deviceBuffer->hasBeenCleared())
        {
            if (! buffer.hasBeenCleared())
                buffer.clear (channel, 0, buffer.getNumSamples());
        }
        else
        {
            buffer.copyFrom (channel, 0, *deviceBuffer, channel, 0, buffer.getNumSamples());
        }
    }
}

} // namespace AudioEngine
