/*
 * A text tree that reports double clicks to its owner. An item finds its view through
 * getOwnerView() and hands its ValueTree to the view's callback.
 */
#include "ui/look/SimpleTreeView.h"

#include "ui/look/ThemeColours.h"

SimpleTreeView::SimpleTreeViewItem::SimpleTreeViewItem (const juce::String& text, bool hasSubItemsToShow,
                                                        const juce::ValueTree& tree)
    : itemText (text), hasSubItems (hasSubItemsToShow), itemTree (tree)
{
}

bool SimpleTreeView::SimpleTreeViewItem::mightContainSubItems()
{
    return hasSubItems;
}

void SimpleTreeView::SimpleTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (themeText);
    g.drawText (itemText, 0, 0, width - 5, height, juce::Justification::centredLeft, true);
}

void SimpleTreeView::SimpleTreeViewItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    // The base class opens or closes the item first, so the callback sees the new state.
    juce::TreeViewItem::itemDoubleClicked (e);

    // The cast gives null for an item that is in no tree or in another kind of tree, and nothing
    // is reported.
    if (auto* view = dynamic_cast<SimpleTreeView*> (getOwnerView()))
        if (view->onItemDoubleClicked != nullptr)
            view->onItemDoubleClicked (itemTree, hasSubItems);
}

//==============================================================================
SimpleTreeView::SimpleTreeView (const juce::String& componentName)
    : juce::TreeView (componentName)
{
}

SimpleTreeView::~SimpleTreeView()
{
    // The framework's tree must let go of the root before the root is deleted.
    juce::TreeView::setRootItem (nullptr);
}

void SimpleTreeView::setRootItem (std::unique_ptr<juce::TreeViewItem> newRoot)
{
    // The order matters: the base switches to the new root while the old one still exists, and the
    // move then deletes the old one.
    juce::TreeView::setRootItem (newRoot.get());
    rootItem = std::move (newRoot);
}
