#pragma once

#include "ui/cues/RecallTargetCueEditor.h"

/** The page "Change Workspace" of a workspace cue: the workspace (window layout) it recalls. */
class WorkspaceCueEditor  : public RecallTargetCueEditor
{
public:
    WorkspaceCueEditor (Cue* cue, DataModule&);

private:
    juce::Array<Target> listTargets (UiComponent&) const override;
    void recallTarget (RecallByIdCue&, const Target&) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceCueEditor)
};
