// Times the graph library's player against juce::AudioProcessorGraph on the same work, in one
// process: (a) 64 parallel chains of 8 biquads, (b) 1000 pass-through nodes in series, (c) building
// and preparing a 1000-node, 2000-connection graph. Run by hand on a quiet machine; prints its figures.

#include "BenchProcessor.h"
#include "BiquadNode.h"
#include "BiquadProcessor.h"
#include "NoiseNode.h"
#include "NoiseProcessor.h"
#include "OutputBuffer.h"

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using graph::LockFreeMultiThreadedNodePlayer;
using graph::ThreadPoolStrategy;
using Clock = std::chrono::steady_clock;
using JuceGraph = juce::AudioProcessorGraph;

constexpr double sampleRate = 48000.0;
// seriesLength counts the noise source at the front and the root at the end. The chains need two
// nodes beyond their biquads, a noise source and a root or output node, which makes 64 * 8 + 2 =
// 514.
constexpr int numChains = 64, chainLength = 8, seriesLength = 1000;
constexpr int buildNodes = 1000, buildConnections = 2000;

// Matched to strategyNames by index. The loop in benchmarkParallelChains counts to a literal 3, so
// a new strategy needs an entry in both arrays and a change there.
const ThreadPoolStrategy strategies[] = { ThreadPoolStrategy::realTime, ThreadPoolStrategy::hybrid,
                                          ThreadPoolStrategy::semaphore };
const char* const strategyNames[] = { "realTime", "hybrid", "semaphore" };

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

struct Timing
{
    double median = 0, p99 = 0;
};

// Times at least 400 blocks (and 0.4 s) one by one after a warm-up. With a period, blocks start at
// that pace, as a device would call them, so that waiting workers go idle between blocks.
template <typename ProcessBlock>
Timing timeBlocks (ProcessBlock&& processBlock, double periodMicroseconds = 0)
{
    // The warm-up runs at full speed even when a period is given; pacing starts with the first
    // timed block.
    for (int block = 0; block < 100; ++block)
        processBlock();

    std::vector<double> durations;
    // The loop below stops at 200000 entries at the latest, so push_back never reallocates between
    // timed blocks.
    durations.reserve (200000);
    const auto start = Clock::now();
    auto nextBlock = start;

    // The count or the time decides, whichever ends later. Paced blocks of 64 samples take 1333 µs
    // each, so 400 of them last 0.53 s and the count ends the loop. Blocks of 10 µs back to back
    // reach 400 after 4 ms and go on to about 40000.
    while (durations.size() < 400 || (microsecondsSince (start) < 400000.0 && durations.size() < 200000))
    {
        if (periodMicroseconds > 0)
        {
            // The wait is for an absolute time, so a late wake-up does not shift the blocks after
            // it. After a block that overran its period the sleep returns at once, and blocks
            // follow each other directly until the schedule is caught up.
            std::this_thread::sleep_until (nextBlock);
            nextBlock += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::micro> (periodMicroseconds));
        }

        // Taken after the sleep, so the wait is not part of the block's duration.
        const auto blockStart = Clock::now();
        processBlock();
        durations.push_back (microsecondsSince (blockStart));
    }

    std::sort (durations.begin(), durations.end());
    // There are at least 400 entries, so both indices are valid: with exactly 400 they are 200 and
    // 396.
    return { durations[durations.size() / 2], durations[durations.size() * 99 / 100] };
}

// The time in microseconds that a device takes to play one block: 64 samples at 48 kHz give 64 *
// 1000000 / 48000 = 1333.3.
double periodOf (int blockSize)
{
    return blockSize * 1.0e6 / sampleRate;
}

//==============================================================================
void connectStereo (graph::ConnectedNode& destination, std::shared_ptr<graph::Node> source)
{
    destination.addAudioConnection (source, { 0, 0 });
    destination.addAudioConnection (source, { 1, 1 });
}

