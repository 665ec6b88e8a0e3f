/*
 * Keeps the live nodes and connections in two flat lists and lets a new connection in only after
 * checking its ends, its channels and that it closes no loop. Edits change the lists at once, but
 * the structure listeners, which rebuild the graph, are called later through an async update, so a
 * burst of edits ends in one call. Change messages are separate, and many methods leave them to
 * the caller's sendChange. Patches are copies: the get methods write the lists into a
 * PatchContainer, and applyPatch brings one back through the same connection check.
 */
#include "engine/Router.h"
#include "engine/AudioCore.h"
#include "engine/PatchContainer.h"
#include "engine/RoutingMenus.h"
#include "app/DataModule.h"
#include "processors/MidiProperties.h"
#include "processors/ProcessorManager.h"
#include "processors/SnapshotFilter.h"

#include <unordered_map>
#include <unordered_set>

namespace AudioEngine
{

// Compares all four fields; the duplicate check in canConnect and the search in removeConnection
// rely on it.
bool Router::Connection::operator== (const Connection& other) const noexcept
{
    return sourceNodeId == other.sourceNodeId && sourceChannel == other.sourceChannel
        && destNodeId == other.destNodeId && destChannel == other.destChannel;
}

//==============================================================================
Router::Router (AudioCore& core)
    : hardwareInput (std::make_shared<AudioHardwareProcessor> (core, AudioHardwareProcessor::hardwareInput)),
      hardwareOutput (std::make_shared<AudioHardwareProcessor> (core, AudioHardwareProcessor::hardwareOutput)),
      audioCore (core),
      menus (std::make_unique<RoutingMenus> (core, *this))
{
    // The two hardware nodes enter like any other node but under fixed ids, which the graph
    // rebuild uses to recognise them.
    addNode (hardwareInput.get(), hardwareInput, hardwareInputNodeId);
    addNode (hardwareOutput.get(), hardwareOutput, hardwareOutputNodeId);
}

Router::~Router() = default;

//==============================================================================
void Router::fillAudioConnectionMenu (juce::PopupMenu& menu, int nodeId, int channel, bool chooseSource,
                                      const PatchContainer* stored, bool hardwareOnly) const
{
    menus->fillAudioConnectionMenu (menu, nodeId, channel, chooseSource, stored, hardwareOnly);
}

void Router::fillMidiConnectionMenu (juce::PopupMenu& menu, int nodeId, bool chooseSource, const PatchContainer* stored) const
{
    menus->fillMidiConnectionMenu (menu, nodeId, chooseSource, stored);
}

juce::String Router::getConnectionDescription (int nodeId, bool inputSide, const PatchContainer* stored) const
{
    return menus->getConnectionDescription (nodeId, inputSide, stored);
}

//==============================================================================
void Router::addNode (juce::AudioProcessor* processor, std::shared_ptr<void> owner, int nodeId)
{
    // Id 0 is refused because addConnection reads a source of 0 as a request to disconnect.
    if (nodeId == 0 || processor == nullptr || getNodeForId (nodeId) != nullptr)
        return;

    // A processor may stand behind one node only, so adding it again under another id does
    // nothing.
    for (auto* node : nodes)
        if (node->processor.get() == processor)
            return;

    jassert (owner != nullptr);
    // The aliasing constructor points at the processor but shares the owner's reference count, so
    // the owner lives as long as any copy of this pointer.
    nodes.add (new Node (nodeId, std::shared_ptr<juce::AudioProcessor> (std::move (owner), processor)));
    structureChanged();
}

void Router::removeNode (int nodeId)
{
    // The connections go first, so that none is left naming a node that is gone.
    removeConnectionsWhere ([nodeId] (const Connection& c) { return c.sourceNodeId == nodeId || c.destNodeId == nodeId; });

    if (auto* node = getNodeForId (nodeId))
    {
        // A graph still being played may hold its own share of the processor, which then lives on
        // until a rebuild replaces that graph.
        nodes.removeObject (node);
        sendChangeMessage();
    }

    structureChanged();
}

Node* Router::getNodeForId (int nodeId) const noexcept
{
    for (auto* node : nodes)
        if (node->nodeId == nodeId)
            return node;

    return nullptr;
}

//==============================================================================
bool Router::addConnection (int sourceNodeId, int destNodeId, int sourceChannel, int destChannel, bool sendChange)
{
    auto added = true;

    if (sourceNodeId == 0)
    {
        // Source 0 clears the destination channel: addConnection (0, 7, 0, 1, true) removes
        // whatever feeds channel 1 of node 7. It returns true even when nothing was connected.
        removeConnectionsWhere ([=] (const Connection& c) { return c.destNodeId == destNodeId && c.destChannel == destChannel; });
    }
    else
    {
        added = canConnect (getNodeForId (sourceNodeId), sourceChannel, getNodeForId (destNodeId), destChannel);

        if (added)
            connections.add ({ sourceNodeId, sourceChannel, destNodeId, destChannel });
    }

    // Runs for a refused connection as well; callers learn of the refusal from the return value
    // alone.
    changedAndMaybeTell (sendChange);
    return added;
}

bool Router::canConnect (const Node* source, int sourceChannel, const Node* dest, int destChannel) const
{
    // The order matters: passesChecks refuses null nodes, so both may be dereferenced in the
    // duplicate check after it.
    return passesChecks (source, sourceChannel, dest, destChannel)
        && ! connections.contains ({ source->nodeId, sourceChannel, dest->nodeId, destChannel });
}

bool Router::isConnectionValid (const Connection& c) const
{
    // Leaves out the duplicate check of canConnect, since a connection that is already in the list
    // would fail it.
    return passesChecks (getNodeForId (c.sourceNodeId), c.sourceChannel, getNodeForId (c.destNodeId), c.destChannel);
}

bool Router::passesChecks (const Node* source, int sourceChannel, const Node* dest, int destChannel) const
{
    // Ids that name no node arrive here as null and make the connection invalid.
    if (source == nullptr || dest == nullptr)
        return false;

    // A connection into something that already feeds the source would close a loop.
    if (isUpstreamOf (dest->nodeId, source->nodeId, nodes.size()))
        return false;

    const auto sourceIsMidi = sourceChannel == midiChannelIndex;
    const auto destIsMidi = destChannel == midiChannelIndex;

    // MIDI joins only MIDI and audio only audio. The test for the same node is needed too, because
    // the upstream search finds a node above itself only if a loop already exists.
    if (sourceIsMidi != destIsMidi || source == dest || sourceChannel < 0 || destChannel < 0)
        return false;

    auto& sourceProcessor = *source->processor;
    auto& destProcessor = *dest->processor;

    // Channels count from 0: a processor with 2 outputs can be a source on channels 0 and 1, and
    // channel 2 is refused. For MIDI the processor's own answer decides instead.
    if (sourceIsMidi ? ! sourceProcessor.producesMidi()
                     : sourceChannel >= sourceProcessor.getTotalNumOutputChannels())
        return false;

    return destIsMidi ? destProcessor.acceptsMidi()
                      : destChannel < destProcessor.getTotalNumInputChannels();
}

// Walks the connections backwards from nodeId, one level of sources per step. With 1 into 2 and 2
// into 3, a new connection from 3 to 1 asks whether 1 is upstream of 3: step one finds 2, step two
// finds 1, and the connection is refused. The caller passes the node count as depth, which is
// enough because a shortest path meets no node twice.
bool Router::isUpstreamOf (int candidateId, int nodeId, int depth) const
{
    if (depth <= 0)
        return false;

    // Indexed once per search, so that the walk does not scan the whole connection list for each
    // node it visits.
    std::unordered_map<int, std::vector<int>> sourcesOf;

    for (const auto& c : connections)
        sourcesOf[c.destNodeId].push_back (c.sourceNodeId);

    // Breadth first, so that every node is first met at its shortest distance: marking it visited then
    // gives the same answer as following every path, without the cost of parallel channel links
    // multiplying the paths.
    std::unordered_set<int> visited { nodeId };
    std::vector<int> level { nodeId }, nextLevel;

    for (int distance = 1; distance <= depth && ! level.empty(); ++distance)
    {
        nextLevel.clear();

        for (auto node : level)
        {
            auto found = sourcesOf.find (node);

            if (found == sourcesOf.end())
                continue;

            for (auto source : found->second)
            {
                if (source == candidateId)
                    return true;

                // insert reports whether the source is new; one met before is not queued again,
                // which also ends the walk if the list holds a loop.
                if (visited.insert (source).second)
                    nextLevel.push_back (source);
            }
        }

        std::swap (level, nextLevel);
    }

    return false;
}

void Router::removeConnection (const Connection& connection, bool sendChange)
{
    // A connection that is not in the list is no error: nothing is removed, but the update below
    // still runs.
    connections.removeFirstMatchingValue (connection);
    changedAndMaybeTell (sendChange);
}

void Router::clearMidiInputs (int nodeId, bool sendChange)
{
    // The flag is set before the connections go, and only on processors derived from
    // VmProcessorBase, which carry the MIDI properties.
    if (auto* node = getNodeForId (nodeId))
        if (auto* processor = dynamic_cast<VmProcessorBase*> (node->processor.get()))
            processor->getMidiProperties().notesOffPending = true;

    removeConnectionsWhere ([nodeId] (const Connection& c) { return c.destNodeId == nodeId && c.destChannel == midiChannelIndex; });
    changedAndMaybeTell (sendChange);
}

void Router::connectMidi (int sourceNodeId, int destNodeId, bool exclusive)
{
    // Removing first also lets a connection to the same destination go in again instead of being
    // refused as a duplicate.
    if (exclusive)
        removeConnectionsWhere ([sourceNodeId] (const Connection& c) { return c.sourceNodeId == sourceNodeId && c.isMidi(); });

    addConnection (sourceNodeId, destNodeId, midiChannelIndex, midiChannelIndex, true);
}

void Router::clearMidiOutputs (int sourceNodeId)
{
    // A rebuild is asked for only when something was removed, while the change message below goes
    // out in both cases.
    if (removeConnectionsWhere ([sourceNodeId] (const Connection& c) { return c.sourceNodeId == sourceNodeId && c.isMidi(); }) > 0)
        structureChanged();

    sendChangeMessage();
}

void Router::removeInvalidConnections()
{
    // Checks each connection against the nodes and channel counts of now, so it suits the moment
    // after a count has shrunk: when 8 outputs become 2, those into channels 2 to 7 go.
    removeConnectionsWhere ([this] (const Connection& c) { return ! isConnectionValid (c); });
    changedAndMaybeTell (true);
}

void Router::setHardwareChannelCounts (int numInputs, int numOutputs)
{
    auto makeLayout = [] (int numIns, int numOuts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numIns));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numOuts));
        return layout;
    };

    // Device inputs are what the input node puts out, so the sides swap: 8 inputs and 2 outputs
    // give one node with 0 in and 8 out and another with 2 in and 0 out. Connections are not
    // touched here.
    hardwareInput->setBusesLayout (makeLayout (0, numInputs));
    hardwareOutput->setBusesLayout (makeLayout (numOutputs, 0));
}

