#include "cues/CueList.h"
#include "cues/CueListListener.h"
#include "cues/CueListManager.h"

CueList::CueList (CueListManager& m, DataModule& dm)
    : manager (m), dataModule (dm)
{
}

CueList::~CueList() = default;

namespace
{
    const juce::Identifier listNumberId ("ListNumber");
}

void CueList::writeToValueTree (juce::ValueTree& tree) const
{
    CueGroup::writeToValueTree (tree);
    tree.setProperty (listNumberId, listNumber, nullptr);
}

void CueList::readFromValueTree (const juce::ValueTree& tree)
{
    CueGroup::readFromValueTree (tree);
    listNumber = tree.getProperty (listNumberId, juce::String()).toString();
}

void CueList::announceContentsEdited()
{
    manager.sendChangeMessage();
}

void CueList::setArmedFlag (bool isNowArmed)
{
    armed = isNowArmed;
    sendChangeMessage();
}

void CueList::fireCue (Cue* cue, bool advance)
{
    if (cue == nullptr)
        return;

    // A GO may be decided off the message thread (triggers); it runs with that thread locked.
    const juce::MessageManagerLock messageThreadLock;

    if (advance && cue == nextCue.get())
        cue->setNextMark (false);

    cue->start (dataModule);

    if (auto* previous = currentCue.get())
        previous->setCurrentMark (false);

    currentCue = cue;
    cue->setCurrentMark (true);

    if (! runningCues.contains (cue))
        runningCues.add (cue);

    if (advance)
    {
        if (auto* previousNext = nextCue.get())
            previousNext->setNextMark (false);

        nextCue = chooseNextCueAfter (cue);

        if (auto* next = nextCue.get())
            next->setNextMark (true);

        changed = true;
    }

    manager.setActiveCue (cue);
    manager.callCueListListeners (CueListListener::cueFired, (int) cue->getUid());
}

Cue* CueList::chooseNextCueAfter (Cue* fired) const
{
    auto* cue = fired;
    auto* parent = cue->getParent();

    if (auto* group = dynamic_cast<CueGroup*> (cue); group != nullptr && group->isStepMode())
    {
        for (int i = 0; i < group->getNumChildren(); ++i)
            if (group->getChild (i)->isGroup())
                return group->getChild (i);

        return nullptr;
    }

    // After the last member of a group comes the group's following sibling, climbing as far as needed.
    while (parent != nullptr)
    {
        const auto index = parent->indexOf (cue);

        if (index >= 0 && index < parent->getNumChildren() - 1)
            return parent->getChild (index + 1);

        cue = parent;
        parent = cue->getParent();
    }

    return nullptr;
}

void CueList::setNextCue (Cue* cue)
{
    if (auto* previous = nextCue.get())
        previous->setNextMark (false);

    nextCue = cue;

    if (cue != nullptr)
        cue->setNextMark (true);

    if (armed)
        manager.callCueListListeners (CueListListener::nextCueChanged, 0);

    changed = true;
}
