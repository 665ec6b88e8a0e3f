/*
 * Adds what a node's inputs have already produced to the audio and MIDI of its process context, so
 * the inputs must be processed before this call.
 */
#include "engine/ConnectedInputs.h"

#include <algorithm>

namespace AudioEngine
{

void addConnectedInputs (const graph::ConnectedNode& node, graph::ProcessContext& context) noexcept
{
    const auto& destination = context.audio;

    for (const auto& input : node.getInputs())
    {
        const auto output = input.node->getProcessedOutput();

        if (input.connectsMidi)
            context.midi.mergeFrom (output.midi);

        for (const auto& pair : input.channels)
        {
            if (pair.sourceChannel < 0 || pair.destChannel < 0
                 || pair.sourceChannel >= output.audio.numChannels || pair.destChannel >= destination.numChannels)
                continue;

            const auto* from = output.audio.getChannel (pair.sourceChannel);
            auto* to = destination.getChannel (pair.destChannel);
            // The shorter block bounds the sum: with 512 frames asked for and 256 in the source,
            // frames 256 to 511 keep what they held.
            const auto numFrames = std::min (context.numFrames, output.audio.numFrames);

            for (int frame = 0; frame < numFrames; ++frame)
                to[frame] += from[frame];
        }
    }
}

} // namespace AudioEngine