//==============================================================================
void Router::getAudioPatch (PatchContainer& patch) const
{
    patch.clear();

    for (auto* node : nodes)
    {
        for (int channel = 0; channel < node->processor->getTotalNumOutputChannels(); ++channel)
        {
            // An output is written even for a channel without connections. applyPatch needs it: an
            // output without points is what disconnects that source channel again.
            auto& output = patch.appendOutput ((juce::uint32) node->nodeId, channel);

            // Connections to the listen bus are left out, so they do not become part of a stored
            // patch.
            for (const auto& c : connections)
                if (c.sourceNodeId == node->nodeId && c.sourceChannel == channel && c.destNodeId != listenBusNodeId)
                    output.appendPoint ((juce::uint32) c.destNodeId, c.destChannel);
        }
    }
}

void Router::getMidiPatch (PatchContainer& patch) const
{
    patch.clear();

    for (auto* node : nodes)
    {
        auto& output = patch.appendOutput ((juce::uint32) node->nodeId, midiChannelIndex);

        for (const auto& c : connections)
            if (c.sourceNodeId == node->nodeId && c.isMidi())
                output.appendPoint ((juce::uint32) c.destNodeId, c.destChannel);
    }
}

// Appends both directions of one node to the patch without clearing it, so the caller decides what
// it held before. An unknown node adds nothing.
void Router::getAudioPatchForProcessor (const int& nodeId, PatchContainer& patch) const
{
    auto* node = getNodeForId (nodeId);

    if (node == nullptr)
        return;

    for (int channel = 0; channel < node->processor->getTotalNumOutputChannels(); ++channel)
    {
        auto& output = patch.appendOutput ((juce::uint32) nodeId, channel);

        for (const auto& c : connections)
            if (c.sourceNodeId == nodeId && c.sourceChannel == channel)
                output.appendPoint ((juce::uint32) c.destNodeId, c.destChannel);
    }

    // Incoming connections are grouped by source in a patch, so each one gets an output entry for
    // the node it comes from.
    for (int channel = 0; channel < node->processor->getTotalNumInputChannels(); ++channel)
        for (const auto& c : connections)
            if (c.destNodeId == nodeId && c.destChannel == channel)
                patch.appendOutput ((juce::uint32) c.sourceNodeId, c.sourceChannel)
                     .appendPoint ((juce::uint32) nodeId, channel);
}

