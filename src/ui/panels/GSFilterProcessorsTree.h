#pragma once

#include "processors/GlobalSnapshot.h"
#include "ui/panels/LoadedProcessorsTree.h"

/**
    The processor half of the global snapshot filter editor: each chain and plug-in row shows in green
    whether the edited snapshot recalls that processor, or in pink that its filter leaves it out, and
    marks the processors the snapshot holds nothing of. A click switches a processor, or a chain with
    all its plug-ins, between the two. Without a snapshot the rows are empty. Message thread only.
*/
class GSFilterProcessorsTree  : public LoadedProcessorsTree
{
public:
    class gsTreeItem  : public ProcessorTreeViewItem
    {
    public:
        explicit gsTreeItem (GSFilterProcessorsTree& owner);

        void paintItem (juce::Graphics&, int width, int height) override;

        /** Left button only: up to x 19 opens or closes the item, further right flips the filter state
            (a chain passes its new state on to each of its plug-ins). */
        void itemClicked (const juce::MouseEvent&) override;

        /** Left of this x a click opens or closes the item. */
        static constexpr int openCloseZone = 19;

    private:
        void flipFilterState (GlobalSnapshot&, VmProcessorBase&);

        GSFilterProcessorsTree& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (gsTreeItem)
    };

    explicit GSFilterProcessorsTree (DataModule&);
    ~GSFilterProcessorsTree() override;

    /** Shows the snapshot's filter (nothing for an empty reference) and repaints. */
    void setSnapshot (juce::WeakReference<GlobalSnapshot> snapshot);
    GlobalSnapshot* getSnapshot() const noexcept               { return snapshot.get(); }

    static constexpr juce::uint32 recalledColour = 0xff99eb3f;
    static constexpr juce::uint32 notRecalledColour = 0xffff097a;

protected:
    ProcessorTreeViewItem* createTreeItem() override;

private:
    juce::WeakReference<GlobalSnapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GSFilterProcessorsTree)
};
