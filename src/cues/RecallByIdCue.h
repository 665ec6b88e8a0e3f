#pragma once

#include "cues/CueAction.h"

class WorkspaceHost;

/**
    The base of the cues that recall one thing of the program by its id (a workspace, a view set, a
    controller map): the id is looked up when the cue is fired, so a target deleted meanwhile makes
    the cue do nothing.
*/
class RecallByIdCue  : public CueAction
{
public:
    /** plainName is the default name the cue has before a target is chosen. */
    RecallByIdCue (int typeId, const juce::Identifier& idProperty, const juce::String& plainName);

    juce::uint32 getTargetId() const noexcept                { return targetId; }

    /** Stores the id (editors; the cue types' setters also rename the cue). */
    void setTargetId (juce::uint32 newId);

    /** The common values, then the id under the cue type's name. */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Keeps the stored default name. */
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** The plain name, without the target's. */
    void updateDefaultName() override;

    bool perform (CueListManager&, DataModule&) override;

protected:
    /** Recalls the target with the id; a target that is gone changes nothing. */
    virtual void recall (DataModule&) = 0;

    /** The window side that the user interface registers; null while there is no user interface. */
    static WorkspaceHost* getWorkspaceHost (DataModule&);

private:
    const juce::Identifier idProperty;
    const juce::String plainName;
    juce::uint32 targetId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecallByIdCue)
};
