#pragma once

#include "processors/SnapshotListBase.h"

/** The snapshots of one plug-in container, created with it. Message thread only. */
class PluginSnapshotList  : public SnapshotListBase
{
public:
    using SnapshotListBase::SnapshotListBase;

    /** A "PluginSnapshotList" element with one "PluginSnapshot" child per snapshot, in list order. */
    juce::ValueTree writeToValueTree() const override;

    /** An invalid tree changes nothing. Otherwise every snapshot is replaced by the tree's, in its
        order; a read id that an earlier snapshot of the list already has is replaced by a fresh one.
    */
    void readFromValueTree (const juce::ValueTree& tree, bool readUid) override;

    std::unique_ptr<SnapshotBase> createSnapshot() override;
};
