#include "cues/CueGroup.h"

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
