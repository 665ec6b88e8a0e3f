#pragma once

#include "processors/WorkspaceHost.h"
#include "ui/shell/Workspace.h"

#include <juce_events/juce_events.h>

/**
    The user's workspaces in order, and the window side of the global snapshots: the main component
    owns it and registers it with the global snapshot list. Message thread only.
*/
class WorkspaceManager  : public juce::ChangeBroadcaster,
                          public WorkspaceHost
{
public:
    explicit WorkspaceManager (UiComponent&);
    ~WorkspaceManager() override;

    int getNumWorkspaces() const noexcept                   { return workspaces.size(); }
    Workspace* getWorkspace (int index) const noexcept      { return workspaces[index]; }
    Workspace* getActiveWorkspace() const noexcept          { return activeWorkspace; }

    /** Appends a workspace of the present layout. */
    Workspace* addWorkspace();

    /** Makes the workspace at the index the active one, applies it with its view set and sends a change
        message; an index outside the list does nothing. */
    void recallWorkspace (int index);

    void captureWorkspace (juce::ValueTree& record) override;
    void recallWorkspace (const juce::ValueTree& record, bool includeViewSet) override;
    void recallViewSetById (int viewSetId) override;
    void recallUserWorkspace (juce::uint32 workspaceId) override;

private:
    UiComponent& mainComponent;
    juce::OwnedArray<Workspace> workspaces;
    Workspace* activeWorkspace = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceManager)
};
