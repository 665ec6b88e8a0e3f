#include "ui/cues/CueCallOutCloser.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "ui/shell/DialogHelpers.h"

CueCallOutCloser::CueCallOutCloser (juce::Component& c, Cue& cue)
    : content (c)
{
    // A cue in no list has no manager to tell of its going; its editor holds it weakly.
    if (auto* list = cue.findList())
    {
        manager = &list->getManager();
        listUid = list->getUid();
        manager->addCueListListener (this);
    }
}

CueCallOutCloser::~CueCallOutCloser()
{
    // The manager belongs to the data module, which outlives every window of the program.
    if (manager != nullptr)
        manager->removeCueListListener (this);
}

void CueCallOutCloser::cueListChanged (int changeType, int value)
{
    if (changeType == CueListListener::cueListsCleared
         || (changeType == CueListListener::cueListRemoved && (juce::uint32) value == listUid))
        closeCallOutOf (content);
}
