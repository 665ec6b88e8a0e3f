/*
 * Keeps the snapshots, a weak reference to the active one and their MIDI triggers in step, and
 * tells the listeners of each change. Capturing and applying are left to the snapshot itself:
 * adding, updating and recalling call it first and the listeners afterwards. MIDI takes a path of
 * its own, since the MIDI thread only fills a queue, which a timer empties on the message thread
 * to recall the snapshots whose triggers match. Processors that come or go are followed by uid, in
 * the snapshots' entries and filters. A load relies on order: plug-ins before snapshots, and
 * snapshots before the triggers that point to them by id.
 */
#include "processors/GlobalSnapshotList.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/SnapshotFilterIDs.h"
#include "app/UserDialogs.h"
#include "engine/AudioCore.h"
#include "engine/IsMatchingMidiMessage.h"
#include "engine/MidiHandler.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"

namespace
{
    // The longest a trigger normally waits before its recall starts; a busy message thread adds to
    // it.
    constexpr int triggerTimerMs = 100;

    // Ids are stored as 64-bit integers, because a var has no unsigned 32-bit type. The narrowing
    // keeps the low 32 bits, so 4000000000 comes back unchanged, and so does the same id stored as
    // the negative int -294967296.
    juce::uint32 readSnapshotId (const juce::var& value)    { return (juce::uint32) (juce::int64) value; }
}

// The data module must already hold its audio core and processor manager, as both are used here.
// The MIDI inputs themselves are not joined yet: that happens in changeListenerCallback, once the
// MIDI handler reports a change.
GlobalSnapshotList::GlobalSnapshotList (DataModule& dm)
    : dataModule (dm)
{
    // New snapshots recall neither layout, patches nor chain order until the user changes the default.
    for (const auto& flag : { SnapshotFilterIDs::workspace, SnapshotFilterIDs::audioPatch,
                              SnapshotFilterIDs::midiPatch, SnapshotFilterIDs::chainOrder })
        defaultFilter.setGlobalFilterFlag (flag, 1);

    dataModule.getAudioCore().getMidiHandler().addChangeListener (this);
    startTimer (triggerTimerMs);

    auto& processors = dataModule.getProcessorManager();
    processors.addListener (this);
    processors.getChainManager().addListener (this);
}

// All registrations and the timer go first, so that no callback can reach the list while its
// triggers and snapshots are being deleted.
GlobalSnapshotList::~GlobalSnapshotList()
{
    auto& midi = dataModule.getAudioCore().getMidiHandler();
    midi.removeChangeListener (this);
    midi.removeListenerFromAllInputs (this);
    stopTimer();

    auto& processors = dataModule.getProcessorManager();
    processors.getChainManager().removeListener (this);
    processors.removeListener (this);

    triggers.clear();

    for (int i = snapshots.size(); --i >= 0;)
        snapshots.remove (i);
}

GlobalSnapshot* GlobalSnapshotList::findSnapshotById (juce::uint32 id) const noexcept
{
    for (auto* snapshot : snapshots)
        if (snapshot->getId() == id)
            return snapshot;

    return nullptr;
}

//==============================================================================
GlobalSnapshot* GlobalSnapshotList::addNewSnapshot (juce::String& name)
{
    if (name.isNotEmpty())
        return addSnapshotNamed (name);

    // The number is the present count, not one higher: the first proposal is "Snapshot 0", and
    // with three snapshots it is "Snapshot 3". Names need not be unique, as snapshots are told
    // apart by id, so a number may come up again after a removal.
    name = "Snapshot " + juce::String (snapshots.size());

    // The answer may come after the list is gone, hence the weak reference. It goes straight to
    // addSnapshotNamed, so the user is not asked a second time whatever the name is.
    UserDialogs::getCurrent().askForName ("New Global Snapshot", "Snapshot Name:", name,
                                          [list = juce::WeakReference<GlobalSnapshotList> (this)] (const juce::String& entered)
                                          {
                                              if (list != nullptr)
                                                  list->addSnapshotNamed (entered);
                                          });
    return nullptr;
}

