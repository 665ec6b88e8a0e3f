/*
 * Mirrors the loaded processors as a tree: chains and plug-ins outside a chain sit at the top
 * level, the plug-ins of a chain below its row. The tree listens to the processor manager and the
 * chain manager to add and remove rows, while each row listens to its own processor and moves or
 * sorts rows when that reports a structure change. A row can outlast its processor and then counts
 * as having none. Processors that exist before the tree get their rows through
 * addProcessorsAlreadyThere.
 */
#include "ui/panels/LoadedProcessorsTree.h"
#include "app/DataModule.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

namespace
{
    // What processorStructureChanged reports.
    constexpr int pluginsDroppedIntoChain = 1;
    // Only the row of the processor that changed acts on this kind; the other two are handled
    // without looking at which processor changed.
    constexpr int pluginsAddedOrMoved = 2;
    constexpr int chainOrderChanged = 3;

    // Gives null for a null processor as well as for one that is no chain, so callers need a
    // single test.
    ProcessorChain* asChain (VmProcessorBase* processor)
    {
        return dynamic_cast<ProcessorChain*> (processor);
    }

    /** The position of the plug-in in the chain's list, or -1. */
    int indexInChain (const ProcessorChain& chain, const VmProcessorBase* plugin)
    {
        const auto& plugins = chain.getProcessors();

        for (int i = 0; i < plugins.size(); ++i)
            if (plugins.getReference (i).get() == plugin)
                return i;

        return -1;
    }

    // Searches depth first. A null processor would match the first row whose own processor is
    // gone, so findItemFor turns null away before it calls this.
    LoadedProcessorsTree::ProcessorTreeViewItem* findItemBelow (juce::TreeViewItem& parent, const VmProcessorBase* processor)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* item = dynamic_cast<LoadedProcessorsTree::ProcessorTreeViewItem*> (parent.getSubItem (i));

            if (item == nullptr)
                continue;

            if (item->getProcessor() == processor)
                return item;

            if (auto* found = findItemBelow (*item, processor))
                return found;
        }

        return nullptr;
    }

    /** Orders items by a key of their processor; items without a processor take missingKey. */
    template <typename KeyOf>
    struct ItemOrder
    {
        int key (juce::TreeViewItem* item) const
        {
            auto* processorItem = dynamic_cast<LoadedProcessorsTree::ProcessorTreeViewItem*> (item);
            auto* processor = processorItem != nullptr ? processorItem->getProcessor() : nullptr;
            return processor != nullptr ? keyOf (*processor) : missingKey;
        }

        // Compares instead of subtracting, because a key can be the largest int and its difference
        // from a negative key would overflow.
        int compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second) const
        {
            const auto a = key (first), b = key (second);
            return a < b ? -1 : (b < a ? 1 : 0);
        }

        KeyOf keyOf;
        int missingKey;
    };

    // The order is a named local because sortSubItems takes its comparator by non-const reference.
    // Items with equal keys have no guaranteed order among themselves.
    template <typename KeyOf>
    void sortSubItemsBy (juce::TreeViewItem& parent, KeyOf keyOf, int missingKey)
    {
        ItemOrder<KeyOf> order { std::move (keyOf), missingKey };
        parent.sortSubItems (order);
    }
}

//==============================================================================
LoadedProcessorsTree::ProcessorTreeViewItem::ProcessorTreeViewItem() = default;

LoadedProcessorsTree::ProcessorTreeViewItem::~ProcessorTreeViewItem()
{
    if (auto* p = processor.get())
        p->removeListener (this);
}

void LoadedProcessorsTree::ProcessorTreeViewItem::setProcessor (VmProcessorBase* newProcessor)
{
    // The old processor is left first, so a row listens to one processor at most. Null leaves the
    // row without any.
    if (auto* old = processor.get())
        old->removeListener (this);

    processor = newProcessor;

    if (newProcessor != nullptr)
        newProcessor->addListener (this);
}

void LoadedProcessorsTree::ProcessorTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (auto* p = processor.get())
        g.drawText (p->getName(), 0, 0, width, height, juce::Justification::centredLeft, true);
}

LoadedProcessorsTree* LoadedProcessorsTree::ProcessorTreeViewItem::findTree() const
{
    // Null while the row is in no view, in which case processorStructureChanged does nothing.
    return dynamic_cast<LoadedProcessorsTree*> (getOwnerView());
}

void LoadedProcessorsTree::ProcessorTreeViewItem::processorStructureChanged (VmProcessorBase* changed, int kind)
{
    auto* tree = findTree();

    if (tree == nullptr)
        return;

    if (kind == chainOrderChanged)
        tree->sortChainsInViewOrder();
    else if (kind == pluginsDroppedIntoChain)
        takeItemsOfPluginsDroppedHere (*tree);
    else if (kind == pluginsAddedOrMoved && changed == processor.get())
        sortPluginsInChainOrder();
}

