#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/SnapshotBase.h"
#include "ui/look/IconButton.h"
#include "ui/plugins/PluginEditorBase.h"
#include "ui/shell/DraggableListBoxItem.h"
#include "ui/shell/LiquidButtonBar.h"

#include <functional>

class ProcessorWithSnapshot;
class SnapshotListBase;

/**
    The "Plugin Snapshots" side panel: the snapshot list of the selected plug-in or chain, with buttons
    and menus that create, update, recall, rename and delete snapshots and save or load one as a
    "*.snp2" file. The active snapshot, the one last recalled, updated or created, is named under the
    list and drawn in blue, also after the processor was edited since. A snapshot of another plug-in
    type reads "(incompatible)" in pink. A row can be dragged onto a cue list or onto a plug-in's
    header bar.

    The snapshots belong to the list; the panel only shows them and forwards the user's choices. Its
    questions and file dialogs never wait: the answer acts on the snapshot that was chosen, looked up
    again then, so a list or snapshot that went away in the meantime is left alone.

    Message thread only.
*/
class ProcessorSnapshotComp  : public PluginEditorBase,
                               public juce::Component,
                               public juce::ListBoxModel,
                               public juce::Button::Listener
{
public:
    ProcessorSnapshotComp (PluginWindowManager&, DataModule&);
    ~ProcessorSnapshotComp() override;

    /** A row of the list; drop targets take the dragged row's processor and snapshot from it. */
    class SnapshotListItem  : public DraggableListBoxItem
    {
    public:
        /** The name; "(incompatible)" appended for another plug-in type; "Null" once deleted. */
        juce::String getRowText() override;

        /** "PluginSnapshotListItem". */
        juce::String getDragDescription() override;

        juce::WeakReference<SnapshotBase> snapshot;
        juce::uint32 processorId = 0;
    };

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updateForProcessor() override;
    void updateForNoProcessor() override;
    void attachToProcessor() override;
    void detachFromProcessor() override;
    void processorResolved() override;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    virtual void refreshList();

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

    // The menu entries' results.
    enum MenuResult { renameItem = 1, deleteItem, updateItem, saveItem, loadItem };

    juce::ListBox& getListBox() noexcept        { return listBox; }
    juce::Label& getActiveLabel() noexcept      { return labelActive; }

private:
    SnapshotListBase* getList() const;

    /** The list of the processor with the uid if it is still there. */
    SnapshotListBase* findList (juce::uint32 uid) const;

    /** The first selected row, or -1. */
    int getSelectedRow() const;

    void refresh();

    void createSnapshot();
    void updateSnapshot (int row);
    void renameSnapshot (int row);
    void deleteSnapshot (int row);
    void saveSnapshot (int row);
    void loadSnapshot();
    void showMenu (juce::PopupMenu&, int row);
    void performMenuResult (int result, int row);

    using RowAction = std::function<void (SnapshotListBase&, int index)>;

    /** Calls action with the list and the snapshot's present index, when both are still there. */
    void whenStillThere (juce::uint32 uid, const juce::WeakReference<SnapshotBase>& snapshot, RowAction action) const;

    /** For a dialog's answer: a call that runs an action on the row's snapshot later, when the panel,
        the list and the snapshot are still there (the list may have been re-sorted meanwhile). Null for
        a row outside the list. */
    std::function<void (RowAction)> actOnRowLater (int row);

    ProcessorWithSnapshot* snapshotProcessor = nullptr;

    juce::ListBox listBox { "listBox", this };
    juce::Label labelActive { "labelActive", "Active: No Snapshot" };
    LiquidButtonBar buttonBar;
    IconButton createbutton { "createbutton", "Create a new plugin snapshot" };
    IconButton updateButton { "updateButton", "Update the selected snapshot with the current plugin settings" };
    IconButton recallButton { "recallButton", "Recall the selected snapshot" };
    IconButton renameButton { "renameButton", "Rename the selected snapshot" };
    IconButton deleteButton { "deleteButton", "Delete selected snapshots" };

    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorSnapshotComp)
};
