#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

class CueGroup;
class CueList;
class CueListManager;
class CueMidiTrigger;
class CueOscTrigger;
class CueTCTrigger;
class DataModule;

/**
    The base of everything that can stand in a cue list: its identity, its number and names, its waits
    and fade time, its three triggers, and the run state that a GO starts and the cue engine advances.
    Every visible change sends a change message. Cues are referred to weakly (a list's next and current
    cue, a trigger's cue), so a deleted cue simply stops being either.

    A run: GO (start) on the message thread; the engine's ticks time the pre-wait, then hand the action
    to the message thread (begin once, then perform until it reports done), then time the post-wait.
    The engine writes the timing under the manager's lock; the flags both threads read are atomic.
*/
class Cue  : public juce::ChangeBroadcaster
{
public:
    explicit Cue (int typeId);
    ~Cue() override;

    /** The id is unique among the cues that exist: drawn again while another cue has it. */
    juce::uint32 getUid() const noexcept                     { return uid; }

    /** A new cue id: the wall clock's milliseconds since 1970 plus 100000 plus a random number below
        100000, kept to its low 32 bits (any of them may be set). An id that isInUse names, and 0, which
        names no cue, are drawn again. Cues draw theirs with the present time, the system's random
        generator and the ids of the cues that exist. */
    static juce::uint32 createUid (juce::int64 millisecondsSince1970, juce::Random&, const std::function<bool (juce::uint32)>& isInUse);
    int getTypeId() const noexcept                           { return typeId; }

    const juce::String& getCueNumber() const noexcept        { return cueNumber; }
    void setCueNumber (const juce::String&);

    const juce::String& getCueName() const noexcept          { return cueName; }
    void setCueName (const juce::String&);

    /** The name derived from the cue's settings, shown when the cue has no name of its own. */
    const juce::String& getDefaultName() const noexcept      { return defaultName; }
    virtual void updateDefaultName();
    void setDefaultName (const juce::String& newName);

    /** The cue's name, or its default name when it has none. */
    juce::String getDisplayName() const                      { return cueName.isNotEmpty() ? cueName : defaultName; }

    /** An editor wrote a setting without a setter: the views and the list's manager hear of it, as
        from a setter. */
    void announceSettingsEdit()                              { settingChanged(); }

    /** An editor wrote a setting that its page already shows: the list's manager hears of the edit,
        the views get no change message. */
    void announceEditWithoutRefresh()                        { announceEdit(); }

    //==============================================================================
    /** Milliseconds from the GO to the start of the action; none when not above 0. */
    juce::int64 getPreWait() const noexcept                  { return preWait; }
    void setPreWait (juce::int64 milliseconds);

    /** Milliseconds the cue stays running after its action is done, holding back the cues fired after
        it in its list (or the later members of its group); none when not above 0. */
    juce::int64 getPostWait() const noexcept                 { return postWait; }
    void setPostWait (juce::int64 milliseconds);

    /** Milliseconds the action of a fading cue type takes. */
    juce::int64 getFadeTime() const noexcept                 { return fadeTime; }
    void setFadeTime (juce::int64 milliseconds);

    //==============================================================================
    CueMidiTrigger& getMidiTrigger() const noexcept          { return *midiTrigger; }
    CueOscTrigger& getOscTrigger() const noexcept            { return *oscTrigger; }
    CueTCTrigger& getTimecodeTrigger() const noexcept        { return *tcTrigger; }

    /** Registers the active triggers of this cue and of the cues nested in it with the list they now
        stand in; called when a cue is inserted. */
    virtual void registerActiveTriggers();

    /** Writes the cue into the tree, whose type the container chose: first every property and child of
        the tree it was read from, then its own values over them; cue types add theirs. So a value that
        no class owns (a newer program's options, a cue type without a class) survives a save. */
    virtual void writeToValueTree (juce::ValueTree&) const;

