/*
 * Keeps the routing as a list of outputs, each with a source node and channel, that hold the
 * points leading to inputs. Adding a connection and reading a tree both look for the output first
 * and append one only when none matches. Writing makes one child tree per output with its points
 * as children, and reading merges such trees into what is already held. Some edits send a change
 * message and others leave that to the caller, so check which kind you call.
 */
#include "engine/PatchContainer.h"
#include "app/ProjectIDs.h"

namespace
{
    // Node ids travel as 64-bit values so that ids above 2^31 keep their sign in serialised trees.
    juce::uint32 readNodeId (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        // A missing property reads as 0, and a stored -1 wraps to 4294967295.
        return (juce::uint32) static_cast<juce::int64> (tree.getProperty (name, 0));
    }

    int readChannelId (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        return static_cast<int> (tree.getProperty (name, 0));
    }
}

// The MIDI flag counts too, so two points with the same ends but different flags are not
// duplicates when a tree is read.
bool PatchContainer::Point::operator== (const Point& other) const noexcept
{
    return outputNodeId == other.outputNodeId && outputChannelId == other.outputChannelId
        && inputNodeId == other.inputNodeId && inputChannelId == other.inputChannelId
        && isMidi == other.isMidi;
}

//==============================================================================
PatchContainer::Output::Output (juce::uint32 node, int channel)
    : nodeId (node), channelId (channel)
{
}

// Does not look for duplicates; addConnection does that before it calls. The point is MIDI only
// when both ends use the MIDI channel.
void PatchContainer::Output::appendPoint (juce::uint32 inputNodeId, int inputChannelId)
{
    points.add (new Point { nodeId, channelId, inputNodeId, inputChannelId,
                            channelId == midiChannel && inputChannelId == midiChannel });
}

// Returns straight after the removal, because the later points have moved down by one; a second
// point to the same input would stay.
bool PatchContainer::Output::removeFirstPointTo (juce::uint32 inputNodeId, int inputChannelId)
{
    for (int i = 0; i < points.size(); ++i)
    {
        if (points.getUnchecked (i)->goesTo (inputNodeId, inputChannelId))
        {
            points.remove (i);
            return true;
        }
    }

    return false;
}

//==============================================================================
PatchContainer::PatchContainer() = default;
PatchContainer::~PatchContainer() = default;

// Appends without looking for an output with the same source, so callers try findOutput first.
PatchContainer::Output& PatchContainer::appendOutput (juce::uint32 nodeId, int channelId)
{
    return *outputs.add (new Output (nodeId, channelId));
}

PatchContainer::Output* PatchContainer::findOutput (juce::uint32 nodeId, int channelId) const noexcept
{
    for (auto* output : outputs)
        if (output->isFrom (nodeId, channelId))
            return output;

    return nullptr;
}

// Sends no change message.
void PatchContainer::clear()
{
    outputs.clear();
}

// Adds to the tree without emptying it first, and with no undo manager, so the writes cannot be
// undone.
void PatchContainer::writeToValueTree (juce::ValueTree& tree) const
{
    for (auto* output : outputs)
    {
        juce::ValueTree outputTree (ProjectIDs::outputs);
        // Widened before storing, so that an id of 3000000000 is kept as that number instead of
        // turning into a negative int.
        outputTree.setProperty (ProjectIDs::nodeId, (juce::int64) output->nodeId, nullptr);
        outputTree.setProperty (ProjectIDs::channelId, output->channelId, nullptr);

        for (auto* point : output->points)
        {
            juce::ValueTree pointTree (ProjectIDs::point);
            pointTree.setProperty (ProjectIDs::outputNodeId, (juce::int64) point->outputNodeId, nullptr);
            pointTree.setProperty (ProjectIDs::outputChannelId, point->outputChannelId, nullptr);
            pointTree.setProperty (ProjectIDs::inputNodeId, (juce::int64) point->inputNodeId, nullptr);
            pointTree.setProperty (ProjectIDs::inputChannelId, point->inputChannelId, nullptr);
            pointTree.setProperty (ProjectIDs::isMidi, point->isMidi, nullptr);
            outputTree.appendChild (pointTree, nullptr);
        }

        tree.appendChild (outputTree, nullptr);
    }
}

