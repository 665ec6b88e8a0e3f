#include "cues/CueGroup.h"
#include "cues/AudioCue.h"
#include "cues/CreateCueOfType.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "app/CueIDs.h"

CueGroup::CueGroup (int typeId)
    : Cue (typeId)
{
}

CueGroup::~CueGroup() = default;

void CueGroup::insertCue (Cue* cue, int index, bool renumber)
{
    jassert (cue != nullptr);

    if (! children.contains (cue))
    {
        children.insert (index, cue);
        cue->setParent (this);
        cue->registerActiveTriggers();

        if (renumber && cue->getCueNumber().isNotEmpty())
            cue->setCueNumber (getCueNumber().isNotEmpty() ? getCueNumber() + "." + juce::String (index)
                                                           : juce::String (index));
    }

    settingChanged();
}

void CueGroup::removeCue (Cue* cue, bool deleteCue)
{
    if (children.contains (cue))
    {
        if (auto* list = findList())
            list->releaseCue (*cue, deleteCue);

        children.removeObject (cue, deleteCue);
        children.minimiseStorageOverheads();
    }

    settingChanged();
}

void CueGroup::moveCueHere (Cue* cue, int index)
{
    auto* from = cue->getParent();
    jassert (from != nullptr);

    auto* fromList = from->findList();
    auto* toList = findList();

    from->removeCue (cue, false);

    // A trigger left in the old list would outlive the cue there once it is deleted.
    if (fromList != nullptr && fromList != toList)
        fromList->releaseCue (*cue, true);

    insertCue (cue, index, false);
}

Cue* CueGroup::findCue (const std::function<bool (const Cue&)>& isWanted) const
{
    for (auto* child : children)
    {
        if (isWanted (*child))
            return child;

        if (auto* group = dynamic_cast<CueGroup*> (child))
            if (auto* found = group->findCue (isWanted))
                return found;
    }

    return nullptr;
}

bool CueGroup::needsRepaint()
{
    auto any = false;

    // Every member is asked, so each one's owed refresh is used up even once one has answered.
    for (auto* child : children)
        any = child->needsRepaint() || any;

    return any;
}

void CueGroup::getAudioCueTree (bool includeGroups, juce::ValueTree& out) const
{
    for (auto* child : children)
    {
        auto* group = dynamic_cast<CueGroup*> (child);

        if (group != nullptr ? includeGroups : child->getTypeId() == AudioCue::audioCueTypeId)
        {
            juce::ValueTree entry (CueIDs::childCue);
            entry.setProperty (CueIDs::childName, child->getDisplayName(), nullptr);
            entry.setProperty (CueIDs::childId, (juce::int64) child->getUid(), nullptr);

            if (group != nullptr)
                entry.setProperty (CueIDs::childIsGroup, true, nullptr);

            out.appendChild (entry, nullptr);
        }

        if (group != nullptr)
            group->getAudioCueTree (includeGroups, out);
    }
}

Cue* CueGroup::findCueByNumber (const juce::String& number) const
{
    if (number.isEmpty())
        return nullptr;

    return findCue ([&] (const Cue& c) { return c.getCueNumber() == number; });
}

Cue* CueGroup::findCueById (juce::uint32 uid) const
{
    return findCue ([uid] (const Cue& c) { return c.getUid() == uid; });
}

void CueGroup::registerActiveTriggers()
{
    Cue::registerActiveTriggers();

    for (auto* child : children)
        child->registerActiveTriggers();
}

void CueGroup::start (DataModule& dataModule)
{
    resetToStarted();

    for (auto* child : children)
        if (! (stepMode && child->isGroup()))
            child->start (dataModule);
}

void CueGroup::stop()
{
    Cue::stop();

    for (auto* child : children)
        child->stop();
}

bool CueGroup::perform (CueListManager& manager, DataModule& dataModule)
{
    // The engine ticks the list's running cues under the same lock.
    const juce::ScopedLock sl (manager.getLock());
    bool anyRunning = false;

    for (auto* child : children)
    {
        if (child->isInRun())
        {
            child->tick (manager, dataModule);
            anyRunning = anyRunning || child->isInRun();
        }

        // A member with a post-wait to come holds back the later ones, and the group with them.
        if (child->isHoldingBack())
            return false;
    }

    return ! anyRunning;
}

void CueGroup::writeToValueTree (juce::ValueTree& tree) const
{
    Cue::writeToValueTree (tree);
    tree.setProperty (CueIDs::cueGroupMode, stepMode, nullptr);

    // The members go where the read tree had them, after anything else that element held.
    auto members = tree.getChildWithName (CueIDs::cueGroupSubItems);

    if (! members.isValid())
    {
        members = juce::ValueTree (CueIDs::cueGroupSubItems);
        tree.appendChild (members, nullptr);
    }

    for (auto* child : children)
    {
        juce::ValueTree member (CueIDs::vmCue);
        child->writeToValueTree (member);
        members.appendChild (member, nullptr);
    }
}

Cue* CueGroup::clone() const
{
    return cloneAs<CueGroup> (*this, getTypeId());
}

void CueGroup::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    Cue::readFromValueTree (tree, assignNewUid);
    stepMode = tree.getProperty (CueIDs::cueGroupMode, false);

    // The members keep their own trees.
    auto kept = readTree.getChildWithName (CueIDs::cueGroupSubItems);

    for (int i = kept.getNumChildren(); --i >= 0;)
        if (kept.getChild (i).hasType (CueIDs::vmCue))
            kept.removeChild (i, nullptr);

    const auto members = tree.getChildWithName (CueIDs::cueGroupSubItems);

    for (int j = 0; j < members.getNumChildren(); ++j)
    {
        const auto member = members.getChild (j);

        if (! member.hasType (CueIDs::vmCue))
            continue;

        // A type this program does not know (a newer file) is kept as a plain cue rather than skipped:
        // skipped, it would be gone from the file at the next save.
        const int type = member.getProperty (CueIDs::cueTypeId, 0);
        auto* cue = createCueOfType (type);

        if (cue == nullptr)
            cue = new Cue (type);

        // At its place in the tree: members the group already has stay, around it.
        insertCue (cue, j, false);
        cue->readFromValueTree (member, assignNewUid);
    }
}
