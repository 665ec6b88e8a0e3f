/*
 * Paints a row in layers, background first, then selection, then text.
 */
#include "ui/look/PaintListBoxRow.h"

#include "ui/look/ThemeColours.h"

void paintListBoxRow (const juce::String& text, juce::Graphics& g, int width, int height, bool isSelected,
                      juce::Colour backgroundColour, juce::Colour textColour, int indent)
{
    const bool hasBackground = backgroundColour != juce::Colour();

    if (hasBackground)
        g.fillAll (backgroundColour);

    if (isSelected)
    {
        // Alpha 0x80 is about half, so the row's own colour stays visible under the selection.
        g.fillAll (hasBackground ? themeSelection.withAlpha ((juce::uint8) 0x80) : themeSelection);
        textColour = juce::Colours::black;
    }
    else if (textColour == juce::Colour())
    {
        textColour = themeText;
    }

    g.setColour (textColour);
    g.setFont (15.0f);
    // Width 200 with indent 10 leaves 187 for the text, ending 3 pixels before the edge.
    g.drawFittedText (text, indent, 0, width - indent - 3, height, juce::Justification::centredLeft, 1, 0.8f);
}
