#pragma once

#include "ui/look/IconButton.h"
#include "ui/panels/PropertiesPanelBase.h"
#include "ui/shell/DraggableListBoxItem.h"
#include "ui/shell/LiquidButtonBar.h"
#include "ui/shell/WorkspaceManager.h"

/**
    The content of the "Workspaces" side panel: the workspace manager's workspaces in its order, the
    active one marked and named below the list, and buttons, a row menu and a double click to add,
    update, recall, rename and delete them. It keeps no workspace data: every action goes to the
    manager, and every change message of the manager refreshes it. Message thread only.
*/
class WorkspacePanel  : public PropertiesPanelBase,
                        public juce::ListBoxModel,
                        public juce::ChangeListener,
                        public juce::Button::Listener
{
public:
    WorkspacePanel (DataModule&, WorkspaceManager&);
    ~WorkspacePanel() override;

    /** The row of one workspace; "null" once its workspace is gone. */
    class WorkspaceListItem  : public DraggableListBoxItem
    {
    public:
        juce::String getRowText() override;
        juce::String getDragDescription() override;

        juce::WeakReference<Workspace> workspace;
    };

    /** Row menu items. */
    enum MenuItemIDs
    {
        renameItem = 1,
        deleteItem = 2,
        updateItem = 3
    };

    void paint (juce::Graphics&) override;
    void resized() override;

    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    juce::ListBox& getList() noexcept                       { return list; }
    juce::Label& getActiveLabel() noexcept                  { return activeLabel; }

private:
    int getSelectedRow() const;
    void captureRow (int row);
    void menuItemChosen (int chosen);

    juce::WeakReference<WorkspaceManager> workspaceManager;
    IconButton createButton { "createButton", {} };
    IconButton updateButton { "updateButton", {} };
    IconButton deleteButton { "deleteButton", "Delete the selected workspace" };
    IconButton recallButton { "recallButton", "Recall the selected workspace" };
    IconButton renameButton { "renameButton", "Rename the selected workspace" };
    juce::ListBox list { "workspaceList", this };
    juce::Label activeLabel { "labelActive", "Active: No Workspace" };
    LiquidButtonBar buttonBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspacePanel)
};
