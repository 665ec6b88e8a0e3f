#pragma once

#include "engine/graph/ConnectedNode.h"

namespace graph::test
{

//==============================================================================
/**
    A connected node with a fixed channel count that sums its inputs (audio by channel pair, MIDI
    merged) into its output and then lets a subclass work on the sum in place.

    Pairs with a source beyond the input's channels or a destination beyond this node's channels add
    nothing. Shared by the graph tests and the graph benchmark.
*/
class SummingNode : public ConnectedNode
{
public:
    SummingNode (std::size_t nodeID, int numChannels);

    NodeProperties getNodeProperties() const override;

protected:
    void process (ProcessContext&) noexcept override;

    /** Called after the inputs were summed into the context's output. */
    virtual void processSum (ProcessContext&) noexcept {}

private:
    const int numChannels;
};

} // namespace graph::test
