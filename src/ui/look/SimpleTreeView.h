#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  A plain tree of text items, each standing for a juce::ValueTree, that tells its owner about double
    clicks. The view owns its root item; the owner usually hides the root and fills it with items.
*/
class SimpleTreeView : public juce::TreeView
{
public:
    class SimpleTreeViewItem : public juce::TreeViewItem
    {
    public:
        SimpleTreeViewItem (const juce::String& text, bool hasSubItems, const juce::ValueTree& itemTree);

        bool mightContainSubItems() override;
        void paintItem (juce::Graphics&, int width, int height) override;

        /** Opens or closes an item with sub-items, then calls the view's onItemDoubleClicked. */
        void itemDoubleClicked (const juce::MouseEvent&) override;

        const juce::String itemText;
        const bool hasSubItems;
        const juce::ValueTree itemTree;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleTreeViewItem)
    };

    explicit SimpleTreeView (const juce::String& componentName);
    ~SimpleTreeView() override;

    /** Takes ownership of the new root; the one held before is detached and deleted. */
    void setRootItem (std::unique_ptr<juce::TreeViewItem> newRoot);

    /** Called with the item's tree and whether it has sub-items. */
    std::function<void (juce::ValueTree itemTree, bool hasSubItems)> onItemDoubleClicked;

private:
    std::unique_ptr<juce::TreeViewItem> rootItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleTreeView)
};