// Merges into the present outputs without a change message; to replace them, call clear() first.
void PatchContainer::readFromValueTree (const juce::ValueTree& tree)
{
    for (const auto& outputTree : tree)
    {
        const auto nodeId = readNodeId (outputTree, ProjectIDs::nodeId);
        const auto channelId = readChannelId (outputTree, ProjectIDs::channelId);

        // Two child trees with the same source end up in one output.
        auto* output = findOutput (nodeId, channelId);

        if (output == nullptr)
            output = &appendOutput (nodeId, channelId);

        for (const auto& pointTree : outputTree)
        {
            Point point { readNodeId (pointTree, ProjectIDs::outputNodeId),
                          readChannelId (pointTree, ProjectIDs::outputChannelId),
                          readNodeId (pointTree, ProjectIDs::inputNodeId),
                          readChannelId (pointTree, ProjectIDs::inputChannelId),
                          static_cast<bool> (pointTree.getProperty (ProjectIDs::isMidi, false)) };

            const auto alreadyThere = std::any_of (output->points.begin(), output->points.end(),
                                                   [&point] (const Point* p) { return *p == point; });

            if (! alreadyThere)
                output->points.add (new Point (point));
        }
    }
}

// Compares the source ids held in each point, not those of the output that holds it.
bool PatchContainer::containsConnection (juce::uint32 srcNode, int srcChannel,
                                         juce::uint32 dstNode, int dstChannel) const
{
    for (auto* output : outputs)
        for (auto* point : output->points)
            if (point->outputNodeId == srcNode && point->outputChannelId == srcChannel
                 && point->goesTo (dstNode, dstChannel))
                return true;

    return false;
}

// Counts over all outputs, so an input fed by two different sources gives 2.
int PatchContainer::countConnectionsTo (juce::uint32 dstNode, int dstChannel) const
{
    int count = 0;

    for (auto* output : outputs)
        for (auto* point : output->points)
            if (point->goesTo (dstNode, dstChannel))
                ++count;

    return count;
}

void PatchContainer::addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    if (! containsConnection (srcNode, srcChannel, dstNode, dstChannel))
    {
        auto* output = findOutput (srcNode, srcChannel);

        if (output == nullptr)
            output = &appendOutput (srcNode, srcChannel);

        output->appendPoint (dstNode, dstChannel);
    }

    // Sent even when the connection was already there; this also announces the silent removals
    // made by the two exclusive connect methods.
    sendChangeMessage();
}

// Removes one connection at most, the first in output order: an input with three keeps two. The
// output stays in the list even when its last point goes, and without a match no message is sent.
void PatchContainer::removeConnectionTo (juce::uint32 dstNode, int dstChannel, bool sendChange)
{
    for (auto* output : outputs)
    {
        if (output->removeFirstPointTo (dstNode, dstChannel))
        {
            if (sendChange)
                sendChangeMessage();

            return;
        }
    }
}

void PatchContainer::removeOutput (juce::uint32 srcNode, int srcChannel, bool sendChange)
{
    // Takes all the output's points with it. When no output matches, the null pointer is not in
    // the list and nothing is removed, but the message below is still sent if asked for.
    outputs.removeObject (findOutput (srcNode, srcChannel));

    if (sendChange)
        sendChangeMessage();
}

// Later outputs move down by one, so remove several from the highest index to the lowest. No
// change message is sent.
void PatchContainer::removeOutputAt (int index)
{
    outputs.remove (index);
}

void PatchContainer::connectMidiExclusiveInput (juce::uint32 srcNode, juce::uint32 dstNode, bool replaceInput)
{
    // Removes silently, so that listeners get one message, from addConnection, once the new
    // connection is in place.
    if (replaceInput)
        removeConnectionTo (dstNode, midiChannel, false);

    addConnection (srcNode, midiChannel, dstNode, midiChannel);
}

void PatchContainer::connectMidiExclusiveOutput (juce::uint32 srcNode, juce::uint32 dstNode, bool replaceOutputs)
{
    // Drops the source's MIDI output with all its points; addConnection then appends a new one at
    // the end of the list.
    if (replaceOutputs)
        removeOutput (srcNode, midiChannel, false);

    addConnection (srcNode, midiChannel, dstNode, midiChannel);
}

// Leaves other destinations of the source connected and sends no change message, so the caller
// must announce the edit if listeners need it.
void PatchContainer::removeMidiConnection (juce::uint32 srcNode, juce::uint32 dstNode)
{
    if (auto* output = findOutput (srcNode, midiChannel))
        output->removeFirstPointTo (dstNode, midiChannel);
}
