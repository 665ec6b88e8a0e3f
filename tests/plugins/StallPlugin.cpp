#include "StallPlugin.h"

#include <csignal>
#include <sys/resource.h>

StallPlugin::StallPlugin()
    : TestPlugin (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                   .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    stall = new juce::AudioParameterBool (juce::ParameterID { "stall", 1 }, "Stall", true);
    addParameter (stall);
    crashOnPrepare = new juce::AudioParameterBool (juce::ParameterID { "crashOnPrepare", 1 }, "Crash On Prepare", false);
    addParameter (crashOnPrepare);
}

bool StallPlugin::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainInputChannelSet() == layout.getMainOutputChannelSet()
        && ! layout.getMainInputChannelSet().isDisabled();
}

void StallPlugin::prepareToPlay (double sampleRate, int)
{
    if (crashOnPrepare->get())
    {
        // A crash on purpose leaves no core file behind wherever the host runs.
        const rlimit noCore {};
        setrlimit (RLIMIT_CORE, &noCore);
        std::raise (SIGSEGV);
    }

    blockRate = sampleRate;
}

// Audio thread. Unlike real processing this waits on purpose: the late block is what the plug-in is for.
void StallPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (stall->get())
        juce::Thread::sleep (juce::jmax (1, juce::roundToInt (3000.0 * buffer.getNumSamples() / blockRate)));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new StallPlugin();
}
