/*
 * Holds the id, its saved form and the single-tick firing shared by cues that recall something by
 * id. The derived class supplies the property name, the plain name and recall(), which perform()
 * calls once.
 */
#include "cues/RecallByIdCue.h"
#include "app/DataModule.h"
#include "processors/GlobalSnapshotList.h"

RecallByIdCue::RecallByIdCue (int typeId, const juce::Identifier& property, const juce::String& name)
    : CueAction (typeId), idProperty (property), plainName (name)
{
    setDefaultName (plainName);
}

void RecallByIdCue::setTargetId (juce::uint32 newId)
{
    targetId = newId;
    settingChanged();
}

void RecallByIdCue::updateDefaultName()
{
    setDefaultName (plainName);
}

void RecallByIdCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (idProperty, (juce::int64) targetId, nullptr);
}

void RecallByIdCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    targetId = (juce::uint32) (juce::int64) tree.getProperty (idProperty, 0);
}

bool RecallByIdCue::perform (CueListManager&, DataModule& dataModule)
{
    ++repaintCounter;
    // recall() returns nothing, so the cue is done after this tick whether or not the target was
    // found.
    recall (dataModule);
    return true;
}

WorkspaceHost* RecallByIdCue::getWorkspaceHost (DataModule& dataModule)
{
    // Either the snapshot list or its host may be absent, so callers must test the result for
    // null.
    auto* snapshots = dataModule.getGlobalSnapshotList();
    return snapshots != nullptr ? snapshots->getWorkspaceHost() : nullptr;
}
