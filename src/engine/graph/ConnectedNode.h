#pragma once

#include "engine/graph/Node.h"

#include <memory>
#include <vector>

namespace graph
{

/** An audio connection from one channel of an input node to one channel of the node reading it. */
struct ChannelConnection
{
    int sourceChannel = 0;
    int destChannel = 0;

    bool operator== (const ChannelConnection& other) const noexcept
    {
        return sourceChannel == other.sourceChannel && destChannel == other.destChannel;
    }
};

/** One input of a connected node: the node, whether its MIDI is taken, and its channel pairs. */
struct NodeInput
{
    std::shared_ptr<Node> node;
    bool connectsMidi = false;
    std::vector<ChannelConnection> channels;
};

//==============================================================================
/**
    A node whose inputs are made by connecting other nodes to it, channel pair by channel pair for
    audio and as a whole for MIDI.

    The node keeps its inputs alive. It refuses a channel pair that is already there, a second MIDI
    connection from the same node, negative channels, and any connection that would make the node
    depend on itself. Pairs beyond a node's channel count are kept: channel counts are only settled
    when a graph is prepared, so a subclass skips such pairs when it sums its inputs.

    Subclasses read the inputs (in the order they were first connected) and sum them themselves.
*/
class ConnectedNode : public Node
{
public:
    explicit ConnectedNode (std::size_t nodeID = 0);

    /** Adds an audio connection from the input's source channel to this node's destination channel. */
    bool addAudioConnection (std::shared_ptr<Node> input, ChannelConnection);

    /** Takes the input's MIDI output; an input already connected for audio gets its MIDI flag set. */
    bool addMidiConnection (std::shared_ptr<Node> input);

    const std::vector<NodeInput>& getInputs() const noexcept        { return inputs; }

    //==============================================================================
    void getDirectInputNodes (std::vector<Node*>&) const override;

    /** Has audio when any channel pair is connected, MIDI when any input is connected for MIDI, as
        many channels as the highest destination channel needs, no latency, and the node's id.
    */
    NodeProperties getNodeProperties() const override;

private:
    NodeInput* findInput (const Node&) noexcept;
    bool canTakeInputFrom (const Node&) const;

    std::size_t nodeID;
    std::vector<NodeInput> inputs;
};

} // namespace graph
