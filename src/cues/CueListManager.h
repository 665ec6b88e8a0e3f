#pragma once

#include "cues/CueList.h"
#include "cues/CueListListener.h"
#include "cues/MidiShowControlMessage.h"
#include "cues/OSCCueSender.h"
#include "engine/graph/LightweightSemaphore.h"

#include <array>
#include <atomic>

class DataModule;

/**
    Owns every cue list of the project and drives them: its cue engine, a thread of its own, takes each
    list's queued MIDI and advances the running cues (Cue::tick) every 5 ms, whether or not a cue runs;
    a GO brings the next tick forward, so that a fired cue is taken up at once rather than up to a
    period later.
    It keeps the armed list (the one the operator's commands act on), the cue fired last in any list, the MIDI Show Control settings and the
    OSC destinations. Built once by the data module; opening a project clears and refills it. Its
    change message says that lists were added, removed or armed, that cues of a list were added,
    removed or renamed, or that an OSC destination was added.

    Threads: everything but the engine's tick runs on the message thread. The engine holds the
    manager's lock for its whole tick; the message thread takes it to change what the engine reads.
    Lock order: the message thread, then the manager's lock; the engine never waits for the message
    thread. The GOs the engine decides go through a queue to the message thread, in their order.
*/
class CueListManager  : public juce::ChangeBroadcaster,
                        private juce::Thread,
                        private juce::AsyncUpdater
{
public:
    using OscDestination = OSCCueSender::OscDestination;

    static constexpr int enginePeriodMs = 5;

    explicit CueListManager (DataModule&);
    ~CueListManager() override;

    //==============================================================================
    int getNumCueLists() const noexcept                      { return cueLists.size(); }
    CueList* getCueList (int index) const noexcept           { return cueLists[index]; }
    CueList* getCueListById (juce::uint32 uid) const;

    /** Appends a new list named "Cue List " and its number, listening to the timecode reader; the
        first list of an empty manager is armed. */
    CueList* addCueList();

    /** Tells the listeners that the list goes (cueListRemoved), then takes it out, disarms it and
        deletes it while no engine tick can work on it, and sends the change message. A list that is
        not one of the manager's is left alone. */
    void removeCueList (CueList*);

    CueList* getArmedList() const noexcept                   { return static_cast<CueList*> (armedList.get()); }

    /** Arms the list (disarming the previous one) or disarms it when it is the armed one. */
    void setListArmed (CueList*, bool armed);

    Cue* getActiveCue() const noexcept                       { return activeCue.get(); }
    void setActiveCue (Cue* cue)                             { activeCue = cue; }

    /** Stops the engine, deletes every list (last first) and OSC destination, forgets the last fired
        cue, tells the listeners and switches MIDI Show Control off: the manager of an empty project.
        startEngine starts it again once a project is read. */
    void clear();

    /** Sends the OSC cues' messages; it keeps the project's OSC destinations. */
    OSCCueSender& getOscSender() noexcept                    { return oscSender; }

    const juce::OwnedArray<OscDestination>& getOscDestinations() const noexcept   { return oscSender.getDestinations(); }
    /** Appends the destination to the sender's and sends the change message. */
    void addOscDestination (const juce::String& ip, int port, juce::uint32 uid, const juce::String& name);

    /** Removes the destination at the index through the sender (whose change message refills the
        editors) and sends the change message; an index outside the list changes nothing. */
    void removeOscDestination (int index);

    /** Rewrites the destination in place, when it is still in the list, and sends the manager's change
        message only: the project is changed, but the editors showing the list are not refilled at
        every keystroke. */
    void editOscDestination (const OscDestination&, const juce::String& ip, int port, const juce::String& name);

    //==============================================================================
    /** The operator's commands: on the armed list (nothing without one), "Stop All Cues" on all. */
    void fireNextCue();
    void firePreviousCue();
    void stepUp();
    void stepDown();
    void goToTop();
    void stopAllCues();

    /** GO on the list's next cue, moving the mark on; without a next cue its first cue is made next
        and fired. */
    void goNext (CueList&);

    //==============================================================================
    /** The 5 ms engine; started at construction, stopped by clear. */
    void startEngine();
    bool isEngineRunning() const noexcept                    { return engineRunning; }

    /** Any thread, without locks or waiting: the engine takes its next tick now, and its 5 ms grid
        starts anew from that tick. A list calls it when a GO has put a cue into its run. */
    void takeUpFiredCues() noexcept                          { goGiven.signal(); }

    /** The lock the engine holds for its tick. */
    const juce::CriticalSection& getLock() const noexcept    { return lock; }

    /** Engine thread: has the message thread fire the cue, when it still stands in the list then. A
        full queue drops the GO: the lists take a MIDI message only while getRoomForGos covers it. */
    void queueGo (CueList&, const juce::WeakReference<Cue>& cue, bool advance);

    /** Engine thread: how many more GOs the queue to the message thread holds now. */
    int getRoomForGos() const noexcept                       { return pendingGoPositions.getFreeSpace(); }

    /** The most GOs that the queue to the message thread holds. */
    static constexpr int maxQueuedGos = 255;

    /** Engine thread: has the message thread carry out a MIDI Show Control GO for the list: nothing
        when the list text names another list, else the cue numbered so, else for "0" the list's next
        cue. Cue numbers and list numbers change on the message thread, so they are read there. */
    void queueShowControlGo (CueList&, const juce::String& cueNumber, const juce::String& listText, bool advance);

    /** MIDI Show Control reception and the device id it answers to (127: every id); the engine reads
        them while the message thread may set them. */
    std::atomic<bool> mscEnabled { false };
    std::atomic<int> mscDeviceId { 0 };

    /** The last MIDI Show Control message decoded; engine thread, under the lock. */
    const MidiShowControlMessage& getLastShowControlMessage() const noexcept   { return lastShowControlMessage; }
    void setLastShowControlMessage (const MidiShowControlMessage& m)            { lastShowControlMessage = m; }

    //==============================================================================
    void addCueListListener (CueListListener*);

    /** Safe from inside a listener callback. */
    void removeCueListListener (CueListListener*);

    void callCueListListeners (int changeType, int value);

private:
    // A trigger's GO names its cue; a show-control GO its cue number and list text.
    struct PendingGo
    {
        juce::uint32 listUid = 0;
        juce::WeakReference<Cue> cue;
        juce::String cueNumber, listText;
        bool showControl = false, advance = false;
    };

    void run() override;

    /** Engine thread: one tick of every list. */
    void tick();
    void handleAsyncUpdate() override;
    void stopEngine();
    void pushGo (PendingGo&&);
    void carryOut (CueList&, const PendingGo&);

    /** Moves the armed list's next mark one place back within its group; false when it cannot. */
    bool stepNextBack (CueList&);

    DataModule& dataModule;
    juce::OwnedArray<CueList> cueLists;
    juce::WeakReference<Cue> armedList;   // always a CueList: cues share one weak-reference master
    juce::WeakReference<Cue> activeCue;
    MidiShowControlMessage lastShowControlMessage;
    juce::CriticalSection lock;
    graph::LightweightSemaphore goGiven { 0, 0 };
    std::atomic<bool> engineRunning { false };
    juce::ListenerList<CueListListener> listeners;
    OSCCueSender oscSender;

    // One writer (the engine), one reader (the message thread).
    static constexpr int pendingGoCapacity = maxQueuedGos + 1;     // the framework's FIFO keeps one slot free
    juce::AbstractFifo pendingGoPositions { pendingGoCapacity };
    std::array<PendingGo, pendingGoCapacity> pendingGos;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListManager)
};
