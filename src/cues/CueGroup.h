#pragma once

#include "cues/Cue.h"

/**
    A cue that holds other cues in order and owns them. In step mode a GO on the group makes its first
    nested group the next cue; otherwise the group counts as one item of its parent.
*/
class CueGroup  : public Cue
{
public:
    static constexpr int groupTypeId = 16;

    explicit CueGroup (int typeId = groupTypeId);
    ~CueGroup() override;

    /** The cue's values, "CueGroupMode" and one "VMCue" per member under "CueGroupSubItems". */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Appends a member for every "VMCue" child; the type of each comes from its "CueTypeId". */
    void readFromValueTree (const juce::ValueTree&) override;

    bool isGroup() const override                            { return true; }
    int getNumChildren() const override                      { return children.size(); }

    Cue* getChild (int index) const noexcept                 { return children[index]; }
    int indexOf (const Cue* cue) const noexcept              { return children.indexOf (cue); }

    bool isStepMode() const noexcept                         { return stepMode; }
    void setStepMode (bool shouldStep) noexcept              { stepMode = shouldStep; }

    /** Takes ownership and inserts the cue at the index (at the end when the index is past it); a cue
        that is already a child stays where it is. With renumber, a numbered cue is renumbered after
        the group ("4.2", or "2" in a group without a number). */
    void insertCue (Cue* cue, int index, bool renumber);

    /** The first cue with exactly that number, depth first, a group before its children; an empty
        number finds nothing. */
    Cue* findCueByNumber (const juce::String& number) const;

private:
    juce::OwnedArray<Cue> children;
    bool stepMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueGroup)
};
