#pragma once

#include "engine/MidiListener.h"
#include "engine/MidiMessageFifo.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotFolderStore.h"
#include "processors/GlobalSnapshotListener.h"
#include "processors/ProcessorAddRemoveListener.h"

class DataModule;
class WorkspaceHost;

/**
    The project's global snapshots in their user-visible order and the one way to recall them, so that
    the active snapshot and the listeners stay in step. It keeps the default filter new snapshots copy,
    recalls snapshots on their MIDI triggers, follows processors coming and going, and reads and writes
    the project section "GlobalSnapshots". One list for the whole run: the main component creates it and
    stores it in the data module. Message thread only, except handleIncomingMidiMessage.
*/
class GlobalSnapshotList  : public MidiListener,
                            private juce::Timer,
                            private juce::ChangeListener,
                            public ProcessorAddRemoveListener
{
public:
    explicit GlobalSnapshotList (DataModule&);
    ~GlobalSnapshotList() override;

    /** A MIDI message that recalls a snapshot. While the snapshot lives its id is the trigger's; a
        trigger whose snapshot is gone keeps its id and recalls nothing. */
    struct GlobalSnapshotMidiTrigger
    {
        virtual ~GlobalSnapshotMidiTrigger() = default;

        int snapId = 0;
        juce::MidiMessage message { emptyTriggerMessage() };
        juce::WeakReference<GlobalSnapshot> snapshot;

        /** F0 F7: matches no ordinary message. */
        static juce::MidiMessage emptyTriggerMessage()   { return juce::MidiMessage (0xf0, 0xf7); }
    };

    int getNumSnapshots() const noexcept                         { return snapshots.size(); }
    GlobalSnapshot* getSnapshot (int index) const noexcept       { return snapshots[index]; }
    int indexOf (const GlobalSnapshot* snapshot) const noexcept  { return snapshots.indexOf (snapshot); }
    GlobalSnapshot* getActiveSnapshot() const noexcept           { return activeSnapshot.get(); }

    /** New snapshots take a copy of it; it belongs to no snapshot, so edits notify nobody. */
    SnapshotFilter& getDefaultFilter() noexcept                  { return defaultFilter; }

    /** The first snapshot whose id equals the id's 32 bits, or null. */
    GlobalSnapshot* findSnapshotById (juce::uint32 id) const noexcept;

    /** Appends a new snapshot of the present state, makes it the active one and returns it. An empty
        name becomes "Snapshot " and the number of snapshots (written back into name), and the user is
        asked to confirm or change it without waiting: null is returned, OK adds the snapshot under the
        answer later, cancelling adds nothing. */
    GlobalSnapshot* addNewSnapshot (juce::String& name);

    /** Captures the active snapshot again; without one nothing happens. */
    void updateActiveSnapshot();

    /** Captures the snapshot again and tells the listeners; the active snapshot stays. Null does nothing. */
    void updateSnapshot (GlobalSnapshot*);

    /** Applies the snapshot, makes it the active one and tells the listeners; null does nothing. */
    void recallSnapshot (GlobalSnapshot*);

    /** The snapshot after (before) the active one, or the first when none is active; no wrap-around. */
    void recallNext();
    void recallPrevious();

    /** An empty name asks the user without waiting, starting from the present one (written back into
        newName): OK renames the snapshot if it is still there, cancelling changes nothing. */
    void renameSnapshot (GlobalSnapshot*, juce::String& newName);

    /** Deletes the snapshot and its MIDI trigger. */
    void removeSnapshot (GlobalSnapshot*);

    /** An index outside the list moves the snapshot to the last place. */
    void moveSnapshot (GlobalSnapshot*, int newIndex);

    /** No snapshot is active afterwards, and the one that was is no longer marked. */
    void clearActiveSnapshot();

    /** Deletes every snapshot and trigger and tells the listeners; the default filter stays. */
    void clear();

    /** The snapshot's trigger (null: the first trigger whose snapshot is gone) takes the message, or a
        new trigger is appended. */
    void setMidiTrigger (const juce::MidiMessage&, GlobalSnapshot*);
    const juce::OwnedArray<GlobalSnapshotMidiTrigger>& getMidiTriggers() const noexcept  { return triggers; }

    /** Deletes every trigger of the snapshot; null does nothing. */
    void removeMidiTriggers (GlobalSnapshot*);

    /** The section "GlobalSnapshots": snapshots, default filter, triggers and the active snapshot's id;
        each snapshot's entries in the form given. */
    void writeToValueTree (juce::ValueTree&, GlobalSnapshot::EntryForm = GlobalSnapshot::EntryForm::full) const;

    /** Appends the section's snapshots and triggers and reads the default filter; callers clear first.
        The active snapshot's id is not read: no snapshot becomes active. */
    void readFromValueTree (const juce::ValueTree&);

    /** Tells the listeners that something they show of the snapshots changed (a filter's edit). */
    void notifySnapshotsChanged();

    void addGlobalSnapshotListener (GlobalSnapshotListener*);

    /** Safe from inside a listener callback. */
    void removeGlobalSnapshotListener (GlobalSnapshotListener*);

    /** Registered by the user interface; snapshots capture and recall the windows through it. */
    void setWorkspaceHost (WorkspaceHost* host) noexcept         { workspaceHost = host; }
    WorkspaceHost* getWorkspaceHost() const noexcept             { return workspaceHost; }

    /** Registered by the user interface's snapshot tree; the project keeps the folders through it. */
    void setFolderStore (GlobalSnapshotFolderStore* store) noexcept   { folderStore = store; }
    GlobalSnapshotFolderStore* getFolderStore() const noexcept       { return folderStore; }

    /** MIDI thread: only queues the message for the trigger timer, which matches it every 100 ms. */
    void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override;

    void processorAdded (std::shared_ptr<VmProcessorBase>) override {}
    void processorRemoved (VmProcessorBase&) override;
    void pluginCreatedByUser (juce::uint32 uid) override;
    void chainCreatedByUser (juce::uint32 uid) override;

private:
    GlobalSnapshot* addSnapshotNamed (const juce::String& name);
    void setSnapshotName (GlobalSnapshot&, const juce::String& newName);
    void makeActive (GlobalSnapshot*);
    void recallAt (int index);
    void setFilterStateEverywhere (juce::uint32 uid, std::function<int (const GlobalSnapshot&)> stateFor);
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    DataModule& dataModule;
    juce::WeakReference<GlobalSnapshot> activeSnapshot;
    juce::OwnedArray<GlobalSnapshot> snapshots;
    juce::ListenerList<GlobalSnapshotListener> listeners;
    SnapshotFilter defaultFilter;
    juce::OwnedArray<GlobalSnapshotMidiTrigger> triggers;
    MidiMessageFifo fifo;
    WorkspaceHost* workspaceHost = nullptr;
    GlobalSnapshotFolderStore* folderStore = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSnapshotList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotList)
};
