/*
 * Flattens a graph of nodes into arrays and runs it block by block. build() numbers the nodes, and
 * entries, readers, sources and the queues then refer to them by that index. beginBlock() queues
 * the sources; calls to processNext() pop an index, run its node and count down its readers, until
 * the last index, the root, has run. Each entry has to run once in a block, since running it
 * restores its count for the next.
 */
#include "engine/graph/PreparedGraph.h"

#include "engine/graph/GraphWalk.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <utility>

namespace graph
{

std::unique_ptr<PreparedGraph> PreparedGraph::create (std::unique_ptr<Node> rootNode,
                                                      const PlaybackInitialisationInfo& info,
                                                      QueueListener& listener)
{
    std::vector<Node*> order, internalNodes;

    if (rootNode != nullptr)
    {
        if (! GraphWalk::sortUpstream (*rootNode, order))
            return nullptr;

        GraphWalk::collectInternalNodes (order, internalNodes);

        auto alreadyTaken = [] (const Node* node) { return node->owner != nullptr; };

        if (std::any_of (order.begin(), order.end(), alreadyTaken)
            || std::any_of (internalNodes.begin(), internalNodes.end(), alreadyTaken))
            return nullptr;
    }

    // With a null root, order is empty: the graph has no entries and beginBlock() returns 0.
    std::unique_ptr<PreparedGraph> graph (new PreparedGraph (std::move (rootNode), info, listener, (int) order.size()));
    graph->build (order, internalNodes);
    return graph;
}

PreparedGraph::PreparedGraph (std::unique_ptr<Node> rootNode, const PlaybackInitialisationInfo& initialisationInfo,
                              QueueListener& queueListener, int numNodes)
    : root (std::move (rootNode)),
      info (initialisationInfo),
      listener (queueListener),
      entries (std::make_unique<Entry[]> ((std::size_t) numNodes)),
      numEntries (numNodes)
{
    // Every node may be ready at once, and all of them in one slot.
    for (auto& readyQueue : readyQueues)
        readyQueue = std::make_unique<ReadyQueue> (numNodes);
}

PreparedGraph::~PreparedGraph()
{
    // This has to happen before the members go: destroying root first would leave allNodes with
    // dangling pointers.
    detachNodes();
}

std::unique_ptr<Node> PreparedGraph::releaseRoot() noexcept
{
    detachNodes();
    // Emptied so that the destructor does not detach nodes that now belong to the caller.
    allNodes.clear();
    numEntries = 0;
    return std::move (root);
}

void PreparedGraph::build (const std::vector<Node*>& order, const std::vector<Node*>& internalNodes)
{
    std::unordered_map<const Node*, int> indices;
    indices.reserve (order.size());

    for (std::size_t i = 0; i < order.size(); ++i)
        indices.emplace (order[i], (int) i);

    // Distinct inputs of each node, and from them how many nodes read each node.
    std::vector<std::vector<Node*>> inputsOf (order.size());
    std::vector<int> numReaders (order.size(), 0);

    for (std::size_t i = 0; i < order.size(); ++i)
    {
        auto& inputs = inputsOf[i];
        order[i]->getDirectInputNodes (inputs);
        // Sorting brings repeats together for unique(): a node that reads A, B and A again waits
        // for 2 inputs and is listed once among A's readers.
        std::sort (inputs.begin(), inputs.end());
        inputs.erase (std::unique (inputs.begin(), inputs.end()), inputs.end());

        for (auto* input : inputs)
            ++numReaders[(std::size_t) indices.at (input)];
    }

    int nextReader = 0;

    for (std::size_t i = 0; i < order.size(); ++i)
    {
        auto& entry = entries[i];
        entry.node = order[i];
        entry.numInputs = (int) inputsOf[i].size();
        entry.inputsPending.store (entry.numInputs, std::memory_order_relaxed);
        entry.slot.store ((int) i % numSlots, std::memory_order_relaxed);
        // A running sum gives each node its own range in readers: with 2, 1 and 3 readers the
        // ranges start at 0, 2 and 3, and readers gets 6 elements.
        entry.firstReader = nextReader;
        nextReader += numReaders[i];

        if (entry.numInputs == 0)
            sources.push_back ((int) i);
    }

    readers.resize ((std::size_t) nextReader);

    for (std::size_t i = 0; i < order.size(); ++i)
        for (auto* input : inputsOf[i])
        {
            auto& inputEntry = entries[(std::size_t) indices.at (input)];
            // numReaders starts at 0 and serves as the write position within the range, so it ends
            // up as the node's reader count.
            readers[(std::size_t) (inputEntry.firstReader + inputEntry.numReaders++)] = (int) i;
        }

    // Owned nodes are prepared before their owners, and every node after its inputs.
    for (auto* node : internalNodes)
    {
        // Owned nodes get no entry here; they join allNodes for prefetching and detaching.
        std::vector<Node*> inputs;
        node->getDirectInputNodes (inputs);
        node->attachTo (*this, info, blockNumber, std::move (inputs));
        allNodes.push_back (node);
    }

    for (std::size_t i = 0; i < order.size(); ++i)
    {
        order[i]->attachTo (*this, info, blockNumber, std::move (inputsOf[i]));
        allNodes.push_back (order[i]);
    }
}

void PreparedGraph::detachNodes() noexcept
{
    for (auto* node : allNodes)
        node->detachFrom (*this);
}

int PreparedGraph::beginBlock (int numFrames) noexcept
{
    // Audio thread.
    blockFrames = numFrames;
    blockNumber.fetch_add (1, std::memory_order_release);

    // Every prefetch comes before the first push, since a worker may start on a source as soon as
    // it is queued.
    for (auto* node : allNodes)
        node->prefetchBlock (numFrames);

    for (auto source : sources)
        queue (source, entries[source].slot.load (std::memory_order_relaxed));

    return (int) sources.size();
}

PreparedGraph::Progress PreparedGraph::processNext (int slot) noexcept
{
    // Audio or worker thread.
    Progress progress;
    int index = -1;

    if (! take (slot, index))
        return progress;

    listener.nodeTaken();

    while (index >= 0)
    {
        auto& entry = entries[index];

        if (! entry.node->isReadyToProcess())
        {
            // Its count stays at zero while it is queued again, so a later take simply retries it.
            queue (index, slot);
            listener.wakeWorkers (1);
            break;
        }

        // Nothing counts this node down again in this block, so its count is ready for the next one.
        entry.inputsPending.store (entry.numInputs, std::memory_order_relaxed);
        entry.slot.store (slot, std::memory_order_relaxed);
        listener.nodeStarted (slot);
        entry.node->processBlock (blockFrames);

        progress.processedAnything = true;
        progress.processedRoot = progress.processedRoot || index == numEntries - 1;

        // This thread goes on with a ready reader of its own slot or, failing that, with the first
        // ready reader (a chain stays on one thread); the others go to their slots.
        int next = -1, nextSlot = -1, numQueued = 0;

        for (int i = 0; i < entry.numReaders; ++i)
        {
            auto reader = readers[(std::size_t) (entry.firstReader + i)];

            // fetch_sub returns the value before the subtraction, so 1 means this was the last
            // input. Acquire-release ordering lets the thread that runs the reader see what the
            // threads of all its inputs wrote.
            if (entries[reader].inputsPending.fetch_sub (1, std::memory_order_acq_rel) != 1)
                continue;

            auto readerSlot = entries[reader].slot.load (std::memory_order_relaxed);

            // The swaps leave the displaced candidate, or -1 at first, in reader. On slot 1, ready
            // reader 4 of slot 2 is kept at first; when reader 6 of slot 1 turns up, 6 is kept and
            // 4 is queued in slot 2.
            if (next < 0 || (readerSlot == slot && nextSlot != slot))
            {
                std::swap (next, reader);
                std::swap (nextSlot, readerSlot);
            }

            if (reader >= 0)
            {
                queue (reader, readerSlot);
                ++numQueued;
            }
        }

        if (numQueued > 0)
            listener.wakeWorkers (numQueued);

        index = next;
    }

    listener.takenNodeDone();
    return progress;
}

void PreparedGraph::queue (int index, int slot) noexcept
{
    const auto queued = readyQueues[slot]->push (index);
    assert (queued); // each queue holds every node at once
    (void) queued;
    listener.nodeQueued();
}

bool PreparedGraph::take (int slot, int& index) noexcept
{
    // A thread of slot 6 tries 6, 7, 0 and so on up to 5, so it turns to other queues only after
    // finding its own empty.
    for (int i = 0; i < numSlots; ++i)
        if (readyQueues[(slot + i) % numSlots]->pop (index))
            return true;

    return false;
}

} // namespace graph
