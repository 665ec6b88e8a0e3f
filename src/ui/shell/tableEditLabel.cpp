/*
 * Sets up a white label edited by double click and hands mouse presses to its parent.
 */
#include "ui/shell/tableEditLabel.h"

tableEditLabel::tableEditLabel()
    : juce::Label ({}, {})
{
    setFont (juce::Font (13.0f));
    // The last argument keeps the typed text when the editor loses focus.
    setEditable (false, true, false);
    setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffffffff));
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff808080));
}

void tableEditLabel::mouseDown (const juce::MouseEvent& event)
{
    // Converted because the parent expects its own coordinates.
    if (auto* parent = getParentComponent())
        parent->mouseDown (event.getEventRelativeTo (parent));
}
