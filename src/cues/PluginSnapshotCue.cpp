/*
 * Recalls a plug-in snapshot, at once or as a morph. begin() resolves plug-in and snapshot from
 * their ids, has prepare() work out the steps and takes control of the plug-in; perform() then
 * applies the steps tick by tick until finish() does the closing recall and gives control back.
 * The snapshot list's active snapshot is shared with other recalls, and a change there is how a
 * running morph learns that it has been overtaken. Plug-in and snapshot are held weakly, so each
 * tick checks them again.
 */
#include "cues/PluginSnapshotCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/ProcessorManager.h"

#include <map>

namespace
{
    constexpr juce::int64 PluginSnapshotCueTickMs = 5;
    const juce::String currentVersion ("2.0"), firstVersion ("1.0");
}

PluginSnapshotCue::PluginSnapshotCue()
    : PluginCueAction (pluginSnapshotCueTypeId)
{
    setCueName ("Plugin Snapshot Action");
}

PluginSnapshotCue::~PluginSnapshotCue() = default;

void PluginSnapshotCue::setSnapshot (PluginSnapshot* newSnapshot)
{
    // The pointer serves naming and the editor, while the id is what is saved and what begin()
    // searches for.
    snapshot = newSnapshot;
    snapshotId = newSnapshot != nullptr ? newSnapshot->uId : 0;
    updateDefaultName();
    settingChanged();
}

void PluginSnapshotCue::updateDefaultName()
{
    auto processor = getTarget();

    // The processor is known only after a firing, so before that the default name stays as it is.
    if (snapshot != nullptr && processor != nullptr)
        setDefaultName ("Recall " + snapshot->name + " on " + processor->getName());
}

Cue* PluginSnapshotCue::clone() const
{
    return cloneAs<PluginSnapshotCue> (*this);
}

void PluginSnapshotCue::writeToValueTree (juce::ValueTree& tree) const
{
    PluginCueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::snapshotId, (juce::int64) snapshotId, nullptr);
    tree.setProperty (CueIDs::cueVersion, currentVersion, nullptr);
    tree.setProperty (CueIDs::loadChunks, loadChunks, nullptr);

    juce::ValueTree filter (CueIDs::snapshotFilter);

    // In index order, so that an unchanged cue is written the same each time.
    for (const auto& [index, excluded] : std::map<int, bool> (excludedParameters.begin(), excludedParameters.end()))
        filter.appendChild (juce::ValueTree (CueIDs::filterEntry, { { CueIDs::filterEntryId, index },
                                                                    { CueIDs::filterEntryState, excluded } }), nullptr);

    tree.appendChild (filter, nullptr);
}

void PluginSnapshotCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    PluginCueAction::readFromValueTree (tree, assignNewUid);
    forgetReadChildren (CueIDs::snapshotFilter);
    snapshot = nullptr;

    // Only the id is read; the pointer stays null until begin() or setSnapshot() fills it.
    snapshotId = (juce::uint32) (juce::int64) tree.getProperty (CueIDs::snapshotId, 0);
    loadChunks = tree.getProperty (CueIDs::loadChunks, true);

    // A tree without the filter child leaves the present exclusions in place, whereas an empty
    // filter child clears them.
    if (const auto filter = tree.getChildWithName (CueIDs::snapshotFilter); filter.isValid())
    {
        excludedParameters.clear();

        for (const auto& entry : filter)
            excludedParameters[(int) entry.getProperty (CueIDs::filterEntryId, 0)] = entry.getProperty (CueIDs::filterEntryState, false);
    }

    // The first version loaded the chunk whenever a parameter was excluded.
    const bool anyExcluded = std::any_of (excludedParameters.begin(), excludedParameters.end(),
                                          [] (const auto& entry) { return entry.second; });

    // A missing version counts as the first. For example, version "1.0" with parameter 3 excluded
    // and LoadChunks false ends up with loadChunks true, while the same data marked "2.0" keeps
    // false.
    if (tree.getProperty (CueIDs::cueVersion, firstVersion).toString() == firstVersion && anyExcluded)
        loadChunks = true;
}

void PluginSnapshotCue::prepare (DataModule& dataModule)
{
    PluginCueAction::prepare (dataModule);
    auto processor = getTarget();

    // At GO the snapshot may not be resolved yet, and the steps then stay as they were; begin()
    // calls this again after its own lookup.
    if (snapshot != nullptr && processor != nullptr)
        steps = snapshot->getMorphSteps (*processor, getFadeTime());
}

void PluginSnapshotCue::begin (DataModule& dataModule)
{
    auto container = dataModule.getProcessorManager().getPluginById (getPluginId());
    plugin = container;
    // Dropped before the search, so a snapshot that has been deleted or belongs to an earlier
    // choice cannot be recalled by this run.
    snapshot = nullptr;

    if (container == nullptr)
        return;

    auto& list = container->getSnapshotList();

    for (auto* candidate : list.getSnapshots())
    {
        if (candidate->uId == snapshotId)
        {
            snapshot = candidate;
            break;
        }
    }

    if (snapshot == nullptr)
        return;

    // Must follow the lookup, since without a snapshot no steps are worked out.
    prepare (dataModule);

    // Only one cue controls a plug-in at a time, so the previous one is marked interrupted and
    // done before this one takes over. Firing the same cue again must not end its own new run,
    // hence the test against this.
    if (auto* previous = container->getControllingCue(); previous != nullptr && previous != this)
    {
        previous->setInterrupted (true);
        previous->setDone (true);
    }

    container->setControllingCue (this);
    // Has to be set before the first tick: perform() compares the active snapshot with its own and
    // would otherwise end the morph at once.
    list.setActiveSnapshot (snapshot);
    list.sendChangeMessage();
}

void PluginSnapshotCue::finish (PluginContainer& container, bool withRecall)
{
    if (withRecall)
        snapshot->recall (container, loadChunks, &excludedParameters);

    // Control is given up only while it is still held here, so a cue that has taken the plug-in
    // over meanwhile keeps it.
    if (container.getControllingCue() == this)
        container.setControllingCue (nullptr);
}

bool PluginSnapshotCue::perform (CueListManager&, DataModule&)
{
    ++repaintCounter;
    auto processor = getTarget();
    auto container = plugin.lock();

    if (processor == nullptr || container == nullptr || snapshot == nullptr || processor->isIsolated())
        return true;

    const auto fadeTime = getFadeTime();

    // Counting from 0, a fade of 20 ms applies the steps at 0, 5, 10 and 15 ms, and the fifth call
    // goes on to finish().
    if (fadeTime > 0 && actionElapsed < fadeTime)
    {
        // Someone recalled another snapshot of the plug-in: the morph ends there, leaving that recall be.
        if (container->getSnapshotList().getActiveSnapshot() != snapshot.get())
            return true;

        actionElapsed += PluginSnapshotCueTickMs;
        snapshot->applyParameterValues (*container, steps, &excludedParameters);
        return false;
    }

    // Without a fade the recall is the whole action. After a morph it is needed only for the
    // chunk, so with loadChunks off the parameters stay where the steps left them.
    finish (*container, fadeTime == 0 || loadChunks);
    return true;
}
