#include "processors/SnapshotListBase.h"
#include "app/RunLoopHeadroom.h"
#include "processors/VmProcessorBase.h"
#include "app/PluginSnapshotIDs.h"
#include "app/UniqueId.h"
#include "cues/Cue.h"
#include "ui/look/AskForName.h"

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
    return "Snapshot " + juce::String (snapshots.size() + 1);
}

void SnapshotListBase::setActiveSnapshot (SnapshotBase* snapshot) noexcept
{
    jassert (snapshot == nullptr || snapshots.contains (snapshot));
    activeSnapshot = snapshot;
}

void SnapshotListBase::updateSnapshot (int index, bool ask)
{
    if (auto* snapshot = snapshots[index])
    {
        snapshot->update (owner, ask, false);
        setActiveSnapshot (snapshot);
    }
}

void SnapshotListBase::addNewSnapshot (juce::String& name)
{
    if (name.isEmpty())
    {
        name = getProposedName();

        if (! askForName (newSnapshotTitle, snapshotNameLabel, name))
            return;
    }

    auto snapshot = createSnapshot();
    snapshot->update (owner, false, false);
    snapshot->name = name;

    auto* added = snapshots.add (snapshot.release());
    sortByName();
    setActiveSnapshot (added);
    sendChangeMessage();
}

void SnapshotListBase::renameSnapshot (int index)
{
    juce::String newName;

    if (auto* snapshot = snapshots[index])
    {
        newName = snapshot->name;
        askForName (renameSnapshotTitle, snapshotNameLabel, newName);
    }

    renameSnapshot (index, newName);
}

void SnapshotListBase::renameSnapshot (int index, const juce::String& newName)
{
    if (auto* snapshot = snapshots[index])
        snapshot->name = newName;

    sortByName();
    sendChangeMessage();
}

void SnapshotListBase::deleteSnapshot (int index)
{
    if (auto* snapshot = snapshots[index])
        if (! RunLoopHeadroom::settled (juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, deleteSnapshotTitle,
                                                                            getDeleteQuestion (snapshot->name))))
            return;

    removeSnapshot (index);
}

void SnapshotListBase::removeSnapshot (int index)
{
    if (auto* snapshot = snapshots[index])
    {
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

    sendChangeMessage();
}

void SnapshotListBase::loadSnapshotFromFileDialog()
{
    juce::FileChooser chooser (loadSnapshotTitle, {}, PluginSnapshotIDs::filePattern);

    if (chooser.browseForFileToOpen())
        loadSnapshotFromFile (chooser.getResult());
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
            return a->name.toUpperCase().compare (b->name.toUpperCase());
        }
    };

    if (snapshots.size() > 1)
    {
        ByName comparator;
        snapshots.sort (comparator);
    }
}
