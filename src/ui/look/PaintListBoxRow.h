#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints one list-box row in the program's style.

    A transparent-black background or text colour means "none": no fill, or white text. A selected
    row gets the selection colour (see-through over a coloured background) and black text.
*/
void paintListBoxRow (const juce::String& text, juce::Graphics&, int width, int height, bool isSelected,
                      juce::Colour backgroundColour, juce::Colour textColour, int indent);
