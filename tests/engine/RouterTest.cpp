/*
 * Checks the rules by which the router stores, refuses, removes and recalls connections between
 * nodes. Most tests build a small graph with the fixture's addProcessor and connect, change it
 * through the router, then compare the stored connections as an ordered list or look single ones
 * up with has. A table of single connection attempts covers acceptance, and the later tests cover
 * the fixed nodes, removals, MIDI helpers, notifications and patches. Structure notifications
 * arrive only once messages are dispatched, so the tests that count them dispatch first. The last
 * part holds the upstream search against a plain path-following reference and then runs it on a
 * large layered graph.
 */
#include "engine/RouterFixture.h"
#include "app/DispatchMessages.h"
#include "engine/PatchContainer.h"
#include "processors/MidiProperties.h"
#include "processors/SnapshotFilter.h"

using namespace velmora::test;

namespace
{
    // Repeats the fixture's midi constant at file level, because the table of cases is built
    // outside the fixture class.
    constexpr int routerMidi = AudioEngine::Router::midiChannelIndex;
    // Ids well above those of the fixed nodes, so that a test's processors never collide with
    // them. No test adds a node under the id missing.
    constexpr int A = 100001, B = 100002, C = 100003, D = 100004, missing = 999999;

    struct ConnectCase
    {
        // Serves both as the failure message and, with its spaces replaced, as the name of the
        // generated test, so it has to be unique within the table.
        const char* what;
        int source, sourceChannel, dest, destChannel;
        bool accepted;
    };

    /** Hardware with 2 inputs and 8 outputs; A, B and C take 2 channels and MIDI each, D is audio only.
        Stored: hardware 0 -> A 0, A 0 -> B 0, B 0 -> C 0 and A's MIDI -> B. */
    struct RouterCheck  : public RouterFixture,
                          public ::testing::WithParamInterface<ConnectCase>
    {
        // Uses EXPECT rather than ASSERT throughout, as GoogleTest's fatal assertions return from
        // the function and cannot be used in a constructor.
        RouterCheck()
        {
            // Has to come before the hardware connection below: without a device the hardware
            // input has no channels, and a connection from it would be refused.
            router.setHardwareChannelCounts (2, 8);
            addProcessor (A);
            addProcessor (B);
            addProcessor (C);
            addProcessor (D, 2, 2, false, false);

            EXPECT_TRUE (connect (Router::hardwareInputNodeId, 0, A, 0));
            EXPECT_TRUE (connect (A, 0, B, 0));
            EXPECT_TRUE (connect (B, 0, C, 0));
            EXPECT_TRUE (connect (A, routerMidi, B, routerMidi));
        }
    };
}

TEST_P (RouterCheck, ConnectionCheck)
{
    const auto& c = GetParam();
    // A copy taken before the attempt, so that a refused connection can be shown to have left the
    // stored list exactly as it was.
    const auto before = router.getConnections();

    EXPECT_EQ (connect (c.source, c.sourceChannel, c.dest, c.destChannel), c.accepted) << c.what;

    auto expected = before;

    // An accepted connection is expected at the end of the list, since comparing the arrays also
    // compares their order.
    if (c.accepted)
        expected.add ({ c.source, c.sourceChannel, c.dest, c.destChannel });

    EXPECT_EQ (router.getConnections(), expected) << c.what;
    // Holds for both outcomes: an accepted connection is by now a duplicate, and a refused one
    // still breaks the same rule. In the two cases with a missing node the lookup finds none, and
    // canConnect has to answer false for that as well.
    EXPECT_EQ (router.canConnect (router.getNodeForId (c.source), c.sourceChannel,
                                  router.getNodeForId (c.dest), c.destChannel), false)
        << c.what << ": once stored or refused, the same connection is refused";
}

