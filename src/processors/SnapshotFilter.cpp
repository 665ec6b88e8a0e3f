#include "processors/SnapshotFilter.h"
#include "app/AppGlobals.h"
#include "app/SnapshotFilterIDs.h"

namespace
{
    // Ids are unsigned: 4000000000 is stored under that name, never as a negative number.
    juce::Identifier processorAttribute (juce::uint32 processorId)
    {
        return juce::String (processorId);
    }
}

SnapshotFilter::SnapshotFilter()
    : filterTree (SnapshotFilterIDs::snapshotFilter)
{
    // Building a filter is no edit of the user's: every restore builds one, so it stays out of the undo history.
    filterTree.addChild (juce::ValueTree (SnapshotFilterIDs::globalFilter), 0, nullptr);
    filterTree.addChild (juce::ValueTree (SnapshotFilterIDs::pluginFilter), 1, nullptr);
}

SnapshotFilter::~SnapshotFilter() = default;

void SnapshotFilter::setProcessorFilterState (juce::uint32 processorId, int state)
{
    filterTree.getChildWithName (SnapshotFilterIDs::pluginFilter)
              .setProperty (processorAttribute (processorId), state != 0, undoManager);
}

int SnapshotFilter::getProcessorFilterState (const juce::ValueTree& tree, juce::uint32 processorId)
{
    return static_cast<int> (tree.getChildWithName (SnapshotFilterIDs::pluginFilter)
                                 .getProperty (processorAttribute (processorId), 0));
}