// Moves the rows of plug-ins that the chain already lists but that still sit elsewhere in the
// tree. Rows are moved, not made anew, so they keep their processor and listener.
void LoadedProcessorsTree::ProcessorTreeViewItem::takeItemsOfPluginsDroppedHere (LoadedProcessorsTree& tree)
{
    auto* chain = asChain (processor.get());

    if (chain == nullptr)
        return;

    // A copy: the chain may change its list while items move.
    const auto plugins = chain->getProcessors();

    for (int i = 0; i < plugins.size(); ++i)
    {
        auto* plugin = plugins.getReference (i).get();

        // The row is already here, at whatever position; this method does not reorder existing
        // rows.
        if (findItemBelow (*this, plugin) != nullptr)
            continue;

        auto* item = tree.findItemFor (plugin);

        if (item == nullptr)
            continue;

        auto* oldParent = item->getParentItem();
        // False keeps the item from being deleted. Nothing owns it until addSubItem on the next
        // line. The old parent is never null, as findItemFor only returns items below the root.
        oldParent->removeSubItem (item->getIndexInParent(), false);
        // The position in the chain is used while it lies within the existing rows, otherwise -1
        // appends. With B dropped into A, B, C and rows A, C, i is 1 of 2 and B goes between them;
        // with only row A, i is 1 of 1 and B goes to the end.
        addSubItem (item, i < getNumSubItems() ? i : -1);
        oldParent->repaintItem();
    }
}

void LoadedProcessorsTree::ProcessorTreeViewItem::sortPluginsInChainOrder()
{
    auto* chain = asChain (processor.get());

    if (chain == nullptr)
        return;

    // A plug-in that is gone or no longer in the chain counts as the first.
    sortSubItemsBy (*this, [chain] (VmProcessorBase& plugin) { return juce::jmax (0, indexInChain (*chain, &plugin)); }, 0);
    // Sorting only reorders the items, so the view has to be told to lay its rows out again.
    treeHasChanged();
}

//==============================================================================
LoadedProcessorsTree::LoadedProcessorsTree (DataModule& dm)
    : dataModule (dm)
{
    setRootItem (&rootItem);
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setIndentSize (10);

    auto& processors = dataModule.getProcessorManager();
    processors.addListener (this);
    processors.getChainManager().addListener (this);
}

LoadedProcessorsTree::~LoadedProcessorsTree()
{
    // Listening ends first, so no manager can call while the rows go. The view then lets go of the
    // root before the rows are deleted, and each row leaves its processor in its destructor.
    auto& processors = dataModule.getProcessorManager();
    processors.getChainManager().removeListener (this);
    processors.removeListener (this);

    setRootItem (nullptr);
    rootItem.clearSubItems();
}

void LoadedProcessorsTree::addProcessorsAlreadyThere()
{
    auto& processors = dataModule.getProcessorManager();

    for (const auto& chain : processors.getChainManager().getChains())
    {
        // A chain gets its row before its plug-ins, because processorAdded looks for that row to
        // put them under. It does not check for rows that exist, so this is meant to run once on
        // an empty tree.
        processorAdded (chain);

        if (auto* c = asChain (chain.get()))
            for (const auto& plugin : c->getProcessors())
                processorAdded (plugin);
    }

    // Plug-ins in a chain were added with it above and would get a second row here.
    for (const auto& plugin : processors.getPlugins())
        if (! plugin->isInChain())
            processorAdded (plugin);

    sortChainsInViewOrder();
}

void LoadedProcessorsTree::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    if (processor == nullptr)
        return;

    // Owns the row until a parent takes it. If no chain row matches in the loop below, the row is
    // deleted on return and the plug-in has none.
    std::unique_ptr<ProcessorTreeViewItem> item (createTreeItem());
    item->setProcessor (processor.get());

    if (! processor->isInChain())
    {
        rootItem.addSubItem (item.release());
        return;
    }

    // The chain's item is found by the chain's id, so this works before the chain lists the plug-in.
    for (int i = 0; i < rootItem.getNumSubItems(); ++i)
    {
        if (auto* chainItem = dynamic_cast<ProcessorTreeViewItem*> (rootItem.getSubItem (i)))
        {
            // Plug-ins outside a chain also sit at the top level, so the id alone is not enough
            // and the row must hold a chain.
            if (auto* chain = chainItem->getProcessor(); chain != nullptr && chain->getUid() == processor->getChainId()
                                                           && asChain (chain) != nullptr)
            {
                chainItem->addSubItem (item.release());
                chainItem->setOpen (true);
                return;
            }
        }
    }
}

void LoadedProcessorsTree::processorRemoved (VmProcessorBase& processor)
{
    // Here removeSubItem deletes the row, its default, and with a chain's row the rows below it go
    // too.
    if (auto* item = findItemFor (&processor))
        item->getParentItem()->removeSubItem (item->getIndexInParent());
}

LoadedProcessorsTree::ProcessorTreeViewItem* LoadedProcessorsTree::findItemFor (const VmProcessorBase* processor) const
{
    return processor != nullptr ? findItemBelow (const_cast<ProcessorTreeViewItem&> (rootItem), processor) : nullptr;
}

void LoadedProcessorsTree::sortChainsInViewOrder()
{
    // Everything that is not a chain (or is gone) comes after every chain.
    constexpr int afterChains = std::numeric_limits<int>::max();

    // Chains with view orders 2 and 0 and a free plug-in come out as 0, 2, plug-in. A chain's own
    // sub-items are not touched.
    sortSubItemsBy (rootItem, [] (VmProcessorBase& p)
    {
        auto* chain = asChain (&p);
        return chain != nullptr ? chain->getViewOrder() : afterChains;
    }, afterChains);

    rootItem.treeHasChanged();
}
