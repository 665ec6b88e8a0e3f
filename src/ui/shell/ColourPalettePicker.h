#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Sixteen colour swatches in a 4 x 4 grid to pick a colour from.

    The owner listens for the change message that every click sends (also a second click on the same
    swatch) and reads selectedColour then.
*/
class ColourPalettePicker  : public juce::Component,
                             public juce::ChangeBroadcaster,
                             public juce::Button::Listener
{
public:
    ColourPalettePicker();
    ~ColourPalettePicker() override;

    /** The colour of swatch 0 to 15: evenly spaced hues of a strong, slightly softened colour. */
    static juce::Colour getSwatchColour (int index);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** One swatch: a button that paints nothing but its colour. */
    class ColourPickerButton  : public juce::Button
    {
    public:
        explicit ColourPickerButton (juce::Colour colourToUse);

        juce::Colour colour;

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    juce::Colour selectedColour { 0x00000000 };

    const int columns = 4;
    const int rows = 4;
    const int numSwatches = 16;

private:
    juce::OwnedArray<ColourPickerButton> swatches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPalettePicker)
};
