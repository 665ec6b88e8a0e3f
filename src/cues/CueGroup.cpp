#include "cues/CueGroup.h"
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

        if (renumber && cue->getCueNumber().isNotEmpty())
            cue->setCueNumber (getCueNumber().isNotEmpty() ? getCueNumber() + "." + juce::String (index)
                                                           : juce::String (index));
    }

    sendChangeMessage();
    announceEdit();
}

Cue* CueGroup::findCueByNumber (const juce::String& number) const
{
    if (number.isEmpty())
        return nullptr;

    for (auto* child : children)
    {
        if (child->getCueNumber() == number)
            return child;

        if (auto* group = dynamic_cast<CueGroup*> (child))
            if (auto* found = group->findCueByNumber (number))
                return found;
    }

    return nullptr;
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

void CueGroup::readFromValueTree (const juce::ValueTree& tree)
{
    Cue::readFromValueTree (tree);
    stepMode = tree.getProperty (CueIDs::cueGroupMode, false);

    // The members keep their own trees.
    auto kept = readTree.getChildWithName (CueIDs::cueGroupSubItems);

    for (int i = kept.getNumChildren(); --i >= 0;)
        if (kept.getChild (i).hasType (CueIDs::vmCue))
            kept.removeChild (i, nullptr);

    for (const auto& member : tree.getChildWithName (CueIDs::cueGroupSubItems))
    {
        if (! member.hasType (CueIDs::vmCue))
            continue;

        // Cue types without a class of their own yet keep their common values as a plain cue.
        const int type = member.getProperty (CueIDs::cueTypeId, 0);
        auto* cue = type == groupTypeId ? new CueGroup() : new Cue (type);
        insertCue (cue, children.size(), false);
        cue->readFromValueTree (member);
    }
}
