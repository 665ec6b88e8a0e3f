#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FolderItem;

/**
    A tree view in which the user sorts content items (FolderTreeItem) into nested, named folders
    (FolderItem) and re-orders both by drag and drop.

    Subclasses create, set and own the root folder and say what adding and deleting a folder means.
    Drags start as the framework's tree views start them, so the tree must sit inside a
    DragAndDropContainer.
*/
class FolderTree  : public juce::TreeView
{
public:
    FolderTree();
    ~FolderTree() override;

    /** Subclasses with folders call addNewFolder with their root folder and the name. */
    virtual void addFolder (const juce::String& folderName) = 0;

    /** Deletes the folder's content in the subclass's own way and removes the folder from its
        parent, after asking when told to. */
    virtual void deleteFolder (FolderItem* folder, bool askFirst) = 0;

    /** Called after every item moved by FolderItem::moveItems, with its new index in its folder. */
    virtual void itemMoved (juce::TreeViewItem* item, int newIndex);

    /** The first content item below start whose unique name is the text; folders never match. */
    static juce::TreeViewItem* findItemByUniqueName (juce::TreeViewItem* start, const juce::String& uniqueName);

    /** Appends a sub-folder to the parent; when the name is empty, asks for one first and appends once
        the answer comes, if the parent is still in its tree. An empty answer creates nothing. */
    static void addNewFolder (FolderItem* parent, const juce::String& folderName);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTree)
};
