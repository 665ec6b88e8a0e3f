/*
 * Adds a second input bus to the main signal in place. The host hands over one buffer with the
 * channels of all buses, and the main output shares its first channels with the main input, so a
 * block without an enabled side-chain passes through by returning early.
 */
#include "SidechainPlugin.h"

SidechainPlugin::SidechainPlugin()
    : TestPlugin (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                   .withOutput ("Output", juce::AudioChannelSet::stereo())
                                   .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true))
{
}

bool SidechainPlugin::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto sidechain = layout.getChannelSet (true, 1);

    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() || sidechain == juce::AudioChannelSet::stereo());
}

// Audio thread: no locks, allocations or waits.
void SidechainPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    auto* sidechainBus = getBus (true, 1);

    if (sidechainBus == nullptr || ! sidechainBus->isEnabled())
        return;

    // These refer to the channels inside buffer and copy no audio.
    const auto main = getBusBuffer (buffer, true, 0);
    const auto sidechain = getBusBuffer (buffer, true, 1);

    // A mono side-chain feeds both sides: for channel 1, jmin (1, 0) picks its channel 0 again.
    for (int channel = 0; channel < main.getNumChannels(); ++channel)
        buffer.addFrom (channel, 0, sidechain, juce::jmin (channel, sidechain.getNumChannels() - 1), 0, buffer.getNumSamples());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SidechainPlugin();
}