void Router::getMidiPatchForProcessor (const int& nodeId, PatchContainer& patch) const
{
    // Written without looking the node up, so the patch gets an entry for this id even when it has
    // no MIDI connections.
    auto& output = patch.appendOutput ((juce::uint32) nodeId, midiChannelIndex);

    for (const auto& c : connections)
        if (c.sourceNodeId == nodeId && c.isMidi())
            output.appendPoint ((juce::uint32) c.destNodeId, c.destChannel);

    for (const auto& c : connections)
        if (c.destNodeId == nodeId && c.isMidi())
            patch.appendOutput ((juce::uint32) c.sourceNodeId, midiChannelIndex)
                 .appendPoint ((juce::uint32) nodeId, midiChannelIndex);
}

// Only sources named in the patch are changed; other sources keep their connections. Suppose 5
// feeds 7 and 8 on one channel, 8 is isolated, and the patch sends that channel to 9: without
// keepExisting the connection to 7 goes, the one to 8 stays and 9 is added.
void Router::applyPatch (const PatchContainer& patch, const SnapshotFilter* filter, bool sendChange,
                         bool includeIsolated, bool keepExisting)
{
    auto untouchable = [&] (juce::uint32 nodeId) { return isUntouchable (nodeId, filter, includeIsolated); };

    for (auto* output : patch.getOutputs())
    {
        if (untouchable (output->nodeId))
            continue;

        if (! keepExisting)
        {
            const auto sourceId = (int) output->nodeId;
            const auto sourceChannel = output->channelId;

            if (removeConnectionsWhere ([&] (const Connection& c)
                                        {
                                            // A protected destination keeps what feeds it, even
                                            // when the source itself may be changed.
                                            return c.sourceNodeId == sourceId && c.sourceChannel == sourceChannel
                                                && ! untouchable ((juce::uint32) c.destNodeId);
                                        }) > 0)
                structureChanged();
        }

        // Source id 0 would make addConnection disconnect the destination instead: such a point names
        // no node and is skipped like any other point that fails the connection check.
        for (auto* point : output->points)
            if (point->outputNodeId != 0 && ! untouchable (point->inputNodeId))
                addConnection ((int) point->outputNodeId, (int) point->inputNodeId,
                               point->outputChannelId, point->inputChannelId, false);
    }

    // One message for the whole patch, which is why the additions above are made with sendChange
    // false.
    if (sendChange)
        sendChangeMessage();
}

