/*
 * Plays graphs while other threads replace them, restart the player or change its worker count,
 * and checks that playing allocates nothing. Where graphs are handed over, each one puts its own
 * number on channel 1 and a known sum on channel 0, so a block tells which graph made it and
 * whether it is whole. The probe nodes report to a shared log, which is read once playback has
 * ended. The same tests run for several pool strategies.
 */
#include "AllocationCounter.h"
#include "LayeredGraph.h"
#include "OutputBuffer.h"
#include "StrategyName.h"

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace graph::test
{
namespace
{

struct NodePlayerConcurrencyTest : public ::testing::TestWithParam<ThreadPoolStrategy> {};

std::string nameOf (const ::testing::TestParamInfo<ThreadPoolStrategy>& info)
{
    return strategyName (info.param);
}

// What the audio thread saw of the graphs it played.
struct Playback
{
    int numBlocksPlayed = 0, numWrongBlocks = 0, numStepsBack = 0, lastGraph = 0;
    long numAllocations = 0, numFrees = 0;
};

TEST_P (NodePlayerConcurrencyTest, GraphsHandedOverDuringPlaybackArePlayedWholeAndFreedOffTheAudioThread)
{
    constexpr int numGraphs = 200, minimumBlocks = 3000, blockSize = 64;
    // Declared before the player, because the nodes count their destruction in it and the last of
    // them go with the player.
    ProbeNode::Log log;
    // Entry 0 belongs to no graph. The vector never grows, and an entry is filled before its graph
    // is handed over, so it is set by the time that graph is heard.
    std::vector<float> expectedOutput (numGraphs + 1, 0.0f);
    std::atomic<bool> handingOver { true };
    Playback playback;

    {
        LockFreeMultiThreadedNodePlayer player (getPoolCreatorFunction (GetParam()));
        player.setNumThreads (3);

        std::thread audioThread ([&]
        {
            // Built before the counts are read, so whatever it allocates is not charged to
            // playback.
            OutputBuffer output (2, blockSize);
            AllocationCounter::AudioThreadScope audioThreadScope;
            const auto allocationsBefore = AllocationCounter::getNumAudioThreadAllocations();
            const auto freesBefore = AllocationCounter::getNumAudioThreadFrees();
            const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (30);

            // Enough blocks alone do not end playback: the last graph must have been heard too,
            // and the flag falls only after that graph was handed over.
            while (playback.numBlocksPlayed < minimumBlocks || handingOver.load() || playback.lastGraph != numGraphs)
            {
                // On a stuck player this leaves the loop, so the test fails on its counts instead
                // of hanging in join().
                if (std::chrono::steady_clock::now() > giveUpAt)
                    break;

                if (player.process (blockSize, output.cleared()) == 0)
                    continue;

                ++playback.numBlocksPlayed;
                const auto graph = (int) output.get (1, 0);

                // Numbers may jump ahead when a graph is replaced before it was heard, but must
                // not fall: 5 then 7 is fine, 7 then 6 is a step back.
                playback.numStepsBack += graph < playback.lastGraph ? 1 : 0;
                playback.lastGraph = graph;

                for (int frame = 0; frame < blockSize; ++frame)
                    if (output.get (0, frame) != expectedOutput[(std::size_t) graph] || output.get (1, frame) != (float) graph)
                    {
                        ++playback.numWrongBlocks;
                        break;
                    }
            }

            playback.numAllocations = AllocationCounter::getNumAudioThreadAllocations() - allocationsBefore;
            playback.numFrees = AllocationCounter::getNumAudioThreadFrees() - freesBefore;
        });

        std::mt19937 random (7);

        // Graphs 40, 80, 120, 160 and 200 are followed by a prepare, 70 by a change to two workers
        // and 140 by one back to three.
        for (int graph = 1; graph <= numGraphs; ++graph)
        {
            LayeredGraph newGraph ((unsigned) graph, 3, 4, (float) graph, log);
            expectedOutput[(std::size_t) graph] = newGraph.expectedChannel0;
            ASSERT_TRUE (player.setNode (std::move (newGraph.root), 48000.0, blockSize));

            // Now and then the other operations that must wait for the audio thread.
            if (graph % 40 == 0)
                player.prepareToPlay (48000.0, blockSize);
            else if (graph % 70 == 0)
                player.setNumThreads (graph % 140 == 0 ? 3 : 2);

            std::this_thread::sleep_for (std::chrono::microseconds (random() % 300));
        }

        handingOver = false;
        audioThread.join();
    }

    EXPECT_GE (playback.numBlocksPlayed, minimumBlocks);
    EXPECT_EQ (playback.lastGraph, numGraphs);
    EXPECT_EQ (playback.numWrongBlocks, 0);
    EXPECT_EQ (playback.numStepsBack, 0);
    EXPECT_EQ (log.orderViolations.load(), 0);
    EXPECT_EQ (log.overlaps.load(), 0);

    EXPECT_EQ (playback.numAllocations, 0);
    EXPECT_EQ (playback.numFrees, 0);
    EXPECT_EQ (log.destroyedOnAudioThread.load(), 0);
    // Each graph has 3 layers of 4 nodes and a root, 13 in all. The player is gone by now, so the
    // graph played last is counted as well.
    EXPECT_EQ (log.destroyed.load(), numGraphs * 13);
}

TEST_P (NodePlayerConcurrencyTest, ProcessAllocatesNothingOnAnyThread)
{
    ProbeNode::Log log;
    LayeredGraph graph (3, 4, 6, 1.0f, log);
    graph.root->midiToSend = { MidiEvent::make (0, 0x90, 60, 100), MidiEvent::make (5, 0x80, 60) };

    LockFreeMultiThreadedNodePlayer player (getPoolCreatorFunction (GetParam()));
    player.setNumThreads (4);
    ASSERT_TRUE (player.setNode (std::move (graph.root), 48000.0, 128));

    OutputBuffer output (2, 128);

    for (int block = 0; block < 100; ++block)
        player.process (128, output.cleared());

    // The first 100 blocks are left out, so memory set up when playing starts does not count. This
    // total is meant to cover the workers too, not just the thread that calls process().
    const auto allocationsBefore = AllocationCounter::getNumAllocations();
    int numFramesPlayed = 0;

    {
        AllocationCounter::AudioThreadScope audioThread;

        for (int block = 0; block < 1000; ++block)
            numFramesPlayed += player.process (128, output.cleared());
    }

    EXPECT_EQ (AllocationCounter::getNumAllocations() - allocationsBefore, 0);
    // Without this, blocks that played nothing would pass as free of allocations.
    EXPECT_EQ (numFramesPlayed, 1000 * 128);
}

// A device that stops and starts again may reach the player from the thread that lost the device
// and from the message thread at once: neither may tear down the workers the other is starting.
TEST_P (NodePlayerConcurrencyTest, TwoThreadsRestartingThePlayerAtOnceLeaveItPlaying)
{
    constexpr int blockSize = 64, numRestarts = 300;
    ProbeNode::Log log;
    LockFreeMultiThreadedNodePlayer player (getPoolCreatorFunction (GetParam()));
    player.setNumThreads (2);

    std::atomic<bool> restarting { true };
    std::atomic<int> numBlocksPlayed { 0 };

    // The blocks come back to back, but each gives way after it, as a device's thread does between periods:
    // a restart waits for the block under way, and on a busy machine would otherwise rarely find a gap.
    std::thread audioThread ([&]
    {
        OutputBuffer output (2, blockSize);

        while (restarting.load())
        {
            if (player.process (blockSize, output.cleared()) > 0)
                ++numBlocksPlayed;

            std::this_thread::yield();
        }
    });

    // At the same i the two seeds give different operations: at 0 one thread prepares while the
    // other changes the worker count. They also split the rates, since seed 0 reaches the prepare
    // at even i with 48000 and seed 1 at odd i with 44100.
    auto restart = [&] (int seed)
    {
        for (int i = 0; i < numRestarts; ++i)
        {
            switch ((i + seed) % 4)
            {
                case 0:  player.prepareToPlay (i % 2 == 0 ? 48000.0 : 44100.0, blockSize); break;
                case 1:  player.setNumThreads (2 + (i + seed) % 3); break;
                case 2:  player.clearNode(); break;
                // root is a member of a temporary, so the unique_ptr is moved into the player
                // without std::move.
                default: player.setNode (LayeredGraph ((unsigned) i, 2, 3, 1.0f, log).root, 48000.0, blockSize); break;
            }
        }
    };

    std::thread deviceThread (restart, 1);
    restart (0);
    deviceThread.join();
    // Cleared only after both threads are done, so blocks are asked for throughout the restarts.
    restarting = false;
    audioThread.join();

    // Still whole afterwards: a new graph plays, on the workers asked for.
    LayeredGraph graph (99, 3, 4, 5.0f, log);
    const auto expected = graph.expectedChannel0;
    ASSERT_TRUE (player.setNode (std::move (graph.root), 48000.0, blockSize));
    player.setNumThreads (3);

    OutputBuffer output (2, blockSize);
    int numFrames = 0;

    for (int block = 0; block < 10; ++block)
        numFrames += player.process (blockSize, output.cleared());

    EXPECT_EQ (numFrames, 10 * blockSize);
    EXPECT_EQ (output.get (0, 0), expected);
    EXPECT_EQ (output.get (1, blockSize - 1), 5.0f);
    EXPECT_EQ (player.getNumThreads(), 3);
    EXPECT_EQ (log.orderViolations.load(), 0);
    EXPECT_EQ (log.overlaps.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (AllPools, NodePlayerConcurrencyTest,
                          ::testing::Values (ThreadPoolStrategy::realTime, ThreadPoolStrategy::hybrid,
                                             ThreadPoolStrategy::semaphore),
                          nameOf);

} // namespace
} // namespace graph::test
