#pragma once

#include "processors/WorkspaceHost.h"
#include "ui/shell/Workspace.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The project's workspaces in list order and the active one (the one last added or recalled). It
    answers the workspace commands (add, update the active one, recall 1 to 10) and is the window side
    of global snapshots and workspace cues. The main component owns it. Message thread only.
*/
class WorkspaceManager  : public juce::ChangeBroadcaster,
                          public juce::ApplicationCommandTarget,
                          public WorkspaceHost
{
public:
    explicit WorkspaceManager (UiComponent&);
    ~WorkspaceManager() override;

    /** The workspace command ids (recallWorkspace n is recallWorkspace1 + n - 1). */
    struct CommandIDs
    {
        enum
        {
            addNewWorkspace       = 0x100570,
            updateActiveWorkspace = 0x100571,
            recallWorkspace1      = 0x100572,
            recallWorkspace10     = 0x10057B
        };
    };

    int getNumWorkspaces() const noexcept                   { return workspaces.size(); }
    Workspace* getWorkspace (int index) const noexcept      { return workspaces[index]; }
    Workspace* getActiveWorkspace() const noexcept          { return activeWorkspace.get(); }

    /** Appends a workspace of the present layout named "Workspace " and the new count, makes it the
        active one and sends a change message. */
    Workspace* addNewWorkspace();

    /** Appends a workspace read from a project; the caller sends the change message. */
    void appendWorkspace (std::unique_ptr<Workspace>);

    /** Makes the workspace at the index the active one, applies it with its view set and sends a change
        message; an index outside the list does nothing. */
    void recallWorkspace (int index);

    /** Asks, then deletes the workspace at the index once "OK" comes, if it is still there. The
        active reference is cleared before asking, so declining still leaves no workspace active. An
        index outside the list does nothing. */
    void deleteWorkspace (int index);

    /** Renames the workspace at the index; an empty name asks for one, pre-filled with the present
        name, and renames once the answer comes (Cancel keeps the name and sends nothing). An index
        outside the list does nothing. */
    void renameWorkspace (int index, const juce::String& newName);

    /** Captures the present layout into the workspace (null does nothing). No change message follows,
        but the project counts as changed: the workspace's stored content is the user's. */
    void updateWorkspace (Workspace*);

    /** Deletes every workspace, last first. */
    void clearWorkspaces();

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    void captureWorkspace (juce::ValueTree& record) override;
    void recallWorkspace (const juce::ValueTree& record, bool includeViewSet) override;
    void recallViewSetById (int viewSetId) override;
    void recallUserWorkspace (juce::uint32 workspaceId) override;

private:
    bool isIndexInList (int index) const noexcept           { return (unsigned int) index < (unsigned int) workspaces.size(); }

    UiComponent& mainComponent;
    juce::OwnedArray<Workspace> workspaces;
    juce::WeakReference<Workspace> activeWorkspace;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WorkspaceManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceManager)
};
