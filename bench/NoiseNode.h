/*
 * Each node owns its WhiteNoise, and processSum lets it write straight into the context's
 * channels, for as many frames as the context asks for.
 */
#pragma once

#include "SummingNode.h"
#include "WhiteNoise.h"

//==============================================================================
/** The benchmark's input: stereo noise. */
class NoiseNode : public graph::test::SummingNode
{
public:
    explicit NoiseNode (std::size_t nodeID) : SummingNode (nodeID, 2) {}

protected:
    void processSum (graph::ProcessContext& context) noexcept override
    {
        noise.fill (context.audio.channels, context.audio.numChannels, context.numFrames);
    }

private:
    WhiteNoise noise;
};
