#pragma once

#include "processors/PluginContainer.h"
#include "processors/PluginSettingsContainer.h"
#include "app/ProjectIDs.h"

#include <memory>

namespace containertest
{
    constexpr double sampleRate = 48000.0;

    /** Runs one block of the given constant input through the container and returns its output. */
    inline juce::AudioBuffer<float> processConstant (PluginContainer& container, float input, int numSamples,
                                                     juce::MidiBuffer& midi)
    {
        const auto numChannels = juce::jmax (container.getTotalNumInputChannels(), container.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch < container.getTotalNumInputChannels() ? input : 0.0f,
                                               numSamples);

        container.processBlock (buffer, midi);
        return buffer;
    }

    inline juce::AudioBuffer<float> processConstant (PluginContainer& container, float input, int numSamples)
    {
        juce::MidiBuffer midi;
        return processConstant (container, input, numSamples, midi);
    }

    /** The container's "Plugin" element, as a project writes it. */
    inline juce::ValueTree writeElement (PluginContainer& container)
    {
        juce::ValueTree element (ProjectIDs::plugin);
        container.writeToValueTree (element);
        return element;
    }

    /** Reads a "Plugin" element into the container, identity included, as a project load does. */
    inline void restoreElement (PluginContainer& container, const juce::ValueTree& element)
    {
        PluginSettingsContainer settings;
        settings.readPluginFromValueTree (element);
        settings.restoreToProcessor (container, true);
    }

    /** The state chunk stored in a "Plugin" element. */
    inline juce::MemoryBlock getStoredChunk (const juce::ValueTree& element)
    {
        const auto snapshot = element.getChildWithName (ProjectIDs::plugin).getChildWithName ("PluginSnapshot");

        if (auto* block = snapshot["chunkData"].getBinaryData())
            return *block;

        return {};
    }
}
