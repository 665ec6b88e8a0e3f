#include "processors/GlobalSnapshotList.h"
#include "app/ProjectIDs.h"
#include "ui/look/AskForName.h"

GlobalSnapshotList::GlobalSnapshotList (DataModule& dm, UiComponent* ui)
    : dataModule (dm), mainComponent (ui)
{
}

GlobalSnapshotList::~GlobalSnapshotList() = default;

GlobalSnapshot* GlobalSnapshotList::findSnapshotById (juce::uint32 id) const noexcept
{
    for (auto* snapshot : snapshots)
        if (snapshot->getId() == id)
            return snapshot;

    return nullptr;
}

GlobalSnapshot* GlobalSnapshotList::addNewSnapshot (juce::String& name)
{
    if (name.isEmpty())
    {
        name = "Snapshot " + juce::String (snapshots.size());

        if (! askForName ("New Global Snapshot", "Snapshot Name:", name))
            return nullptr;
    }

    auto* snapshot = snapshots.add (new GlobalSnapshot (dataModule, this));
    snapshot->setName (name);
    makeActive (snapshot);
    listeners.call ([snapshot] (GlobalSnapshotListener& l) { l.globalSnapshotAdded (snapshot); });
    return snapshot;
}

void GlobalSnapshotList::recallSnapshot (GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    snapshot->recall();
    makeActive (snapshot);

    const auto index = snapshots.indexOf (snapshot);
    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotsChanged(); });
    listeners.call ([snapshot, index] (GlobalSnapshotListener& l) { l.globalSnapshotRecalled (snapshot, index); });
}

void GlobalSnapshotList::makeActive (GlobalSnapshot* snapshot)
{
    if (auto* previous = activeSnapshot.get())
        previous->setActive (false);

    activeSnapshot = snapshot;
    snapshot->setActive (true);
}

void GlobalSnapshotList::notifySnapshotsChanged()
{
    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotsChanged(); });
}

void GlobalSnapshotList::addGlobalSnapshotListener (GlobalSnapshotListener* listener)
{
    listeners.add (listener);
}

void GlobalSnapshotList::removeGlobalSnapshotListener (GlobalSnapshotListener* listener)
{
    listeners.remove (listener);
}

void GlobalSnapshotList::clearActiveSnapshot()
{
    if (auto* previous = activeSnapshot.get())
        previous->setActive (false);

    activeSnapshot = nullptr;
}

void GlobalSnapshotList::clear()
{
    clearActiveSnapshot();
    snapshots.clear();
    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotsCleared(); });
}

void GlobalSnapshotList::writeToValueTree (juce::ValueTree& tree) const
{
    for (auto* snapshot : snapshots)
    {
        juce::ValueTree child (ProjectIDs::globalSnapshot);
        snapshot->writeToValueTree (child);
        tree.appendChild (child, nullptr);
    }
}

void GlobalSnapshotList::readFromValueTree (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
        if (child.hasType (ProjectIDs::globalSnapshot))
            snapshots.add (new GlobalSnapshot (dataModule, this))->readFromValueTree (child);

    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotsChanged(); });
}
