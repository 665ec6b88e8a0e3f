#pragma once

#include "engine/EngineProcessor.h"

/**
    The listen bus: plays a copy of the listened processor's output on its two outputs, for pre-fade
    listening somewhere other than the processor's own destination.

    Listened processors push copies of their output through a 3-slot lock-free queue (at most 2 wait)
    on the worker thread that processes them; the bus plays one queued copy per block on the thread
    that processes it. Several processors can be listened to at once (solo in place, controllers,
    snapshots), each on its own worker, so a push first takes the writer's place: a block that cannot
    take it is dropped, as is a block that finds the queue full.
*/
class ListenProcessor  : public EngineProcessor
{
public:
    static constexpr int numSlots = 3;

    explicit ListenProcessor (DataModule&);
    ~ListenProcessor() override;

    /** Audio thread: queues a copy of a listened processor's output; never locks or waits, and
        allocates only when the source is larger than a slot. */
    void pushListenBuffer (const juce::AudioBuffer<float>& buffer, int numChannels);

    //==============================================================================
    const juce::String getName() const override             { return "Listen Bus"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** Audio thread: plays the oldest queued copy; no locks, allocation, logging or waiting. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasRoutableAudioInput() override                   { return false; }
    bool hasRoutableAudioOutput() override                  { return true; }
    juce::String getControllableType() override             { return "Listen-Bus-Processor"; }
    juce::String getParameterText (int, float) override     { return {}; }
    juce::String getParameterShortName (int) override       { return "PFL"; }

private:
    static BusesProperties getListenBuses();
    juce::OwnedArray<juce::AudioBuffer<float>> buffers;
    juce::AbstractFifo fifo { numSlots };
    std::atomic<int> sourceChannels { 0 };
    std::atomic<bool> pushInProgress { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListenProcessor)
};
