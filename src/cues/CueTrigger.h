#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class Cue;
class CueList;

/**
    Something that fires a cue without the operator. While active and while its cue stands in a list,
    the trigger is registered with that list, which matches incoming MIDI, OSC or timecode against its
    registered triggers. Owned by its cue; settings change on the message thread only.
*/
class CueTrigger
{
public:
    enum Kind
    {
        midiTrigger     = 0,
        oscTrigger      = 1,
        timecodeTrigger = 2
    };

    CueTrigger (Cue& owner, Kind);
    virtual ~CueTrigger();

    /** "active" and "cueId"; the kinds add theirs. */
    virtual void writeToValueTree (juce::ValueTree&) const;

    /** Reads what writeToValueTree wrote and applies the active flag; an invalid tree (no stored
        trigger) leaves the flag and registration as they are. */
    virtual void readFromValueTree (const juce::ValueTree&);

    Kind getKind() const noexcept                            { return kind; }

    /** Null once the cue is gone. */
    Cue* getCue() const noexcept;

    /** The cue, as a reference that the engine can hand to the message thread. */
    const juce::WeakReference<Cue>& getCueReference() const noexcept   { return cue; }

    juce::uint32 getOwnerId() const noexcept                 { return ownerId; }
    void setOwnerId (juce::uint32 id) noexcept               { ownerId = id; }

    bool isActive() const noexcept                           { return active; }

    /** Switches the trigger and registers it with (or removes it from) its cue's list, if the cue
        stands in one; a cue outside any list keeps the flag and is registered when it is inserted. */
    void setActive (bool shouldBeActive);

    /** The list holding the cue (the cue itself when it is a list), or null. */
    CueList* findList() const;

private:
    juce::WeakReference<Cue> cue;
    juce::uint32 ownerId = 0;
    const Kind kind;
    std::atomic<bool> active { false };

    JUCE_DECLARE_NON_COPYABLE (CueTrigger)
};
