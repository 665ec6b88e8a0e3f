/*
 * Plays small graphs of probe nodes through a LockFreeMultiThreadedNodePlayer and checks the
 * samples, the merged MIDI, the preparation calls and where nodes are freed. A test builds inputs
 * and a root, connects them, hands the root over with setNode and then plays blocks on its own
 * thread, which an AudioThreadScope marks as the audio thread for that time. Probe destructors
 * write to the shared log, so the tests can tell when a graph was freed and whether that happened
 * inside such a scope. A graph handed over takes effect only at the next processed block.
 */
#include "AllocationCounter.h"
#include "LayeredGraph.h"
#include "OutputBuffer.h"
#include "ProbeNode.h"

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace graph::test
{
namespace
{

struct NodePlayerTest : public ::testing::Test
{
    // Inputs are shared pointers because a test may keep one for later checks or connect it to
    // several roots, while a root's ownership moves into the player. Both helpers draw from
    // nextID, so IDs stay distinct within a test.
    std::shared_ptr<ProbeNode> makeProbe (float value, int numChannels = 2)
    {
        return std::make_shared<ProbeNode> (nextID++, numChannels, value, log);
    }

    std::unique_ptr<ProbeNode> makeRoot (float value, int numChannels = 2)
    {
        return std::make_unique<ProbeNode> (nextID++, numChannels, value, log);
    }

    int processBlock (int numFrames)
    {
        // The scope ends when this helper returns, so only frees made while the block is processed
        // count as audio thread frees; a later setNode or clearNode runs outside it.
        AllocationCounter::AudioThreadScope audioThread;
        return player.process (numFrames, output.cleared());
    }

    // The block had the expected length and every frame of each output channel the expected value
    // (channels beyond the expected ones and frames beyond the block stay silent).
    void expectOutput (int numProcessed, int numFrames, std::vector<float> expected) const
    {
        // ASSERT macros return from this helper only, so the calling test goes on after a failure
        // here.
        ASSERT_EQ (numProcessed, numFrames);

        // The whole buffer is compared, not just the block: for 17 frames and two expected values,
        // frames 17 to 299 and all of channel 2 must still be zero.
        for (int channel = 0; channel < output.view.numChannels; ++channel)
            for (int frame = 0; frame < output.view.numFrames; ++frame)
                ASSERT_EQ (output.get (channel, frame),
                           frame < numFrames && channel < (int) expected.size() ? expected[(std::size_t) channel] : 0.0f)
                    << "channel " << channel << " frame " << frame;
    }

    // Declared before the player and so destroyed after it: nodes the player still holds at the
    // end write to this log from their destructors.
    ProbeNode::Log log;
    std::size_t nextID = 1;
    LockFreeMultiThreadedNodePlayer player { getPoolCreatorFunction (ThreadPoolStrategy::hybrid) };
    OutputBuffer output { 3, 300 };
};

//==============================================================================
TEST_F (NodePlayerTest, InputsAreSummedByChannelPairIntoAClearedOutputEachBlock)
{
    // Channel 0 gets 1 + 0.5, channel 1 gets 1 + 10 + 0.5 and channel 2 gets 10 + 0.5. The two
    // connections out of range are accepted by addAudioConnection and skipped when the inputs are
    // summed.
    auto one = makeProbe (1.0f), ten = makeProbe (10.0f);
    auto root = makeRoot (0.5f, 3);
    ASSERT_TRUE (root->addAudioConnection (one, { 0, 0 }));
    ASSERT_TRUE (root->addAudioConnection (one, { 1, 1 }));
    ASSERT_TRUE (root->addAudioConnection (ten, { 0, 1 }));
    ASSERT_TRUE (root->addAudioConnection (ten, { 1, 2 }));
    ASSERT_TRUE (root->addAudioConnection (ten, { 5, 0 }));     // the input has no channel 5
    ASSERT_TRUE (root->addAudioConnection (one, { 0, 7 }));     // the root has no channel 7
    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, 64));

    // The same values every block: nothing is left over from the block before.
    for (int block = 0; block < 3; ++block)
        expectOutput (processBlock (64), 64, { 1.5f, 11.5f, 10.5f });
}