// Name, filter, active mark and captured state are all set before the listeners hear of the
// snapshot, so they can read a finished one in globalSnapshotAdded.
GlobalSnapshot* GlobalSnapshotList::addSnapshotNamed (const juce::String& name)
{
    auto* snapshot = snapshots.add (new GlobalSnapshot (dataModule, this));
    snapshot->setName (name);
    snapshot->getFilter().setFilterTree (defaultFilter.getFilterTree());
    makeActive (snapshot);
    snapshot->update();
    listeners.call ([snapshot] (GlobalSnapshotListener& l) { l.globalSnapshotAdded (snapshot); });
    return snapshot;
}

void GlobalSnapshotList::updateActiveSnapshot()
{
    updateSnapshot (activeSnapshot.get());
}

void GlobalSnapshotList::updateSnapshot (GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    snapshot->update();
    // Listeners take ids as int, so an id from 2147483648 up arrives negative: 4000000000 becomes
    // -294967296. Casting it back to juce::uint32 gives the value findSnapshotById expects.
    const auto id = (int) snapshot->getId();
    listeners.call ([id] (GlobalSnapshotListener& l) { l.globalSnapshotUpdated (id); });
}

void GlobalSnapshotList::recallSnapshot (GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    // The state is applied before the active mark moves, so during the recall the previous
    // snapshot still counts as active. The listeners come last and find both the rig and the mark
    // up to date.
    snapshot->recall();
    makeActive (snapshot);

    const auto index = snapshots.indexOf (snapshot);
    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotsChanged(); });
    listeners.call ([snapshot, index] (GlobalSnapshotListener& l) { l.globalSnapshotRecalled (snapshot, index); });
}

void GlobalSnapshotList::recallAt (int index)
{
    // This range check is what stops recallNext and recallPrevious at the ends of the list: an
    // index of -1 or of the list's size recalls nothing.
    if (juce::isPositiveAndBelow (index, snapshots.size()))
        recallSnapshot (snapshots[index]);
}

void GlobalSnapshotList::recallNext()
{
    // No active snapshot, or one deleted since, gives -1 and so leads to the first. With four
    // snapshots and the last one active, index 4 is asked for and recallAt ignores it.
    const auto active = snapshots.indexOf (activeSnapshot.get());
    recallAt (active < 0 ? 0 : active + 1);
}

void GlobalSnapshotList::recallPrevious()
{
    const auto active = snapshots.indexOf (activeSnapshot.get());
    recallAt (active < 0 ? 0 : active - 1);
}

void GlobalSnapshotList::makeActive (GlobalSnapshot* snapshot)
{
    // The flag in the snapshot and the weak reference here must change together. Clearing the old
    // flag first also makes it harmless to activate the snapshot that is active already. The
    // snapshot must not be null; clearActiveSnapshot covers that case.
    if (auto* previous = activeSnapshot.get())
        previous->setActive (false);

    activeSnapshot = snapshot;
    snapshot->setActive (true);
}

void GlobalSnapshotList::clearActiveSnapshot()
{
    if (auto* previous = activeSnapshot.get())
        previous->setActive (false);

    activeSnapshot = nullptr;
}

//==============================================================================
void GlobalSnapshotList::renameSnapshot (GlobalSnapshot* snapshot, juce::String& newName)
{
    if (snapshot == nullptr)
        return;

    if (newName.isNotEmpty())
    {
        setSnapshotName (*snapshot, newName);
        return;
    }

    newName = snapshot->getName();

    // Either the list or the snapshot may be gone when the user answers, so both are held weakly
    // and checked.
    UserDialogs::getCurrent().askForName ("Rename Global Snapshot", "New Name", newName,
                                          [list = juce::WeakReference<GlobalSnapshotList> (this),
                                           renamed = juce::WeakReference<GlobalSnapshot> (snapshot)] (const juce::String& entered)
                                          {
                                              if (list != nullptr && renamed != nullptr)
                                                  list->setSnapshotName (*renamed, entered);
                                          });
}

