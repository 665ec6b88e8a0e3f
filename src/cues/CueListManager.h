#pragma once

#include "cues/CueList.h"
#include "cues/CueListListener.h"

class DataModule;

/**
    Owns every cue list of the project and keeps the armed list (the one the operator's commands act
    on) and the cue fired last in any list. Built once by the data module; opening a project clears and
    refills it. Its change message says that lists were added or armed.
*/
class CueListManager  : public juce::ChangeBroadcaster
{
public:
    explicit CueListManager (DataModule&);
    ~CueListManager() override;

    int getNumCueLists() const noexcept                      { return cueLists.size(); }
    CueList* getCueList (int index) const noexcept           { return cueLists[index]; }

    /** Appends a new list named "Cue List " and its number; the first list of an empty manager is
        armed. */
    CueList* addCueList();

    CueList* getArmedList() const noexcept                   { return static_cast<CueList*> (armedList.get()); }

    /** Arms the list (disarming the previous one) or disarms it when it is the armed one. */
    void setListArmed (CueList*, bool armed);

    Cue* getActiveCue() const noexcept                       { return activeCue.get(); }
    void setActiveCue (Cue* cue)                             { activeCue = cue; }

    void addCueListListener (CueListListener*);

    /** Safe from inside a listener callback. */
    void removeCueListListener (CueListListener*);

    void callCueListListeners (int changeType, int value);

private:
    DataModule& dataModule;
    juce::OwnedArray<CueList> cueLists;
    juce::WeakReference<Cue> armedList;   // always a CueList: cues share one weak-reference master
    juce::WeakReference<Cue> activeCue;
    juce::ListenerList<CueListListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListManager)
};
