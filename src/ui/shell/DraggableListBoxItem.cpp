#include "ui/shell/DraggableListBoxItem.h"

#include "ui/look/PaintListBoxRow.h"
#include "ui/look/ThemeColours.h"

DraggableListBoxItem::DraggableListBoxItem() = default;
DraggableListBoxItem::~DraggableListBoxItem() = default;

juce::ListBoxModel* DraggableListBoxItem::getModel() const
{
    return owner != nullptr ? owner->getModel() : nullptr;
}

void DraggableListBoxItem::mouseDown (const juce::MouseEvent& e)
{
    jassert (owner != nullptr);

    // As the list box's own rows: a row that is already selected changes the selection only when
    // released without a drag, so that a selection can be dragged and a Ctrl+click flips once.
    selectOnMouseUp = owner != nullptr && owner->isRowSelected (row);

    if (owner != nullptr && ! selectOnMouseUp)
        owner->selectRowsBasedOnModifierKeys (row, e.mods, false);

    if (auto* model = getModel())
        model->listBoxItemClicked (row, e);
}

void DraggableListBoxItem::mouseUp (const juce::MouseEvent& e)
{
    if (owner != nullptr && selectOnMouseUp && e.mouseWasClicked())
        owner->selectRowsBasedOnModifierKeys (row, e.mods, true);
}

void DraggableListBoxItem::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* model = getModel())
        model->listBoxItemDoubleClicked (row, e);
}

void DraggableListBoxItem::mouseDrag (const juce::MouseEvent&)
{
    if (! isDragAndDropActive())
        startDragging (getDragDescription(), this, juce::ScaledImage (createComponentSnapshot (getLocalBounds())), true);
}

void DraggableListBoxItem::paint (juce::Graphics& g)
{
    const auto background = isWarning ? themeWarningPink
                          : isActive  ? themeHighlightTeal
                                      : juce::Colour (0x00000000);

    paintListBoxRow (getRowText(), g, getWidth(), getHeight(), isSelected, background, juce::Colour (0x00000000), 3);
}
