#pragma once

#include "cues/Cue.h"

/**
    A cue that holds other cues in order and owns them. Firing the group starts its members (in step
    mode only those that are no groups, and its first nested group becomes the next cue); its action
    ticks the running members and is done when none runs and no member holds back with a post-wait.
*/
class CueGroup  : public Cue
{
public:
    static constexpr int groupTypeId = 16;

    explicit CueGroup (int typeId = groupTypeId);
    ~CueGroup() override;

    /** The cue's values, "CueGroupMode" and one "VMCue" per member under "CueGroupSubItems". */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Appends a member for every "VMCue" child; the type of each comes from its "CueTypeId". A type
        this program does not know is read as a plain cue, so its settings are kept. With assignNewUid
        every member takes a new id as well. */
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** A copy whose members are copies too, each with a new id. */
    Cue* clone() const override;

    void registerActiveTriggers() override;

    /** Starts the group and its members (in step mode the members that are no groups). */
    void start (DataModule&) override;

    /** Stops the group and every member. */
    void stop() override;

    /** Message thread: ticks the running members under the manager's lock. */
    bool perform (CueListManager&, DataModule&) override;

    bool isGroup() const override                            { return true; }

    /** Asks every member, using each one's owed refresh, and is true when any of them was. */
    bool needsRepaint() override;

    /** Whether a cue action dropped onto the group goes into it. */
    virtual bool acceptsActions() const                      { return true; }

    /** Appends to out, flat and depth first, a "ChildCue" with "Name" and "Id" for every audio cue;
        with includeGroups also one for every group, before its members, with "IsGroup" true. The
        audio stop and fade cue editors offer these as targets. */
    void getAudioCueTree (bool includeGroups, juce::ValueTree& out) const;
    int getNumChildren() const override                      { return children.size(); }

    Cue* getChild (int index) const noexcept                 { return children[index]; }
    int indexOf (const Cue* cue) const noexcept              { return children.indexOf (cue); }

    bool isStepMode() const noexcept                         { return stepMode; }
    void setStepMode (bool shouldStep) noexcept              { stepMode = shouldStep; }

    /** Takes ownership and inserts the cue at the index (at the end when the index is past it); a cue
        that is already a child stays where it is. With renumber, a numbered cue is renumbered after
        the group ("4.2", or "2" in a group without a number). The cue's active triggers are
        registered with the list it now stands in. */
    void insertCue (Cue* cue, int index, bool renumber);

    /** Takes the cue (not a member: nothing) out of the group, and it and the cues nested in it out of
        their list's running cues; with deleteCue their triggers leave the list and the cue is
        deleted. The cue's parent is left as it was. */
    void removeCue (Cue* cue, bool deleteCue);

    /** Moves a cue from the group that holds it into this group at the index, keeping its number. The
        index counts this group's members once the cue has left, so a cue that stood above it here lands
        one row lower than the index pointed before; a negative index or one past the end appends. When
        the cue comes from another list, its triggers and those of the cues nested in it leave that list
        for this one. */
    void moveCueHere (Cue* cue, int index);

    /** The first cue with exactly that number, depth first, a group before its children; an empty
        number finds nothing. */
    Cue* findCueByNumber (const juce::String& number) const;

    /** The first cue with that id, in the same order. */
    Cue* findCueById (juce::uint32 uid) const;

private:
    Cue* findCue (const std::function<bool (const Cue&)>& isWanted) const;

    juce::OwnedArray<Cue> children;
    bool stepMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueGroup)
};
