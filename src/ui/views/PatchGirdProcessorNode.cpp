/*
 * Ties one patch grid node to a router processor held by weak reference. The constructor looks the
 * processor up by node id, registers as its listener and takes a first copy of its buses layout;
 * the base class handles later channel and name changes. Names, colour and channel count are read
 * from the processor at the time of asking.
 */
#include "ui/views/PatchGirdProcessorNode.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"

PatchGirdProcessorNode::PatchGirdProcessorNode (int id, int nodeSide, AudioCore* core)
    : PatchGridNode (id, nodeSide, core)
{
    jassert (core != nullptr);

    if (auto* node = core->getRouter().getNodeForId (id))
    {
        if (auto* p = dynamic_cast<VmProcessorBase*> (node->processor.get()))
        {
            processor = p;
            p->addListener (this);
            busesLayout = p->getBusesLayout();
        }
    }
}

PatchGirdProcessorNode::~PatchGirdProcessorNode()
{
    // The processor may have been deleted before this node, and then there is nothing left to
    // unregister from.
    if (auto* p = processor.get())
        p->removeListener (this);
}

void PatchGirdProcessorNode::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* p = processor.get())
        p->showRenameDialog();
}

juce::String PatchGirdProcessorNode::getChannelName (int channel, int busIndex, bool isInput)
{
    if (auto* p = processor.get())
        return makeChannelName (*p, channel, busIndex, isInput);

    return {};
}

juce::String PatchGirdProcessorNode::makeChannelName (VmProcessorBase& p, int channel, int busIndex, bool isInput)
{
    auto text = p.getName();
    auto* bus = p.getBus (isInput, busIndex);

    if (busIndex > 0 && bus != nullptr)
        text << " " << bus->getName();

    // A missing bus counts as width 0 and, like a mono bus, gets no channel suffix.
    const auto width = bus != nullptr ? bus->getNumberOfChannels() : 0;

    // A name that already ends in the channel's letter is not given it twice; one ending in L keeps
    // the bare name on its right channel too.
    if (width == 2)
    {
        // "Bass" gives "Bass L" and "Bass R", while "Cue L" stays as it is on both channels.
        if (channel == 0 && ! text.endsWith ("L"))
            text << " L";
        else if (channel == 1 && ! text.endsWith ("R") && ! text.endsWith ("L"))
            text << " R";
    }
    else if (width >= 3)
    {
        // Channels count from 0 but are shown from 1, so channel 0 reads "01" and channel 11 reads
        // "12".
        text << " " << juce::String (channel + 1).paddedLeft ('0', 2);
    }

    return text;
}

juce::Colour PatchGirdProcessorNode::getColour()
{
    if (auto* p = processor.get())
        return p->getColour();

    return juce::Colours::transparentBlack;
}

int PatchGirdProcessorNode::getNumChannels()
{
    if (auto* p = processor.get())
        return side == patchGridSources ? p->getTotalNumOutputChannels() : p->getTotalNumInputChannels();

    return 0;
}
