#include "ui/shell/GridLayout.h"

const juce::String GridLayout::dragDescription ("GridDrag");

GridLayout::GridLayout() = default;
GridLayout::~GridLayout() = default;

void GridLayout::paint (juce::Graphics&)
{
}

void GridLayout::resized()
{
    jassert (cellWidth > 0 && cellHeight > 0);

    if (cellWidth <= 0 || cellHeight <= 0)
        return;

    // Rows first: as many columns as fit, the one-pixel offset on x; columns first: as many rows
    // as fit, the offset on y.
    const auto perLine = fillColumnsFirst ? juce::jmax (1, getHeight() / cellHeight)
                                          : juce::jmax (1, getWidth() / cellWidth);

    for (int n = 0; n < getNumChildComponents(); ++n)
    {
        const auto along = n % perLine, across = n / perLine;

        if (fillColumnsFirst)
            getChildComponent (n)->setBounds (cellWidth * across, cellHeight * along + 1, cellWidth, cellHeight);
        else
            getChildComponent (n)->setBounds (cellWidth * along + 1, cellHeight * across, cellWidth, cellHeight);
    }
}

bool GridLayout::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == dragDescription;
}

void GridLayout::itemDropped (const SourceDetails& details)
{
    auto* source = details.sourceComponent.get();
    const auto oldIndex = getIndexOfChildComponent (source);

    if (oldIndex < 0)
        return;

    const auto targetIndex = getIndexOfChildComponent (getComponentAt (details.localPosition));

    if (targetIndex < 0)
        return;

    // Backward the cell goes before the target, forward after it: either way it ends up at the
    // target's index.
    removeChildComponent (oldIndex);
    addChildComponent (source, targetIndex);

    cellMoved (oldIndex, targetIndex);
    resized();
}

void GridLayout::cellMoved (int, int)
{
}