void connectStereo (JuceGraph& juceGraph, JuceGraph::NodeID source, JuceGraph::NodeID destination)
{
    // An async update leaves rebuilding the render sequence to a later message rather than doing
    // it for each connection. No message loop runs in this program, so the work falls to
    // prepareToPlay, which builds the sequence once for the whole graph.
    for (int channel = 0; channel < 2; ++channel)
        juceGraph.addConnection ({ { source, channel }, { destination, channel } }, JuceGraph::UpdateKind::async);
}

// Ids are handed out in order of creation and must differ: the root gets 1, the noise 2 and the
// biquads 3 to 514. buildJuceChains makes the same graph for the other side, so a change to one
// belongs in both.
std::unique_ptr<graph::Node> buildChains()
{
    std::size_t nextID = 1;
    auto root = std::make_unique<graph::test::SummingNode> (nextID++, 2);
    auto noise = std::make_shared<NoiseNode> (nextID++);

    for (int chain = 0; chain < numChains; ++chain)
    {
        // Each chain starts again at the one shared noise node, so all 64 have the same input and
        // depend on nothing else in common until the root sums them.
        std::shared_ptr<graph::Node> previous = noise;

        for (int link = 0; link < chainLength; ++link)
        {
            auto node = std::make_shared<BiquadNode> (nextID++);
            connectStereo (*node, previous);
            previous = node;
        }

        connectStereo (*root, previous);
    }

    // Only the root is handed out. The local shared pointers end here, which leaves the other
    // nodes to the references held through the connections.
    return root;
}

JuceGraph::NodeID addOutputNode (JuceGraph& juceGraph)
{
    using IO = JuceGraph::AudioGraphIOProcessor;
    // The empty node id lets the graph assign one, which is then read back from the node it
    // returns.
    return juceGraph.addNode (std::make_unique<IO> (IO::audioOutputNode), {}, JuceGraph::UpdateKind::async)->nodeID;
}

void buildJuceChains (JuceGraph& juceGraph)
{
    const auto output = addOutputNode (juceGraph);
    const auto noise = juceGraph.addNode (std::make_unique<NoiseProcessor>(), {}, JuceGraph::UpdateKind::async)->nodeID;

    for (int chain = 0; chain < numChains; ++chain)
    {
        auto previous = noise;

        for (int link = 0; link < chainLength; ++link)
        {
            const auto node = juceGraph.addNode (std::make_unique<BiquadProcessor>(), {}, JuceGraph::UpdateKind::async)->nodeID;
            connectStereo (juceGraph, previous, node);
            previous = node;
        }

        connectStereo (juceGraph, previous, output);
    }
}

// Noise into a series of pass-through nodes; the last one is the root.
std::unique_ptr<graph::Node> buildSeries (std::vector<graph::Node*>& nodes)
{
    std::shared_ptr<graph::Node> previous = std::make_shared<NoiseNode> (1);
    // The list is filled in processing order, each source before its destination, because
    // benchmarkSeries runs the nodes straight through it. These are plain pointers that own
    // nothing, so they are valid only while the graph under the returned root lives.
    nodes = { previous.get() };

    // Links 1 to 998 get ids 2 to 999. With the noise as 1 and the root as 1000, that makes
    // seriesLength nodes.
    for (int link = 1; link < seriesLength - 1; ++link)
    {
        auto node = std::make_shared<graph::test::SummingNode> ((std::size_t) link + 1, 2);
        connectStereo (*node, previous);
        nodes.push_back (node.get());
        previous = node;
    }

    auto root = std::make_unique<graph::test::SummingNode> ((std::size_t) seriesLength, 2);
    connectStereo (*root, previous);
    nodes.push_back (root.get());
    return root;
}

void buildJuceSeries (JuceGraph& juceGraph)
{
    auto previous = juceGraph.addNode (std::make_unique<NoiseProcessor>(), {}, JuceGraph::UpdateKind::async)->nodeID;

    // The noise and 999 pass-through processors match the 1000 nodes of buildSeries; the output
    // node comes on top of them.
    for (int link = 1; link < seriesLength; ++link)
    {
        const auto node = juceGraph.addNode (std::make_unique<BenchProcessor>(), {}, JuceGraph::UpdateKind::async)->nodeID;
        connectStereo (juceGraph, previous, node);
        previous = node;
    }

    connectStereo (juceGraph, previous, addOutputNode (juceGraph));
}

