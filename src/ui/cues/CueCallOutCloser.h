#pragma once

#include "cues/CueListListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class CueListManager;

/**
    Closes the call-out that holds an editor of a cue when the cue's list is removed or the lists are
    cleared (a project closed, new or opened, also through the remote or a cue). The call-out outlives
    the list's window, and what it would edit then belongs to nothing, or to the next project: the
    content takes no click or key from then on, and the call-out closes from its own message.
    Message thread only.
*/
class CueCallOutCloser  : private CueListListener
{
public:
    /** For the call-out that holds the content, an editor of the cue (a list, or a cue in one). */
    CueCallOutCloser (juce::Component& content, Cue& cue);
    ~CueCallOutCloser() override;

private:
    void cueListChanged (int changeType, int value) override;

    juce::Component& content;
    CueListManager* manager = nullptr;
    juce::uint32 listUid = 0;

    JUCE_DECLARE_NON_COPYABLE (CueCallOutCloser)
};
