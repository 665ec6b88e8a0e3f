#include "engine/AudioProcessorNode.h"
#include "engine/ConnectedInputs.h"

namespace AudioEngine
{

AudioProcessorNode::AudioProcessorNode (std::shared_ptr<juce::AudioProcessor> p, int id)
    : ConnectedNode ((std::size_t) id), processor (std::move (p)), nodeId (id)
{
    jassert (processor != nullptr);
    midiBuffer.ensureSize ((size_t) nodeMidiBufferBytes);
}

AudioProcessorNode::~AudioProcessorNode() = default;

graph::NodeProperties AudioProcessorNode::getNodeProperties() const
{
    auto properties = ConnectedNode::getNodeProperties();
    properties.numberOfChannels = juce::jmax (processor->getTotalNumInputChannels(),
                                              processor->getTotalNumOutputChannels());
    // The graph gives a node output channels only when it says it has audio; a source such as the
    // hardware input has no audio inputs but must still get its channels.
    properties.hasAudio = properties.numberOfChannels > 0;
    properties.hasMidi = true;
    properties.nodeID = (std::size_t) nodeId;
    return properties;
}

// Audio or worker thread: no locks, and no allocation unless the processor has more than 31 channels
// or adds more MIDI than the reserved space holds.
void AudioProcessorNode::process (graph::ProcessContext& context) noexcept
{
    addConnectedInputs (*this, context);

    midiBuffer.clear();

    for (const auto& message : context.midi)
        midiBuffer.addEvent (context.midi.getData (message), message.getNumBytes(), 0);

    // The framework's buffer wants a channel list even when there are no channels.
    static float* const noChannels[] = { nullptr };
    juce::AudioBuffer<float> buffer (context.audio.numChannels > 0 ? context.audio.channels : noChannels,
                                     context.audio.numChannels, context.numFrames);

    // Called directly: processors guard their own state (chains take try-locks).
    processor->processBlock (buffer, midiBuffer);

    context.midi.clear();

    // What does not fit in the node's output (more messages, or more system exclusive bytes, than it
    // keeps for one block) is dropped.
    for (const auto metadata : midiBuffer)
        context.midi.add (metadata.samplePosition, metadata.data, metadata.numBytes);
}

} // namespace AudioEngine
