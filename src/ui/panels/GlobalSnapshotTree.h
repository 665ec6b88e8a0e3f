#pragma once

#include "processors/GlobalSnapshotFolderStore.h"
#include "processors/GlobalSnapshotListener.h"
#include "ui/cues/GlobalSnapshotDragSource.h"
#include "ui/shell/FolderTree.h"
#include "ui/shell/FolderTreeItem.h"

class DataModule;
class FolderItem;
class GlobalSnapshotFilterDialog;
class GlobalSnapshotList;
class IconButton;

/**
    The project's global snapshots, one row each, which the user sorts into folders. A row shows the
    snapshot's name, whether it is the active one, a green flash when it captures the present state and
    twelve squares of the categories its filter recalls; its buttons open the filter dialog, the MIDI
    trigger editor and a menu. A double click recalls; a drag carries "GlobalSnapshotTreeItem".

    The tree follows the global snapshot list, owns the program's one filter dialog and keeps the
    folders for the project. New snapshots always appear at the end of the top level. Message thread
    only.
*/
class GlobalSnapshotTree  : public FolderTree,
                            public GlobalSnapshotListener,
                            public GlobalSnapshotFolderStore,
                            public juce::Timer
{
public:
    explicit GlobalSnapshotTree (DataModule&);
    ~GlobalSnapshotTree() override;

    /** Appends a folder to the top level; an empty name asks for one. */
    void addFolder (const juce::String& folderName) override;

    /** Deletes every snapshot in the folder and its sub-folders from the list, then the folder. */
    void deleteFolder (FolderItem* folder, bool askFirst) override;

    /** A row the user moved moves its snapshot in the list to its index in its folder. */
    void itemMoved (juce::TreeViewItem* item, int newIndex) override;

    void globalSnapshotRecalled (GlobalSnapshot*, int index) override;
    void globalSnapshotAdded (GlobalSnapshot*) override;
    void globalSnapshotRemoved (GlobalSnapshot*) override;
    void globalSnapshotsChanged() override;
    void globalSnapshotsCleared() override;

    void writeFolders (juce::ValueTree& section) override;
    void readFolders (const juce::ValueTree& section) override;

    FolderItem& getRootFolder() noexcept                        { return *rootFolder; }
    GlobalSnapshotFilterDialog& getFilterDialog() noexcept      { return *filterDialog; }
    GlobalSnapshotList* getList() const noexcept                { return list; }

    /** The snapshot of a row; null for a folder, a row whose snapshot is gone, or null. */
    static GlobalSnapshot* getSnapshotOf (juce::TreeViewItem*);

    /** The row of the snapshot anywhere in the tree, or null. */
    juce::TreeViewItem* findRow (const GlobalSnapshot&) const;

    //==============================================================================
    /** The items of a row's menu. */
    enum RowMenuItem { renameRowItem = 1, copyFilterRowItem, pasteFilterRowItem, updateRowItem, recallRowItem, deleteRowItem };

    /** A row's menu: "Paste Snapshot Filter" only while a copied source lives. */
    juce::PopupMenu createRowMenu() const;

    /** What a chosen item of a row's menu does to the row's snapshot; with the snapshot gone only
        "Copy Snapshot Filter" acts (it empties the source). 0 and unknown items do nothing. */
    void performRowMenuItem (GlobalSnapshot*, int itemId);

    /** Shows the filter dialog on the snapshot (disabled when it is gone) beside the tree. */
    void showFilterDialog (juce::WeakReference<GlobalSnapshot>);

    /** Opens the snapshot's trigger editor in a box of its own pointing at the area. */
    void showTriggerEditor (juce::WeakReference<GlobalSnapshot>, juce::Rectangle<int> screenArea);

    /** The rows' shared source of "Paste Snapshot Filter"; empty when nothing is copied or the
        snapshot is gone. */
    juce::WeakReference<GlobalSnapshot> copiedFilterSource;

    class GlobalSnapshotTreeItem;

    /** A tick of the rows' flash: every flashing row moves on one step, and the tree repaints. */
    void timerCallback() override;

private:
    void startFlashing();

    DataModule& dataModule;
    GlobalSnapshotList* const list;
    std::unique_ptr<FolderItem> rootFolder;
    std::unique_ptr<GlobalSnapshotFilterDialog> filterDialog;
    int repaintCountdown = 0;
    bool restoringFolders = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTree)
};

/** One snapshot's row. It flashes whenever the snapshot captures the present state.

    The flash moves on with the tree's timer, not with paints: on a busy machine paints come late,
    merge or come more often than the ticks, and a row off the screen is not painted at all, yet a
    flash lasts its eight ticks and leaves no colour behind.
*/
class GlobalSnapshotTree::GlobalSnapshotTreeItem  : public FolderTreeItem,
                                                    public GlobalSnapshotDragSource,
                                                    public juce::ChangeListener
{
public:
    GlobalSnapshotTreeItem (GlobalSnapshot&, GlobalSnapshotTree&);
    ~GlobalSnapshotTreeItem() override;

    bool mightContainSubItems() override                      { return false; }

    /** The snapshot's id in decimal; empty once it is gone. */
    juce::String getUniqueName() const override;

    int getItemHeight() const override                        { return rowHeight; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override       {}
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;
    void renameItem() override                                {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** One tick of the tree's timer: a flash under way moves one step towards its end. */
    void advanceFlash() noexcept                              { flash = juce::jmax (0, flash - 1); }

    GlobalSnapshot* getSnapshot() const noexcept              { return snapshot.get(); }
    GlobalSnapshot* getDraggedGlobalSnapshot() const override { return snapshot.get(); }

    static constexpr int rowHeight = 36;
    static constexpr int flashTicks = 8;

    /** The category squares' colours. */
    static constexpr juce::uint32 recalledColour = 0xff99eb3f, notRecalledColour = 0xffff097a, mixedColour = 0xfffca525;

    class GlobalSnapItemContent;

private:
    juce::WeakReference<GlobalSnapshot> snapshot;
    GlobalSnapshotTree& tree;
    int flash = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTreeItem)
};

/** The row's buttons over its right end: filter, MIDI trigger and menu. Clicks elsewhere pass to the
    tree. It keeps the snapshot itself: the menu answers after the row may have gone. */
class GlobalSnapshotTree::GlobalSnapshotTreeItem::GlobalSnapItemContent  : public juce::Component,
                                                                            public juce::Button::Listener
{
public:
    GlobalSnapItemContent (juce::WeakReference<GlobalSnapshot>, GlobalSnapshotTree&);
    ~GlobalSnapItemContent() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    std::unique_ptr<IconButton> filterButton, optionsButton, midiButton;
    juce::WeakReference<GlobalSnapshot> snapshot;
    juce::Component::SafePointer<GlobalSnapshotTree> tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapItemContent)
};
