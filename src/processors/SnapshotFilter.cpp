/*
 * Keeps the filter as one value tree with a child for function flags and a child for processor
 * states. The setters write into these children and then notify through the owning snapshot's
 * list. Groups are only names for sets of flags: setting one writes each flag, and its state is
 * counted from the flags on request. Saving and loading copy the whole tree.
 */
#include "processors/SnapshotFilter.h"
#include "processors/GlobalSnapshotList.h"
#include "app/SnapshotFilterIDs.h"

#include <map>

namespace
{
    // Ids are unsigned: 4000000000 is stored under that name, never as a negative number.
    juce::Identifier processorAttribute (juce::uint32 processorId)
    {
        return juce::String (processorId);
    }

    const std::map<juce::String, std::vector<juce::Identifier>>& getGroups()
    {
        static const std::map<juce::String, std::vector<juce::Identifier>> groups {
            { "SignalChains",   { SnapshotFilterIDs::chainSettings, SnapshotFilterIDs::chainOrder, SnapshotFilterIDs::chainName } },
            { "MIDI",           { SnapshotFilterIDs::midiModifers, SnapshotFilterIDs::midiFilter, SnapshotFilterIDs::midiKeyZone } },
            { "Controllermaps", { SnapshotFilterIDs::controllerMap } },
            { "Routing",        { SnapshotFilterIDs::audioPatch, SnapshotFilterIDs::midiPatch } } };

        return groups;
    }
}

SnapshotFilter::SnapshotFilter (GlobalSnapshot* o)
    : owner (o), filterTree (SnapshotFilterIDs::snapshotFilter)
{
    // Building a filter is no edit of the user's: every restore builds one, so it stays out of the undo history.
    filterTree.addChild (juce::ValueTree (SnapshotFilterIDs::globalFilter), 0, nullptr);
    filterTree.addChild (juce::ValueTree (SnapshotFilterIDs::pluginFilter), 1, nullptr);
}

SnapshotFilter::~SnapshotFilter() = default;

void SnapshotFilter::notifyOwner() const
{
    // The owner is held weakly, so a filter that outlives its snapshot finds null here and stays
    // silent.
    if (auto* snapshot = owner.get())
        if (auto* list = snapshot->getOwner())
            list->notifySnapshotsChanged();
}

void SnapshotFilter::setFilterTree (const juce::ValueTree& newTree)
{
    // A ValueTree is a reference to shared data; without the copy, the caller's later edits would
    // change this filter without a notification.
    filterTree = newTree.createCopy();
    notifyOwner();
}

bool SnapshotFilter::isFlagSet (const juce::Identifier& flag) const
{
    return (bool) filterTree.getChildWithName (SnapshotFilterIDs::globalFilter).getProperty (flag, false);
}

void SnapshotFilter::setGlobalFilterFlag (const juce::Identifier& flag, int value, juce::UndoManager* undo)
{
    if (auto globalFilter = filterTree.getChildWithName (SnapshotFilterIDs::globalFilter); globalFilter.isValid())
        globalFilter.setProperty (flag, value != 0, undo);

    notifyOwner();
}

void SnapshotFilter::setProcessorFilterState (juce::uint32 processorId, int state, juce::UndoManager* undo)
{
    // The state is stored as a bool, so a state of 2 reads back as 1.
    filterTree.getChildWithName (SnapshotFilterIDs::pluginFilter)
              .setProperty (processorAttribute (processorId), state != 0, undo);
    notifyOwner();
}

int SnapshotFilter::getProcessorFilterState (const juce::ValueTree& tree, juce::uint32 processorId)
{
    return static_cast<int> (tree.getChildWithName (SnapshotFilterIDs::pluginFilter)
                                 .getProperty (processorAttribute (processorId), 0));
}

void SnapshotFilter::setGroupFiltered (const juce::String& group, int value, juce::UndoManager* undo)
{
    // Each flag notifies by itself: "Routing" has two flags, so listeners hear three times,
    // counting the call at the end.
    if (const auto found = getGroups().find (group); found != getGroups().end())
        for (const auto& flag : found->second)
            setGlobalFilterFlag (flag, value, undo);

    notifyOwner();
}

int SnapshotFilter::getGroupState (const juce::String& group) const
{
    // The controller maps are one flag, read directly.
    const auto found = getGroups().find (group);

    if (found == getGroups().end() || group == "Controllermaps")
        return 0;

    const auto& flags = found->second;
    const auto numSet = std::count_if (flags.begin(), flags.end(), [this] (const auto& flag) { return isFlagSet (flag); });

    // For "MIDI" with its three flags, none set gives 0, one or two give 1, and all three give 2.
    return numSet == 0 ? 0 : (numSet == (long) flags.size() ? 2 : 1);
}

void SnapshotFilter::writeToValueTree (juce::ValueTree& parent) const
{
    parent.setProperty (SnapshotFilterIDs::name, name, nullptr);
    // Index 0 matters: readFromValueTree takes the first child without looking at its type.
    parent.addChild (filterTree.createCopy(), 0, nullptr);
}

void SnapshotFilter::readFromValueTree (const juce::ValueTree& parent)
{
    if (! parent.isValid())
        return;

    name = parent.getProperty (SnapshotFilterIDs::name, "Filter").toString();
    // A parent without children leaves an invalid tree: every flag then reads as not set, and
    // setGlobalFilterFlag stores nothing.
    filterTree = parent.getChild (0).createCopy();
    notifyOwner();
}
