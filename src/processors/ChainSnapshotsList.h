#pragma once

#include "processors/SnapshotListBase.h"

/**
    The snapshots of one chain, created with it. Chain snapshots stay with their chain: they are neither
    pasted into another chain nor saved to or loaded from files. Message thread only.
*/
class ChainSnapshotsList  : public SnapshotListBase
{
public:
    using SnapshotListBase::SnapshotListBase;

    void pasteSnapshot (SnapshotBase*) override             {}
    void saveSnapshotToFile (int) override                  {}
    void loadSnapshotFromFile (const juce::File&) override  {}

    /** A "ChainSnapshotList" element with one "ChainSnapshot" child per snapshot, in list order. */
    juce::ValueTree writeToValueTree() const override;

    /** An invalid tree changes nothing. Otherwise every snapshot is replaced by the tree's, in its order
        and with the ids as stored. */
    void readFromValueTree (const juce::ValueTree& tree, bool readUid) override;

    std::unique_ptr<SnapshotBase> createSnapshot() override;
};
