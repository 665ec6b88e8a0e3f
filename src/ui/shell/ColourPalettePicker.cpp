/*
 * Builds a grid of colour swatches, listens to each of them, and turns a click into a stored
 * colour followed by a change message for the owner.
 */
#include "ui/shell/ColourPalettePicker.h"

ColourPalettePicker::ColourPickerButton::ColourPickerButton (juce::Colour colourToUse)
    : juce::Button ("pickerButton"), colour (colourToUse)
{
}

void ColourPalettePicker::ColourPickerButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (colour);
}

ColourPalettePicker::ColourPalettePicker()
{
    for (int i = 0; i < numSwatches; ++i)
    {
        auto* swatch = swatches.add (new ColourPickerButton (getSwatchColour (i)));
        addAndMakeVisible (swatch);
        swatch->addListener (this);
    }

    resized();
}

ColourPalettePicker::~ColourPalettePicker()
{
    for (auto* swatch : swatches)
        swatch->removeListener (this);
}

juce::Colour ColourPalettePicker::getSwatchColour (int index)
{
    jassert (juce::isPositiveAndBelow (index, 16));
    // Dividing by 17 keeps both ends off pure red, where the hue circle closes: index 0 gives 1/17
    // (about 0.06), index 15 gives 16/17 (about 0.94).
    return juce::Colour (0xffff0000).withHue ((float) (index + 1) / 17.0f).withSaturation (0.8f);
}

void ColourPalettePicker::resized()
{
    // Cells are whole pixels: a width of 103 gives 25 each and leaves 3 pixels free at the right.
    const auto cellWidth = getWidth() / columns;
    const auto cellHeight = getHeight() / rows;

    for (int i = 0; i < swatches.size(); ++i)
        swatches[i]->setBounds ((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
}

void ColourPalettePicker::buttonClicked (juce::Button* button)
{
    if (auto* swatch = dynamic_cast<ColourPickerButton*> (button))
    {
        selectedColour = swatch->colour;
        sendChangeMessage();
    }
}
