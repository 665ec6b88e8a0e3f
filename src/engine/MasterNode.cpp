/*
 * Builds the graph's root node from two sets of inputs. getDirectInputNodes reports the connected
 * nodes first and the extra dependencies after them, so the graph sees both as prerequisites. The
 * process step works through addConnectedInputs, and the extras add no sound of their own.
 */
#include "engine/MasterNode.h"
#include "engine/ConnectedInputs.h"
#include "engine/Router.h"

namespace AudioEngine
{

MasterNode::MasterNode (int channels)
    : ConnectedNode ((std::size_t) Router::hardwareOutputNodeId), numChannels (juce::jmax (0, channels))
{
}

MasterNode::~MasterNode() = default;

void MasterNode::addExtraDependency (std::shared_ptr<graph::Node> node)
{
    jassert (node != nullptr);
    extraDependencies.push_back (std::move (node));
}

void MasterNode::getDirectInputNodes (std::vector<graph::Node*>& inputs) const
{
    ConnectedNode::getDirectInputNodes (inputs);

    // The raw pointers stay valid while this node lives, because extraDependencies shares
    // ownership and never drops an entry.
    for (auto& node : extraDependencies)
        inputs.push_back (node.get());
}

graph::NodeProperties MasterNode::getNodeProperties() const
{
    graph::NodeProperties properties;
    properties.hasAudio = true;
    properties.hasMidi = true;
    properties.numberOfChannels = numChannels;
    properties.latencyNumSamples = 0;
    properties.nodeID = (std::size_t) Router::hardwareOutputNodeId;
    return properties;
}

// Audio or worker thread: no locks, no allocation.
void MasterNode::process (graph::ProcessContext& context) noexcept
{
    addConnectedInputs (*this, context);
}

} // namespace AudioEngine