void GlobalSnapshotList::setSnapshotName (GlobalSnapshot& snapshot, const juce::String& newName)
{
    snapshot.setName (newName);

    const auto id = (int) snapshot.getId();
    const auto index = snapshots.indexOf (&snapshot);
    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotsChanged(); });
    listeners.call ([id, index, &newName] (GlobalSnapshotListener& l) { l.globalSnapshotRenamed (id, index, newName); });
}

void GlobalSnapshotList::removeSnapshot (GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    // The triggers go while the snapshot is alive: once it is deleted their weak references are
    // null and could no longer be matched to it. The listeners too are told before the deletion,
    // so the pointer they get is still valid.
    removeMidiTriggers (snapshot);
    listeners.call ([snapshot] (GlobalSnapshotListener& l) { l.globalSnapshotRemoved (snapshot); });

    // Read before removeObject deletes the snapshot. If it was the active one, the weak reference
    // empties itself and no snapshot is active afterwards.
    const auto id = (int) snapshot->getId();
    const auto index = snapshots.indexOf (snapshot);
    snapshots.removeObject (snapshot);

    const auto name = "Snapshot " + juce::String (index + 1);
    listeners.call ([id, index, &name] (GlobalSnapshotListener& l) { l.globalSnapshotRenamed (id, index, name); });
}

void GlobalSnapshotList::moveSnapshot (GlobalSnapshot* snapshot, int newIndex)
{
    const auto index = snapshots.indexOf (snapshot);

    if (index < 0)
        return;

    // The new index is the place the snapshot ends up in: moving A to 2 in A B C D gives B C A D.
    // OwnedArray::move takes -1 as the end of the list.
    snapshots.move (index, juce::isPositiveAndBelow (newIndex, snapshots.size()) ? newIndex : -1);
    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotMoved(); });
}

void GlobalSnapshotList::clear()
{
    // Done while the active snapshot still exists, so that its flag can be reset. Listeners get a
    // single globalSnapshotsCleared after the deletions and no globalSnapshotRemoved for each
    // snapshot, so they must not use pointers they kept.
    clearActiveSnapshot();

    for (int i = snapshots.size(); --i >= 0;)
        snapshots.remove (i);

    triggers.clear();
    listeners.call ([] (GlobalSnapshotListener& l) { l.globalSnapshotsCleared(); });
}

//==============================================================================
void GlobalSnapshotList::setMidiTrigger (const juce::MidiMessage& message, GlobalSnapshot* snapshot)
{
    for (auto* trigger : triggers)
    {
        if (trigger->snapshot.get() == snapshot)
        {
            // Only the message changes. The trigger of a living snapshot already carries its id,
            // and one whose snapshot is gone keeps the old id.
            trigger->message = message;
            return;
        }
    }

    auto* trigger = triggers.add (new GlobalSnapshotMidiTrigger());
    trigger->message = message;
    trigger->snapshot = snapshot;
    // Kept beside the weak reference because it outlives the snapshot: writeToValueTree falls back
    // on it when the reference is empty.
    trigger->snapId = snapshot != nullptr ? (int) snapshot->getId() : 0;
}

void GlobalSnapshotList::removeMidiTriggers (GlobalSnapshot* snapshot)
{
    // Without this check null would match every trigger whose snapshot is gone and delete them
    // all.
    if (snapshot == nullptr)
        return;

    for (int i = triggers.size(); --i >= 0;)
        if (triggers[i]->snapshot.get() == snapshot)
            triggers.remove (i);
}

void GlobalSnapshotList::handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    // MIDI thread: the lock-free queue only; the timer recalls on the message thread.
    fifo.push (message);
}

