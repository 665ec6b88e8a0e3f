/*
 * Carries out one command on a cue list in a single step. The cue stores only the command and two
 * ids, and perform looks up the list and then the target on every run, so no pointer is kept
 * between runs. Both ids pass through the tree as 64-bit integers.
 */
#include "cues/CueControlCue.h"
#include "app/CueIDs.h"
#include "cues/CueListManager.h"

namespace
{
    const char* const actionNames[] = { "Go Next", "Fire Cue", "Set Next Cue", "Arm List" };

    juce::uint32 readUid (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        // Ids use all 32 bits, so one such as 3000000000 would not fit a signed int; going through
        // int64 keeps it whole. A missing property gives 0.
        return (juce::uint32) (juce::int64) tree.getProperty (name, 0);
    }
}

CueControlCue::CueControlCue()
    : CueAction (cueControlCueTypeId)
{
}

void CueControlCue::setControlAction (int newAction)
{
    controlAction = newAction;
    updateDefaultName();
    settingChanged();
}

void CueControlCue::setTargetCueId (juce::uint32 cueUid)
{
    externalCueId = cueUid;
    settingChanged();
}

void CueControlCue::updateDefaultName()
{
    // An action outside 0 to 3 has no name here, so the previous default name stays.
    if (juce::isPositiveAndBelow (controlAction, (int) std::size (actionNames)))
        setDefaultName (actionNames[controlAction]);
}

Cue* CueControlCue::clone() const
{
    return cloneAs<CueControlCue> (*this);
}

void CueControlCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::externalCueId, (juce::int64) externalCueId, nullptr);
    tree.setProperty (CueIDs::externalListId, (juce::int64) externalListId, nullptr);
    tree.setProperty (CueIDs::controlAction, controlAction, nullptr);
}

void CueControlCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    externalCueId = readUid (tree, CueIDs::externalCueId);
    externalListId = readUid (tree, CueIDs::externalListId);
    controlAction = tree.getProperty (CueIDs::controlAction, 0);
}

bool CueControlCue::perform (CueListManager& manager, DataModule&)
{
    ++repaintCounter;
    auto* list = manager.getCueListById (externalListId);

    if (list == nullptr)
        return true;

    // Only the list's own cues count: a cue inside one of its groups is never a target.
    Cue* targetCue = nullptr;

    // Id 0 skips the search, leaving the target null.
    for (int i = 0; externalCueId != 0 && i < list->getNumChildren() && targetCue == nullptr; ++i)
        if (auto* child = list->getChild (i); child->getUid() == externalCueId)
            targetCue = child;

    switch (controlAction)
    {
        case goNextAction:      manager.goNext (*list); break;
        case fireCueAction:     if (targetCue != nullptr) list->fireCue (targetCue, true); break;
        // Unlike firing, this passes a null target on to the list.
        case setNextCueAction:  list->setNextCue (targetCue); break;
        case armListAction:     manager.setListArmed (list, true); break;
        default:                break;
    }

    return true;
}
