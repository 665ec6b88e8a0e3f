/*
 * Turns the router's node and connection lists into graph nodes under one master node and plays
 * them for the device callback. Construction takes the pool and the worker count from the
 * settings; a device start then sizes the mix buffer and prepares the player and the processors. A
 * rebuild wires fresh graph nodes and hands them to the player, and from the first one on
 * processBlock mixes into outputBuffer and copies that to the device buffer. processBlock also
 * leaves the marks that isStalled reads, and prepare, rebuild and clear ask isStalled before they
 * touch the player.
 */
#include "engine/ProcessingGraph.h"
#include "engine/AudioProcessorNode.h"
#include "engine/MasterNode.h"
#include "engine/ProcessorInfo.h"
#include "engine/Router.h"
#include "engine/ShareWorthyThreadPool.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"

#include <algorithm>

namespace AudioEngine
{

namespace
{
    const juce::String numberOfThreadsKey ("NumberOfThreads");
    constexpr double stallLimitMs = 2000.0;
}

ProcessingGraph::ProcessingGraph (Router& r, juce::AudioDeviceManager& deviceManager)
    : router (r)
{
    // Built in the body rather than the initialiser list: the pool creator may write ownPool,
    // which is declared after nodePlayer, so its own initialisation to null would otherwise come
    // later and wipe the pointer.
    nodePlayer = std::make_unique<graph::LockFreeMultiThreadedNodePlayer> (makePoolCreator (readThreadMode(), deviceManager));

    const auto defaultCount = getDefaultNumberOfThreads (ProcessorInfo::getNumActiveCores());
    nodePlayer->setNumThreads (appSettings != nullptr ? appSettings->getIntValue (numberOfThreadsKey, defaultCount)
                                                      : defaultCount);

    hardwareInput = router.getHardwareInput();
}

ProcessingGraph::~ProcessingGraph()
{
    // The player stops its workers and frees the graphs (and with them the processors' shares).
    nodePlayer.reset();
}

juce::String ProcessingGraph::readThreadMode() const
{
    const auto defaultMode = getDefaultThreadMode (ProcessorInfo::getVendor());

    if (appSettings == nullptr)
        return defaultMode;

    auto mode = appSettings->getValue (SettingsKeys::graphThreadMode);

    // The first run writes the default back, so later runs read the stored mode and no longer ask
    // for the vendor's default.
    if (mode.isEmpty())
    {
        mode = defaultMode;
        appSettings->setValue (SettingsKeys::graphThreadMode, mode);
        appSettings->saveIfNeeded();
    }

    return mode;
}

graph::LockFreeMultiThreadedNodePlayer::ThreadPoolCreator ProcessingGraph::makePoolCreator (const juce::String& threadMode,
                                                                                            juce::AudioDeviceManager& deviceManager)
{
    if (threadMode != "applesilicon")
    {
        // The creator function is captured by value, because the lambda outlives threadMode, which
        // is just a reference here.
        return [create = graph::getPoolCreatorFunction (getThreadPoolStrategy (threadMode))] (graph::LockFreeMultiThreadedNodePlayer& player)
        {
            return std::make_unique<ShareWorthyThreadPool> (player, create (player));
        };
    }

    // Captures this and the device manager by reference, so both must outlive the player that
    // keeps the function.
    return [this, &deviceManager] (graph::LockFreeMultiThreadedNodePlayer& player)
    {
        auto pool = std::make_unique<juce::ThreadPoolJuceSem> (player, deviceManager);
        // Taken before the move below gives the pool away; the pointer stays usable only as long
        // as the player keeps that pool.
        ownPool = pool.get();
        return std::make_unique<ShareWorthyThreadPool> (player, std::move (pool));
    };
}

int ProcessingGraph::getDefaultNumberOfThreads (int numActiveCores) noexcept
{
    // The result stays within 1 to 5: 2 cores count as 3 and give 1 worker, 6 cores give 4, and 16
    // count as 7 and give 5.
    return juce::jmin (juce::jmax (numActiveCores, 3), 7) - 2;
}

juce::String ProcessingGraph::getDefaultThreadMode (const juce::String& processorVendor)
{
    // An empty vendor, as on a processor without CPUID, also ends in "realtime".
    return processorVendor == "Apple" ? "applesilicon" : "realtime";
}

graph::ThreadPoolStrategy ProcessingGraph::getThreadPoolStrategy (const juce::String& threadMode) noexcept
{
    if (threadMode == "hybrid")
        return graph::ThreadPoolStrategy::hybrid;

    if (threadMode == "semaphore")
        return graph::ThreadPoolStrategy::semaphore;

    return graph::ThreadPoolStrategy::realTime;
}

//==============================================================================
void ProcessingGraph::prepareToPlay (double sampleRate, int blockSize)
{
    if (isStalled())
    {
        juce::Logger::writeToLog ("ProcessingGraph: audio engine stalled, skipping prepareToPlay");
        return;
    }

    // At least one channel, so that the mix buffer exists even when the hardware output has none.
    const auto numChannels = juce::jmax (1, router.getHardwareOutput()->getTotalNumInputChannels());

    if (blockSize != outputBuffer.getNumSamples() || numChannels != outputBuffer.getNumChannels())
        outputBuffer.setSize (numChannels, blockSize);

    outputBuffer.clear();

    // Skipped when nothing changed, while the processors below are prepared on every call.
    if (nodePlayer->getSampleRate() != sampleRate || nodePlayer->getBlockSize() != blockSize)
        nodePlayer->prepareToPlay (sampleRate, blockSize);

    // A device is starting, perhaps with another audio thread: the workers stay below its priority.
    nodePlayer->followAudioThread();

    // The own pool starts no threads while no device is open, and a device opening at the rate and
    // block size prepared before does not restart the player's workers.
    if (ownPool != nullptr && ownPool->getNumThreads() == 0)
        ownPool->createThreads (nodePlayer->getNumThreads());

    for (auto* node : router.getNodes())
        node->processor->prepareToPlay (sampleRate, blockSize);
}

// Audio thread: never locks, allocates, logs or waits (beyond waiting for the graph's own nodes).
void ProcessingGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Until the first rebuild there is no graph to play. The buffer still holds the device input
    // at this point, so it is cleared rather than passed through.
    if (! prepared.load (std::memory_order_relaxed) || isSuspended())
    {
        buffer.clear();
        return;
    }

