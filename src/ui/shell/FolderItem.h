#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A named folder of a FolderTree, holding content items and further folders.

    Folders are opened and closed by a click on their triangle, renamed and deleted from their popup
    menu, and take the tree's selected entries when something is dropped on them. A folder and all
    below it can be written into a ValueTree and rebuilt from one; content items are found again by
    their unique names.
*/
class FolderItem  : public juce::TreeViewItem
{
public:
    explicit FolderItem (const juce::String& folderName);
    ~FolderItem() override;

    bool mightContainSubItems() override;

    /** The name, a "-" and idInt, which keeps folders of equal names apart. */
    juce::String getUniqueName() const override;

    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

    /** Appends a new folder of this folder's kind and returns it. */
    virtual FolderItem* addSubFolder (const juce::String& subFolderName);

    /** Asks the owning tree to delete this folder, with confirmation. */
    virtual void deleteFolder();

    /** Moves the items into this folder at the insert index, in the list's order (an index outside
        the sub-items appends). An item whose direct parent is in the list moves with it; one whose
        parent is not is taken out of that parent, even when a folder further up moves. The owning
        FolderTree hears of every item moved. */
    virtual void moveItems (const juce::Array<juce::TreeViewItem*>& items, int insertIndex);

    /** Writes this folder and everything below it into the tree. */
    void writeToTree (juce::ValueTree& tree) const;

    /** Rebuilds this folder's sub-folders from the tree and moves the content items it names, found
        below lookupRoot, into place. Folders nested deeper than maxReadDepth are not read: what they
        name stays where it is. */
    void readFromTree (const juce::ValueTree& tree, juce::TreeViewItem* lookupRoot);

    /** Asks for a new name and takes it, even an empty one, once the answer comes. */
    void renameFolder();

    /** Finds this folder again in its tree by its path: for answers that come later, when the folder
        may be gone (a project loaded meanwhile) and the function then gives null. */
    std::function<FolderItem*()> findAgainLater() const;

    /** The popup menu of the folder, as shown on a click without the left button: a right click, or
        a click of another button with Ctrl held. */
    juce::PopupMenu createPopupMenu() const;

    static constexpr int maxReadDepth = 64;

    juce::String name;
    int idInt;
    bool popupMenuDisabled = false;

private:
    void readFromTree (const juce::ValueTree& tree, juce::TreeViewItem* lookupRoot, int depth);
    bool isInsideOrIs (const juce::TreeViewItem& item) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderItem)
};
