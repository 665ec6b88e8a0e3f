#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Decides what a global snapshot recall leaves out: per function (flags of the "GlobalFilter" child)
    and per processor (one state per processor id in the "PluginFilter" child; 0 recalled, 1 left out).
    A new filter recalls everything and leaves the undo history alone; only the user's edits of a
    filter are undoable. Message thread only.
*/
class SnapshotFilter
{
public:
    SnapshotFilter();
    ~SnapshotFilter();

    const juce::ValueTree& getFilterTree() const noexcept { return filterTree; }

    /** Stores whether the processor is left out (any non-zero state) or recalled (0), undoably. */
    void setProcessorFilterState (juce::uint32 processorId, int state);

    /** The state stored for the processor in any filter tree: 0 when the tree holds none. */
    static int getProcessorFilterState (const juce::ValueTree& filterTree, juce::uint32 processorId);

private:
    juce::ValueTree filterTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotFilter)
};
