#pragma once

#include "cues/RecallByIdCue.h"

/** Recalls one of the user's workspaces (window layouts) by its id; without a user interface it does
    nothing. */
class WorkspaceCue  : public RecallByIdCue
{
public:
    static constexpr int workspaceCueTypeId = 28;

    WorkspaceCue();

    /** Targets the workspace and names the cue after it; id 0 (no workspace) keeps the name. */
    void setWorkspace (juce::uint32 workspaceId, const juce::String& workspaceName);

    Cue* clone() const override;

private:
    void recall (DataModule&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceCue)
};
