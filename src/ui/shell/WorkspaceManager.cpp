#include "ui/shell/WorkspaceManager.h"
#include "ui/shell/UiComponent.h"

WorkspaceManager::WorkspaceManager (UiComponent& ui)
    : mainComponent (ui)
{
}

WorkspaceManager::~WorkspaceManager() = default;

Workspace* WorkspaceManager::addWorkspace()
{
    auto* workspace = workspaces.add (new Workspace (mainComponent));
    workspace->captureLayout();
    return workspace;
}

void WorkspaceManager::recallWorkspace (int index)
{
    auto* workspace = workspaces[index];

    if (workspace == nullptr)
        return;

    activeWorkspace = workspace;
    workspace->recall (true);
    sendChangeMessage();
}

void WorkspaceManager::captureWorkspace (juce::ValueTree& record)
{
    // Written afresh, so that the properties keep their order whatever the record held before.
    Workspace workspace (mainComponent);
    workspace.readFromTree (record);
    workspace.captureLayout();

    juce::ValueTree captured (record.getType());
    workspace.writeToTree (captured);
    record = captured;
}

void WorkspaceManager::recallWorkspace (const juce::ValueTree& record, bool includeViewSet)
{
    Workspace workspace (mainComponent);
    workspace.readFromTree (record);
    workspace.recall (includeViewSet);
}

void WorkspaceManager::recallViewSetById (int viewSetId)
{
    Workspace::recallViewSetsWithId (mainComponent, viewSetId);
}

void WorkspaceManager::recallUserWorkspace (juce::uint32 workspaceId)
{
    for (int i = 0; i < workspaces.size(); ++i)
    {
        if (workspaces[i]->workspaceId == workspaceId)
        {
            recallWorkspace (i);
            return;
        }
    }
}
