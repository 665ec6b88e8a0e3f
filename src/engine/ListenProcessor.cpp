#include "engine/ListenProcessor.h"

juce::AudioProcessor::BusesProperties ListenProcessor::getListenBuses()
{
    return BusesProperties()
               .withInput ("Input", juce::AudioChannelSet::stereo(), true)
               .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ListenProcessor::ListenProcessor (DataModule& dm)
    : EngineProcessor (dm, getListenBuses())
{
    for (int i = 0; i < numSlots; ++i)
        buffers.add (new juce::AudioBuffer<float>());
}

ListenProcessor::~ListenProcessor() = default;

void ListenProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    EngineProcessor::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);

    // Stereo sources at the device block size then never allocate on the audio thread.
    for (auto* slot : buffers)
        if (slot->getNumChannels() < 2 || slot->getNumSamples() < maximumExpectedSamplesPerBlock)
            slot->setSize (juce::jmax (2, slot->getNumChannels()),
                           juce::jmax (maximumExpectedSamplesPerBlock, slot->getNumSamples()),
                           false, true, true);
}

void ListenProcessor::pushListenBuffer (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    // Audio thread. The queue takes one writer at a time: whoever finds it taken drops its block.
    if (pushInProgress.exchange (true, std::memory_order_acquire))
        return;

    {
        // The write position moves on when the scope ends, still inside the writer's place.
        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
            buffers.getUnchecked (scope.startIndex1)->makeCopyOf (buffer, true);
    }

    sourceChannels = numChannels;
    pushInProgress.store (false, std::memory_order_release);
}

void ListenProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread: whatever reached the bus's inputs is discarded; only the queued copy is heard.
    buffer.clear();

    const auto scope = fifo.read (1);

    if (scope.blockSize1 == 0)
        return;

    auto& slot = *buffers.getUnchecked (scope.startIndex1);
    const auto n = juce::jmin (slot.getNumSamples(), buffer.getNumSamples());

    if (! slot.hasBeenCleared() && slot.getNumChannels() > 0 && buffer.getNumChannels() > 0)
    {
        buffer.addFrom (0, 0, slot, 0, 0, n);

        if (buffer.getNumChannels() > 1)
        {
            const auto stereoSource = sourceChannels.load() > 1 && slot.getNumChannels() > 1;
            buffer.addFrom (1, 0, slot, stereoSource ? 1 : 0, 0, n);
        }
    }

    slot.clear();
}
