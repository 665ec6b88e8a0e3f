#include "processors/SnapshotBase.h"
#include "app/PluginSnapshotIDs.h"
#include "app/UniqueId.h"

SnapshotBase::SnapshotBase()
    : uId (createUniqueId())
{
}

SnapshotBase::~SnapshotBase()
{
    masterReference.clear();
}

void SnapshotBase::writeCommonProperties (juce::ValueTree& tree) const
{
    tree.setProperty (PluginSnapshotIDs::name, name, nullptr);
    tree.setProperty (PluginSnapshotIDs::uId, (juce::int64) uId, nullptr);
    tree.setProperty (PluginSnapshotIDs::updateTime, updateTime, nullptr);
}

void SnapshotBase::readCommonProperties (const juce::ValueTree& tree, bool readUid)
{
    name = tree[PluginSnapshotIDs::name].toString();
    updateTime = tree[PluginSnapshotIDs::updateTime].toString().getLargeIntValue();
    snapshotIdTag = (juce::uint32) (juce::int64) tree.getProperty (PluginSnapshotIDs::snapshotIdTag, 0);

    if (readUid)
        uId = (juce::uint32) (juce::int64) tree[PluginSnapshotIDs::uId];
}
