/*
 * Writes the current level as a constant signal and changes it at the sample position of each MIDI
 * event, so a block is filled in stretches between events. The level outlives the block, which
 * lets a held note sound on through blocks without MIDI.
 */
#include "NoteLevelPlugin.h"

NoteLevelPlugin::NoteLevelPlugin()
    : TestPlugin (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo()))
{
}

bool NoteLevelPlugin::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainInputChannelSet().isDisabled()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void NoteLevelPlugin::prepareToPlay (double, int)
{
    reset();
}

void NoteLevelPlugin::reset()
{
    level = 0.0f;
}

// Audio thread: no locks, allocations or waits.
void NoteLevelPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    int start = 0;

    auto fillUpTo = [&] (int end)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch, start), level, end - start);

        start = end;
    };

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // The stretch before the event gets the old level, so this precedes the change. The clamp
        // keeps a stretch from running backwards or past the block's end.
        fillUpTo (juce::jlimit (start, buffer.getNumSamples(), metadata.samplePosition));

        if (message.isNoteOn())
            level = message.getFloatVelocity();
        else if (message.isNoteOff() || message.isAllNotesOff())
            level = 0.0f;
    }

    fillUpTo (buffer.getNumSamples());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NoteLevelPlugin();
}
