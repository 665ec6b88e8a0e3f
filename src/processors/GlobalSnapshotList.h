#pragma once

#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotListener.h"

class DataModule;
class UiComponent;

/**
    The project's global snapshots in their user-visible order and the one way to recall them, so that
    the active snapshot and the listeners stay in step. One list for the whole run: the main component
    creates it and stores it in the data module. Message thread only.
*/
class GlobalSnapshotList
{
public:
    GlobalSnapshotList (DataModule&, UiComponent* mainComponent);
    ~GlobalSnapshotList();

    int getNumSnapshots() const noexcept                         { return snapshots.size(); }
    GlobalSnapshot* getSnapshot (int index) const noexcept       { return snapshots[index]; }
    int indexOf (const GlobalSnapshot* snapshot) const noexcept  { return snapshots.indexOf (snapshot); }
    GlobalSnapshot* getActiveSnapshot() const noexcept           { return activeSnapshot.get(); }

    /** The first snapshot whose id equals the id's 32 bits, or null. */
    GlobalSnapshot* findSnapshotById (juce::uint32 id) const noexcept;

    /** Appends a new snapshot and makes it the active one. An empty name becomes "Snapshot " and the
        number of snapshots, and the user is asked to confirm or change it; cancelling adds nothing. */
    GlobalSnapshot* addNewSnapshot (juce::String& name);

    /** Applies the snapshot, makes it the active one and tells the listeners; null does nothing. */
    void recallSnapshot (GlobalSnapshot*);

    /** No snapshot is active afterwards, and the one that was is no longer marked. */
    void clearActiveSnapshot();

    /** Deletes every snapshot and tells the listeners. */
    void clear();

    /** The whole list as "GlobalSnapshot" children of the tree. */
    void writeToValueTree (juce::ValueTree&) const;

    /** Appends the snapshots of the tree. */
    void readFromValueTree (const juce::ValueTree&);

    /** Tells the listeners that something they show of the snapshots changed (a filter's edit). */
    void notifySnapshotsChanged();

    void addGlobalSnapshotListener (GlobalSnapshotListener*);

    /** Safe from inside a listener callback. */
    void removeGlobalSnapshotListener (GlobalSnapshotListener*);

private:
    void makeActive (GlobalSnapshot*);

    DataModule& dataModule;
    UiComponent* const mainComponent;
    juce::WeakReference<GlobalSnapshot> activeSnapshot;
    juce::OwnedArray<GlobalSnapshot> snapshots;
    juce::ListenerList<GlobalSnapshotListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotList)
};
