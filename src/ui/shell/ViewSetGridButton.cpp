/*
 * Ties a grid cell to a view set's id and turns a mouse drag on it into a JUCE drag-and-drop
 * within the grid. The two static helpers take a plain FlatButton, so the view-set bar gives its
 * own buttons the same look and numbering.
 */
#include "ui/shell/ViewSetGridButton.h"

#include "ui/shell/GridLayout.h"

ViewSetGridButton::ViewSetGridButton (int id)
    : FlatButton ("button", {}, {}),
      viewSetId (id)
{
    setUpAsViewSetButton (*this);
}

void ViewSetGridButton::setUpAsViewSetButton (FlatButton& button)
{
    button.setName ("button");
    button.setTooltip ("Recall View Set, right click for options");
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff379bc0));
}

void ViewSetGridButton::showPosition (FlatButton& button, int index, const juce::String& testIdPrefix)
{
    const auto number = juce::String (index + 1);

    // repaint() only marks the button for painting later, so the new text can be stored after it.
    if (button.cornerText != number)
        button.repaint();

    button.cornerText = number;
    button.getProperties().set ("test-id", testIdPrefix + number);
}

ViewSetGridButton::~ViewSetGridButton() = default;

void ViewSetGridButton::mouseDrag (const juce::MouseEvent& e)
{
    // The base class sees every move, even when no drag starts. Later moves of the same gesture
    // find a drag active and don't start another.
    FlatButton::mouseDrag (e);

    // A click that wobbles a little stays a click.
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    // A transparent pixel as the drag's picture: the cells themselves show where the set goes.
    if (auto* grid = dynamic_cast<GridLayout*> (getParentComponent()); grid != nullptr && ! grid->isDragAndDropActive())
        grid->startDragging (GridLayout::dragDescription, this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true), 1.0), false);
}