// Each case starts from a fresh RouterCheck graph, so none depends on another. Channels count from
// 0: with 8 hardware outputs, channel 7 is the last one accepted and 8 is refused. The loop cases
// build on the stored chain A -> B -> C, so C to A would close a loop over two nodes and B to A
// over one. An input may have several sources and an output several destinations; only an exactly
// equal connection is refused as a repeat.
INSTANTIATE_TEST_SUITE_P (Rules, RouterCheck, ::testing::Values (
    ConnectCase { "hardware input to a processor",       1, 1,     A, 1,    true },
    ConnectCase { "processor to the last hardware output", C, 0,   2, 7,    true },
    ConnectCase { "past the hardware outputs",           C, 0,     2, 8,    false },
    ConnectCase { "past the hardware inputs",            1, 2,     A, 0,    false },
    ConnectCase { "missing source",                      missing, 0, A, 0,  false },
    ConnectCase { "missing destination",                 A, 0,     missing, 0, false },
    ConnectCase { "loop through two nodes",              C, 0,     A, 0,    false },
    ConnectCase { "loop back to the direct source",      B, 1,     A, 1,    false },
    ConnectCase { "loop through a MIDI connection",      B, routerMidi,  A, routerMidi, false },
    ConnectCase { "own output to own input",             D, 0,     D, 1,    false },
    ConnectCase { "audio into MIDI",                     A, 0,     C, routerMidi, false },
    ConnectCase { "MIDI into audio",                     A, routerMidi,  C, 0,    false },
    ConnectCase { "negative source channel",             A, -1,    C, 0,    false },
    ConnectCase { "negative destination channel",        A, 0,     C, -1,   false },
    ConnectCase { "source channel past its outputs",     A, 2,     C, 0,    false },
    ConnectCase { "destination channel past its inputs", A, 0,     C, 2,    false },
    ConnectCase { "MIDI between processors",             A, routerMidi,  C, routerMidi, true },
    ConnectCase { "MIDI from a processor without MIDI out", D, routerMidi, C, routerMidi, false },
    ConnectCase { "MIDI into a processor without MIDI in",  A, routerMidi, D, routerMidi, false },
    ConnectCase { "MIDI from the hardware input",        1, routerMidi,  A, routerMidi, false },
    ConnectCase { "MIDI into the hardware output",       A, routerMidi,  2, routerMidi, false },
    ConnectCase { "an equal connection",                 A, 0,     B, 0,    false },
    ConnectCase { "a second source summed into an input", A, 1,    B, 0,    true },
    ConnectCase { "one output split to a second input",  A, 0,     C, 1,    true }),
    [] (const ::testing::TestParamInfo<ConnectCase>& info)
    {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "past
        // the hardware outputs" becomes "past_the_hardware_outputs".
        return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                                             .replaceCharacter (' ', '_').toStdString();
    });

//==============================================================================
TEST_F (RouterFixture, StartsWithTheFixedNodesAndKeepsIdsAndProcessorsUnique)
{
    // The order matters here: the loop below expects these nodes at positions 0 to 4, and later
    // tests rely on the first added processor coming at position 5.
    const int fixedIds[] = { Router::hardwareInputNodeId, Router::hardwareOutputNodeId, Router::audioCueEngineNodeId,
                             Router::listenBusNodeId, Router::timecodeReaderNodeId };
    ASSERT_EQ (router.getNodes().size(), (int) std::size (fixedIds));

    for (size_t i = 0; i < std::size (fixedIds); ++i)
        EXPECT_EQ (router.getNodes()[(int) i]->nodeId, fixedIds[i]);

    EXPECT_EQ (router.getNodes()[0]->processor, router.getHardwareInput());

    auto a = addProcessor (A);
    auto other = std::make_shared<StubProcessor> (*dataModule, 7);

    // Four additions that must all be refused: an id already taken by a, a processor that already
    // has a node, id 0, and a null processor. Only the first addProcessor counts, which gives 5
    // fixed nodes + 1 = 6.
    router.addNode (other.get(), other, A);
    router.addNode (a.get(), a, B);
    router.addNode (other.get(), other, 0);
    router.addNode (nullptr, other, B);

    EXPECT_EQ (router.getNodes().size(), 6) << "same id, same processor, id 0 and no processor are refused";
}

