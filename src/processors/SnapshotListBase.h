#pragma once

#include "processors/SnapshotBase.h"

/**
    The snapshots of one processor, in display order, with the one last created, updated or recalled
    marked active. Created together with its processor and living as long as it. Message thread only;
    its change message says that the snapshots or the active one changed.

    The snapshot panel works through these operations. New, renamed and deleted snapshots leave the list
    sorted by name, ignoring case; pasted, loaded and read ones are appended as they come.
*/
class SnapshotListBase  : public juce::ChangeBroadcaster
{
public:
    explicit SnapshotListBase (VmProcessorBase& owner);
    ~SnapshotListBase() override;

    /** Copies a snapshot of another processor into the list. */
    virtual void pasteSnapshot (SnapshotBase* snapshot) = 0;

    /** Captures the owner into the snapshot at the index and makes it the active one; ask lets the
        snapshot ask the user first, and Cancel then stores nothing, while the snapshot is active all
        the same. An invalid index does nothing. Sends no change message.
    */
    virtual void updateSnapshot (int index, bool ask);

    /** Captures the owner into a new snapshot. An empty name is first proposed as "Snapshot " and the
        next number (written back into name) and asked for without waiting: OK creates the snapshot
        under the answer, Cancel creates nothing.
    */
    virtual void addNewSnapshot (juce::String& name);

    /** Asks for a file and saves the snapshot at the index there. */
    virtual void saveSnapshotToFile (int index) = 0;

    /** Appends the snapshot stored in the file. */
    virtual void loadSnapshotFromFile (const juce::File& file) = 0;

    virtual juce::ValueTree writeToValueTree() const = 0;

    /** Replaces every snapshot by those of the tree; no snapshot is active afterwards. */
    virtual void readFromValueTree (const juce::ValueTree& tree, bool readUid) = 0;

    /** A new, empty snapshot of the list's kind, owned by the caller. */
    virtual std::unique_ptr<SnapshotBase> createSnapshot() = 0;

    /** Sorts the list and asks for a new name of the snapshot at the index without waiting; OK renames
        that snapshot wherever it is by then (and sorts again), unless it is gone. An invalid index
        only sorts. */
    void renameSnapshot (int index);

    /** Gives the snapshot at the index the new name, without asking; the list is sorted and sends a
        change message afterwards, also for an invalid index. */
    void renameSnapshot (int index, const juce::String& newName);

    /** Asks whether to delete the snapshot at the index without waiting and deletes that snapshot on
        OK, unless it is gone by then; Cancel changes nothing. An invalid index only sorts. */
    void deleteSnapshot (int index);

    /** Deletes the snapshot at the index without asking; the list no longer has an active snapshot if
        it was that one. Sorted and a change message afterwards, also for an invalid index. */
    void removeSnapshot (int index);

    /** Recalls the snapshot at the index with its chunk and makes it the active one; a cue moving the
        owner is marked interrupted and done. An invalid index (-1: no row selected) leaves no snapshot
        active.
    */
    void recallSnapshot (int index);

    /** Asks for a "*.snp2" file without waiting and loads the one chosen. */
    void loadSnapshotFromFileDialog();

    /** The words of the list's questions; the snapshot panel asks the same without waiting. */
    static constexpr const char* newSnapshotTitle = "New Snapshot";
    static constexpr const char* renameSnapshotTitle = "Rename Snapshot";
    static constexpr const char* snapshotNameLabel = "Snapshot Name:";
    static constexpr const char* deleteSnapshotTitle = "Delete Plugin Snapshot";
    static constexpr const char* loadSnapshotTitle = "Load Snapshot From File";

    /** "Do you want to delete the Plugin Snapshot " and the name and "?". */
    static juce::String getDeleteQuestion (const juce::String& snapshotName);

    /** The name a new snapshot is first proposed under: "Snapshot " and its number. */
    juce::String getProposedName() const;

    VmProcessorBase& getOwner() const noexcept                      { return owner; }
    const juce::OwnedArray<SnapshotBase>& getSnapshots() const noexcept { return snapshots; }

    /** Null when no snapshot is active. */
    SnapshotBase* getActiveSnapshot() const noexcept                { return activeSnapshot; }

    /** A snapshot of this list, or null for none. */
    void setActiveSnapshot (SnapshotBase* snapshot) noexcept;

protected:
    /** An element of the type with every snapshot's tree as a child, in list order. */
    juce::ValueTree writeSnapshots (const juce::Identifier& listType) const;

    /** Replaces every snapshot by the tree's children of the snapshot type, in their order; no snapshot
        is active afterwards. With freshIdsForRepeats, an id that an earlier snapshot already has is
        replaced by a new one. An invalid tree changes nothing.
    */
    void readSnapshots (const juce::ValueTree& tree, bool readUid, const juce::Identifier& snapshotType, bool freshIdsForRepeats);

    juce::OwnedArray<SnapshotBase> snapshots;

private:
    /** Captures the owner into a new snapshot of that name, sorts, and makes it the active one. */
    void addSnapshotNamed (const juce::String& name);

    /** By name, upper-cased and compared by code point: "Take 10" comes before "Take 2". */
    void sortByName();

    VmProcessorBase& owner;
    SnapshotBase* activeSnapshot = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SnapshotListBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotListBase)
};
