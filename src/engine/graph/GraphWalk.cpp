/*
 * Walks node graphs with explicit stacks instead of recursion, so a deep graph does not use up the
 * call stack. A walk compares each node's walkMark with marks it has just taken from a shared
 * counter, so marks left by earlier walks count as unvisited and need no clearing. Because the
 * marks sit in the nodes, two walks must not run over the same nodes at once.
 */
#include "engine/graph/GraphWalk.h"

#include <atomic>

namespace graph
{

std::uint64_t GraphWalk::takeMarks (int count) noexcept
{
    // Graphs may be built on several threads at once (each on its own nodes), hence the atomic.
    static std::atomic<std::uint64_t> nextMark { 1 };
    // Returns the first of count consecutive marks: if the counter stands at 7, taking 2 gives 7
    // and 8, and the next walk starts at 9.
    return nextMark.fetch_add ((std::uint64_t) count, std::memory_order_relaxed);
}

bool GraphWalk::reachesUpstream (const Node& start, const Node& target)
{
    if (&start == &target)
        return true;

    const auto seen = takeMarks (1);
    std::vector<Node*> pending;
    start.getDirectInputNodes (pending);

    while (! pending.empty())
    {
        auto* node = pending.back();
        pending.pop_back();

        if (node == &target)
            return true;

        // A node reached along several paths is expanded once, which also ends the walk when the
        // inputs form a cycle.
        if (node->walkMark == seen)
            continue;

        node->walkMark = seen;
        node->getDirectInputNodes (pending);
    }

    return false;
}

bool GraphWalk::sortUpstream (Node& root, std::vector<Node*>& order)
{
    const auto entered = takeMarks (2);
    const auto finished = entered + 1;

    // Depth first; each frame remembers where its inputs start in the shared list of inputs.
    struct Frame
    {
        Node* node;
        std::size_t firstInput, nextInput;
    };

    std::vector<Frame> frames;
    std::vector<Node*> inputs;

    auto enter = [&] (Node& node)
    {
        node.walkMark = entered;
        const auto firstInput = inputs.size();
        node.getDirectInputNodes (inputs);
        frames.push_back ({ &node, firstInput, firstInput });
    };

    order.clear();
    enter (root);

    while (! frames.empty())
    {
        auto& frame = frames.back();

        // The top frame's inputs are the tail of the shared list, as finished frames cut theirs
        // off, so the list's end is also the end of its range.
        if (frame.nextInput < inputs.size())
        {
            auto* input = inputs[frame.nextInput++];

            // Entered but not finished means that the node is on the current path, so its inputs
            // lead back to it.
            if (input->walkMark == entered)
            {
                order.clear();
                return false;
            }

            if (input->walkMark != finished)
                enter (*input);

            // enter() may have reallocated frames, so the frame reference must be fetched again.
            continue;
        }

        frame.node->walkMark = finished;
        order.push_back (frame.node);
        inputs.resize (frame.firstInput);
        frames.pop_back();
    }

    return true;
}

void GraphWalk::collectInternalNodes (const std::vector<Node*>& nodes, std::vector<Node*>& internalNodes)
{
    const auto seen = takeMarks (1);

    // Marked beforehand, so that a given node owned by another one is not collected.
    for (auto* node : nodes)
        node->walkMark = seen;

    std::vector<Node*> pending;

    for (auto* node : nodes)
        node->getInternalNodes (pending);

    while (! pending.empty())
    {
        auto* node = pending.back();
        pending.pop_back();

        if (node->walkMark == seen)
            continue;

        node->walkMark = seen;
        internalNodes.push_back (node);
        node->getInternalNodes (pending);
    }
}

} // namespace graph