// A random graph where every node but the last feeds a later node, plus forward connections on random
// channel pairs until there are exactly buildConnections. Pairs (source node, destination node, pair).
std::vector<std::array<int, 4>> makeRandomConnections()
{
    // The fixed seed gives the same graph in every run of the program. The standard defines this
    // generator's sequence exactly, and taking remainders avoids the distributions, whose results
    // differ between libraries.
    std::mt19937 random (2024);
    std::set<std::array<int, 4>> connections;

    for (int node = 0; node < buildNodes - 1; ++node)
    {
        // Picks from node + 1 up to the last node. Node 0 gets 1 + r % 999, so 1 to 999; node 998
        // gets 999 + r % 1, so always 999. The loop ends before the last node, where the divisor
        // would be 0.
        const auto destination = node + 1 + (int) (random() % (unsigned) (buildNodes - 1 - node));
        connections.insert ({ node, destination, 0, 0 });
    }

    // The set drops repeated connections, so the loop goes by its size and not by the number of
    // draws. The first loop put in 999, one for each source, so 1001 are still to be found.
    while ((int) connections.size() < buildConnections)
    {
        const auto a = (int) (random() % buildNodes), b = (int) (random() % buildNodes);

        // Ordering the pair makes each connection run from a lower to a higher index: a = 700 and
        // b = 20 become 20 to 700. The graph can therefore have no cycle, and the last node is
        // never a source.
        if (a != b)
            connections.insert ({ std::min (a, b), std::max (a, b), (int) (random() % 2), (int) (random() % 2) });
    }

    // In the order a router would hand them over: by destination node.
    std::vector<std::array<int, 4>> ordered (connections.begin(), connections.end());
    // The set is already in order of source node, and the stable sort keeps that order among
    // connections with the same destination: 0 to 5, 1 to 5, 3 to 2 becomes 3 to 2, 0 to 5, 1 to
    // 5.
    std::stable_sort (ordered.begin(), ordered.end(), [] (auto& x, auto& y) { return x[1] < y[1]; });
    return ordered;
}

//==============================================================================
Timing timePlayer (LockFreeMultiThreadedNodePlayer& player, int blockSize, double period)
{
    graph::test::OutputBuffer output (2, blockSize);
    // The output is cleared inside the timed call, as timeJuce does with its buffer, so both sides
    // carry that cost.
    return timeBlocks ([&] { player.process (blockSize, output.cleared()); }, period);
}

Timing timeJuce (JuceGraph& juceGraph, int blockSize, double period)
{
    juceGraph.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    // Preparing happens before timeBlocks and is not in the figures; benchmarkBuilding measures
    // it.
    juceGraph.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    return timeBlocks ([&]
    {
        buffer.clear();
        juceGraph.processBlock (buffer, midi);
    }, period);
}

