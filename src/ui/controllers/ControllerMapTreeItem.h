#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerMapTree;

/**
    One row of the controller map tree: a group, a processor or a parameter ("ControllerMapNode"). A
    parameter row carries the "Map" badge that links the tree's current control to it.
    Message thread only.
*/
class ControllerMapTreeItem  : public juce::TreeViewItem
{
public:
    ControllerMapTreeItem (ControllerMapTree&, const juce::ValueTree& node);

    /** The item of the node with the items of all its children below it. */
    static std::unique_ptr<ControllerMapTreeItem> createFromNode (ControllerMapTree&, const juce::ValueTree& node);

    bool isAssignedToCurrentControl() const;
    bool hasAnyAssignment() const;
    bool isParameter() const;

    const juce::String& getControllableId() const noexcept  { return controllableId; }
    int getParameterId() const noexcept                     { return parameterId; }

    /** The width of the "Map" badge at the row's left. */
    static constexpr int badgeWidth = 56;

    /** The "Transform" box at the right of a row of that size, shown while the current control drives it. */
    static juce::Rectangle<int> getTransformBox (int width, int height);

    /** A press less than this far from the tree's right edge opens the transform of the row's link. */
    static constexpr int transformBoxReach = 96;

    bool mightContainSubItems() override        { return getNumSubItems() > 0; }
    juce::String getUniqueName() const override;
    int getItemHeight() const override          { return 24; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;

private:
    template <typename Predicate>
    bool anySubItem (Predicate&&) const;

    juce::String getName() const;
    void pressBadge (const juce::ModifierKeys&);
    void openTransform();

    ControllerMapTree& tree;
    juce::ValueTree node;
    juce::String controllableId;
    int parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapTreeItem)
};
