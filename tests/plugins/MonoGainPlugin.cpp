/*
 * Scales a mono signal in place by one gain factor, which is read once per block and so stays
 * constant within it.
 */
#include "MonoGainPlugin.h"

MonoGainPlugin::MonoGainPlugin()
    : TestPlugin (BusesProperties().withInput ("Input", juce::AudioChannelSet::mono())
                                   .withOutput ("Output", juce::AudioChannelSet::mono()))
{
    // The processor owns the parameter once it is added; the pointer kept here is only for reading
    // it in processBlock.
    gain = addGainParameter (0.5f);
}

bool MonoGainPlugin::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::mono()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::mono();
}

// Audio thread: no locks, allocations or waits.
void MonoGainPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.applyGain (gain->get());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MonoGainPlugin();
}
