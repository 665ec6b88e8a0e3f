/*
 * Delays the input through a circular buffer that holds the last latencySamples samples of each
 * channel, and scales what comes out. prepareToPlay sizes and clears that buffer, so it has to run
 * before blocks are played; delayPosition carries the place in it from one block to the next.
 */
#include "GainDelayPlugin.h"

GainDelayPlugin::GainDelayPlugin()
    : TestPlugin (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                   .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    gain = addGainParameter (1.0f);
    invert = new juce::AudioParameterBool (juce::ParameterID { "invert", 1 }, "Invert", false);
    addParameter (invert);
    setLatencySamples (latencySamples);
}

bool GainDelayPlugin::isBusesLayoutSupported (const BusesLayout& layout) const
{
    auto in = layout.getMainInputChannelSet();
    return in == layout.getMainOutputChannelSet()
        && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void GainDelayPlugin::prepareToPlay (double, int)
{
    delayLine.setSize (getTotalNumOutputChannels(), latencySamples);
    reset();
}

void GainDelayPlugin::reset()
{
    delayLine.clear();
    delayPosition = 0;
}

// Audio thread: no locks, allocations or waits.
void GainDelayPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Read once, so a parameter change takes effect at a block's start, and on samples already
    // waiting in the delay line.
    const auto factor = invert->get() ? -gain->get() : gain->get();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), delayLine.getNumChannels());
    int position = delayPosition;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        auto* delayed = delayLine.getWritePointer (ch);
        // Every channel starts from the same slot; delayPosition moves on only after the last one.
        // From 90, a 64-sample block ends at 154 % 100 = 54.
        position = delayPosition;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto in = samples[i];
            samples[i] = delayed[position] * factor;
            delayed[position] = in;
            position = (position + 1) % latencySamples;
        }
    }

    delayPosition = position;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainDelayPlugin();
}
