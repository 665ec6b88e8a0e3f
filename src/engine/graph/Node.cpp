/*
 * Gives a node its buffers, runs it for a block and records that its output belongs to that block.
 * attachTo() keeps a pointer to the graph's block counter, processBlock() copies the counter's
 * value into the node after the work, and hasProcessed() compares the two. Marks need no reset
 * between blocks, since they go stale when the counter moves on.
 */
#include "engine/graph/Node.h"

#include <algorithm>
#include <cassert>

namespace graph
{

Node::~Node()
{
    // A node is owned through its graph, which lets go of it only after detaching it.
    assert (owner == nullptr);
}

void Node::getDirectInputNodes (std::vector<Node*>&) const {}

void Node::getInternalNodes (std::vector<Node*>&) const {}

bool Node::isReadyToProcess() const noexcept
{
    // Without inputs this is true at once, so such a node can start a block.
    return std::all_of (directInputs.begin(), directInputs.end(),
                        [] (const Node* input) { return input->hasProcessed(); });
}

std::size_t Node::getAllocatedBytes() const
{
    return audioStorage.capacity() * sizeof (float)
         + (std::size_t) midiOutput.getCapacity() * sizeof (MidiEvent) + (std::size_t) midiOutput.getStoreSize();
}

void Node::processBlock (int numFrames) noexcept
{
    // Audio or worker thread.
    assert (currentBlock != nullptr && numFrames <= numOutputFrames);

    ProcessContext context { numFrames, { channelPointers.data(), (int) channelPointers.size(), numFrames },
                             midiOutput };
    context.audio.clear();
    midiOutput.clear();

    process (context);

    processedFrames = numFrames;
    // Must stay last: the release store pairs with the acquire load in hasProcessed(), so a thread
    // that sees the mark also sees the finished audio, MIDI and processedFrames.
    processedInBlock.store (currentBlock->load (std::memory_order_relaxed), std::memory_order_release);
}

bool Node::hasProcessed() const noexcept
{
    return currentBlock != nullptr
        && processedInBlock.load (std::memory_order_acquire) == currentBlock->load (std::memory_order_acquire);
}

Node::Output Node::getProcessedOutput() const noexcept
{
    return { { channelPointers.data(), (int) channelPointers.size(), processedFrames }, midiOutput };
}

void Node::attachTo (const PreparedGraph& graph, const PlaybackInitialisationInfo& info,
                     const std::atomic<std::uint64_t>& blockCounter, std::vector<Node*> inputs)
{
    assert (owner == nullptr);

    const auto properties = getNodeProperties();
    const auto numChannels = properties.hasAudio ? std::max (0, properties.numberOfChannels) : 0;
    numOutputFrames = std::max (0, info.blockSize);

    // Channels lie end to end: 2 channels of 512 frames take 1024 floats, and channel 1 starts at
    // 512. The pointers are computed afterwards because assign() may move the storage.
    audioStorage.assign ((std::size_t) numChannels * (std::size_t) numOutputFrames, 0.0f);
    channelPointers.resize ((std::size_t) numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        channelPointers[(std::size_t) channel] = audioStorage.data() + (std::size_t) channel * (std::size_t) numOutputFrames;

    midiOutput.allocate (properties.hasMidi ? midiCapacity : 0, properties.hasMidi ? midiStoreBytes : 0);
    processedFrames = 0;

    directInputs = std::move (inputs);
    currentBlock = &blockCounter;
    processedInBlock.store (0, std::memory_order_relaxed);
    owner = &graph;

    prepareToPlay (info);
}

void Node::detachFrom (const PreparedGraph& graph) noexcept
{
    // A graph that doesn't own the node leaves it untouched, so the real owner's set-up survives.
    if (owner != &graph)
        return;

    owner = nullptr;
    currentBlock = nullptr;
    directInputs.clear();
}

} // namespace graph
