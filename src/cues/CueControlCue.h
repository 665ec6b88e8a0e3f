#pragma once

#include "cues/CueAction.h"

/**
    Drives another cue list, or its own, when fired: GO on its next cue, fires one of its top-level
    cues, moves its next-cue mark, or arms it. Lists and cues are named by their ids, so a target that
    is gone meanwhile makes the cue do nothing.
*/
class CueControlCue  : public CueAction
{
public:
    static constexpr int cueControlCueTypeId = 26;

    enum ControlAction
    {
        goNextAction = 0,
        fireCueAction = 1,
        setNextCueAction = 2,
        armListAction = 3
    };

    CueControlCue();

    int getControlAction() const noexcept                    { return controlAction; }

    /** Stores the action and takes its name as the default name. */
    void setControlAction (int newAction);

    /** The id of a top-level cue of the target list; 0 names none. */
    juce::uint32 getTargetCueId() const noexcept             { return externalCueId; }
    void setTargetCueId (juce::uint32 cueUid);

    /** The id of the list the cue acts on, set by the editor. */
    juce::uint32 externalListId = 0;

    Cue* clone() const override;

    /** The common values, then "ExternalCueId", "ExternalListId" and "controlAction". */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Keeps the stored default name. */
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;
    void updateDefaultName() override;

private:
    int controlAction = goNextAction;
    juce::uint32 externalCueId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueControlCue)
};
