#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class CueGroup;
class DataModule;

/**
    The base of everything that can stand in a cue list: its identity, its number and name, and the run
    state that a GO starts. Every visible change sends a change message. Cues are referred to weakly
    (a list's next and current cue), so a deleted cue simply stops being either.
*/
class Cue  : public juce::ChangeBroadcaster
{
public:
    explicit Cue (int typeId);
    ~Cue() override;

    juce::uint32 getUid() const noexcept                     { return uid; }
    int getTypeId() const noexcept                           { return typeId; }

    const juce::String& getCueNumber() const noexcept        { return cueNumber; }
    void setCueNumber (const juce::String&);

    const juce::String& getCueName() const noexcept          { return cueName; }
    void setCueName (const juce::String&);

    /** Writes the cue into the tree, whose type the container chose: first every property and child of
        the tree it was read from, then its own values over them; cue types add theirs. So a value that
        no class owns yet (waits, triggers, options) survives a save. */
    virtual void writeToValueTree (juce::ValueTree&) const;

    /** Reads what writeToValueTree wrote and keeps a copy of the tree; a missing value keeps the
        present one. */
    virtual void readFromValueTree (const juce::ValueTree&);

    virtual bool isGroup() const                             { return false; }
    virtual int getNumChildren() const                       { return 0; }

    /** Prepares a new run when the cue is fired. */
    virtual void start (DataModule&);

    /** The state of a fresh run. */
    virtual void resetToStarted();

    bool isRunning() const noexcept                          { return running; }
    bool isDone() const noexcept                             { return done; }
    void setDone (bool isNowDone) noexcept                   { done = isNowDone; }

    /** Something else (a snapshot recalled by hand) took over what the cue was moving, so it must stop. */
    bool isInterrupted() const noexcept                      { return interrupted; }
    void setInterrupted (bool wasInterrupted) noexcept       { interrupted = wasInterrupted; }

    /** The cue is its list's next cue. */
    bool isNextCue() const noexcept                          { return isNext; }
    void setNextMark (bool shouldBeNext);

    /** The cue is its list's current (last fired) cue. */
    bool isCurrentCue() const noexcept                       { return isCurrent; }
    void setCurrentMark (bool shouldBeCurrent);

    /** The group or list holding the cue; null for a list and a cue not yet inserted. */
    CueGroup* getParent() const noexcept                     { return parent; }
    void setParent (CueGroup* newParent) noexcept            { parent = newParent; }

protected:
    /** Has the list holding the cue (if any) tell its manager that the cue was edited. */
    void announceEdit();

    /** The tree the cue was read from, less what a cue type takes out to write itself. */
    juce::ValueTree readTree;

private:
    juce::uint32 uid;
    juce::String cueNumber, cueName;
    const int typeId;
    bool running = false, done = false, interrupted = false, isNext = false, isCurrent = false;
    int repaintCounter = 0;
    CueGroup* parent = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Cue)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Cue)
};
