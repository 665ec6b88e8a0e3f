#pragma once

#include "engine/graph/ConnectedNode.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace AudioEngine
{

/**
    The root of every built graph, in the place of the hardware output (node 2): it sums everything
    connected to the hardware output into its own channels, which the processing graph hands to the
    device. It also waits for every node whose output goes nowhere, so that each node is processed
    every block even when nothing it makes reaches the hardware.
*/
class MasterNode  : public graph::ConnectedNode
{
public:
    explicit MasterNode (int numChannels);
    ~MasterNode() override;

    /** A node to wait for without taking audio from it. */
    void addExtraDependency (std::shared_ptr<graph::Node>);

    void getDirectInputNodes (std::vector<graph::Node*>&) const override;
    graph::NodeProperties getNodeProperties() const override;

protected:
    void process (graph::ProcessContext&) noexcept override;

private:
    std::vector<std::shared_ptr<graph::Node>> extraDependencies;
    const int numChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterNode)
};

} // namespace AudioEngine
