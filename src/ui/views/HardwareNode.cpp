/*
 * Shows a router node as a box and, if that node is the hardware input or output, rebuilds its
 * pins whenever the processor sends a change message.
 */
#include "ui/views/HardwareNode.h"

#include "engine/Router.h"

HardwareNode::HardwareNode (int id, AudioEngine::Router& r, GraphView& g)
    : NodeBase (id, r, g)
{
    // Nodes 1 and 2 change their channel counts with the audio device.
    for (auto* hw : { r.getHardwareInput().get(), r.getHardwareOutput().get() })
        if (hw != nullptr && processor == hw)
            hardware = hw;

    if (hardware != nullptr)
        hardware->addChangeListener (this);
}

HardwareNode::~HardwareNode()
{
    if (hardware != nullptr)
        hardware->removeChangeListener (this);
}

void HardwareNode::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updatePins();
}
