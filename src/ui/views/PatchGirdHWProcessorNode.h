#pragma once

#include "ui/views/PatchGridNode.h"
#include "engine/AudioHardwareProcessor.h"

/**
    The patch grid node of the hardware input (node 1, blue, on the source side) or the hardware output
    (node 2, orange, on the destination side). It labels the channels with the user's device channel
    labels and grows or shrinks with the device's channels.
*/
class PatchGirdHWProcessorNode  : public PatchGridNode,
                                  public juce::ChangeListener
{
public:
    PatchGirdHWProcessorNode (int nodeId, int side, AudioCore* audioCore);
    ~PatchGirdHWProcessorNode() override;

    juce::String getChannelName (int channel, int busIndex, bool isInput) override;
    juce::Colour getColour() override;
    int getNumChannels() override;

    /** Re-reads the hardware processor's buses layout (after a device change or a project load). */
    void updateBusesLayout();

    /** The device's channels changed. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    AudioEngine::AudioHardwareProcessor* hardwareProcessor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGirdHWProcessorNode)
};
