#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of every content item of a FolderTree. The tree knows content items only by their unique
    name (getUniqueName), which must be unique among the content items of one tree: stored folder
    trees find the items by it.
*/
class FolderTreeItem  : public juce::TreeViewItem
{
public:
    FolderTreeItem();
    ~FolderTreeItem() override;

    /** Lets the user rename the content; empty where the content has no name of its own. */
    virtual void renameItem() = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTreeItem)
};
