#pragma once

#include "cues/CueList.h"
#include "cues/CueListListener.h"

class DataModule;

/**
    Owns every cue list of the project and keeps the armed list (the one the operator's commands act
    on) and the cue fired last in any list. Built once by the data module; opening a project clears and
    refills it. Its change message says that lists were added or armed, that cues of a list were
    added, removed or renamed, or that an OSC destination was added.
*/
class CueListManager  : public juce::ChangeBroadcaster
{
public:
    /** One receiver of the OSC cues of the lists. */
    struct OscDestination
    {
        juce::String ip;
        int port = 0;
        juce::uint32 uid = 0;
        juce::String name;
    };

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

    /** Deletes every list (last first) and OSC destination, forgets the last fired cue, tells the
        listeners and switches MIDI Show Control off: the manager of an empty project. */
    void clear();

    const juce::OwnedArray<OscDestination>& getOscDestinations() const noexcept   { return oscDestinations; }
    /** Appends the destination and sends the change message. */
    void addOscDestination (const juce::String& ip, int port, juce::uint32 uid, const juce::String& name);

    /** MIDI Show Control reception and the device id it answers to. */
    bool mscEnabled = false;
    int mscDeviceId = 0;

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
    juce::OwnedArray<OscDestination> oscDestinations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListManager)
};
