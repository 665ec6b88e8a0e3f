#pragma once

#include "engine/graph/Node.h"

#include <cstdint>
#include <vector>

namespace graph
{

//==============================================================================
/**
    Walks over nodes along their direct inputs, on the thread that builds the graph.

    Visited nodes are marked in the nodes themselves with marks unique to each walk, so a walk needs
    no set and repeated walks over large graphs stay cheap.
*/
class GraphWalk
{
public:
    /** True when target is start itself or is reached from start through direct inputs. */
    static bool reachesUpstream (const Node& start, const Node& target);

    /** Puts every node reached from root through direct inputs in order, inputs before the nodes
        that read them, root last. Returns false (and leaves order empty) when the inputs form a cycle.
    */
    static bool sortUpstream (Node& root, std::vector<Node*>& order);

    /** Appends every node owned, directly or further down, by the given nodes and not among them. */
    static void collectInternalNodes (const std::vector<Node*>& nodes, std::vector<Node*>& internalNodes);

private:
    static std::uint64_t takeMarks (int count) noexcept;
};

} // namespace graph