// Blocks back to back stand for a graph that fills the device's period (workers never go idle);
// blocks at the device's pace for a light graph (workers wait between blocks and must be woken).
void benchmarkParallelChains (bool paced)
{
    std::printf ("\n(a) %d parallel chains of %d biquads (%d nodes), stereo, %.0f Hz, blocks %s:\n"
                 "    microseconds per block, median (99th percentile)\n",
                 numChains, chainLength, numChains * chainLength + 2, sampleRate,
                 paced ? "at the device's pace" : "back to back");

    for (auto blockSize : { 64, 128, 256 })
    {
        // A period of 0 makes timeBlocks skip its sleep.
        const auto period = paced ? periodOf (blockSize) : 0.0;

        JuceGraph juceGraph;
        buildJuceChains (juceGraph);
        const auto juce = timeJuce (juceGraph, blockSize, period);

        // Measured without a call of setNumThreads. Its median is the base for the speed-ups of
        // all strategies at this block size.
        LockFreeMultiThreadedNodePlayer single (graph::getPoolCreatorFunction (ThreadPoolStrategy::realTime));
        single.setNode (buildChains(), sampleRate, blockSize);
        const auto alone = timePlayer (single, blockSize, period);

        // The factor is above 1 when the player is faster: 900 µs against 600 µs prints 1.50x.
        std::printf ("\n  block %d: juce::AudioProcessorGraph %.1f (%.1f); player, audio thread alone %.1f (%.1f) = %.2fx juce\n",
                     blockSize, juce.median, juce.p99, alone.median, alone.p99, juce.median / alone.median);

        for (int s = 0; s < 3; ++s)
        {
            std::printf ("    %-9s", strategyNames[s]);

            LockFreeMultiThreadedNodePlayer player (graph::getPoolCreatorFunction (strategies[s]));
            player.setNode (buildChains(), sampleRate, blockSize);

            for (int workers = 1; workers <= 7; ++workers)
            {
                // The player and its graph are kept while the number of workers goes up; the
                // warm-up in timeBlocks keeps the first blocks after the change out of the
                // figures.
                player.setNumThreads (workers);
                const auto timing = timePlayer (player, blockSize, period);
                std::printf (" | %dw %.1f (%.1f) %.2fx", workers, timing.median, timing.p99, alone.median / timing.median);
            }

            std::printf ("\n");
        }
    }

    std::printf ("  (Nx: speed-up over the player's audio thread alone)\n");
}

void benchmarkSeries()
{
    std::printf ("\n(b) %d pass-through nodes in series, stereo, blocks back to back: nanoseconds per node and block,\n"
                 "    median (99th percentile)\n", seriesLength);

    for (auto blockSize : { 64, 256 })
    {
        JuceGraph juceGraph;
        buildJuceSeries (juceGraph);
        const auto juce = timeJuce (juceGraph, blockSize, 0);

        std::vector<graph::Node*> nodes;
        LockFreeMultiThreadedNodePlayer player (graph::getPoolCreatorFunction (ThreadPoolStrategy::realTime));
        // This has to come before the direct run of the nodes below, as it is the call that passes
        // them the sample rate and block size. The player takes over the root, so the pointers in
        // nodes depend on the player keeping it.
        player.setNode (buildSeries (nodes), sampleRate, blockSize);
        const auto alone = timePlayer (player, blockSize, 0);

        // The nodes' own work (clearing, summing), run directly in order without the player.
        const auto ownWork = timeBlocks ([&]
        {
            // Runs on the same thread as the player's blocks and between them, never at the same
            // time, since both work on the same nodes.
            for (auto* node : nodes)
                node->processBlock (blockSize);
        });

        // Workers are added only after the two measurements whose difference is printed as
        // scheduling overhead, so both of those ran without them.
        player.setNumThreads (4);
        const auto fourWorkers = timePlayer (player, blockSize, 0);

        // Microseconds per block become nanoseconds per node. With 1000 nodes the number stays the
        // same: 35 µs a block is 35 ns a node.
        const auto perNode = [] (double microseconds) { return microseconds * 1000.0 / seriesLength; };
        std::printf ("  block %d: nodes' own work %.1f; player alone %.1f (%.1f), scheduling overhead %.1f; "
                     "player with 4 realTime workers %.1f (%.1f); juce::AudioProcessorGraph %.1f (%.1f)\n",
                     blockSize, perNode (ownWork.median), perNode (alone.median), perNode (alone.p99),
                     perNode (alone.median - ownWork.median), perNode (fourWorkers.median), perNode (fourWorkers.p99),
                     perNode (juce.median), perNode (juce.p99));
    }
}

