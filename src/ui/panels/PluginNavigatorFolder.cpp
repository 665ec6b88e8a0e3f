#include "ui/panels/PluginNavigatorFolder.h"

#include "app/DataModule.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/shell/UiComponent.h"
#include "ui/views/PatchGridView.h"
#include "ui/panels/PluginNavigatorItem.h"

PluginNavigatorList::PluginNavigatorFolder::PluginNavigatorFolder (const juce::String& folderName)
    : FolderItem (folderName)
{
}

FolderItem* PluginNavigatorList::PluginNavigatorFolder::addSubFolder (const juce::String& subFolderName)
{
    auto* folder = new PluginNavigatorFolder (subFolderName);
    addSubItem (folder);
    return folder;
}

void PluginNavigatorList::PluginNavigatorFolder::moveItems (const juce::Array<juce::TreeViewItem*>& items, int insertIndex)
{
    juce::Array<juce::TreeViewItem*> others;

    for (auto* item : items)
    {
        auto* row = dynamic_cast<PluginNavigatorItem*> (item);

        if (row != nullptr && row->chain != nullptr)
            moveChainInView (row->processor->getDataModule(), *row->chain, insertIndex);
        else if (row == nullptr || ! row->processor->isInChain())   // a chain's plug-ins stay below its row
            others.add (item);
    }

    FolderItem::moveItems (others, insertIndex);
}

void PluginNavigatorList::PluginNavigatorFolder::moveChainInView (DataModule& dataModule, ProcessorChain& chain, int insertIndex)
{
    auto& chainManager = dataModule.getProcessorManager().getChainManager();
    juce::Array<ProcessorChain*> inViewOrder;

    for (auto& processor : chainManager.getChains())
        if (auto* each = dynamic_cast<ProcessorChain*> (processor.get()))
            inViewOrder.add (each);

    std::stable_sort (inViewOrder.begin(), inViewOrder.end(),
                      [] (ProcessorChain* a, ProcessorChain* b) { return a->getViewOrder() < b->getViewOrder(); });

    const auto from = inViewOrder.indexOf (&chain);

    if (from < 0)
        return;

    const auto last = inViewOrder.size() - 1;
    inViewOrder.move (from, insertIndex < 0 ? last : juce::jmin (insertIndex, last));

    for (int i = 0; i < inViewOrder.size(); ++i)
        inViewOrder.getUnchecked (i)->setViewOrder (i);

    // The chain view lays its rows out by the new order, and the project counts it as an edit: a close
    // would otherwise drop the new order without asking.
    chainManager.sendSynchronousChangeMessage();

    // The navigator's own chain rows hear this too and sort the top level by the new order.
    chain.callListeners ([&chain] (vmProcessorListener& l) { l.processorStructureChanged (&chain, 3); });

    if (auto* main = UiComponent::of (dataModule))
        main->getPatchGridView().sortNodesByChainOrder();
}
