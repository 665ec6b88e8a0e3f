#pragma once

#include "ProbeNode.h"

#include <memory>
#include <vector>

namespace graph::test
{

//==============================================================================
/**
    A random graph of probes in layers: each node of a layer reads one to three nodes of the layer
    before on channel 0, and the root reads every node that nothing else reads. Channel 1 carries only
    the root's own value, so a block's output tells which graph produced it.
*/
struct LayeredGraph
{
    LayeredGraph (unsigned seed, int numLayers, int width, float rootValue, ProbeNode::Log&);

    std::unique_ptr<ProbeNode> root;
    std::vector<ProbeNode*> nodes;      // every node, the root last; owned through root
    float expectedChannel0 = 0;         // in every frame of the root's output
};

} // namespace graph::test
