#pragma once

#include "engine/graph/ConnectedNode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace AudioEngine
{

/** The room a MIDI message of that many bytes takes in a juce::MidiBuffer, which keeps a position and
    a size with each message. */
constexpr int getMidiBufferSpace (int numBytes) noexcept
{
    return numBytes + (int) (sizeof (juce::int32) + sizeof (juce::uint16));
}

/** What a node's MIDI buffer holds without growing: the graph's whole list of short messages and
    the bytes of its longer ones. A processor that adds more in one block makes the audio thread
    allocate. */
constexpr int nodeMidiBufferBytes = graph::Node::midiCapacity * getMidiBufferSpace (3) + graph::Node::midiStoreBytes;

/**
    One router node's processor as a node of the real-time graph. The node sums its inputs into its
    own output buffer and lets the processor work on that buffer in place, so the processor's inputs
    are its first channels and what it leaves in its first output channels is the node's output.

    The node holds a share of the processor, which therefore outlives its removal from the router for
    as long as a graph that wraps it exists. Created only by the graph build.
*/
class AudioProcessorNode  : public graph::ConnectedNode
{
public:
    AudioProcessorNode (std::shared_ptr<juce::AudioProcessor>, int nodeId);
    ~AudioProcessorNode() override;

    int getNodeId() const noexcept                      { return nodeId; }
    juce::AudioProcessor& getProcessor() const noexcept { return *processor; }

    /** As many channels as the processor has inputs or outputs, whichever is more, and always MIDI. */
    graph::NodeProperties getNodeProperties() const override;

    /** Set by the graph build when something other than the listen bus takes this node's output. */
    bool hasOutputs = false;

protected:
    void process (graph::ProcessContext&) noexcept override;

private:
    const std::shared_ptr<juce::AudioProcessor> processor;
    const int nodeId;
    juce::MidiBuffer midiBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorNode)
};

} // namespace AudioEngine
