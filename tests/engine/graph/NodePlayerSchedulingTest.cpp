/*
 * Plays a random layered graph on several pool strategies and worker counts and checks that the
 * schedule held. The output is compared with the sum worked out beforehand, while the probes' log
 * and call counts show whether a node ran out of turn, overlapped itself or was skipped. The
 * comparison can be exact because the values are small whole numbers plus 0.25, which a float adds
 * without rounding in any order.
 */
#include "LayeredGraph.h"
#include "OutputBuffer.h"
#include "StrategyName.h"

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace graph::test
{
namespace
{

using SchedulingParameters = std::tuple<ThreadPoolStrategy, int>;

struct NodePlayerSchedulingTest : public ::testing::TestWithParam<SchedulingParameters> {};

TEST_P (NodePlayerSchedulingTest, EveryNodeRunsOncePerBlockAfterItsInputs)
{
    const auto [strategy, numThreads] = GetParam();
    constexpr int numBlocks = 150, blockSize = 64;

    ProbeNode::Log log;
    LayeredGraph graph (42u + (unsigned) numThreads, 5, 8, 0.25f, log);
    // Copied before the root moves into the player. The pointers stay usable below because the
    // player, which then owns the nodes, still exists.
    const auto nodes = graph.nodes;
    const auto expected = graph.expectedChannel0;

    LockFreeMultiThreadedNodePlayer player (getPoolCreatorFunction (strategy));
    player.setNumThreads (numThreads);
    ASSERT_EQ (player.getNumThreads(), numThreads);
    ASSERT_TRUE (player.setNode (std::move (graph.root), 48000.0, blockSize));

    OutputBuffer output (2, blockSize);
    int wrongBlocks = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (player.process (blockSize, output.cleared()) != blockSize)
        {
            ++wrongBlocks;
            continue;
        }

        // A block counts as wrong at most once, however many frames differ.
        for (int frame = 0; frame < blockSize; ++frame)
            if (output.get (0, frame) != expected || output.get (1, frame) != 0.25f)
            {
                ++wrongBlocks;
                break;
            }
    }

    EXPECT_EQ (wrongBlocks, 0);
    EXPECT_EQ (log.orderViolations.load(), 0);
    EXPECT_EQ (log.overlaps.load(), 0);

    for (auto* node : nodes)
        EXPECT_EQ (node->getNumProcessCalls(), numBlocks) << "node " << node->getNodeProperties().nodeID;
}

std::string nameOf (const ::testing::TestParamInfo<SchedulingParameters>& info)
{
    return strategyName (std::get<0> (info.param)) + "_" + std::to_string (std::get<1> (info.param)) + "workers";
}

// Range excludes its end, so 0 to 7 workers are combined with 3 strategies: 24 runs.
INSTANTIATE_TEST_SUITE_P (AllPoolsAndThreadCounts, NodePlayerSchedulingTest,
                          ::testing::Combine (::testing::Values (ThreadPoolStrategy::realTime,
                                                                 ThreadPoolStrategy::hybrid,
                                                                 ThreadPoolStrategy::semaphore),
                                              ::testing::Range (0, 8)),
                          nameOf);

} // namespace
} // namespace graph::test
