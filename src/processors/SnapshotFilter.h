#pragma once

#include <juce_data_structures/juce_data_structures.h>

class GlobalSnapshot;

/**
    Decides what a global snapshot recall leaves out: per function (flags of the "GlobalFilter" child)
    and per processor (one state per processor id in the "PluginFilter" child; 0 recalled, 1 left out).
    A new filter recalls everything.

    Every edit tells the listeners of the owning snapshot's list; a filter without an owner (the list's
    default, a restore's, an editor's working copy) tells nobody. Edits go into an undo history only
    when one is passed: the filter editor passes the application's for the user's edits, while the
    program's own edits (building, loading, new processors) leave the user's history alone.
    Message thread only.
*/
class SnapshotFilter
{
public:
    explicit SnapshotFilter (GlobalSnapshot* owner = nullptr);
    ~SnapshotFilter();

    const juce::ValueTree& getFilterTree() const noexcept { return filterTree; }

    /** Takes a deep copy of the tree. */
    void setFilterTree (const juce::ValueTree& newTree);

    /** Whether the flag keeps its function out of a recall; a missing flag lets it through. */
    bool isFlagSet (const juce::Identifier& flag) const;

    /** Sets the flag to the bool of the value; without a "GlobalFilter" child nothing is set. */
    void setGlobalFilterFlag (const juce::Identifier& flag, int value, juce::UndoManager* undo = nullptr);

    /** Stores whether the processor is left out (any non-zero state) or recalled (0). */
    void setProcessorFilterState (juce::uint32 processorId, int state, juce::UndoManager* undo = nullptr);

    /** The state stored for the processor in any filter tree: 0 when the tree holds none. */
    static int getProcessorFilterState (const juce::ValueTree& filterTree, juce::uint32 processorId);

    /** Sets every flag of the group ("SignalChains", "MIDI", "Controllermaps", "Routing"), each with its
        notification, then notifies once more; another name only notifies. */
    void setGroupFiltered (const juce::String& group, int value, juce::UndoManager* undo = nullptr);

    /** For "SignalChains", "MIDI" and "Routing": 0 when no flag of the group is set, 2 when all are,
        1 otherwise; 0 for any other group. */
    int getGroupState (const juce::String& group) const;

    /** Sets the parent's "name" and inserts a copy of the filter tree as its first child. */
    void writeToValueTree (juce::ValueTree& parent) const;

    /** Takes the name (default "Filter") and the first child, whatever its type, of a valid parent. */
    void readFromValueTree (const juce::ValueTree& parent);

    /** The name the filter is stored under. */
    juce::String name;

private:
    void notifyOwner() const;

    juce::WeakReference<GlobalSnapshot> owner;
    juce::ValueTree filterTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotFilter)
};
