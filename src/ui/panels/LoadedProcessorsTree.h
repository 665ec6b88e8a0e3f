#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorAddRemoveListener.h"
#include "processors/VmProcessorBase.h"

class DataModule;

/**
    The project's processors as a tree: every chain at the top level with its plug-ins below it in chain
    order, and plug-ins outside any chain at the top level after the chains.

    It follows the model by itself. The processor manager and the chain manager tell it about processors
    coming and going, and each listed processor tells its item when its plug-ins were added, moved or
    re-ordered. A subclass decides what an item looks like and does (createTreeItem), and lists the
    processors already there once it is built (addProcessorsAlreadyThere). Message thread only.
*/
class LoadedProcessorsTree  : public juce::TreeView,
                              public ProcessorAddRemoveListener
{
public:
    /** One processor's row; the root item has none. It listens to its processor while both exist. */
    class ProcessorTreeViewItem  : public juce::TreeViewItem,
                                   public vmProcessorListener
    {
    public:
        ProcessorTreeViewItem();
        ~ProcessorTreeViewItem() override;

        /** Registers the item with the processor, once. */
        void setProcessor (VmProcessorBase* processor);
        VmProcessorBase* getProcessor() const noexcept         { return processor.get(); }

        bool mightContainSubItems() override                   { return getNumSubItems() > 0; }

        /** Empty: the tree keeps no openness by name. */
        juce::String getUniqueName() const override            { return {}; }

        /** The processor's name, on one line, in the context's colour and font. */
        void paintItem (juce::Graphics&, int width, int height) override;

        void processorChanged (VmProcessorBase*) override {}

        /** Kind 1 moves the items of plug-ins dropped into this chain below it, kind 2 re-sorts this
            chain's plug-ins, kind 3 re-sorts the chains of the whole tree. */
        void processorStructureChanged (VmProcessorBase*, int kind) override;

        /** Ignored: the new name shows at the next repaint. */
        void processorNameChanged (VmProcessorBase*) override {}

    private:
        LoadedProcessorsTree* findTree() const;
        void takeItemsOfPluginsDroppedHere (LoadedProcessorsTree&);
        void sortPluginsInChainOrder();

        juce::WeakReference<VmProcessorBase> processor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorTreeViewItem)
    };

    explicit LoadedProcessorsTree (DataModule&);
    ~LoadedProcessorsTree() override;

    /** Chains and free plug-ins join the top level; a plug-in in a chain joins its chain's item and
        opens it, or gets no item when its chain has none. */
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;

    /** Deletes the processor's item with every item below it. */
    void processorRemoved (VmProcessorBase&) override;

    /** The item of the processor, searched depth first from the top level; null when it has none. */
    ProcessorTreeViewItem* findItemFor (const VmProcessorBase*) const;

    /** Sorts the chains by their view order; everything else follows them. */
    void sortChainsInViewOrder();

    ProcessorTreeViewItem& getRoot() noexcept                  { return rootItem; }

protected:
    /** A new item, not yet attached; the tree gives it its processor. */
    virtual ProcessorTreeViewItem* createTreeItem() = 0;

    /** Lists the chains and plug-ins that exist already, as their additions would have: for the end of
        a subclass's constructor, once createTreeItem can be called. */
    void addProcessorsAlreadyThere();

    DataModule& dataModule;

private:
    ProcessorTreeViewItem rootItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadedProcessorsTree)
};
