#pragma once

#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "cues/CueListManager.h"
#include "ui/panels/DockablePanelComponent.h"

namespace workspacetest
{
    /** The main component of an unchanged empty project, answering the program's commands through a command
        manager of its own as the main window does. */
    struct WorkspaceFixture  : public velmora::test::ProjectFixture
    {
        WorkspaceFixture()
        {
            commandManager = &commands;
            main = std::make_unique<UiComponent> (dataModule);
            commands.registerAllCommandsForTarget (main.get());
            commands.setFirstCommandTarget (main.get());

            // What building the windows announced is no edit: the main window resets the project
            // after building them, which would also renumber the first view set here.
            velmora::test::dispatchMessages();
            forgetEdits();
        }

        /** Clears the project's mark after the check that an announced edit starts has run: left
            pending, that check would mark the project again whenever a busy machine lets it run. */
        void forgetEdits()
        {
            dataModule->getProjectManager().hasUnsavedChanges();
            project().changed = false;
        }

        ~WorkspaceFixture() override
        {
            main.reset();
            commands.setFirstCommandTarget (nullptr);
            commandManager = nullptr;
        }

        WorkspaceManager& manager()          { return main->getWorkspaceManager(); }
        VMPanelManager& panels()             { return main->getPanelManager(); }
        DockablePanelComponent& panel (int id)  { return *panels().getSidePanel (id); }
        CueListManager& cues()               { return dataModule->getCueListManager(); }

        bool invoke (juce::CommandID id)     { return commands.invokeDirectly (id, false); }

        /** The stored entry of one panel in a workspace's layout. */
        static juce::ValueTree entryOf (const Workspace& workspace, int panelId)
        {
            for (const auto& entry : workspace.getDockLayout())
                if ((int) entry["ID"] == panelId)
                    return entry;

            return {};
        }

        static juce::Array<int> panelOrder (const DockAreaComponent& area)
        {
            juce::Array<int> ids;

            for (auto* p : area.getPanels())
                ids.add (p->getPanelId());

            return ids;
        }

        juce::ApplicationCommandManager commands;
        std::unique_ptr<UiComponent> main;
    };
}
