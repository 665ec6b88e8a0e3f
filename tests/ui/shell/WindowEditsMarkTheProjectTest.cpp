/*
 * Runs each kind of edit to view sets, plug-in windows and workspaces and checks that it sets the
 * project's changed flag, then checks that an update with nothing to store leaves it clear. The
 * edits share one main component and run in sequence, so later ones build on the state that
 * earlier ones left. Messages are dispatched around each step because a mark may arrive through
 * the message queue.
 */
#include "WorkspaceFixture.h"

#include "app/Project.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/plugins/PluginWindowManager.h"

using velmora::test::AlertAnswerer;
using velmora::test::dispatchMessages;
using workspacetest::WorkspaceFixture;

namespace
{
    /** The main component of an unchanged empty project with one placeholder plug-in and two
        workspaces. */
    struct WindowEditsMarkTheProject  : public WorkspaceFixture
    {
        WindowEditsMarkTheProject()
        {
            juce::PluginDescription type;
            type.pluginFormatName = "VST3";
            type.name = type.descriptiveName = "Keys";
            type.fileOrIdentifier = "/nowhere/Keys.vst3";
            plugin = dataModule->getProcessorManager().createPlugin (type, 0, nullptr, true);

            manager().addNewWorkspace();
            manager().addNewWorkspace();
            dispatchMessages();
        }

        ~WindowEditsMarkTheProject() override
        {
            // This runs before the base destructor destroys the main component, so the window
            // manager can still be reached. The windows go first, then the plug-in they show.
            windows().getCurrentViewSet()->closeAllWindows();
            dataModule->getProcessorManager().removeProcessor (plugin);
        }

        PluginWindowManager& windows()   { return main->getPluginWindowManager(); }

        std::shared_ptr<PluginContainer> plugin;
    };
}

// What the user does to view sets, plug-in windows and workspaces is stored with the project, so each
// is an edit that closing or quitting asks to save.
TEST_F (WindowEditsMarkTheProject, ViewSetsWindowsAndWorkspacesAreEdits)
{
    struct Edit { const char* what; std::function<void()> edit; };
    // The order matters. The second toggle closes the window that the first one opened, and the
    // two workspaces become three before index 2 is deleted, which leaves two with "Stage" at
    // index 1.
    const Edit edits[] = {
        { "Add a new ViewSet",          [this] { invoke (PluginWindowManager::addNewViewSetCommand); } },
        { "clone a view set",           [this] { windows().duplicateViewSet (*windows().getViewSet (0)); } },
        { "move a view set",            [this] { windows().moveViewSet (*windows().getViewSet (0), 99); } },
        { "delete a view set",          [this] { windows().removeViewSet (*windows().getViewSet (1)); } },
        { "open a plug-in window",      [this] { windows().togglePluginWindow (plugin->getUid()); } },
        { "close a plug-in window",     [this] { windows().togglePluginWindow (plugin->getUid()); } },
        { "Add New Workspace",          [this] { invoke (WorkspaceManager::CommandIDs::addNewWorkspace); } },
        { "Update Active Workspace",    [this] { invoke (WorkspaceManager::CommandIDs::updateActiveWorkspace); } },
        { "Recall Workspace 1",         [this] { invoke (WorkspaceManager::CommandIDs::recallWorkspace1); } },
        { "rename a workspace",         [this] { juce::String name ("Stage"); manager().renameWorkspace (1, name); } },
        { "delete a workspace",         [this] { AlertAnswerer ok ({ "OK" }); manager().deleteWorkspace (2); EXPECT_TRUE (ok.awaitAnswers()); } },
    };

    // With no window open at the start, the first toggle is sure to be an opening.
    ASSERT_EQ (windows().getCurrentViewSet()->getNumItems(), 0);

    for (const auto& e : edits)
    {
        // Delivers what the previous edit left pending before the flag is cleared; otherwise a
        // late mark could be credited to the next edit.
        dispatchMessages();
        project().changed = false;

        e.edit();
        dispatchMessages();
        EXPECT_TRUE (project().changed) << e.what;
    }

    EXPECT_EQ (manager().getNumWorkspaces(), 2);
    EXPECT_EQ (manager().getWorkspace (1)->getName(), "Stage");
}

// Updating the active workspace while none is active stores nothing and changes nothing; nor does a
// row index outside the list.
TEST_F (WindowEditsMarkTheProject, AnUpdateThatStoresNothingIsNoEdit)
{
    {
        // Index 1 is the workspace added last and so the active one. Declining its deletion leaves
        // none active, which is the state this test needs.
        AlertAnswerer cancel ({ "Cancel" });
        manager().deleteWorkspace (1);
        EXPECT_TRUE (cancel.awaitAnswers());
    }

    ASSERT_EQ (manager().getActiveWorkspace(), nullptr);
    dispatchMessages();
    forgetEdits();

    invoke (WorkspaceManager::CommandIDs::updateActiveWorkspace);
    manager().updateWorkspace (manager().getWorkspace (5));
    dispatchMessages();
    EXPECT_FALSE (project().changed);
}
