/*
 * Ties a trigger's active flag to its registration with the list holding its cue, both for a live
 * switch and for a stored trigger being read back.
 */
#include "cues/CueTrigger.h"
#include "cues/CueList.h"

namespace
{
    const juce::Identifier activeId ("active");
    const juce::Identifier cueIdId ("cueId");
}

CueTrigger::CueTrigger (Cue& owner, Kind k)
    : cue (&owner), ownerId (owner.getUid()), kind (k)
{
}

CueTrigger::~CueTrigger() = default;

Cue* CueTrigger::getCue() const noexcept
{
    return cue.get();
}

CueList* CueTrigger::findList() const
{
    auto* owner = cue.get();
    return owner != nullptr ? owner->findList() : nullptr;
}

void CueTrigger::setActive (bool shouldBeActive)
{
    if (cue == nullptr)
        return;

    auto* list = findList();

    if (shouldBeActive)
    {
        active = true;

        if (list != nullptr)
            list->registerTrigger (this);
    }
    else
    {
        if (list != nullptr)
            list->unregisterTrigger (this);

        // Cleared only after unregistering, as it is set before registering, so the list is not
        // left holding a trigger already switched off here.
        active = false;
    }
}

void CueTrigger::writeToValueTree (juce::ValueTree& tree) const
{
    tree.setProperty (activeId, isActive(), nullptr);
    // Widened to 64 bits because a var has no unsigned 32-bit type: an id of 3000000000 would turn
    // negative as an int.
    tree.setProperty (cueIdId, (juce::int64) ownerId, nullptr);
}

void CueTrigger::readFromValueTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    ownerId = (juce::uint32) (juce::int64) tree.getProperty (cueIdId, 0);
    setActive (tree.getProperty (activeId, false));
}