TEST_F (NodePlayerTest, MidiOfConnectedInputsIsMergedInTimeOrder)
{
    auto first = makeProbe (0.0f), second = makeProbe (0.0f), audioOnly = makeProbe (0.0f);
    first->midiToSend = { MidiEvent::make (3, 0x90, 1), MidiEvent::make (10, 0x90, 2) };
    second->midiToSend = { MidiEvent::make (0, 0x90, 3), MidiEvent::make (10, 0x90, 4),
                           MidiEvent::make (20, 0x80, 3) };
    audioOnly->midiToSend = { MidiEvent::make (1, 0x90, 99) };

    auto root = makeRoot (0.0f);
    // Taken before the move; the pointer stays valid because the player keeps this graph until the
    // test ends.
    const auto* rootNode = root.get();
    ASSERT_TRUE (root->addMidiConnection (first));
    ASSERT_TRUE (root->addAudioConnection (second, { 0, 0 }));
    ASSERT_TRUE (root->addMidiConnection (second));
    ASSERT_TRUE (root->addAudioConnection (audioOnly, { 0, 1 }));
    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, 32));

    for (int block = 0; block < 2; ++block)
    {
        ASSERT_EQ (processBlock (32), 32);
        std::vector<std::pair<int, int>> received;

        for (auto& message : rootNode->getProcessedOutput().midi)
            received.emplace_back (message.timestamp, message.bytes[1]);

        // At timestamp 10 the event of the input connected first comes first. The second input is
        // connected for both audio and MIDI, yet its events arrive once, and event 99 is missing
        // because its node has an audio connection only.
        EXPECT_EQ (received, (std::vector<std::pair<int, int>> { { 0, 3 }, { 3, 1 }, { 10, 2 }, { 10, 4 }, { 20, 3 } }));
    }
}

TEST_F (NodePlayerTest, BlocksAreCutToThePreparedSizeAndNothingPlaysWithoutAGraph)
{
    EXPECT_EQ (processBlock (64), 0);

    ASSERT_TRUE (player.setNode (makeRoot (2.0f), 44100.0, 64));
    expectOutput (processBlock (1000), 64, { 2.0f, 2.0f });
    // With no frames the expected values are never looked at; the check is that the whole buffer
    // stays silent.
    expectOutput (processBlock (0), 0, { 2.0f, 2.0f });
    expectOutput (processBlock (17), 17, { 2.0f, 2.0f });

    // A null root hands over an empty graph.
    ASSERT_TRUE (player.setNode (nullptr, 44100.0, 64));
    EXPECT_EQ (processBlock (64), 0);
}

TEST_F (NodePlayerTest, ClearNodeFreesEverythingOnTheCallingThread)
{
    // Three layers of three nodes and the root make 10 nodes, so the two graphs account for the 20
    // destructions expected below. When clearNode is called, one graph has played and the other is
    // still pending.
    ASSERT_TRUE (player.setNode (LayeredGraph (1, 3, 3, 0.0f, log).root, 48000.0, 64));
    ASSERT_EQ (processBlock (64), 64);
    ASSERT_TRUE (player.setNode (LayeredGraph (2, 3, 3, 0.0f, log).root, 48000.0, 64));

    player.clearNode();
    EXPECT_EQ (log.destroyed.load(), 20);
    EXPECT_EQ (processBlock (64), 0);
    EXPECT_EQ (log.destroyedOnAudioThread.load(), 0);
    EXPECT_EQ (AllocationCounter::getNumAudioThreadFrees(), 0);
}

TEST_F (NodePlayerTest, ReplacedGraphsAreFreedOnTheMessageThreadAtTheNextHandOver)
{
    auto handOver = [this] (unsigned seed)
    {
        LayeredGraph graph (seed, 2, 2, 0.0f, log);   // 5 nodes with the root
        EXPECT_TRUE (player.setNode (std::move (graph.root), 48000.0, 64));
    };

    handOver (1);
    ASSERT_EQ (processBlock (64), 64);     // the first graph plays

    handOver (2);
    // Freeing at the swap would put destructors on the audio thread, so the replaced graph has to
    // outlive the block that replaces it and wait for the next setNode.
    EXPECT_EQ (log.destroyed.load(), 0);        // the first still plays until the next block
    ASSERT_EQ (processBlock (64), 64);     // the second takes over; the first is kept
    ASSERT_EQ (processBlock (64), 64);
    EXPECT_EQ (log.destroyed.load(), 0);

    handOver (3);
    EXPECT_EQ (log.destroyed.load(), 5);        // the first is freed here

    // Graph 2 is playing and graph 3 is pending here, so replacing graph 3 adds its 5 nodes to the
    // 5 of graph 1. Graph 2 must survive until a block has taken graph 4.
    handOver (4);
    EXPECT_EQ (log.destroyed.load(), 10);       // the third was never taken: freed at once

    player.setNumThreads (2);
    ASSERT_EQ (processBlock (64), 64);
    EXPECT_EQ (log.destroyed.load(), 10);

    EXPECT_EQ (log.destroyedOnAudioThread.load(), 0);
    EXPECT_EQ (AllocationCounter::getNumAudioThreadFrees(), 0);
}

