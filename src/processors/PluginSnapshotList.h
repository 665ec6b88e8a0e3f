#pragma once

#include "processors/SnapshotListBase.h"

class PluginSnapshot;

/** The snapshots of one plug-in container, created with it. Message thread only. */
class PluginSnapshotList  : public SnapshotListBase
{
public:
    using SnapshotListBase::SnapshotListBase;

    /** Appends a copy, with an id of its own, of another plug-in's snapshot of the same type; a snapshot
        of another type is refused with a message, one of this list is ignored. */
    void pasteSnapshot (SnapshotBase* snapshot) override;

    /** Asks for a "*.snp2" file without waiting and writes the snapshot at the index there (unless it
        is gone by then); a failure is shown. */
    void saveSnapshotToFile (int index) override;

    /** The file dialog's title and the failure message's title; the snapshot panel uses them too. */
    static constexpr const char* saveSnapshotTitle = "Save Snapshot To File";
    static constexpr const char* saveFailedTitle = "Can't save snapshot";

    /** Writes the snapshot at the index as one "PluginSnapshot" tree in binary form. The file is written
        whole beside the target and then put in its place, so a failed write leaves any earlier file
        as it was.
    */
    juce::Result writeSnapshotToFile (int index, const juce::File& file) const;

    /** Appends the snapshot of a "*.snp2" file with the id stored in it. A snapshot of another plug-in
        type is loaded only when the user agrees, once the answer comes; a file that is not a readable
        snapshot gives an empty snapshot, which is of no type and so is asked about too.
    */
    void loadSnapshotFromFile (const juce::File& file) override;

    /** A "PluginSnapshotList" element with one "PluginSnapshot" child per snapshot, in list order. */
    juce::ValueTree writeToValueTree() const override;

    /** An invalid tree changes nothing. Otherwise every snapshot is replaced by the tree's, in its
        order; a read id that an earlier snapshot of the list already has is replaced by a fresh one.
    */
    void readFromValueTree (const juce::ValueTree& tree, bool readUid) override;

    std::unique_ptr<SnapshotBase> createSnapshot() override;

private:
    /** Appends a copy and tells the list's listeners; the active snapshot stays. */
    void appendCopy (const PluginSnapshot& snapshot, bool keepOwnUid);
};
