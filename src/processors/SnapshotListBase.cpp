/*
 * Carries out what can be done to a processor's snapshots: create, update, rename, delete, recall,
 * load and store. Operations that need an answer open a dialog and return at once; the callback
 * later ends in a direct operation that changes the list and reports it. Rows are given by index,
 * but an index goes stale when the list is sorted, so callbacks hold weak references and look the
 * position up again. Indexing the OwnedArray out of range gives null, which is how invalid rows
 * are recognised throughout.
 */
#include "processors/SnapshotListBase.h"
#include "processors/VmProcessorBase.h"
#include "app/PluginSnapshotIDs.h"
#include "app/UniqueId.h"
#include "app/UserDialogs.h"
#include "cues/Cue.h"

SnapshotListBase::SnapshotListBase (VmProcessorBase& o)
    : owner (o)
{
}

SnapshotListBase::~SnapshotListBase() = default;

juce::String SnapshotListBase::getDeleteQuestion (const juce::String& snapshotName)
{
    return "Do you want to delete the Plugin Snapshot " + snapshotName + "?";
}

juce::String SnapshotListBase::getProposedName() const
{
    // Only the count matters, not the names in use: three snapshots propose "Snapshot 4" whatever
    // they are called.
    return "Snapshot " + juce::String (snapshots.size() + 1);
}

void SnapshotListBase::setActiveSnapshot (SnapshotBase* snapshot) noexcept
{
    // The pointer is not owned, so it has to be reset before its snapshot is deleted. The
    // membership check runs in debug builds only.
    jassert (snapshot == nullptr || snapshots.contains (snapshot));
    activeSnapshot = snapshot;
}

void SnapshotListBase::updateSnapshot (int index, bool ask)
{
    // The snapshot the user chose to update is the active one whatever the answer to its question:
    // Cancel keeps what it stored.
    if (auto* snapshot = snapshots[index])
    {
        snapshot->update (owner, ask, false);
        setActiveSnapshot (snapshot);
    }
}

void SnapshotListBase::addNewSnapshot (juce::String& name)
{
    // A given name creates the snapshot before returning. With an empty one the caller gets the
    // proposal back in name, never the text the user enters later.
    if (name.isNotEmpty())
    {
        addSnapshotNamed (name);
        return;
    }

    name = getProposedName();

    // The list lives as long as its processor, which may be removed before the answer comes.
    UserDialogs::getCurrent().askForName (newSnapshotTitle, snapshotNameLabel, name,
                                          [list = juce::WeakReference<SnapshotListBase> (this)] (const juce::String& entered)
                                          {
                                              if (list != nullptr)
                                                  list->addSnapshotNamed (entered);
                                          });
}

void SnapshotListBase::addSnapshotNamed (const juce::String& name)
{
    auto snapshot = createSnapshot();
    // The owner is captured when this runs, so after a dialog it is the state at the time of the
    // answer. The name is set after the capture and therefore stands.
    snapshot->update (owner, false, false);
    snapshot->name = name;

    // The array takes ownership here. Sorting moves only the pointers, so added still points to
    // the new snapshot afterwards.
    auto* added = snapshots.add (snapshot.release());
    sortByName();
    setActiveSnapshot (added);
    sendChangeMessage();
}

void SnapshotListBase::renameSnapshot (int index)
{
    // Fetched before the sort, because the index refers to the order the caller saw. With "B", "A"
    // and index 0 this is "B"; after the sort, index 0 would be "A".
    auto* snapshot = snapshots[index];

    // Sorted now, as Cancel calls nothing back; the answer finds the snapshot wherever that put it.
    sortByName();
    sendChangeMessage();

    if (snapshot == nullptr)
        return;

    UserDialogs::getCurrent().askForName (renameSnapshotTitle, snapshotNameLabel, snapshot->name,
                                          [list = juce::WeakReference<SnapshotListBase> (this),
                                           renamed = juce::WeakReference<SnapshotBase> (snapshot)] (const juce::String& newName)
                                          {
                                              if (list != nullptr && renamed != nullptr)
                                                  list->renameSnapshot (list->snapshots.indexOf (renamed.get()), newName);
                                          });
}

