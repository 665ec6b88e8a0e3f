#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

class GraphProcessor;
class VmProcessorBase;

/**
    What a backup does with the values of a "Transport", "ProcessorState" or "PluginParams" message.

    Every value is read through MirroredValue: a property that is missing is left as it is on the
    backup rather than applied as 0, numbers are clamped to what the model takes, and a value that
    is not a finite number is not applied. The time signature is taken only together with a tempo
    above 0, as the transport takes both at once. A parameter block is applied only as far as the
    message's count, the block's whole floats and the plug-in's parameters all reach.

    Message thread.
*/
class MirroredStateApplier
{
public:
    /** Gains travel linear and are set as sent, within what a float holds. */
    static constexpr double maxGain = std::numeric_limits<float>::max();
    /** Any finite tempo, as the transport takes it. */
    static constexpr double maxTempo = std::numeric_limits<double>::max();

    static void applyTransport (const juce::ValueTree& payload, GraphProcessor& transport);
    static void applyProcessorState (const juce::ValueTree& payload, VmProcessorBase& processor);

    /** Returns how many parameters were set. */
    static int applyPluginParams (const juce::ValueTree& payload, juce::AudioProcessor& instance);
};