TEST_F (RouterFixture, HardwareChannelCountsFollowTheDeviceAndDropWhatNoLongerFits)
{
    EXPECT_EQ (router.getHardwareInput()->getTotalNumOutputChannels(), 0);

    router.setHardwareChannelCounts (2, 8);
    EXPECT_EQ (router.getHardwareInput()->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (router.getHardwareInput()->getTotalNumInputChannels(), 0);
    EXPECT_EQ (router.getHardwareOutput()->getTotalNumInputChannels(), 8);
    EXPECT_EQ (router.getHardwareOutput()->getTotalNumOutputChannels(), 0);
    EXPECT_FALSE (router.getHardwareInput()->acceptsMidi() || router.getHardwareInput()->producesMidi());

    addProcessor (A);
    ASSERT_TRUE (connect (A, 0, 2, 7));
    ASSERT_TRUE (connect (A, 1, 2, 1));
    ASSERT_TRUE (connect (1, 1, A, 0));

    // With 1 input and 4 outputs left, output 7 and input 1 are out of range, so two of the three
    // connections go. A 1 -> output 1 still fits and stays. The counts are lowered first, as the
    // clean-up judges connections by the current channels.
    router.setHardwareChannelCounts (1, 4);
    router.removeInvalidConnections();

    EXPECT_EQ (router.getConnections(), listOf ({ { A, 1, 2, 1 } }));
}

TEST_F (RouterFixture, RemovalsKeepTheOrderOfTheRest)
{
    router.setHardwareChannelCounts (2, 8);
    addProcessor (A);
    addProcessor (B);
    addProcessor (C);
    connect (A, 0, 2, 3);
    connect (1, 0, B, 0);
    connect (B, 1, 2, 3);
    connect (C, 0, 2, 3);
    connect (C, 0, 2, 4);

    router.removeConnection ({ B, 0, C, 0 }, false);
    EXPECT_EQ (router.getConnections().size(), 5) << "an absent connection changes nothing";

    // addConnection takes both nodes first and then both channels, unlike the fixture's connect.
    // Source 0 therefore clears channel 3 of node 2, which removes the three connections from A, B
    // and C at once; the two that remain keep their relative order.
    EXPECT_TRUE (router.addConnection (0, 2, 0, 3, false)) << "source 0 disconnects the input";
    EXPECT_EQ (router.getConnections(), listOf ({ { 1, 0, B, 0 }, { C, 0, 2, 4 } }));

    connect (B, 0, C, 1);
    // Takes away the connections on both sides of B, the one from the hardware input and the one
    // just made to C.
    router.removeNode (B);
    EXPECT_EQ (router.getConnections(), listOf ({ { C, 0, 2, 4 } }));
    EXPECT_EQ (router.getNodeForId (B), nullptr);

    router.removeNode (missing);
    EXPECT_EQ (router.getNodes().size(), 7) << "the five fixed nodes, A and C";
}

TEST_F (RouterFixture, MidiHelpers)
{
    auto a = addProcessor (A);
    auto b = addProcessor (B);
    addProcessor (C);
    addProcessor (D);

    router.connectMidi (A, B, false);
    router.connectMidi (A, C, false);
    router.connectMidi (D, B, false);
    connect (A, 0, B, 0);

    // The third argument makes the connection exclusive for the source: A loses its MIDI to B and
    // C, while D -> B, which has another source, stays for the next step.
    router.connectMidi (A, D, true);
    EXPECT_FALSE (has (A, routerMidi, B, routerMidi));
    EXPECT_FALSE (has (A, routerMidi, C, routerMidi));
    EXPECT_TRUE (has (A, routerMidi, D, routerMidi)) << "exclusive leaves the one new MIDI destination";
    EXPECT_TRUE (has (A, 0, B, 0)) << "audio is not touched";

    // D -> B is the last MIDI connection into B. Removing it must flag B, the receiver, to release
    // notes whose note-off can no longer arrive; A is not flagged.
    router.clearMidiInputs (B, false);
    EXPECT_FALSE (has (D, routerMidi, B, routerMidi));
    EXPECT_TRUE (b->getMidiProperties().notesOffPending) << "the processor releases its held notes";
    EXPECT_FALSE (a->getMidiProperties().notesOffPending);

    router.clearMidiOutputs (A);
    EXPECT_EQ (router.getConnections(), listOf ({ { A, 0, B, 0 } }));
}

//==============================================================================
namespace
{
    struct StructureCounter  : public AudioEngine::GraphStructureListener
    {
        void graphStructureChanged() override  { ++count; }
        int count = 0;
    };
}

TEST_F (RouterFixture, ABatchOfChangesGivesOneStructureNotification)
{
    StructureCounter counter, second;
    router.graphStructureListeners.add (&counter);
    router.graphStructureListeners.add (&second);
    // Delivers whatever setting up the fixture left pending, so that the counters start from zero
    // with nothing on its way.
    dispatchMessages();
    counter.count = second.count = 0;

    addProcessor (A);
    addProcessor (B);
    connect (A, 0, B, 0);
    connect (A, 1, B, 1);
    router.connectMidi (A, B, true);
    router.removeConnection ({ A, 1, B, 1 }, true);
    EXPECT_EQ (counter.count, 0) << "nothing is told synchronously";

    dispatchMessages();
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (second.count, 1);

    dispatchMessages();
    EXPECT_EQ (counter.count, 1) << "nothing pending, nothing told";

    router.removeNode (B);
    // Removed while the notification for removeNode is still pending: listeners are looked up at
    // delivery, so second must not be told any more.
    router.graphStructureListeners.remove (&second);
    dispatchMessages();
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (second.count, 1);

    // The router belongs to the fixture and outlives this local counter, so it must not keep a
    // pointer to it.
    router.graphStructureListeners.remove (&counter);
}

TEST_F (RouterFixture, ChangeMessagesOnlyWhereAsked)
{
    addProcessor (A);
    addProcessor (B);
    ChangeCounter changes (router);

    // The last argument decides whether a change message is sent: connect passes false, the call
    // below passes true. removeNode has no such argument and is expected to send one.
    connect (A, 0, B, 0);
    EXPECT_EQ (changes.take(), 0);

    router.addConnection (A, B, 1, 1, true);
    EXPECT_EQ (changes.take(), 1);

    router.removeNode (B);
    EXPECT_EQ (changes.take(), 1);
}

//==============================================================================
TEST_F (RouterFixture, WholePatchesListEveryOutputAndLeaveOutTheListenBus)
{
    router.setHardwareChannelCounts (2, 2);
    addProcessor (A, 2, 4);
    connect (A, 0, 2, 0);
    connect (A, 0, Router::listenBusNodeId, 0);
    addProcessor (B);
    router.connectMidi (A, B, false);

    PatchContainer audio;
    // A leftover entry that getAudioPatch has to clear. If it survived, the container would hold
    // 27 outputs instead of the expected 20 + 4 + 2 = 26.
    audio.addConnection (5, 5, 6, 6);
    router.getAudioPatch (audio);

    // Hardware input 2 outputs, hardware output none, the audio-cue engine 16, the listen bus 2,
    // the timecode reader none, A 4, B 2.
    constexpr int firstOfA = 2 + 16 + 2;
    ASSERT_EQ (audio.getOutputs().size(), firstOfA + 4 + 2);
    EXPECT_EQ (audio.getOutputs()[firstOfA]->nodeId, (juce::uint32) A);
    EXPECT_EQ (audio.getOutputs()[firstOfA]->points.size(), 1) << "the listen bus is left out";
    EXPECT_EQ (audio.getOutputs()[firstOfA]->points[0]->inputNodeId, 2u);

    // A's channels 1 to 3, at indices 21 to 23, are listed although nothing is connected to them.
    for (int i = firstOfA + 1; i < firstOfA + 4; ++i)
        EXPECT_TRUE (audio.getOutputs()[i]->points.isEmpty());

    PatchContainer midiPatch;
    router.getMidiPatch (midiPatch);
    ASSERT_EQ (midiPatch.getOutputs().size(), 7) << "one per node, connected or not";
    // Index 5 follows the five fixed nodes, in the order in which nodes were added.
    EXPECT_EQ (midiPatch.getOutputs()[5]->nodeId, (juce::uint32) A);
    EXPECT_EQ (midiPatch.getOutputs()[5]->points.size(), 1);
    EXPECT_TRUE (midiPatch.getOutputs()[5]->points[0]->isMidi);
}

TEST_F (RouterFixture, PerProcessorPatchesHoldTheConnectionsOutOfAndIntoTheNode)
{
    router.setHardwareChannelCounts (2, 2);
    addProcessor (A);
    addProcessor (B);
    connect (1, 0, A, 0);
    connect (1, 1, A, 0);
    connect (A, 1, Router::listenBusNodeId, 0);
    addProcessor (C);
    connect (A, 0, B, 0);
    router.connectMidi (C, A, false);
    router.connectMidi (A, B, false);

    PatchContainer audio;
    router.getAudioPatchForProcessor (A, audio);
    // A's own two output channels come first, followed by one entry for each connection into it:
    // hardware channels 0 and 1 both feed A 0 and still count separately, giving 2 + 2 = 4.
    ASSERT_EQ (audio.getOutputs().size(), 4);
    EXPECT_TRUE (audio.containsConnection (A, 1, Router::listenBusNodeId, 0)) << "the listen bus is included here";
    EXPECT_EQ (audio.getOutputs()[2]->nodeId, 1u);
    EXPECT_EQ (audio.getOutputs()[3]->channelId, 1) << "each feed is an output of its own";

    PatchContainer midiPatch;
    router.getMidiPatchForProcessor (A, midiPatch);
    ASSERT_EQ (midiPatch.getOutputs().size(), 2);
    EXPECT_TRUE (midiPatch.containsConnection (A, routerMidi, B, routerMidi));
    EXPECT_TRUE (midiPatch.containsConnection (C, routerMidi, A, routerMidi));
}

namespace
{
    /** Hardware 2 in / 4 out; X (4 outputs), Y, the isolated I and the left-out F. */
    struct PatchRecall  : public RouterFixture
    {
        static constexpr int X = 100010, Y = 100011, I = 100012, F = 100013;

        PatchRecall()
        {
            router.setHardwareChannelCounts (2, 4);
            addProcessor (X, 2, 4);
            addProcessor (Y);
            isolated = addProcessor (I);
            addProcessor (F);
            filter.setProcessorFilterState (F, 1);

            connect (X, 0, 2, 0);
            connect (I, 0, 2, 1);
            connect (F, 0, 2, 2);
            // Taken after the three connections, so this is the state that the tests recall. It
            // also lists outputs without a connection, such as X 1 to X 3.
            router.getAudioPatch (patch);
        }

        std::shared_ptr<StubProcessor> isolated;
        SnapshotFilter filter;
        PatchContainer patch;
    };
}

TEST_F (PatchRecall, ApplyingAWholePatchDisconnectsWhatWasConnectedSince)
{
    connect (X, 1, Y, 0);
    connect (X, 0, Y, 1);
    router.removeConnection ({ X, 0, 2, 0 }, false);

    // The flags are, in order, whether to send a change message, whether to include isolated
    // processors and whether to keep existing connections. X 1 is stored with no points, so its
    // later connection to Y goes; X 0 is stored with one point, which comes back while the added
    // one goes.
    router.applyPatch (patch, nullptr, false, false, false);

    EXPECT_TRUE (has (X, 0, 2, 0));
    EXPECT_FALSE (has (X, 1, Y, 0));
    EXPECT_FALSE (has (X, 0, Y, 1));
}

TEST_F (PatchRecall, KeepExistingOnlyAdds)
{
    connect (X, 1, Y, 0);
    router.removeConnection ({ X, 0, 2, 0 }, false);

    router.applyPatch (patch, nullptr, false, false, true);

    EXPECT_TRUE (has (X, 0, 2, 0));
    EXPECT_TRUE (has (X, 1, Y, 0));
}

TEST_F (PatchRecall, IsolatedProcessorsKeepTheirConnectionsBothWays)
{
    isolated->setIsolated (true, false);
    router.removeConnection ({ I, 0, 2, 1 }, false);
    connect (I, 1, Y, 0);
    connect (X, 1, I, 0);
    // Neither end is isolated, so this one must disappear; it shows that the patch was really
    // applied around the isolated processor.
    connect (X, 2, Y, 1);

    router.applyPatch (patch, nullptr, false, false, false);

    EXPECT_FALSE (has (I, 0, 2, 1)) << "not restored: the isolated source is skipped";
    EXPECT_TRUE (has (I, 1, Y, 0));
    EXPECT_TRUE (has (X, 1, I, 0)) << "a connection into an isolated processor stays";
    EXPECT_FALSE (has (X, 2, Y, 1));

    router.applyPatch (patch, nullptr, false, true, false);
    EXPECT_TRUE (has (I, 0, 2, 1)) << "includeIsolated recalls it too";
    EXPECT_FALSE (has (I, 1, Y, 0));
    EXPECT_FALSE (has (X, 1, I, 0));
}

TEST_F (PatchRecall, TheFilterLeavesProcessorsOut)
{
    // F is touched on both sides: its removed output must not come back, and a new connection into
    // it must survive although X's outputs are recalled. The removed X 0 -> output 0 is the
    // counter-check that unfiltered processors are still restored.
    router.removeConnection ({ F, 0, 2, 2 }, false);
    connect (X, 3, F, 1);
    router.removeConnection ({ X, 0, 2, 0 }, false);

    router.applyPatch (patch, &filter, false, false, false);

    EXPECT_FALSE (has (F, 0, 2, 2));
    EXPECT_TRUE (has (X, 3, F, 1));
    EXPECT_TRUE (has (X, 0, 2, 0));
}

TEST_F (PatchRecall, PointsThatFailTheCheckAreSkipped)
{
    router.removeNode (Y);
    PatchContainer stored;
    stored.addConnection (X, 1, Y, 0);
    stored.addConnection (X, 1, 2, 3);
    // In addConnection a source of 0 disconnects the input. A stored point must not have that
    // effect, or X 0 -> output 0 would be lost here.
    stored.addConnection (0, 0, 2, 0);

    ChangeCounter changes (router);
    router.applyPatch (stored, nullptr, true, false, true);

    EXPECT_TRUE (has (X, 1, 2, 3));
    EXPECT_TRUE (has (X, 0, 2, 0)) << "a point from node 0 names no node and disconnects nothing";
    // The three connections from the constructor plus X 1 -> output 3; the point to the removed Y
    // adds nothing.
    EXPECT_EQ (router.getConnections().size(), 4);
    EXPECT_EQ (changes.take(), 1);
}

//==============================================================================
namespace
{
    /** What following every path would answer, for small graphs. */
    bool upstreamByEveryPath (const juce::Array<AudioEngine::Router::Connection>& connections,
                              int candidate, int node, int depth)
    {
        // The depth is the number of connections that may still be followed, so a direct source
        // needs a depth of 1. It also ends the recursion.
        if (depth == 0)
            return false;

        for (int i = connections.size(); --i >= 0;)
        {
            const auto& c = connections.getReference (i);

            if (c.destNodeId == node
                 && (c.sourceNodeId == candidate || upstreamByEveryPath (connections, candidate, c.sourceNodeId, depth - 1)))
                return true;
        }

        return false;
    }
}

TEST_F (RouterFixture, UpstreamSearchGivesTheAnswersOfFollowingEveryPath)
{
    constexpr int numNodes = 9;
    // A fixed seed gives the same graph on every run, so a failure can be repeated.
    juce::Random random (4242);

    for (int i = 0; i < numNodes; ++i)
        addProcessor (A + i);

    // Results are ignored on purpose: loops, repeats and self-connections are refused, which keeps
    // the graph free of cycles. The check below makes sure that enough connections were accepted
    // for the comparison to mean something.
    for (int attempt = 0; attempt < 60; ++attempt)
        connect (A + random.nextInt (numNodes), random.nextInt (2), A + random.nextInt (numNodes), random.nextInt (2));

    ASSERT_GT (router.getConnections().size(), 15);

    // Compares every pair of nodes, including a node with itself, at every depth from 0 to 9.
    // Without cycles a path through 9 nodes has at most 8 connections, so the range covers both
    // searches cut short and complete ones.
    for (int candidate = A; candidate < A + numNodes; ++candidate)
        for (int node = A; node < A + numNodes; ++node)
            for (int depth = 0; depth <= numNodes; ++depth)
                ASSERT_EQ (router.isUpstreamOf (candidate, node, depth),
                           upstreamByEveryPath (router.getConnections(), candidate, node, depth))
                    << candidate << " " << node << " " << depth;
}

TEST_F (RouterFixture, UpstreamSearchStaysFastOnWideDeepGraphsWithParallelChannels)
{
    // 16 layers of 4 nodes, every node linked to every node of the next layer on 8 channels: following
    // every path would take 32^15 steps from the last layer back to the first.
    constexpr int layers = 16, width = 4, channels = 8;
    // Gives each node its own id: layer 1, index 2 is 200000 + 4 + 2 = 200006, and the last one is
    // 200063.
    auto id = [] (int layer, int index) { return 200000 + layer * width + index; };

    for (int layer = 0; layer < layers; ++layer)
        for (int i = 0; i < width; ++i)
            addProcessor (id (layer, i), channels, channels);

    // Stays unconnected, so a search for it can never end early on a match.
    addProcessor (D);

    // Makes 15 * 4 * 4 * 8 = 1920 connections, all leading to the next layer and so never closing
    // a loop. No time is measured; a search that followed every path would simply not finish.
    for (int layer = 0; layer + 1 < layers; ++layer)
        for (int from = 0; from < width; ++from)
            for (int to = 0; to < width; ++to)
                for (int channel = 0; channel < channels; ++channel)
                    ASSERT_TRUE (connect (id (layer, from), channel, id (layer + 1, to), channel));

    const auto first = id (0, 0), last = id (layers - 1, width - 1);
    const auto numNodes = router.getNodes().size();

    EXPECT_TRUE (router.isUpstreamOf (first, last, numNodes));
    // From layer 0 to layer 15 takes exactly 15 connections, so a depth of 15 just reaches the
    // first node and 14 just misses it.
    EXPECT_TRUE (router.isUpstreamOf (first, last, layers - 1));
    EXPECT_FALSE (router.isUpstreamOf (first, last, layers - 2)) << "the depth still bounds the search";
    EXPECT_FALSE (router.isUpstreamOf (D, last, numNodes)) << "a node outside the graph: everything is searched";
    EXPECT_FALSE (router.isUpstreamOf (last, first, numNodes));
    EXPECT_FALSE (connect (last, 0, first, 0)) << "the loop is refused";
}