void SnapshotListBase::renameSnapshot (int index, const juce::String& newName)
{
    // An index of -1, which indexOf gives for a snapshot not in the list, finds null and renames
    // nothing.
    if (auto* snapshot = snapshots[index])
        snapshot->name = newName;

    sortByName();
    sendChangeMessage();
}

void SnapshotListBase::deleteSnapshot (int index)
{
    auto* snapshot = snapshots[index];

    // No question without a snapshot to name in it; removeSnapshot then only sorts and sends the
    // change message.
    if (snapshot == nullptr)
    {
        removeSnapshot (index);
        return;
    }

    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, deleteSnapshotTitle, getDeleteQuestion (snapshot->name),
                                           [list = juce::WeakReference<SnapshotListBase> (this),
                                            deleted = juce::WeakReference<SnapshotBase> (snapshot)] (bool ok)
                                           {
                                               if (ok && list != nullptr && deleted != nullptr)
                                                   list->removeSnapshot (list->snapshots.indexOf (deleted.get()));
                                           });
}

void SnapshotListBase::removeSnapshot (int index)
{
    if (auto* snapshot = snapshots[index])
    {
        // Must come before the removal, which deletes the object and would leave activeSnapshot
        // dangling.
        if (snapshot == activeSnapshot)
            setActiveSnapshot (nullptr);

        snapshots.removeObject (snapshot);
    }

    sortByName();
    sendChangeMessage();
}

void SnapshotListBase::recallSnapshot (int index)
{
    if (auto* snapshot = snapshots[index])
    {
        snapshot->recall (owner, true);
        setActiveSnapshot (snapshot);

        // A snapshot cue still moving the processor would overwrite the recall with its next step.
        if (auto* cue = owner.getControllingCue())
        {
            cue->setInterrupted (true);
            cue->setDone (true);
        }
    }
    else
    {
        setActiveSnapshot (nullptr);
    }

    // Sent for an invalid index too, as the active snapshot has then been reset.
    sendChangeMessage();
}

void SnapshotListBase::loadSnapshotFromFileDialog()
{
    UserDialogs::getCurrent().chooseFileToOpen (loadSnapshotTitle, {}, PluginSnapshotIDs::filePattern,
                                                [list = juce::WeakReference<SnapshotListBase> (this)] (const juce::File& file)
                                                {
                                                    if (list != nullptr)
                                                        list->loadSnapshotFromFile (file);
                                                });
}

juce::ValueTree SnapshotListBase::writeSnapshots (const juce::Identifier& listType) const
{
    juce::ValueTree tree (listType);

    for (auto* snapshot : snapshots)
        tree.appendChild (snapshot->writeToValueTree(), nullptr);

    return tree;
}

void SnapshotListBase::readSnapshots (const juce::ValueTree& tree, bool readUid, const juce::Identifier& snapshotType,
                                      bool freshIdsForRepeats)
{
    // Returns before anything is cleared, so a missing element keeps the present snapshots.
    if (! tree.isValid())
        return;

    setActiveSnapshot (nullptr);
    snapshots.clear();

    for (const auto& child : tree)
    {
        if (! child.hasType (snapshotType))
            continue;

        auto snapshot = createSnapshot();
        snapshot->readFromValueTree (child, readUid);

        // Runs before the new snapshot is added, so it is not compared with itself. Of two
        // snapshots with id 5 the first keeps it and the second gets a new one.
        if (freshIdsForRepeats)
            for (auto* earlier : snapshots)
                if (earlier->uId == snapshot->uId)
                    snapshot->uId = createUniqueId();

        snapshots.add (snapshot.release());
    }

    sendChangeMessage();
}

void SnapshotListBase::sortByName()
{
    struct ByName
    {
        static int compareElements (const SnapshotBase* a, const SnapshotBase* b)
        {
            // Names differing only in case compare as equal, and the sort does not promise to keep
            // the order of equal elements.
            return a->name.toUpperCase().compare (b->name.toUpperCase());
        }
    };

    if (snapshots.size() > 1)
    {
        ByName comparator;
        snapshots.sort (comparator);
    }
}
