/*
 * Supplies the channel count, names and colour of the hardware processor behind one router node.
 * The constructor finds that processor by node id, listens to its change messages and copies its
 * buses layout. Stacking asks the processor for its live channel count, while the base class
 * paints from the copied layout, so a change message has to renew both.
 */
#include "ui/views/PatchGirdHWProcessorNode.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"

PatchGirdHWProcessorNode::PatchGirdHWProcessorNode (int id, int nodeSide, AudioCore* core)
    : PatchGridNode (id, nodeSide, core)
{
    jassert (core != nullptr);

    if (auto* node = core->getRouter().getNodeForId (id))
    {
        hardwareProcessor = dynamic_cast<AudioEngine::AudioHardwareProcessor*> (node->processor.get());

        if (hardwareProcessor != nullptr)
            hardwareProcessor->addChangeListener (this);
    }

    updateBusesLayout();
}

PatchGirdHWProcessorNode::~PatchGirdHWProcessorNode()
{
    if (hardwareProcessor != nullptr)
        hardwareProcessor->removeChangeListener (this);
}

juce::String PatchGirdHWProcessorNode::getChannelName (int channel, int, bool)
{
    if (hardwareProcessor == nullptr)
        return {};

    if (nodeId == AudioEngine::Router::hardwareInputNodeId)
        return hardwareProcessor->getHardwareInputName (channel);

    if (nodeId == AudioEngine::Router::hardwareOutputNodeId)
        return hardwareProcessor->getHardwareOutputName (channel);

    return {};
}

juce::Colour PatchGirdHWProcessorNode::getColour()
{
    if (nodeId == AudioEngine::Router::hardwareInputNodeId)
        return juce::Colour (0xff25a7fc);

    if (nodeId == AudioEngine::Router::hardwareOutputNodeId)
        return juce::Colour (0xfffca525);

    return juce::Colours::transparentBlack;
}

int PatchGirdHWProcessorNode::getNumChannels()
{
    if (hardwareProcessor == nullptr)
        return 0;

    // Rows show audio that leaves the processor, so they count its outputs, and columns count its
    // inputs. Eight outputs make a row node of 8 cells, 200 pixels high.
    return side == patchGridSources ? hardwareProcessor->getTotalNumOutputChannels()
                                    : hardwareProcessor->getTotalNumInputChannels();
}

void PatchGirdHWProcessorNode::updateBusesLayout()
{
    if (hardwareProcessor != nullptr)
        busesLayout = hardwareProcessor->getBusesLayout();
}

void PatchGirdHWProcessorNode::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The copy is renewed along with the stacking, so the next paint draws as many labels as the
    // node has cells.
    updateBusesLayout();
    layOutParent();
    repaint();
}
