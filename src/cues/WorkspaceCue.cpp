/*
 * Recalls a user workspace through the workspace host, with the message manager locked throughout.
 */
#include "cues/WorkspaceCue.h"
#include "app/CueIDs.h"
#include "processors/WorkspaceHost.h"

WorkspaceCue::WorkspaceCue()
    : RecallByIdCue (workspaceCueTypeId, CueIDs::workspaceId, "Recall Workspace")
{
}

void WorkspaceCue::setWorkspace (juce::uint32 workspaceId, const juce::String& workspaceName)
{
    if (workspaceId != 0)
        setDefaultName ("Recall Workspace " + workspaceName);

    setTargetId (workspaceId);
}

Cue* WorkspaceCue::clone() const
{
    return cloneAs<WorkspaceCue> (*this);
}

void WorkspaceCue::recall (DataModule& dataModule)
{
    // JUCE windows may be touched from another thread only while this lock is held, so it is taken
    // before the host is looked up and kept until the recall returns.
    const juce::MessageManagerLock mmLock;

    if (auto* host = getWorkspaceHost (dataModule))
        host->recallUserWorkspace (getTargetId());
}
