#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace AudioEngine
{

/**
    One node of the router: an id and the processor behind it. The processor pointer shares ownership
    with the object that owns the processor (a chain, a plug-in container, a MIDI device, an engine
    processor), so that object lives at least as long as the node.
*/
class Node  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Node>;

    Node (int nodeId, std::shared_ptr<juce::AudioProcessor> processor);
    ~Node() override;

    const int nodeId;
    const std::shared_ptr<juce::AudioProcessor> processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
};

} // namespace AudioEngine
