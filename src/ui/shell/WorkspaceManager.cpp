/*
 * Keeps the project's list of window layouts and turns commands, dialog answers and stored records
 * into calls on them. A capture or recall ends in a Workspace, which does the work on the main
 * component. The list owns its workspaces, while the active one is held by a weak reference.
 * Records handled for snapshots pass through a temporary Workspace, so they touch neither the list
 * nor the active reference.
 */
#include "ui/shell/WorkspaceManager.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"
#include "app/UserDialogs.h"
#include "ui/shell/UiComponent.h"

WorkspaceManager::WorkspaceManager (UiComponent& ui)
    : mainComponent (ui)
{
}

WorkspaceManager::~WorkspaceManager()
{
    clearWorkspaces();
    // Weak references to the manager read null from here on, so a dialog callback that is still
    // waiting does nothing.
    masterReference.clear();
}

//==============================================================================
Workspace* WorkspaceManager::addNewWorkspace()
{
    auto* workspace = workspaces.add (new Workspace (mainComponent));
    // Named after the add, so the count includes the new entry and the first is "Workspace 1".
    // Names can repeat: after deleting one of three, the next is "Workspace 3" again.
    workspace->setName ("Workspace " + juce::String (workspaces.size()));
    activeWorkspace = workspace;
    workspace->captureLayout();
    sendChangeMessage();
    return workspace;
}

void WorkspaceManager::appendWorkspace (std::unique_ptr<Workspace> workspace)
{
    jassert (workspace != nullptr);
    workspaces.add (workspace.release());
}

void WorkspaceManager::recallWorkspace (int index)
{
    // The check compares as unsigned, so -1 becomes a huge number and is refused along with
    // indices past the end. getUnchecked relies on it.
    if (! isIndexInList (index))
        return;

    auto* workspace = workspaces.getUnchecked (index);
    activeWorkspace = workspace;
    workspace->recall (true);
    sendChangeMessage();
}

void WorkspaceManager::deleteWorkspace (int index)
{
    if (! isIndexInList (index))
        return;

    juce::WeakReference<Workspace> workspace (workspaces.getUnchecked (index));

    if (workspace == activeWorkspace)
        activeWorkspace = nullptr;

    // A project load may replace the list while the question is open.
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Delete Workspace",
                                           "Do you want to delete the workspace " + workspace->getName() + "?",
                                           [safeThis = juce::WeakReference<WorkspaceManager> (this), workspace] (bool ok)
    {
        if (ok && safeThis != nullptr && workspace != nullptr)
        {
            // Removed by pointer, not by index, because the list may have shifted while the
            // question was open. The array owns the object, so this also deletes it.
            safeThis->workspaces.removeObject (workspace.get());
            safeThis->sendChangeMessage();
        }
    });
}

void WorkspaceManager::renameWorkspace (int index, const juce::String& newName)
{
    if (! isIndexInList (index))
        return;

    juce::WeakReference<Workspace> workspace (workspaces.getUnchecked (index));

    // Shared by both paths below: run at once for a given name, or handed to the dialog, which may
    // answer after the workspace or the manager has gone.
    auto rename = [safeThis = juce::WeakReference<WorkspaceManager> (this), workspace] (const juce::String& name)
    {
        if (safeThis != nullptr && workspace != nullptr)
        {
            workspace->setName (name);
            safeThis->sendChangeMessage();
        }
    };

    if (newName.isNotEmpty())
        rename (newName);
    else
        UserDialogs::getCurrent().askForName ("Rename Workspace", "Workspace Name:", workspace->getName(), std::move (rename));
}

void WorkspaceManager::updateWorkspace (Workspace* workspace)
{
    if (workspace == nullptr)
        return;

    workspace->captureLayout();

    // The layout is saved with the project: a close would otherwise drop it without asking.
    mainComponent.getDataModule().getProjectManager().markChanged();
}

void WorkspaceManager::clearWorkspaces()
{
    // Counting down means no remaining entry has to move. An empty list starts at -1 and skips the
    // loop.
    for (int i = workspaces.size(); --i >= 0;)
        workspaces.remove (i);
}

//==============================================================================
juce::ApplicationCommandTarget* WorkspaceManager::getNextCommandTarget()
{
    return nullptr;
}

void WorkspaceManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (CommandIDs::addNewWorkspace, CommandIDs::updateActiveWorkspace);

    // Relies on the ten recall ids being consecutive, 0x100572 to 0x10057B, as do the range tests
    // and subtractions below.
    for (auto id = (int) CommandIDs::recallWorkspace1; id <= CommandIDs::recallWorkspace10; ++id)
        commands.add (id);
}

void WorkspaceManager::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    static const juce::String category ("Workspaces");

    if (commandID == CommandIDs::addNewWorkspace)
    {
        info.setInfo ("Add New Workspace", "Create a new workspace to save the current window layout", category, 0);
    }
    else if (commandID == CommandIDs::updateActiveWorkspace)
    {
        info.setInfo ("Update Active Workspace", "Update the active workspace with the current window layout", category, 0);
    }
    else if (commandID >= CommandIDs::recallWorkspace1 && commandID <= CommandIDs::recallWorkspace10)
    {
        const auto n = commandID - CommandIDs::recallWorkspace1 + 1;
        info.setInfo ("Recall Workspace " + juce::String (n), "Recall the layout of workspace number " + juce::String (n), category, 0);
        // The remainder maps 1 to 9 onto their own digits and 10 onto '0', so workspace 10 is
        // recalled with Alt+0.
        info.addDefaultKeypress ('0' + n % 10, juce::ModifierKeys::altModifier);
    }
}

bool WorkspaceManager::perform (const InvocationInfo& invocation)
{
    const auto id = invocation.commandID;

    if (id == CommandIDs::addNewWorkspace)
    {
        addNewWorkspace();
    }
    else if (id == CommandIDs::updateActiveWorkspace)
    {
        // With no active workspace this passes null and nothing is captured, yet the command still
        // counts as handled.
        updateWorkspace (getActiveWorkspace());
    }
    else if (id >= CommandIDs::recallWorkspace1 && id <= CommandIDs::recallWorkspace10)
    {
        // Turns the id into a list index: 0x100574 gives 2, the third workspace.
        recallWorkspace ((int) (id - CommandIDs::recallWorkspace1));
    }
    else
    {
        return false;
    }

    return true;
}

//==============================================================================
void WorkspaceManager::captureWorkspace (juce::ValueTree& record)
{
    // A record that was never written is a new workspace; one read from a project keeps what it holds,
    // its id included. Written afresh, so that the properties keep their order.
    Workspace workspace (mainComponent);

    if (record.hasProperty (ProjectIDs::workspaceId))
        workspace.readFromTree (record);

    // Must follow the reading, which would otherwise replace the fresh layout with the stored one.
    workspace.captureLayout();

    juce::ValueTree captured (record.getType());
    workspace.writeToTree (captured);
    // A ValueTree is a reference to shared data, so this points the caller's variable at the new
    // tree. A parent holding the old tree still holds the old one.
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
        if (workspaces.getUnchecked (i)->getId() == workspaceId)
        {
            // Goes through the index version, so the match becomes active, brings its view set and
            // sends a change message. An unknown id does nothing.
            recallWorkspace (i);
            return;
        }
    }
}
