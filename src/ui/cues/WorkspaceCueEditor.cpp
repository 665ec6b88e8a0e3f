/*
 * Supplies the workspace page with its choices, read from the workspace manager, and writes the
 * picked one into the cue.
 */
#include "ui/cues/WorkspaceCueEditor.h"
#include "cues/WorkspaceCue.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/WorkspaceManager.h"

WorkspaceCueEditor::WorkspaceCueEditor (Cue* c, DataModule& dm)
    : RecallTargetCueEditor (c, dm, WorkspaceCue::workspaceCueTypeId, "Workspace to recall:", { 5, 28, 283, 24 })
{
    // Called in this body because virtual calls made while the base class is being constructed
    // would not reach the overrides here.
    refreshFromCue();
}

juce::Array<RecallTargetCueEditor::Target> WorkspaceCueEditor::listTargets (UiComponent& ui) const
{
    juce::Array<Target> targets;
    auto& workspaces = ui.getWorkspaceManager();

    for (int i = 0; i < workspaces.getNumWorkspaces(); ++i)
        targets.add ({ workspaces.getWorkspace (i)->getId(), workspaces.getWorkspace (i)->getName() });

    return targets;
}

void WorkspaceCueEditor::recallTarget (RecallByIdCue& target, const Target& workspace) const
{
    static_cast<WorkspaceCue&> (target).setWorkspace (workspace.id, workspace.name);
}