TEST_F (NodePlayerTest, PlayerDestructionFreesThePlayingAndThePendingGraph)
{
    {
        LockFreeMultiThreadedNodePlayer shortLived (getPoolCreatorFunction (ThreadPoolStrategy::semaphore));
        shortLived.setNumThreads (2);
        ASSERT_TRUE (shortLived.setNode (LayeredGraph (1, 2, 2, 0.0f, log).root, 48000.0, 64));
        {
            // Closed before shortLived goes out of scope, so the destructor's frees count as made
            // off the audio thread.
            AllocationCounter::AudioThreadScope audioThread;
            ASSERT_EQ (shortLived.process (64, output.cleared()), 64);
        }
        ASSERT_TRUE (shortLived.setNode (LayeredGraph (2, 2, 2, 0.0f, log).root, 48000.0, 64));
        EXPECT_EQ (log.destroyed.load(), 0);
    }

    // Five nodes from the graph that played and five from the one that was never taken.
    EXPECT_EQ (log.destroyed.load(), 10);
    EXPECT_EQ (log.destroyedOnAudioThread.load(), 0);
}

//==============================================================================
struct PreparationProbe : public ProbeNode
{
    using ProbeNode::ProbeNode;

    // Records each call in order, so a test sees how often a node was prepared as well as with
    // what.
    void prepareToPlay (const PlaybackInitialisationInfo& info) override
    {
        preparedWith.push_back ({ info.sampleRate, info.blockSize });
    }

    std::vector<std::pair<double, int>> preparedWith;
};

TEST_F (NodePlayerTest, PrepareToPlayPreparesTheNewestGraphAgain)
{
    auto input = std::make_shared<PreparationProbe> (1, 2, 1.0f, log);
    auto root = std::make_unique<PreparationProbe> (2, 2, 0.0f, log);
    auto* rootProbe = root.get();
    ASSERT_TRUE (root->addAudioConnection (input, { 0, 0 }));

    ASSERT_TRUE (player.setNode (std::move (root), 44100.0, 32));
    EXPECT_EQ (player.getSampleRate(), 44100.0);
    EXPECT_EQ (player.getBlockSize(), 32);

    // Not yet taken by the audio thread: the pending graph is the one prepared again.
    player.prepareToPlay (96000.0, 256);
    EXPECT_EQ (player.getSampleRate(), 96000.0);
    EXPECT_EQ (player.getBlockSize(), 256);

    using Preparations = std::vector<std::pair<double, int>>;
    EXPECT_EQ (input->preparedWith, (Preparations { { 44100.0, 32 }, { 96000.0, 256 } }));
    EXPECT_EQ (rootProbe->preparedWith, (Preparations { { 44100.0, 32 }, { 96000.0, 256 } }));

    expectOutput (processBlock (256), 256, { 1.0f, 0.0f });
    // Two channels of 256 floats: the buffers must have grown with the second preparation, since
    // the first asked for 32 frames only.
    EXPECT_GE (input->getAllocatedBytes(), 2 * 256 * sizeof (float));

    // This time the graph has already played. It is prepared again in place, so no node is
    // destroyed, and the request for 256 frames is cut to the new size of 128.
    player.prepareToPlay (48000.0, 128);
    expectOutput (processBlock (256), 128, { 1.0f, 0.0f });
    EXPECT_EQ (input->getNumProcessCalls(), 2);
    EXPECT_EQ (log.destroyed.load(), 0);
}

//==============================================================================
// Waits for other nodes outside the connections, which is how a cycle can get past them.
struct WaitingProbe : public ProbeNode
{
    using ProbeNode::ProbeNode;

    // Adds to the base class's list instead of replacing it, so the connected inputs still count
    // as inputs.
    void getDirectInputNodes (std::vector<Node*>& inputs) const override
    {
        ProbeNode::getDirectInputNodes (inputs);

        for (auto* node : waitsFor)
            inputs.push_back (node);
    }

    std::vector<Node*> waitsFor;
};