    // The input node gets the device's own buffer, so the mix goes to outputBuffer and the input
    // stays intact while nodes may still read it.
    hardwareInput->setDeviceBuffer (&buffer);

    outputBuffer.clear();
    // A block longer than the prepared size is played in part: with 512 prepared and 1024 asked
    // for, 512 frames are mixed and the loop below silences the other 512.
    const auto numFrames = juce::jmin (buffer.getNumSamples(), outputBuffer.getNumSamples());
    const graph::AudioView mix { outputBuffer.getArrayOfWritePointers(), outputBuffer.getNumChannels(), numFrames };

    // The message thread reads these two in isStalled; the entry time counts only while
    // insideGraph is true.
    graphEntryTimeMs.store (juce::Time::getMillisecondCounterHiRes(), std::memory_order_relaxed);
    insideGraph.store (true, std::memory_order_relaxed);
    nodePlayer->process (numFrames, mix);
    insideGraph.store (false, std::memory_order_relaxed);

    // With 8 device channels and a mix of 2, channels 0 and 1 are copied and 2 to 7 are silenced.
    const auto numMixed = juce::jmin (buffer.getNumChannels(), outputBuffer.getNumChannels());

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Channels the mix does not cover still hold the device input (the framework works in place):
        // nothing routed them, so they must not reach the outputs.
        if (channel < numMixed)
        {
            buffer.copyFrom (channel, 0, outputBuffer, channel, 0, numFrames);

            if (numFrames < buffer.getNumSamples())
                buffer.clear (channel, numFrames, buffer.getNumSamples() - numFrames);
        }
        else
        {
            buffer.clear (channel, 0, buffer.getNumSamples());
        }
    }
}

