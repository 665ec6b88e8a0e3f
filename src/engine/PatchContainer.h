#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

/**
    A stored routing patch: router connections, audio or MIDI, kept apart from the live router so that
    they can be edited, saved and applied later (global snapshots, route cues, the redundancy link and
    the routing editors). Connections are grouped by their source: each output is one source node and
    channel with the points (connections) that leave it. Channel 4096 is a node's MIDI stream.

    Message thread only. Edits that say so send a change message to whoever the owner registered.
*/
class PatchContainer  : public juce::ChangeBroadcaster
{
public:
    static constexpr int midiChannel = 4096;

    struct Point
    {
        juce::uint32 outputNodeId = 0;
        int outputChannelId = 0;
        juce::uint32 inputNodeId = 0;
        int inputChannelId = 0;
        bool isMidi = false;

        bool goesTo (juce::uint32 nodeId, int channelId) const noexcept
        {
            return inputNodeId == nodeId && inputChannelId == channelId;
        }

        bool operator== (const Point& other) const noexcept;
    };

    struct Output
    {
        Output (juce::uint32 nodeId, int channelId);

        bool isFrom (juce::uint32 node, int channel) const noexcept  { return nodeId == node && channelId == channel; }

        /** Appends a connection from this source; new points are MIDI exactly when both ends are 4096. */
        void appendPoint (juce::uint32 inputNodeId, int inputChannelId);

        /** Removes the first connection into the destination; false when there is none. */
        bool removeFirstPointTo (juce::uint32 inputNodeId, int inputChannelId);

        const juce::uint32 nodeId;
        const int channelId;
        juce::OwnedArray<Point> points;

        JUCE_DECLARE_NON_COPYABLE (Output)
    };

    PatchContainer();
    ~PatchContainer() override;

    /** Appends an output for the source, also when one for the same source exists. */
    Output& appendOutput (juce::uint32 nodeId, int channelId);

    /** The first output of the source, or null. */
    Output* findOutput (juce::uint32 nodeId, int channelId) const noexcept;

    void clear();

    /** Appends one "outputs" child per output, each with one "point" child per connection. */
    void writeToValueTree (juce::ValueTree& tree) const;

    /** Merges the outputs and points of the tree into this patch; children are read whatever their tag. */
    void readFromValueTree (const juce::ValueTree& tree);

    bool containsConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel) const;
    int countConnectionsTo (juce::uint32 dstNode, int dstChannel) const;

    /** Adds the connection unless it is already there; sends a change message either way. */
    void addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);

    /** Removes the first connection into the destination, in output and then point order. */
    void removeConnectionTo (juce::uint32 dstNode, int dstChannel, bool sendChange);

    /** Removes the source's output with all its connections; with sendChange, always sends a change. */
    void removeOutput (juce::uint32 srcNode, int srcChannel, bool sendChange);

    /** Removes the output at the index; an index out of range does nothing. */
    void removeOutputAt (int index);

    void connectMidiExclusiveInput (juce::uint32 srcNode, juce::uint32 dstNode, bool replaceInput);
    void connectMidiExclusiveOutput (juce::uint32 srcNode, juce::uint32 dstNode, bool replaceOutputs);

    /** Removes the first MIDI connection from the source to the destination. */
    void removeMidiConnection (juce::uint32 srcNode, juce::uint32 dstNode);

    const juce::OwnedArray<Output>& getOutputs() const noexcept { return outputs; }

private:
    juce::OwnedArray<Output> outputs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PatchContainer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchContainer)
};
