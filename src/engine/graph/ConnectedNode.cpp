/*
 * Builds the list of a node's inputs, with one entry for each input node whatever it carries. Both
 * add methods first look for an entry to extend, and walk the graph for a cycle only before making
 * a new one: an existing entry has already passed that walk. The node's direct inputs and its
 * properties are derived from the same list on request.
 */
#include "engine/graph/ConnectedNode.h"

#include "engine/graph/GraphWalk.h"

#include <algorithm>

namespace graph
{

ConnectedNode::ConnectedNode (std::size_t id) : nodeID (id) {}

bool ConnectedNode::addAudioConnection (std::shared_ptr<Node> input, ChannelConnection connection)
{
    if (input == nullptr || connection.sourceChannel < 0 || connection.destChannel < 0)
        return false;

    if (auto* existing = findInput (*input))
    {
        if (std::find (existing->channels.begin(), existing->channels.end(), connection) != existing->channels.end())
            return false;

        existing->channels.push_back (connection);
        return true;
    }

    if (! canTakeInputFrom (*input))
        return false;

    inputs.push_back ({ std::move (input), false, { connection } });
    return true;
}

bool ConnectedNode::addMidiConnection (std::shared_ptr<Node> input)
{
    if (input == nullptr)
        return false;

    if (auto* existing = findInput (*input))
    {
        if (existing->connectsMidi)
            return false;

        existing->connectsMidi = true;
        return true;
    }

    if (! canTakeInputFrom (*input))
        return false;

    inputs.push_back ({ std::move (input), true, {} });
    return true;
}

// Appends without clearing, which GraphWalk relies on: it gathers the inputs of several nodes in
// one vector.
void ConnectedNode::getDirectInputNodes (std::vector<Node*>& result) const
{
    for (auto& input : inputs)
        result.push_back (input.node.get());
}

NodeProperties ConnectedNode::getNodeProperties() const
{
    NodeProperties properties;
    properties.nodeID = nodeID;

    for (auto& input : inputs)
    {
        properties.hasMidi = properties.hasMidi || input.connectsMidi;

        for (auto& connection : input.channels)
        {
            properties.hasAudio = true;
            // Pairs into channels 0 and 3 give 4 channels, even though nothing feeds 1 and 2.
            properties.numberOfChannels = std::max (properties.numberOfChannels, connection.destChannel + 1);
        }
    }

    return properties;
}

NodeInput* ConnectedNode::findInput (const Node& node) noexcept
{
    auto found = std::find_if (inputs.begin(), inputs.end(),
                               [&node] (const NodeInput& input) { return input.node.get() == &node; });
    // Points into the vector, so it holds only until the next push_back.
    return found != inputs.end() ? &*found : nullptr;
}

// Refuses the node itself too, since the walk counts its start as reached.
bool ConnectedNode::canTakeInputFrom (const Node& node) const
{
    // An input that already depends on this node would close a loop.
    return ! GraphWalk::reachesUpstream (node, *this);
}

} // namespace graph
