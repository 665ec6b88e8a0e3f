#pragma once

#include "processors/SnapshotBase.h"

/**
    The snapshots of one processor, in display order, with the one last created, updated or recalled
    marked active. Created together with its processor and living as long as it. Message thread only;
    its change message says that the snapshots or the active one changed.
*/
class SnapshotListBase  : public juce::ChangeBroadcaster
{
public:
    explicit SnapshotListBase (VmProcessorBase& owner);
    ~SnapshotListBase() override;

    virtual juce::ValueTree writeToValueTree() const = 0;

    /** Replaces every snapshot by those of the tree; no snapshot is active afterwards. */
    virtual void readFromValueTree (const juce::ValueTree& tree, bool readUid) = 0;

    /** A new, empty snapshot of the list's kind, owned by the caller. */
    virtual std::unique_ptr<SnapshotBase> createSnapshot() = 0;

    VmProcessorBase& getOwner() const noexcept                      { return owner; }
    const juce::OwnedArray<SnapshotBase>& getSnapshots() const noexcept { return snapshots; }

    /** Null when no snapshot is active. */
    SnapshotBase* getActiveSnapshot() const noexcept                { return activeSnapshot; }

    /** A snapshot of this list, or null for none. */
    void setActiveSnapshot (SnapshotBase* snapshot) noexcept;

protected:
    juce::OwnedArray<SnapshotBase> snapshots;

private:
    VmProcessorBase& owner;
    SnapshotBase* activeSnapshot = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotListBase)
};
