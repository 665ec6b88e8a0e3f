#pragma once

#include "engine/graph/Node.h"
#include "engine/graph/ReadyQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace graph
{

//==============================================================================
/**
    A graph prepared for playback: its nodes with their buffers, in an order where inputs come
    first, and the per-block schedule that lets several threads process it together.

    Each node has a count of inputs still to be processed in the current block. Whoever processes a
    node counts down the nodes that read it; a node whose count reaches zero is ready. Counts are
    restored as nodes run, so a new block costs nothing but queueing the nodes that have no inputs.

    Moving a node's buffers and state from one processor core to another costs more than processing
    a light node, so each node goes back to the thread that processed it in the block before: the
    threads take slots, each slot has a queue, and a ready node is queued in the slot of its last
    thread, which takes it first, while idle threads take from the other queues. A thread that readies
    a node of its own slot keeps it, so a chain of nodes runs on one thread without any queueing.

    Built and destroyed on the building thread; beginBlock() on the audio thread; processNext() on the
    audio thread and the workers during a block.
*/
class PreparedGraph
{
public:
    /** Told about the queues right away, so that idle workers see work at once and sleeping ones
        can be woken.
    */
    struct QueueListener
    {
        virtual ~QueueListener() = default;
        virtual void nodeQueued() noexcept = 0;

        /** A thread took a queued node: it is busy until takenNodeDone(). */
        virtual void nodeTaken() noexcept = 0;

        /** A thread of that slot is about to process a node (taken, or readied by the node it
            processed before).
        */
        virtual void nodeStarted (int slot) noexcept = 0;

        /** The thread that took a node has processed it and the nodes it went on with. */
        virtual void takenNodeDone() noexcept = 0;

        /** After a node has queued readers (or itself, when not ready): how many. */
        virtual void wakeWorkers (int numNodesQueued) noexcept = 0;
    };

    /** Threads beyond this many share slots. */
    static constexpr int numSlots = 8;

    /** Prepares the graph under root (which may be null: a graph with nothing to play). Returns null
        when the nodes form a cycle or a node already belongs to another prepared graph.
    */
    static std::unique_ptr<PreparedGraph> create (std::unique_ptr<Node> root, const PlaybackInitialisationInfo&,
                                                  QueueListener&);
    ~PreparedGraph();

    Node* getRoot() const noexcept                                  { return root.get(); }
    const PlaybackInitialisationInfo& getInfo() const noexcept      { return info; }
    int getNumNodes() const noexcept                                { return numEntries; }

    /** Hands the root back (the graph lets go of every node first) so that it can be prepared again. */
    std::unique_ptr<Node> releaseRoot() noexcept;

    //==============================================================================
    // Real-time safe.

    /** Audio thread: starts a block and queues the nodes without inputs; returns how many. */
    int beginBlock (int numFrames) noexcept;

    struct Progress
    {
        bool processedAnything = false;
        bool processedRoot = false;
    };

    /** Takes a queued node, preferably one of the given slot, processes it and goes on with the
        nodes it readies, as long as one of them is left for this thread.
    */
    Progress processNext (int slot) noexcept;

private:
    struct alignas (64) Entry
    {
        Node* node = nullptr;
        std::atomic<int> inputsPending { 0 };
        std::atomic<int> slot { 0 };
        int numInputs = 0;
        int firstReader = 0;
        int numReaders = 0;
    };

    PreparedGraph (std::unique_ptr<Node>, const PlaybackInitialisationInfo&, QueueListener&, int numNodes);

    void build (const std::vector<Node*>& order, const std::vector<Node*>& internalNodes);
    void detachNodes() noexcept;
    void queue (int index, int slot) noexcept;
    bool take (int slot, int& index) noexcept;

    std::unique_ptr<Node> root;
    PlaybackInitialisationInfo info;
    QueueListener& listener;

    std::unique_ptr<Entry[]> entries;
    int numEntries = 0;
    std::vector<int> readers;
    std::vector<int> sources;
    std::vector<Node*> allNodes;
    std::unique_ptr<ReadyQueue> readyQueues[numSlots];

    alignas (64) std::atomic<std::uint64_t> blockNumber { 0 };
    int blockFrames = 0;
};

} // namespace graph
