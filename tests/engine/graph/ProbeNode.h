#pragma once

#include "SummingNode.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace graph::test
{

//==============================================================================
/**
    A summing node that adds a constant to every channel, sends a few MIDI messages each block and
    records how it was run: how often, whether its inputs were done, whether two threads ran it at
    once, and on which kind of thread it was destroyed.
*/
class ProbeNode : public SummingNode
{
public:
    /** Shared by the probes of one test. */
    struct Log
    {
        std::atomic<int> orderViolations { 0 };
        std::atomic<int> overlaps { 0 };
        std::atomic<int> destroyed { 0 };
        std::atomic<int> destroyedOnAudioThread { 0 };
    };

    ProbeNode (std::size_t nodeID, int numChannels, float addedValue, Log&);
    ~ProbeNode() override;

    /** Set before the node is handed to a player. */
    std::vector<MidiEvent> midiToSend;

    int getNumProcessCalls() const noexcept         { return numProcessCalls.load(); }

protected:
    void processSum (ProcessContext&) noexcept override;

private:
    const float addedValue;
    Log& log;
    std::atomic<int> numProcessCalls { 0 };
    std::atomic<bool> running { false };
};

} // namespace graph::test