void GlobalSnapshotList::timerCallback()
{
    juce::MidiMessage message;

    // Each tick empties the queue, and each message is matched by itself: one that arrived three
    // times since the last tick recalls its snapshots three times.
    while (fifo.pop (message))
    {
        // Gathered first: a recall may tell listeners that change the triggers.
        juce::Array<juce::WeakReference<GlobalSnapshot>> matching;

        for (auto* trigger : triggers)
            if (trigger->snapshot != nullptr && isMatchingMidiMessage (trigger->message, message, false, true)
                 && ! isMessageLearnedFrom (trigger->message, message))
                matching.add (trigger->snapshot);

        // One message may recall several snapshots, in trigger order, and the last one stays
        // active. If an earlier recall led to the deletion of a later snapshot, its reference
        // yields null, which recallSnapshot ignores.
        for (auto& snapshot : matching)
            recallSnapshot (snapshot.get());
    }
}

void GlobalSnapshotList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The MIDI handler is the only broadcaster this list registers with, so the sender needs no
    // check.
    dataModule.getAudioCore().getMidiHandler().addListenerToAllInputs (this);
}

//==============================================================================
void GlobalSnapshotList::processorRemoved (VmProcessorBase& processor)
{
    const auto uid = processor.getUid();

    // A plug-in replaced from its menu comes back as a new plug-in under the old uid: it gets none of
    // the old one's entries, whose state chunk would go into another type. (A missing plug-in resolved
    // from its list is not removed: its container stays, and so do its entries.)
    for (auto* snapshot : snapshots)
        snapshot->removeProcessorEntries (uid);
}

void GlobalSnapshotList::setFilterStateEverywhere (juce::uint32 uid, std::function<int (const GlobalSnapshot&)> stateFor)
{
    // The state is asked for snapshot by snapshot, since in "Chain" mode the answer differs
    // between them. The default filter is not touched.
    for (auto* snapshot : snapshots)
        snapshot->getFilter().setProcessorFilterState (uid, stateFor (*snapshot));
}

void GlobalSnapshotList::pluginCreatedByUser (juce::uint32 uid)
{
    const auto mode = appSettings != nullptr ? appSettings->getValue (SettingsKeys::defaultGsFilterState, SettingsDefaults::defaultGsFilterState)
                                             : juce::String ("UnFiltered");

    // State 1 means filtered out, as in the default filter's flags. Modes other than "Filtered"
    // and "Chain" leave the filters as they are.
    if (mode == "Filtered")
    {
        setFilterStateEverywhere (uid, [] (const GlobalSnapshot&) { return 1; });
        return;
    }

    if (mode != "Chain")
        return;

    auto plugin = dataModule.getProcessorManager().getPluginById (uid);

    if (plugin == nullptr || plugin->getChainId() == 0)
        return;

    const auto parentChain = plugin->getChainId();
    // The new plug-in takes its chain's state within the same snapshot: if the chain has 1 in one
    // snapshot and 0 in another, so does the plug-in.
    setFilterStateEverywhere (uid, [parentChain] (const GlobalSnapshot& s)
    {
        return SnapshotFilter::getProcessorFilterState (s.getFilter().getFilterTree(), parentChain);
    });
}

void GlobalSnapshotList::chainCreatedByUser (juce::uint32 uid)
{
    // A chain has no parent to copy a state from, so "Chain" mode changes nothing here.
    if (appSettings != nullptr && appSettings->getValue (SettingsKeys::defaultGsFilterState, SettingsDefaults::defaultGsFilterState) == "Filtered")
        setFilterStateEverywhere (uid, [] (const GlobalSnapshot&) { return 1; });
}

//==============================================================================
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