//==============================================================================
void ProcessingGraph::rebuildGraph()
{
    if (isStalled())
    {
        juce::Logger::writeToLog ("ProcessingGraph: audio engine stalled, skipping graph rebuild");
        return;
    }

    const auto& connections = router.getConnections();
    auto master = std::make_unique<MasterNode> (router.getHardwareOutput()->getTotalNumInputChannels());
    std::vector<std::shared_ptr<AudioProcessorNode>> nodes;

    for (auto* node : router.getNodes())
    {
        if (node->nodeId == Router::hardwareInputNodeId)
            if (auto input = std::dynamic_pointer_cast<AudioHardwareProcessor> (node->processor); input != hardwareInput)
                hardwareInput = std::move (input);

        // The hardware output gets no graph node of its own: the master node stands for it and is
        // wired last.
        if (node->nodeId == Router::hardwareOutputNodeId)
            continue;

        auto graphNode = std::make_shared<AudioProcessorNode> (node->processor, node->nodeId);
        node->processor->setPlayHead (getPlayHead());

        // What goes only to the listen bus still needs the master node to wait for it.
        graphNode->hasOutputs = std::any_of (connections.begin(), connections.end(), [&] (const Router::Connection& c)
        {
            return c.sourceNodeId == node->nodeId && c.destNodeId != Router::listenBusNodeId;
        });

        nodes.push_back (std::move (graphNode));
    }

    // Null for an id without a graph node, such as the hardware output, and connections from such
    // a source are left out.
    auto findNode = [&nodes] (int nodeId) -> std::shared_ptr<AudioProcessorNode>
    {
        for (auto& n : nodes)
            if (n->getNodeId() == nodeId)
                return n;

        return {};
    };

    // A second pass, because a connection may come from a node that stands later in the router's
    // list.
    for (auto& node : nodes)
    {
        for (const auto& c : connections)
        {
            if (c.destNodeId != node->getNodeId())
                continue;

            if (auto source = findNode (c.sourceNodeId))
            {
                if (c.isMidi())
                    node->addMidiConnection (std::move (source));
                else
                    node->addAudioConnection (std::move (source), { c.sourceChannel, c.destChannel });
            }
        }

        // The master reaches nodes through its inputs, so one that feeds nothing, or just the
        // listen bus, has to be named as an extra dependency to be part of the graph.
        if (! node->hasOutputs)
            master->addExtraDependency (node);
    }

    // One audio connection per routed channel: a node on outputs 0 and 1 is added twice, with
    // different channel pairs.
    for (auto& node : nodes)
        for (const auto& c : connections)
            if (c.sourceNodeId == node->getNodeId() && c.destNodeId == Router::hardwareOutputNodeId)
                master->addAudioConnection (node, { c.sourceChannel, c.destChannel });

    nodePlayer->setNode (std::move (master), nodePlayer->getSampleRate(), nodePlayer->getBlockSize());
    // Set after the hand-over, so that processBlock stays silent until a graph has been given to
    // the player.
    prepared.store (true, std::memory_order_relaxed);
}

void ProcessingGraph::clearGraph()
{
    if (isStalled())
    {
        juce::Logger::writeToLog ("ProcessingGraph: audio engine stalled, skipping clearNode");
        return;
    }

    // prepared stays true here, so processBlock goes on calling the player, which then has nothing
    // to play.
    nodePlayer->clearNode();
}

bool ProcessingGraph::isStalled()
{
    // Once set, the flag answers at once and is not cleared again, even if the audio thread comes
    // back.
    if (stalled.load (std::memory_order_relaxed))
        return true;

    if (! insideGraph.load (std::memory_order_relaxed))
        return false;

    // Entered at 10000 ms and asked at 12500 ms, the thread has been inside for 2500 ms, so the
    // engine counts as stalled and the log says 2.5 s. Exactly 2000 ms is still accepted.
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - graphEntryTimeMs.load (std::memory_order_relaxed);

    if (elapsedMs <= stallLimitMs)
        return false;

    stalled.store (true, std::memory_order_relaxed);
    juce::Logger::writeToLog ("ProcessingGraph: audio thread has been inside the graph for "
                              + juce::String (elapsedMs / 1000.0, 1) + " s, treating the engine as stalled");
    return true;
}

void ProcessingGraph::setNumberOfThreads (int count)
{
    if (appSettings != nullptr)
        appSettings->setValue (numberOfThreadsKey, count);

    // The count is passed on as given; the range of 1 to 5 applies to the default alone.
    nodePlayer->setNumThreads (count);
}

} // namespace AudioEngine
