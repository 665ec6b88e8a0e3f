#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "cues/CueListListener.h"

class Cue;
class CueListManager;

/**
    The app bar's cue lists: the cue fired last (on blue) above the armed list's next cue (on green),
    each by its name or, for an unnamed cue, its default name. It follows the firing of cues and the
    armed list's next mark, and empties when the lists are cleared with their project. Message thread
    only.
*/
class CueListApplicationBar  : public juce::Component,
                               public CueListListener
{
public:
    explicit CueListApplicationBar (CueListManager&);
    ~CueListApplicationBar() override;

    /** The name a cue is shown by: its own, or its default name when that is empty; empty for none. */
    static juce::String getShownName (const Cue*);

    const juce::Label& getLastCueLabel() const noexcept     { return lastCueLabel; }
    const juce::Label& getNextCueLabel() const noexcept     { return nextCueLabel; }

    void resized() override;
    void cueListChanged (int changeType, int value) override;

private:
    CueListManager& cueLists;
    juce::Label lastCueLabel, nextCueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListApplicationBar)
};