//==============================================================================
void GlobalSnapshotList::writeToValueTree (juce::ValueTree& tree, GlobalSnapshot::EntryForm form) const
{
    // Written in list order, which is how the order survives: readFromValueTree appends the
    // snapshots in the order of the children.
    for (auto* snapshot : snapshots)
    {
        juce::ValueTree child (ProjectIDs::globalSnapshot);
        snapshot->writeToValueTree (child, form);
        tree.appendChild (child, nullptr);
    }

    juce::ValueTree filterElement (ProjectIDs::globalSnapshotFilter);
    defaultFilter.writeToValueTree (filterElement);
    tree.appendChild (filterElement, nullptr);

    juce::ValueTree triggerSection (ProjectIDs::globalSnapshotTriggers);

    for (auto* trigger : triggers)
    {
        const auto* snapshot = trigger->snapshot.get();
        // The cast to unsigned comes before the widening to 64 bits, so a snapId of -294967296 is
        // written as 4000000000, just as the snapshot writes its id when alive.
        const auto id = snapshot != nullptr ? snapshot->getId() : (juce::uint32) trigger->snapId;
        juce::MemoryBlock bytes (trigger->message.getRawData(), (size_t) trigger->message.getRawDataSize());

        triggerSection.appendChild (juce::ValueTree (ProjectIDs::globalSnapshotTrigger, { { ProjectIDs::snapId, (juce::int64) id },
                                                                                          { ProjectIDs::triggerMessage, bytes } }),
                                    nullptr);
    }

    tree.appendChild (triggerSection, nullptr);

    if (auto* active = activeSnapshot.get())
        tree.setProperty (ProjectIDs::activeSnapshot, (juce::int64) active->getId(), nullptr);
}

void GlobalSnapshotList::readFromValueTree (const juce::ValueTree& tree)
{
    // The project's plug-ins must be loaded by now. Otherwise the purge below would drop entries
    // of processors that are merely not there yet.
    const auto pluginsAllThere = ! dataModule.getProjectManager().getProject().getLoadLogger().hasMissingPlugins();

    // The position counts all children and is passed on as the snapshot's index. The two agree
    // because the snapshots are written before the other children and callers clear the list
    // first.
    for (int position = 0; position < tree.getNumChildren(); ++position)
    {
        const auto child = tree.getChild (position);

        if (! child.hasType (ProjectIDs::globalSnapshot))
            continue;

        auto* snapshot = new GlobalSnapshot (dataModule, this);
        snapshot->readFromValueTree (child);
        snapshots.add (snapshot);

        const auto id = (int) snapshot->getId();
        listeners.call ([snapshot] (GlobalSnapshotListener& l) { l.globalSnapshotAdded (snapshot); });
        listeners.call ([id, position, snapshot] (GlobalSnapshotListener& l) { l.globalSnapshotRenamed (id, position, snapshot->getName()); });

        // With missing plug-ins the entries stay, so that they apply again once the plug-ins are back.
        if (pluginsAllThere)
            snapshot->purgeMissingEntries();
    }

    defaultFilter.readFromValueTree (tree.getChildWithName (ProjectIDs::globalSnapshotFilter));

    // Read after the snapshots, as each trigger looks its own up by id. One that finds none keeps
    // its id, so the next save writes it again. A section without triggers gives an invalid tree,
    // over which the loop does nothing.
    for (const auto& element : tree.getChildWithName (ProjectIDs::globalSnapshotTriggers))
    {
        auto* trigger = triggers.add (new GlobalSnapshotMidiTrigger());
        trigger->snapId = (int) readSnapshotId (element[ProjectIDs::snapId]);
        trigger->snapshot = findSnapshotById ((juce::uint32) trigger->snapId);

        // Missing or shorter data leaves the empty trigger message in place, so the trigger exists
        // but answers to no ordinary message.
        if (const auto* bytes = element[ProjectIDs::triggerMessage].getBinaryData(); bytes != nullptr && bytes->getSize() >= 2)
            trigger->message = juce::MidiMessage (bytes->getData(), (int) bytes->getSize());
    }
}
