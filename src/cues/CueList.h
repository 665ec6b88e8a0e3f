#pragma once

#include "cues/CueGroup.h"

class CueListManager;

/**
    One cue list: a group with a list number, a next cue (what the next GO fires) and a current cue
    (the last one fired). Lists are made only by the cue list manager. Message thread only.
*/
class CueList  : public CueGroup
{
public:
    /** The type of a list's tree in the project file. */
    static inline const juce::Identifier treeType { "CueList" };

    CueList (CueListManager&, DataModule&);
    ~CueList() override;

    /** The group's values and the list's own ("ListNumber"). */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&) override;

    const juce::String& getListNumber() const noexcept       { return listNumber; }
    void setListNumber (const juce::String& number)          { listNumber = number; }

    bool isArmed() const noexcept                            { return armed; }
    void setArmedFlag (bool isNowArmed);

    Cue* getNextCue() const noexcept                         { return nextCue.get(); }
    Cue* getCurrentCue() const noexcept                      { return currentCue.get(); }
    Cue* getFirstCue() const noexcept                        { return getChild (0); }

    /** GO on one cue: starts it and makes it current. With advance the next mark moves on after it;
        without, the next cue stays as it was, even when it was the fired cue. Null does nothing. */
    void fireCue (Cue*, bool advance);

    /** Moves the next mark; null clears it. The armed list tells the manager's listeners. */
    void setNextCue (Cue*);

    /** Has the manager send its change message: cues of the list were added, removed or renamed. */
    void announceContentsEdited();

    /** Returns the changed flag and clears it. */
    bool takeChangedFlag() noexcept                          { return std::exchange (changed, false); }

private:
    Cue* chooseNextCueAfter (Cue* fired) const;

    CueListManager& manager;
    DataModule& dataModule;
    juce::String listNumber;
    juce::WeakReference<Cue> nextCue, currentCue;
    juce::Array<juce::WeakReference<Cue>> runningCues;
    bool armed = false;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueList)
};
