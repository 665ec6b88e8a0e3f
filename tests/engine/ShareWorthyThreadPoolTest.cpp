#include "engine/ShareWorthyThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace
{
    /** Keeps its thread busy for a set time each block. */
    struct BusyNode  : public graph::Node
    {
        BusyNode (std::size_t id, std::chrono::microseconds busyTime, std::vector<graph::Node*> from = {})
            : nodeID (id), busy (busyTime), inputs (std::move (from)) {}

        graph::NodeProperties getNodeProperties() const override
        {
            graph::NodeProperties properties;
            properties.numberOfChannels = 1;
            properties.nodeID = nodeID;
            return properties;
        }

        void getDirectInputNodes (std::vector<graph::Node*>& result) const override
        {
            result.insert (result.end(), inputs.begin(), inputs.end());
        }

        void process (graph::ProcessContext&) noexcept override
        {
            const auto end = std::chrono::steady_clock::now() + busy;

            while (std::chrono::steady_clock::now() < end) {}
        }

        std::size_t nodeID;
        std::chrono::microseconds busy;
        std::vector<graph::Node*> inputs;
    };

    /** Workers that never run: it counts the wake-ups that reach it, and the audio thread plays alone. */
    struct CountingPool  : public graph::LockFreeMultiThreadedNodePlayer::ThreadPool
    {
        CountingPool (graph::LockFreeMultiThreadedNodePlayer& player, std::atomic<int>& count)
            : ThreadPool (player), numSignals (count) {}

        void createThreads (int) override       {}
        void clearThreads() override            {}
        void signalOne() override               { ++numSignals; }
        void signal (int) override              { ++numSignals; }
        void signalAll() override               {}
        void waitForFinalNode() override        {}

        std::atomic<int>& numSignals;
    };
}

// Five source nodes into a root, 20 blocks of 2048 frames at 48 kHz (42.7 ms): a block whose nodes
// take 75 microseconds in all (above the graph's 50-microsecond floor) wakes no worker; one whose
// nodes take 7.5 ms, above an eighth of the block, wakes them for every block after the first (and
// perhaps once more for its root). The light case allows for a few blocks that a busy machine held up
// for more than 5 ms (the node's time is its wall time); without the rule it wakes them 19 times.
TEST (ShareWorthyThreadPool, WakesWorkersOnlyForBlocksWorthSharing)
{
    struct Case { std::chrono::microseconds perNode; int minSignals, maxSignals; };
    constexpr int blockSize = 2048;

    for (const auto& c : { Case { std::chrono::microseconds (15), 0, 6 }, Case { std::chrono::microseconds (1500), 19, 38 } })
    {
        // The root owns nothing: the sources outlive the player that plays them.
        std::vector<std::unique_ptr<BusyNode>> sources;
        std::vector<graph::Node*> inputs;

        for (std::size_t i = 0; i < 5; ++i)
        {
            sources.push_back (std::make_unique<BusyNode> (i + 2, c.perNode));
            inputs.push_back (sources.back().get());
        }

        std::atomic<int> numSignals { 0 };
        graph::LockFreeMultiThreadedNodePlayer player ([&numSignals] (graph::LockFreeMultiThreadedNodePlayer& owner)
        {
            return std::make_unique<AudioEngine::ShareWorthyThreadPool> (owner, std::make_unique<CountingPool> (owner, numSignals));
        });

        ASSERT_TRUE (player.setNode (std::make_unique<BusyNode> (1, std::chrono::microseconds(), inputs), 48000.0, blockSize));

        std::vector<float> channel (blockSize);
        float* channels[] = { channel.data() };
        const graph::AudioView output { channels, 1, blockSize };

        for (int block = 0; block < 20; ++block)
            ASSERT_EQ (player.process (blockSize, output), blockSize);

        EXPECT_GE (numSignals.load(), c.minSignals) << c.perNode.count();
        EXPECT_LE (numSignals.load(), c.maxSignals) << c.perNode.count();
        player.clearNode();
    }
}
