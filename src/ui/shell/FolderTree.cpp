/*
 * Searches the folder hierarchy for content items and appends sub-folders, at once or after a name
 * prompt. Both helpers are static and work from the item passed in, so they use no state of a
 * particular tree.
 */
#include "ui/shell/FolderTree.h"

#include "ui/look/AskForName.h"
#include "ui/shell/FolderItem.h"

FolderTree::FolderTree()
    : juce::TreeView (juce::String())
{
    setMultiSelectEnabled (true);
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);   // folders draw their own triangle
    setIndentSize (10);
}

FolderTree::~FolderTree() = default;

void FolderTree::itemMoved (juce::TreeViewItem*, int)
{
}

// Depth first in child order: a folder's content is searched before the siblings after it. Null
// means no match, or a null start.
juce::TreeViewItem* FolderTree::findItemByUniqueName (juce::TreeViewItem* start, const juce::String& uniqueName)
{
    if (start == nullptr)
        return nullptr;

    for (int i = 0; i < start->getNumSubItems(); ++i)
    {
        auto* item = start->getSubItem (i);

        if (dynamic_cast<FolderItem*> (item) != nullptr)
        {
            if (auto* found = findItemByUniqueName (item, uniqueName))
                return found;
        }
        else if (item->getUniqueName() == uniqueName)
        {
            return item;
        }
    }

    return nullptr;
}

void FolderTree::addNewFolder (FolderItem* parent, const juce::String& folderName)
{
    jassert (parent != nullptr);

    if (parent == nullptr)
        return;

    if (folderName.isNotEmpty())
    {
        parent->addSubFolder (folderName);
        return;
    }

    // The prompt does not block, so the lambda keeps a finder instead of the parent pointer, which
    // could dangle by then.
    askForNameAsync ("New Folder", "Folder Name:", "New Folder", [findParent = parent->findAgainLater()] (const juce::String& name)
    {
        if (auto* stillThere = findParent(); stillThere != nullptr && name.isNotEmpty())
            stillThere->addSubFolder (name);
    });
}
