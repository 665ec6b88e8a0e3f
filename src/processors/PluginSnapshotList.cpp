/*
 * Pastes, saves, loads and restores the snapshots of one plug-in container. Pasting and loading
 * from a file both check the plug-in type and end in appendCopy, so the list holds copies and the
 * source object stays with its owner. Dialogs answer later through callbacks, which hold weak
 * references because the list or the snapshot may be gone by then. The single-snapshot file is a
 * binary value tree, while reading and writing the whole list is left to the base class, given
 * this class's element names.
 */
#include "processors/PluginSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "app/BoundedTreeReader.h"
#include "app/PluginSnapshotIDs.h"
#include "app/UserDialogs.h"

namespace
{
    constexpr int fileBufferSize = 16384;
}

void PluginSnapshotList::appendCopy (const PluginSnapshot& snapshot, bool keepOwnUid)
{
    // A true keepOwnUid leaves the copy the id it was constructed with, as pasting needs; false
    // brings over the source's id, as loading from a file needs.
    auto copy = std::make_unique<PluginSnapshot>();
    copy->copyFrom (snapshot, keepOwnUid);
    snapshots.add (copy.release());
    sendChangeMessage();
}

void PluginSnapshotList::pasteSnapshot (SnapshotBase* snapshot)
{
    auto* pluginSnapshot = dynamic_cast<PluginSnapshot*> (snapshot);

    // A null pointer also fails the cast, so null, another kind of snapshot and an owner that is
    // no plug-in container all end here without a message.
    if (pluginSnapshot == nullptr || dynamic_cast<PluginContainer*> (&getOwner()) == nullptr)
        return;

    // Only the first two parts count: "VST3-Comp-1a-2b" may be pasted into "vst3-comp-9f-3c", but
    // "VST-Comp-1a-2b" may not.
    if (! PluginSnapshot::pluginTypeIdsMatch (pluginSnapshot->pluginTypeId, getOwner().getTypeId()))
    {
        UserDialogs::getCurrent().showMessage (UserDialogs::Icon::none, "Wrong Snapshot Type",
                                               "This Plugin Snapshot was made with a different plugin type and can not be copied to "
                                                   + getOwner().getName());
        return;
    }

    // The test is for the same object, not for equal content or id, so pasting one snapshot of
    // another container twice appends two copies.
    if (snapshots.contains (snapshot))
        return;

    appendCopy (*pluginSnapshot, true);
}

void PluginSnapshotList::saveSnapshotToFile (int index)
{
    auto* snapshot = dynamic_cast<PluginSnapshot*> (snapshots[index]);

    if (snapshot == nullptr)
        return;

    // The snapshot is written wherever it is in the list by then, unless it is gone.
    UserDialogs::getCurrent().chooseFileToSave (saveSnapshotTitle, {}, PluginSnapshotIDs::filePattern,
                                                [list = juce::WeakReference<SnapshotListBase> (this),
                                                 saved = juce::WeakReference<SnapshotBase> (snapshot)] (const juce::File& file)
                                                {
                                                    if (list == nullptr || saved == nullptr)
                                                        return;

                                                    const auto& self = static_cast<const PluginSnapshotList&> (*list);
                                                    // The index is looked up again because the list may
                                                    // have changed while the dialog was open: a snapshot
                                                    // chosen at 2 is found at 1 if an earlier one was
                                                    // deleted.
                                                    const auto result = self.writeSnapshotToFile (self.getSnapshots().indexOf (saved.get()), file);

                                                    if (result.failed())
                                                        UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, saveFailedTitle,
                                                                                               result.getErrorMessage());
                                                });
}

juce::Result PluginSnapshotList::writeSnapshotToFile (int index, const juce::File& file) const
{
    auto* snapshot = dynamic_cast<PluginSnapshot*> (snapshots[index]);

    if (snapshot == nullptr)
        return juce::Result::fail ("There is no plugin snapshot to save.");

    const auto failure = juce::Result::fail ("The snapshot could not be written to " + file.getFullPathName() + ".");
    // The temporary file is deleted when this object goes out of scope, so the failure exits below
    // leave nothing behind.
    juce::TemporaryFile temporary (file);

    {
        // The inner scope closes the stream before the temporary file is moved; an open file may
        // not be movable on some systems.
        juce::FileOutputStream out (temporary.getFile(), fileBufferSize);

        if (! out.openedOk())
            return failure;

        snapshot->writeToValueTree().writeToStream (out);
        // Buffered bytes are forced out first, so that an error such as a full disk shows in the
        // status checked next.
        out.flush();

        if (out.getStatus().failed())
            return failure;
    }

    return temporary.overwriteTargetFileWithTemporary() ? juce::Result::ok() : failure;
}

void PluginSnapshotList::loadSnapshotFromFile (const juce::File& file)
{
    if (dynamic_cast<PluginContainer*> (&getOwner()) == nullptr)
        return;

    // A file that cannot be read, or holds no whole snapshot within the reader's limits, leaves the
    // snapshot empty; its empty type then takes the question below like any other type.
    const auto read = BoundedTreeReader::readFile (file, PluginSnapshotIDs::pluginSnapshot);
    // Shared, because the callback below must keep the snapshot alive until the user answers,
    // after this method has returned.
    auto loaded = std::make_shared<PluginSnapshot>();
    loaded->readFromValueTree (read.tree, true);

    if (PluginSnapshot::pluginTypeIdsMatch (loaded->pluginTypeId, getOwner().getTypeId()))
    {
        appendCopy (*loaded, false);
        return;
    }

    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::info, "Wrong snapshot type",
                                           "The snapshot was created with a different kind of plugin and may not loaded ok to "
                                               + getOwner().getName() + ". Do you want to load anyway?",
                                           [list = juce::WeakReference<SnapshotListBase> (this), loaded] (bool ok)
                                           {
                                               if (ok && list != nullptr)
                                                   static_cast<PluginSnapshotList&> (*list).appendCopy (*loaded, false);
                                           });
}

juce::ValueTree PluginSnapshotList::writeToValueTree() const
{
    return writeSnapshots (PluginSnapshotIDs::pluginSnapshotList);
}

void PluginSnapshotList::readFromValueTree (const juce::ValueTree& tree, bool readUid)
{
    readSnapshots (tree, readUid, PluginSnapshotIDs::pluginSnapshot, true);
}

std::unique_ptr<SnapshotBase> PluginSnapshotList::createSnapshot()
{
    // The caller owns the new snapshot, which is of the type that the casts in this class look
    // for.
    return std::make_unique<PluginSnapshot>();
}