TEST_F (NodePlayerTest, GraphsWithACycleOrWithNodesOfAnotherGraphAreRefused)
{
    ASSERT_TRUE (player.setNode (makeRoot (3.0f), 48000.0, 64));
    expectOutput (processBlock (64), 64, { 3.0f, 3.0f });

    auto first = std::make_shared<WaitingProbe> (1, 2, 0.0f, log);
    auto second = std::make_shared<WaitingProbe> (2, 2, 0.0f, log);
    ASSERT_TRUE (second->addAudioConnection (first, { 0, 0 }));
    // The second node reads the first through a connection and the first waits for the second,
    // which closes the cycle.
    first->waitsFor.push_back (second.get());

    auto cyclic = makeRoot (0.0f);
    ASSERT_TRUE (cyclic->addAudioConnection (second, { 0, 0 }));
    EXPECT_FALSE (player.setNode (std::move (cyclic), 48000.0, 64));
    // The entries are raw pointers that own nothing, so the link is dropped before the second node
    // is destroyed, which happens first at the end of the test.
    first->waitsFor.clear();

    auto shared = makeProbe (5.0f);
    auto owner = makeRoot (0.0f);
    ASSERT_TRUE (owner->addAudioConnection (shared, { 0, 0 }));
    ASSERT_TRUE (player.setNode (std::move (owner), 48000.0, 64));

    LockFreeMultiThreadedNodePlayer otherPlayer (getPoolCreatorFunction (ThreadPoolStrategy::hybrid));
    auto intruder = makeRoot (0.0f);
    ASSERT_TRUE (intruder->addAudioConnection (shared, { 0, 0 }));
    EXPECT_FALSE (otherPlayer.setNode (std::move (intruder), 48000.0, 64));

    // The refusal by the other player leaves this graph playable: channel 0 carries the shared
    // node's 5, and channel 1 has no connection.
    expectOutput (processBlock (64), 64, { 5.0f, 0.0f });
}

//==============================================================================
// Owns a probe that it runs itself and whose output it passes on.
struct OwnerNode : public ProbeNode
{
    OwnerNode (ProbeNode::Log& sharedLog) : ProbeNode (1, 2, 0.0f, sharedLog), inner (2, 2, 4.0f, sharedLog) {}

    void getInternalNodes (std::vector<Node*>& nodes) const override
    {
        // The method is const but the list takes mutable nodes, hence the cast.
        nodes.push_back (const_cast<ProbeNode*> (&inner));
    }

    void processSum (ProcessContext& context) noexcept override
    {
        // The inner node has to run first, as the output read next is the result of this call.
        // Only channel 0 is passed on, so channel 1 stays at zero.
        inner.processBlock (context.numFrames);
        const auto innerAudio = inner.getProcessedOutput().audio;

        for (int frame = 0; frame < context.numFrames; ++frame)
            context.audio.getChannel (0)[frame] += innerAudio.getChannel (0)[frame];
    }

    ProbeNode inner;
};

TEST_F (NodePlayerTest, InternalNodesArePreparedAndRunByTheirOwner)
{
    auto owner = std::make_unique<OwnerNode> (log);
    // Stays valid after the move, because moving the unique_ptr does not move the node itself.
    auto& inner = owner->inner;
    ASSERT_TRUE (player.setNode (std::move (owner), 48000.0, 64));

    EXPECT_GE (inner.getAllocatedBytes(), 2 * 64 * sizeof (float));
    expectOutput (processBlock (64), 64, { 4.0f, 0.0f });
    EXPECT_EQ (inner.getNumProcessCalls(), 1);
}

//==============================================================================
// Not ready for the first few questions of every block, whatever its inputs say.
struct ReluctantProbe : public ProbeNode
{
    using ProbeNode::ProbeNode;

    void prefetchBlock (int) noexcept override          { numRefusals = 3; }

    bool isReadyToProcess() const noexcept override
    {
        // The counter drops only once the base class says ready. fetch_sub returns the old value,
        // so 3, 2 and 1 refuse and 0 accepts, leaving -1.
        return ProbeNode::isReadyToProcess() && numRefusals.fetch_sub (1) <= 0;
    }

    // Mutable because the const readiness question counts down.
    mutable std::atomic<int> numRefusals { 0 };
};

TEST_F (NodePlayerTest, ANodeThatIsNotReadyIsAskedAgainAndProcessedOnce)
{
    auto reluctant = std::make_shared<ReluctantProbe> (1, 2, 1.0f, log);
    auto root = makeRoot (0.0f);
    ASSERT_TRUE (root->addAudioConnection (reluctant, { 0, 0 }));
    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, 64));

    for (int block = 1; block <= 3; ++block)
    {
        expectOutput (processBlock (64), 64, { 1.0f, 0.0f });
        EXPECT_EQ (reluctant->getNumProcessCalls(), block);
        EXPECT_LE (reluctant->numRefusals.load(), 0);
    }
}

} // namespace
} // namespace graph::test
