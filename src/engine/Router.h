#pragma once

#include "engine/AudioHardwareProcessor.h"
#include "engine/GraphStructureListener.h"
#include "engine/Node.h"

class AudioCore;
class PatchContainer;
class SnapshotFilter;

namespace juce { class PopupMenu; }

namespace AudioEngine
{

class RoutingMenus;

/**
    The routing model of the engine: the nodes (every processor that takes part in the signal path) and
    the channel connections between them. It never runs audio; the processing graph rebuilds itself from
    these lists when told that the structure changed.

    Every structural change marks one asynchronous update; changes made before the message loop runs
    again reach the GraphStructureListeners as a single graphStructureChanged call. Editors and patch
    views that re-read the lists listen for the change message instead.

    Message thread only; the audio thread never touches the router.
*/
class Router  : public juce::ChangeBroadcaster,
                private juce::AsyncUpdater
{
public:
    /** A connection from a source node's output channel to a destination node's input channel. Channel
        4096 is a node's MIDI stream; a connection is audio at both ends or MIDI at both ends. */
    struct Connection
    {
        int sourceNodeId = 0;
        int sourceChannel = 0;
        int destNodeId = 0;
        int destChannel = 0;

        bool isMidi() const noexcept  { return sourceChannel == midiChannelIndex; }
        bool operator== (const Connection& other) const noexcept;
        bool operator!= (const Connection& other) const noexcept  { return ! operator== (other); }
    };

    static constexpr int midiChannelIndex = 4096;

    // Fixed node ids. MIDI inputs take ids from 10, MIDI outputs from 64; chains and free plug-ins use
    // their unique ids, which are never below 100000.
    static constexpr int hardwareInputNodeId = 1;
    static constexpr int hardwareOutputNodeId = 2;
    static constexpr int listenBusNodeId = 158;
    static constexpr int audioCueEngineNodeId = 159;
    static constexpr int timecodeReaderNodeId = 160;

    /** Creates the hardware input and output processors and adds them as nodes 1 and 2. */
    explicit Router (AudioCore&);
    ~Router() override;

    //==============================================================================
    /** Adds a node whose processor is kept alive through its owner. Nothing happens for id 0, a null
        processor, or an id or processor that a node already has. */
    void addNode (juce::AudioProcessor* processor, std::shared_ptr<void> owner, int nodeId);

    /** Removes the node and every connection that touches it. */
    void removeNode (int nodeId);

    Node* getNodeForId (int nodeId) const noexcept;

    const juce::ReferenceCountedArray<Node>& getNodes() const noexcept          { return nodes; }
    const juce::Array<Connection>& getConnections() const noexcept              { return connections; }

    const std::shared_ptr<AudioHardwareProcessor>& getHardwareInput() const noexcept   { return hardwareInput; }
    const std::shared_ptr<AudioHardwareProcessor>& getHardwareOutput() const noexcept  { return hardwareOutput; }

    //==============================================================================
    /** Adds a connection that passes the connection check; false when refused. With source id 0 it
        instead disconnects every source from the destination input and returns true. */
    bool addConnection (int sourceNodeId, int destNodeId, int sourceChannel, int destChannel, bool sendChange);

    /** The connection check, including the test for an equal stored connection. */
    bool canConnect (const Node* source, int sourceChannel, const Node* dest, int destChannel) const;

    /** The connection check without the duplicate test, for a connection already stored. */
    bool isConnectionValid (const Connection&) const;

    /** True when candidateId feeds nodeId directly or through at most depth connections. */
    bool isUpstreamOf (int candidateId, int nodeId, int depth) const;

    void removeConnection (const Connection&, bool sendChange);

    /** Asks the node's processor to release its held notes and disconnects every MIDI source from it. */
    void clearMidiInputs (int nodeId, bool sendChange);

    /** Connects the source's MIDI to the destination; exclusive first removes the source's other MIDI
        connections. */
    void connectMidi (int sourceNodeId, int destNodeId, bool exclusive);

    void clearMidiOutputs (int sourceNodeId);

    /** Drops every connection that no longer fits its nodes, e.g. after a bus width changed. */
    void removeInvalidConnections();

    /** One output channel of node 1 per device input, one input channel of node 2 per device output. */
    void setHardwareChannelCounts (int numInputs, int numOutputs);

    //==============================================================================
    /** Replaces the patch's contents by the whole audio routing: every output channel of every node,
        connected or not, without the connections to the listen bus. */
    void getAudioPatch (PatchContainer&) const;

    /** Replaces the patch's contents by the whole MIDI routing, one output per node. */
    void getMidiPatch (PatchContainer&) const;

    /** Adds the audio connections out of and into one node. */
    void getAudioPatchForProcessor (const int& nodeId, PatchContainer&) const;

    /** Adds the MIDI connections out of and into one node. */
    void getMidiPatchForProcessor (const int& nodeId, PatchContainer&) const;

    /** Recalls a patch. Processors that the filter leaves out, and isolated processors unless
        includeIsolated is set, keep their connections. Without keepExisting, the patch's outputs
        replace what is connected from those sources now. */
    void applyPatch (const PatchContainer&, const SnapshotFilter* filter, bool sendChange,
                     bool includeIsolated, bool keepExisting);

    //==============================================================================
    /** The routing editors' menus and description of a node's MIDI connections, on the live routing or
        on a stored patch an editor changes instead (see RoutingMenus for the items and their ids). */
    void fillAudioConnectionMenu (juce::PopupMenu&, int nodeId, int channel, bool chooseSource,
                                  const PatchContainer* stored, bool hardwareOnly) const;
    void fillMidiConnectionMenu (juce::PopupMenu&, int nodeId, bool chooseSource, const PatchContainer* stored) const;
    juce::String getConnectionDescription (int nodeId, bool inputSide, const PatchContainer* stored) const;

    //==============================================================================
    /** Registered directly by the processing graph, the project manager and the redundancy link. */
    juce::ListenerList<GraphStructureListener> graphStructureListeners;

    /** True while changes wait for their coalesced graphStructureChanged call, so that a caller can tell
        whether the structure it made has reached the listeners yet. */
    bool isStructureChangePending() const noexcept                  { return isUpdatePending(); }

private:
    bool passesChecks (const Node* source, int sourceChannel, const Node* dest, int destChannel) const;
    bool isUntouchable (juce::uint32 nodeId, const SnapshotFilter*, bool includeIsolated) const;

    template <typename Predicate>
    int removeConnectionsWhere (Predicate&&);

    void structureChanged();
    void changedAndMaybeTell (bool sendChange);
    void handleAsyncUpdate() override;

    std::shared_ptr<AudioHardwareProcessor> hardwareInput, hardwareOutput;
    AudioCore& audioCore;
    juce::Array<Connection> connections;
    juce::ReferenceCountedArray<Node> nodes;
    std::unique_ptr<RoutingMenus> menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Router)
};

} // namespace AudioEngine
