#include "processors/PluginSnapshotList.h"
#include "processors/PluginSnapshot.h"
#include "app/PluginSnapshotIDs.h"
#include "app/UniqueId.h"

juce::ValueTree PluginSnapshotList::writeToValueTree() const
{
    juce::ValueTree tree (PluginSnapshotIDs::pluginSnapshotList);

    for (auto* snapshot : snapshots)
        tree.appendChild (snapshot->writeToValueTree(), nullptr);

    return tree;
}

void PluginSnapshotList::readFromValueTree (const juce::ValueTree& tree, bool readUid)
{
    if (! tree.isValid())
        return;

    setActiveSnapshot (nullptr);
    snapshots.clear();

    for (const auto& child : tree)
    {
        if (! child.hasType (PluginSnapshotIDs::pluginSnapshot))
            continue;

        auto snapshot = createSnapshot();
        snapshot->readFromValueTree (child, readUid);

        for (auto* earlier : snapshots)
            if (earlier->uId == snapshot->uId)
                snapshot->uId = createUniqueId();

        snapshots.add (snapshot.release());
    }

    sendChangeMessage();
}

std::unique_ptr<SnapshotBase> PluginSnapshotList::createSnapshot()
{
    return std::make_unique<PluginSnapshot>();
}
