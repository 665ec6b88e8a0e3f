#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Lays its children out as equal cells of a grid, in child order, and lets the user re-order them by
    dragging one cell onto another.

    It is the drag-and-drop container in which the cells start their drags (description "GridDrag",
    the cell itself as source) and the target that takes them. Subclasses create the cells, set the
    cell size and apply each re-order to their own list in cellMoved.
*/
class GridLayout  : public juce::Component,
                    public juce::DragAndDropContainer,
                    public juce::DragAndDropTarget
{
public:
    GridLayout();
    ~GridLayout() override;

    /** The description a cell's drag must carry to be taken. */
    static const juce::String dragDescription;

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Called after each re-order: the cell that was at oldIndex is now at newIndex. */
    virtual void cellMoved (int oldIndex, int newIndex);

    int cellWidth = 100;
    int cellHeight = 100;

    /** False fills row by row, true column by column. */
    int fillColumnsFirst = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridLayout)
};
