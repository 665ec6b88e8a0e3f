#pragma once

#include "ui/panels/PluginNavigatorList.h"
#include "ui/shell/FolderItem.h"

class ProcessorChain;

/**
    A folder of the plug-in navigator. Dropping a chain row moves the chain in the chain view instead of
    in the tree, where chain rows keep the top level; other entries move into the folder. Message thread
    only.
*/
class PluginNavigatorList::PluginNavigatorFolder  : public FolderItem
{
public:
    explicit PluginNavigatorFolder (const juce::String& folderName);

    FolderItem* addSubFolder (const juce::String& subFolderName) override;

    /** Chain rows move their chains to the insert index in the chain view (an index past the last
        chain, or -1, makes it the last); plug-ins inside chains stay in their chains; everything else
        moves into this folder. */
    void moveItems (const juce::Array<juce::TreeViewItem*>& items, int insertIndex) override;

    /** Moves the chain to the position among the chains in view order and numbers every chain's view
        order by its position; then its listeners hear of the new order. */
    static void moveChainInView (DataModule&, ProcessorChain& chain, int insertIndex);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigatorFolder)
};
