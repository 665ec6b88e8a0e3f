/*
 * Adds a probe's constant and MIDI to the summed inputs and counts misuse in the shared log, which
 * must outlive the probes.
 */
#include "ProbeNode.h"

#include "AllocationCounter.h"

namespace graph::test
{

ProbeNode::ProbeNode (std::size_t nodeID, int numChannels, float value, Log& sharedLog)
    : SummingNode (nodeID, numChannels), addedValue (value), log (sharedLog)
{
}

ProbeNode::~ProbeNode()
{
    log.destroyed.fetch_add (1);

    if (AllocationCounter::isAudioThread())
        log.destroyedOnAudioThread.fetch_add (1);
}

void ProbeNode::processSum (ProcessContext& context) noexcept
{
    // exchange returns the previous value, so true means another call has not yet reached the
    // store at the end.
    if (running.exchange (true))
        log.overlaps.fetch_add (1);

    // A player must finish every input before it runs this node.
    for (auto& input : getInputs())
        if (! input.node->hasProcessed())
            log.orderViolations.fetch_add (1);

    for (int channel = 0; channel < context.audio.numChannels; ++channel)
        for (int frame = 0; frame < context.numFrames; ++frame)
            context.audio.getChannel (channel)[frame] += addedValue;

    for (auto& message : midiToSend)
        context.midi.add (message);

    numProcessCalls.fetch_add (1);
    running.store (false);
}

} // namespace graph::test
