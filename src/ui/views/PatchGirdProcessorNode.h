#pragma once

#include "ui/views/PatchGridNode.h"
#include "processors/VmProcessorBase.h"

/**
    A patch grid node of a processor: a chain, a plug-in outside chains or one of the engine's own
    processors. It labels its channels from the processor's name and buses and answers nothing (no
    channels, no colour, empty labels) once the processor is gone. A double-click opens the
    processor's rename dialog.
*/
class PatchGirdProcessorNode  : public PatchGridNode
{
public:
    /** Registers with the router node's processor with this id when there is one. */
    PatchGirdProcessorNode (int nodeId, int side, AudioCore* audioCore);
    ~PatchGirdProcessorNode() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;

    VmProcessorBase* getProcessor() override                { return processor.get(); }
    juce::String getChannelName (int channel, int busIndex, bool isInput) override;
    juce::Colour getColour() override;
    int getNumChannels() override;

    /** The processor's name and, after the first bus, the bus name; then " L" and " R" on the two
        channels of a stereo bus (not after a text that ends in that letter, nor " R" after one ending
        in L), or the two-digit channel number on a wider bus. */
    static juce::String makeChannelName (VmProcessorBase& processor, int channel, int busIndex, bool isInput);

private:
    juce::WeakReference<VmProcessorBase> processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGirdProcessorNode)
};