void benchmarkBuilding()
{
    std::printf ("\n(c) building and preparing %d nodes with %d connections (block 256): milliseconds on the calling thread, median of 15\n",
                 buildNodes, buildConnections);

    // Made once, outside the timing, so that all runs and both libraries build the same graph.
    const auto connections = makeRandomConnections();
    std::vector<double> ours, juces;

    for (int run = 0; run < 15; ++run)
    {
        LockFreeMultiThreadedNodePlayer player (graph::getPoolCreatorFunction (ThreadPoolStrategy::realTime));
        auto start = Clock::now();

        std::vector<std::shared_ptr<graph::test::SummingNode>> nodes;
        nodes.reserve (buildNodes);

        // Indices 0 to 998 are kept in nodes with ids 1 to 999. Index 999 is the root, held apart
        // because setNode takes it as a unique_ptr.
        for (int node = 0; node < buildNodes - 1; ++node)
            nodes.push_back (std::make_shared<graph::test::SummingNode> ((std::size_t) node + 1, 2));

        auto root = std::make_unique<graph::test::SummingNode> ((std::size_t) buildNodes, 2);
        auto* rootNode = root.get();

        for (auto& [source, destination, from, to] : connections)
        {
            // The root is not in nodes, so its index must not be looked up there. The source needs
            // no such check, because connections run forward and index 999 is never a source.
            auto& target = destination == buildNodes - 1 ? *rootNode : *nodes[(std::size_t) destination];
            target.addAudioConnection (nodes[(std::size_t) source], { from, to });
        }

        // Gives up the local references, so that the graph is held through its connections from
        // the root alone. Each node feeds a later one, so each leads to the root and none is left
        // unconnected.
        nodes.clear();
        player.setNode (std::move (root), sampleRate, 256);
        // Read before the end of the run, so taking the graph down is not counted; the same holds
        // for the JUCE graph below.
        ours.push_back (microsecondsSince (start) / 1000.0);

        JuceGraph juceGraph;
        start = Clock::now();
        std::vector<JuceGraph::NodeID> ids;

        // Nodes are added in index order, so ids[i] belongs to index i of the connections.
        for (int node = 0; node < buildNodes; ++node)
            ids.push_back (juceGraph.addNode (std::make_unique<BenchProcessor>(), {}, JuceGraph::UpdateKind::async)->nodeID);

        for (auto& [source, destination, from, to] : connections)
            juceGraph.addConnection ({ { ids[(std::size_t) source], from }, { ids[(std::size_t) destination], to } },
                                     JuceGraph::UpdateKind::async);

        juceGraph.setPlayConfigDetails (0, 2, sampleRate, 256);
        // Part of the timed work: the async updates above have only been put off, and the render
        // sequence is built here.
        juceGraph.prepareToPlay (sampleRate, 256);
        juces.push_back (microsecondsSince (start) / 1000.0);
    }

    std::sort (ours.begin(), ours.end());
    std::sort (juces.begin(), juces.end());
    // With 15 runs the index is 7, the true middle value.
    std::printf ("  player %.2f ms; juce::AudioProcessorGraph %.2f ms\n", ours[ours.size() / 2], juces[juces.size() / 2]);
}

// Audio callbacks run at real-time priority, above the workers' priority; do the same when allowed.
void raiseToAudioThreadPriority()
{
    sched_param parameters {};
    parameters.sched_priority = 20;
    // The call returns 0 on success and an error code when the user may not use real-time
    // scheduling. The benchmark then goes on at normal priority, and the printed line tells which
    // case the figures belong to.
    const auto granted = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
    std::printf ("Calling thread at real-time priority: %s\n", granted ? "yes" : "no (normal priority)");
}

} // namespace

// With no argument every part runs; "a", "b" or "c" runs that part alone.
int main (int argc, char** argv)
{
    // Lives until main returns, so JUCE's message manager exists for as long as any graph does.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    raiseToAudioThreadPriority();

    // The argument is searched for letters, so "ac" runs two parts, always in the order a, b, c,
    // and a word with none of the three runs nothing.
    const std::string part = argc > 1 ? argv[1] : "abc";

    if (part.find ('a') != std::string::npos)
    {
        benchmarkParallelChains (false);
        benchmarkParallelChains (true);
    }

    if (part.find ('b') != std::string::npos)
        benchmarkSeries();

    if (part.find ('c') != std::string::npos)
        benchmarkBuilding();

    return 0;
}
