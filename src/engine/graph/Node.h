#pragma once

#include "engine/graph/AudioView.h"
#include "engine/graph/MidiMessageArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace graph
{

class PreparedGraph;

/** What a node tells the graph about its output. */
struct NodeProperties
{
    bool hasAudio = false;
    bool hasMidi = false;
    int numberOfChannels = 0;
    int latencyNumSamples = 0;
    std::size_t nodeID = 0;
};

/** The playback settings a graph is prepared for. */
struct PlaybackInitialisationInfo
{
    double sampleRate = 44100.0;
    int blockSize = 512;
};

/** What a node gets for one block: its own output, already cleared, to fill. */
struct ProcessContext
{
    int numFrames = 0;
    AudioView audio;
    MidiMessageArray& midi;
};

//==============================================================================
/**
    One unit of work in a processing graph.

    A node names the nodes whose output it reads (its direct inputs): a player processes every node
    of a graph exactly once per block, always after all of its direct inputs. Internal nodes are nodes
    a node owns and runs itself from its own process(); the graph prepares them with the rest.

    The graph owns each node's output: when the graph is prepared it allocates the audio channels and
    the MIDI list the node's properties ask for, and before every process() call it clears them, so a
    node that sums its inputs starts from silence.

    A node belongs to one prepared graph at a time, and its inputs stay as they are once its graph
    has been handed to a player. Everything except process(), prefetchBlock(), isReadyToProcess()
    and the output accessors is called on the thread that builds the graph.
*/
class Node
{
public:
    Node() = default;
    virtual ~Node();

    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;

    /** The largest number of MIDI messages a node's output holds in one block. */
    static constexpr int midiCapacity = 1024;

    /** The bytes a node's output keeps in one block for its messages longer than three bytes
        (system exclusive). */
    static constexpr int midiStoreBytes = 16384;

    //==============================================================================
    /** Appends the nodes whose output this node reads; they are processed before it. */
    virtual void getDirectInputNodes (std::vector<Node*>& inputs) const;

    /** Appends the nodes this node owns and processes itself; the graph only prepares them. */
    virtual void getInternalNodes (std::vector<Node*>& internalNodes) const;

    virtual NodeProperties getNodeProperties() const = 0;

    /** Audio thread: true when the node may run now. By default: when every direct input has been
        processed in this block. A node that reports false is asked again a little later.
    */
    virtual bool isReadyToProcess() const noexcept;

    /** The memory this node holds for processing; by default its output buffers. */
    virtual std::size_t getAllocatedBytes() const;

    /** Called when a graph is prepared, after the output buffers were sized and after every direct
        input was prepared.
    */
    virtual void prepareToPlay (const PlaybackInitialisationInfo&) {}

    /** Audio thread: called for every node at the start of a block, before any node is processed. */
    virtual void prefetchBlock (int /*numFrames*/) noexcept {}

    //==============================================================================
    /** Audio or worker thread: clears the output, runs process() for the given number of frames and
        marks the node processed in this block. The player calls it; a node calls it for its internal
        nodes.
    */
    void processBlock (int numFrames) noexcept;

    /** True when the node has been processed in the current block of its graph. */
    bool hasProcessed() const noexcept;

    struct Output
    {
        AudioView audio;
        const MidiMessageArray& midi;
    };

    /** The output of the last processBlock(): read it after the node has been processed. */
    Output getProcessedOutput() const noexcept;

protected:
    /** Audio or worker thread: fills the (cleared) output. No locks, no allocation. */
    virtual void process (ProcessContext&) noexcept = 0;

private:
    friend class PreparedGraph;

    // Set up by the prepared graph that takes the node, and undone when that graph goes away.
    void attachTo (const PreparedGraph&, const PlaybackInitialisationInfo&,
                   const std::atomic<std::uint64_t>& blockCounter, std::vector<Node*> inputs);
    void detachFrom (const PreparedGraph&) noexcept;

    std::vector<float> audioStorage;
    std::vector<float*> channelPointers;
    int numOutputFrames = 0;
    int processedFrames = 0;
    MidiMessageArray midiOutput;

    std::vector<Node*> directInputs;
    const std::atomic<std::uint64_t>* currentBlock = nullptr;
    std::atomic<std::uint64_t> processedInBlock { 0 };
    const PreparedGraph* owner = nullptr;

    // Scratch mark of the graph walks done while a graph is built (one building thread per node).
    std::uint64_t walkMark = 0;
    friend class GraphWalk;
};

} // namespace graph