bool Router::isUntouchable (juce::uint32 nodeId, const SnapshotFilter* filter, bool includeIsolated) const
{
    // The filter comes first and holds even with includeIsolated, which lifts the isolation test
    // alone.
    if (filter != nullptr && SnapshotFilter::getProcessorFilterState (filter->getFilterTree(), nodeId) != 0)
        return true;

    return ! includeIsolated && audioCore.getDataModule().getProcessorManager().isProcessorIsolated (nodeId);
}

//==============================================================================
template <typename Predicate>
int Router::removeConnectionsWhere (Predicate&& predicate)
{
    // Returns how many were removed and tells nobody; callers decide whether a rebuild or a change
    // message follows.
    return connections.removeIf (std::forward<Predicate> (predicate));
}

void Router::structureChanged()
{
    // Repeated triggers before the message loop gets to them merge into one callback, so applying
    // a patch with 200 points in one go leads to one rebuild.
    triggerAsyncUpdate();
}

void Router::changedAndMaybeTell (bool sendChange)
{
    // The change message is optional, the rebuild is not: an edit made with sendChange false still
    // reaches the graph.
    if (sendChange)
        sendChangeMessage();

    structureChanged();
}

void Router::handleAsyncUpdate()
{
    // Runs on the message thread once the edits have returned, so listeners see the finished lists
    // and not a patch applied halfway.
    graphStructureListeners.call ([] (GraphStructureListener& l) { l.graphStructureChanged(); });
}

} // namespace AudioEngine
