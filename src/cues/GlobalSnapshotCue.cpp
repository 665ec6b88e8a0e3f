/*
 * Recalls a snapshot in two phases. begin() turns the stored id into a weak reference, prepares
 * the morph and takes control; perform() then steps the morph until the fade time is used up,
 * recalls the snapshot through the list and releases control. Only begin() sets the reference that
 * prepare() and perform() work on.
 */
#include "cues/GlobalSnapshotCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"

namespace
{
    constexpr juce::int64 GlobalSnapshotCueTickMs = 5;
}

GlobalSnapshotCue::GlobalSnapshotCue()
    : CueAction (globalSnapshotCueTypeId)
{
}

GlobalSnapshotCue::~GlobalSnapshotCue() = default;

void GlobalSnapshotCue::setGlobalSnapshot (GlobalSnapshot* newSnapshot)
{
    globalSnapshotId = newSnapshot != nullptr ? newSnapshot->getId() : 0;

    if (newSnapshot != nullptr)
        setDefaultName (newSnapshot->getName());

    settingChanged();
}

Cue* GlobalSnapshotCue::clone() const
{
    return cloneAs<GlobalSnapshotCue> (*this);
}

void GlobalSnapshotCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::globalSnapshotId, (juce::int64) globalSnapshotId, nullptr);
}

void GlobalSnapshotCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    // The id passes through int64 both ways, so one above 2147483647 keeps its value.
    globalSnapshotId = (juce::uint32) (juce::int64) tree.getProperty (CueIDs::globalSnapshotId, 0);
}

void GlobalSnapshotCue::prepare (DataModule& dataModule)
{
    CueAction::prepare (dataModule);

    if (snapshot != nullptr)
        snapshot->prepareMorph (getFadeTime());
}

void GlobalSnapshotCue::begin (DataModule& dataModule)
{
    auto* list = dataModule.getGlobalSnapshotList();
    snapshot = list != nullptr ? list->findSnapshotById (globalSnapshotId) : nullptr;

    if (snapshot != nullptr)
    {
        // The lookup has to come first: prepare() sets up the morph only on a snapshot already
        // found.
        prepare (dataModule);
        snapshot->setControllingCue (this);
    }
}

bool GlobalSnapshotCue::perform (CueListManager&, DataModule& dataModule)
{
    if (snapshot == nullptr)
        return true;

    ++repaintCounter;
    const auto fadeTime = getFadeTime();

    // Time is counted in calls, not by the clock. From 0, a fade time of 12 takes three morph
    // steps (at 0, 5 and 10) and recalls on the fourth call, at 15; a fade time of 0 recalls on
    // the first.
    if (fadeTime > 0 && actionElapsed < fadeTime)
    {
        actionElapsed += GlobalSnapshotCueTickMs;
        snapshot->applyMorphStep();
        return false;
    }

    if (auto* list = dataModule.getGlobalSnapshotList())
        if (auto* target = list->findSnapshotById (globalSnapshotId))
            list->recallSnapshot (target);

    if (snapshot != nullptr)
        snapshot->setControllingCue (nullptr);

    return true;
}
