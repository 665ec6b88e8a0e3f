/*
 * Gives the shared code in SnapshotListBase the element names and the snapshot class of a chain's
 * list; a snapshot made by createSnapshot is empty and belongs to the caller.
 */
#include "processors/ChainSnapshotsList.h"
#include "processors/ChainSnapshot.h"
#include "app/PluginSnapshotIDs.h"

juce::ValueTree ChainSnapshotsList::writeToValueTree() const
{
    return writeSnapshots (PluginSnapshotIDs::chainSnapshotList);
}

void ChainSnapshotsList::readFromValueTree (const juce::ValueTree& tree, bool readUid)
{
    // Chain snapshots keep their stored ids, repeated ones included.
    readSnapshots (tree, readUid, PluginSnapshotIDs::chainSnapshot, false);
}

std::unique_ptr<SnapshotBase> ChainSnapshotsList::createSnapshot()
{
    return std::make_unique<ChainSnapshot>();
}
