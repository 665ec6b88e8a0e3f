/*
 * Sums the inputs' finished outputs into the context and then calls processSum on the result.
 * Samples are added, not assigned, so the context's audio must start out cleared.
 */
#include "SummingNode.h"

namespace graph::test
{

SummingNode::SummingNode (std::size_t nodeID, int channels)
    : ConnectedNode (nodeID), numChannels (channels)
{
}

NodeProperties SummingNode::getNodeProperties() const
{
    auto properties = ConnectedNode::getNodeProperties();
    properties.hasAudio = true;
    properties.hasMidi = true;
    properties.numberOfChannels = numChannels;
    return properties;
}

void SummingNode::process (ProcessContext& context) noexcept
{
    for (auto& input : getInputs())
    {
        const auto output = input.node->getProcessedOutput();

        if (input.connectsMidi)
            context.midi.mergeFrom (output.midi);

        for (auto& connection : input.channels)
        {
            // Checked for each block and pair: a source channel 5 on a two-channel input is
            // skipped, while the input's other pairs still count.
            if (connection.sourceChannel >= output.audio.numChannels || connection.destChannel >= context.audio.numChannels)
                continue;

            const auto* source = output.audio.getChannel (connection.sourceChannel);
            auto* destination = context.audio.getChannel (connection.destChannel);

            for (int frame = 0; frame < context.numFrames; ++frame)
                destination[frame] += source[frame];
        }
    }

    // Runs even without inputs, so source nodes can produce their signal here.
    processSum (context);
}

} // namespace graph::test
