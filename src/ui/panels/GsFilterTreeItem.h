#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GsFilterTree;

/**
    One row of the category tree: a filter flag (a leaf) or a group of flags. A leaf is red while its
    flag keeps its function out of a recall and green otherwise; a group is green when none of its flags
    is set, orange when some are and red when all are. A left click right of the open/close zone flips
    the leaf's flag, or sets or clears the whole group, as undoable edits of the tree's filter.
*/
class GsFilterTreeItem  : public juce::TreeViewItem
{
public:
    GsFilterTreeItem (const juce::String& text, GsFilterTree& tree, const juce::String& identifier);
    ~GsFilterTreeItem() override;

    bool mightContainSubItems() override                       { return getNumSubItems() > 0; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;

    /** Whether the item stands for a group of flags rather than one flag. */
    bool isGroup() const                                       { return getNumSubItems() > 0; }

    /** The colour of the row for the tree's filter. */
    juce::Colour getStateColour() const;

    const juce::String text;
    const juce::String identifier;

    /** Left of this x a click opens or closes the item. */
    static constexpr int openCloseZone = 19;

    static constexpr juce::uint32 recalledColour = 0xff99eb3f;
    static constexpr juce::uint32 partlyRecalledColour = 0xffffa500;
    static constexpr juce::uint32 notRecalledColour = 0xffff097a;

private:
    GsFilterTree& tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GsFilterTreeItem)
};