    /** Reads what writeToValueTree wrote and keeps a copy of the tree; a missing value keeps the
        present one. With assignNewUid the cue keeps a new id of its own instead of the stored one. */
    virtual void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false);

    /** A new cue of the same type with this cue's settings and a new id, owned by the caller; not in
        any group, so its triggers wait for its insertion. */
    virtual Cue* clone() const;

    /** Takes the source's settings (through its tree form) under an id of its own. */
    void copySettingsFrom (const Cue& source);

    /** The clone of every cue type: a new cue of that class with its defaults, then the settings. */
    template <typename CueType, typename... Args>
    static Cue* cloneAs (const Cue& source, Args&&... constructorArgs)
    {
        auto* copy = new CueType (std::forward<Args> (constructorArgs)...);
        copy->copySettingsFrom (source);
        return copy;
    }

    //==============================================================================
    /** Whether the views show the action's progress. */
    virtual bool hasDuration() const                         { return false; }

    /** Milliseconds the action takes. */
    virtual juce::int64 getDuration()                        { return 0; }

    /** Whether the views offer to edit the fade time. */
    virtual bool canEditDuration()                           { return hasDuration(); }

    /** 0 to below 1 while the action runs; 0 before it and at or past its end. */
    virtual float getProgress();

    /** Polled by the list views: true while the cue is its list's next cue, else while refreshes are
        owed (each such poll uses one). A change of the next mark owes one and sends a change message. */
    virtual bool needsRepaint();

    /** Whether the list views let cues be dropped onto this cue: no cue type takes them. */
    virtual bool acceptsDroppedCues() const                  { return false; }

    virtual bool isGroup() const                             { return false; }
    virtual int getNumChildren() const                       { return 0; }

    //==============================================================================
    /** Prepares a new run when the cue is fired (message thread, under the manager's lock). */
    virtual void start (DataModule&);

    /** The state of a fresh run. */
    virtual void resetToStarted();

    /** Message thread, once per run before the first perform. */
    virtual void begin (DataModule&)                         {}

    /** Message thread: one step of the action; true when it is complete. Called about every 5 ms until
        it returns true. */
    virtual bool perform (CueListManager&, DataModule&);

    /** Ends the run at once (under the manager's lock). */
    virtual void stop();

    /** Engine thread, under the manager's lock: one step of a running cue. Times the pre-wait from the
        first tick, then posts the action to the message thread until it is done, then times the
        post-wait; each wait ends on the first tick after its time has been measured. */
    void tick (CueListManager&, DataModule&);

    /** The cue is in a run that the engine has taken up: a cue held back by an earlier cue's post-wait
        is not running yet, although it is in its run. */
    bool isRunning() const noexcept                          { return running && engineTaken; }

    /** The cue is in a run (pre-wait, action or post-wait), taken up by the engine or still waiting. */
    bool isInRun() const noexcept                            { return running; }

    bool isDone() const noexcept                             { return done; }
    void setDone (bool isNowDone) noexcept                   { done = isNowDone; }

    /** Something else (a snapshot recalled by hand) took over what the cue was moving, so it must stop. */
    bool isInterrupted() const noexcept                      { return interrupted; }
    void setInterrupted (bool wasInterrupted) noexcept       { interrupted = wasInterrupted; }

    /** The cue has a post-wait that has not passed yet in this run (or it has not run yet). */
    bool isHoldingBack() const noexcept                      { return postWait > 0 && (double) postWait > postWaitElapsed; }

    /** Milliseconds of the pre-wait and the post-wait passed in the current run; the list views read
        them while the engine advances them. */
    double getPreWaitElapsed() const noexcept                { return preWaitElapsed; }
    double getPostWaitElapsed() const noexcept               { return postWaitElapsed; }

    /** The cue is its list's next cue. */
    bool isNextCue() const noexcept                          { return isNext; }
    void setNextMark (bool shouldBeNext);

    /** The cue is its list's current (last fired) cue. */
    bool isCurrentCue() const noexcept                       { return isCurrent; }
    void setCurrentMark (bool shouldBeCurrent);

    /** The top-most group above the cue (its list when it stands in one), or null. */
    CueGroup* getTopGroup() const noexcept;

    /** The list the cue stands in (the cue itself when it is a list), or null. */
    CueList* findList();

    /** The group or list holding the cue; null for a list and a cue not yet inserted. */
    CueGroup* getParent() const noexcept                     { return parent; }
    void setParent (CueGroup* newParent) noexcept            { parent = newParent; }

protected:
    /** Shared by the cue types whose view shows progress. */
    std::atomic<int> repaintCounter { 0 };

    /** Has the list holding the cue (if any) tell its manager that the cue was edited. */
    void announceEdit();

    /** A setting changed: the views and the list's manager hear of it. */
    void settingChanged()                                    { sendChangeMessage(); announceEdit(); }

    /** The tree the cue was read from, less what a cue type takes out to write itself. */
    juce::ValueTree readTree;

    /** Takes the children of that type out of the read tree: the cue type writes them itself. */
    void forgetReadChildren (const juce::Identifier& type);

    /** Milliseconds of the action run so far, advanced by the cue types that have a duration. */
    std::atomic<juce::int64> actionElapsed { 0 };

private:
    class MessageThreadProxy;

    void setUid (juce::uint32);
    void resetRun (bool isStarting);
    void performOnMessageThread (CueListManager&, DataModule&, juce::uint32 postedRun);

    juce::uint32 uid;
    juce::String cueNumber, cueName, defaultName;
    int typeId;
    juce::int64 preWait = 0, postWait = 0, fadeTime = 0;

    // Engine thread, under the manager's lock; each wait starts on the first tick that times it. The
    // elapsed times are read by the list views without the lock.
    std::atomic<double> preWaitElapsed { 0 }, postWaitElapsed { 0 };
    double preWaitStart = 0, postWaitStart = 0;
    bool preWaitStarted = false, postWaitStarted = false;

    std::atomic<bool> running { false }, done { false }, busy { false }, begun { false }, engineTaken { false };
    std::atomic<juce::uint32> runNumber { 0 };
    bool interrupted = false;
    bool isNext = false, isCurrent = false;
    CueGroup* parent = nullptr;

    std::unique_ptr<CueMidiTrigger> midiTrigger;
    std::unique_ptr<CueOscTrigger> oscTrigger;
    std::unique_ptr<CueTCTrigger> tcTrigger;
    std::unique_ptr<MessageThreadProxy> proxy;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Cue)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Cue)
};
