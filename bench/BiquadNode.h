/*
 * Filters the summed audio in place, with coefficients computed for the graph's sample rate when
 * playback is prepared.
 */
#pragma once

#include "BiquadFilter.h"
#include "SummingNode.h"

//==============================================================================
/** Sums its inputs and low-pass filters them. */
class BiquadNode : public graph::test::SummingNode
{
public:
    explicit BiquadNode (std::size_t nodeID) : SummingNode (nodeID, 2) {}

    void prepareToPlay (const graph::PlaybackInitialisationInfo& info) override
    {
        filter.prepare (info.sampleRate);
    }

protected:
    void processSum (graph::ProcessContext& context) noexcept override
    {
        // The filter takes at most two channels, so further ones would keep their plain sum.
        filter.process (context.audio.channels, context.audio.numChannels, context.numFrames);
    }

private:
    BiquadFilter filter;
};
