#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  A button that shows one of three vector drawings (normal, pressed, toggled on) over a coloured
    background, optionally with a text.

    With a side of 30 pixels or less it is a square, opaque, outlined tile; larger it has rounded
    corners; with drawRound it is a circle. The drawing is a child component that follows the button's state.
*/
class IconButton : public juce::Button
{
public:
    enum ColourIds
    {
        backgroundColourId   = 0x1014011,  // backgroundColourId + 1 is used while toggled on
        backgroundOnColourId = 0x1014012
    };

    IconButton (const juce::String& name, const juce::String& tooltip);
    ~IconButton() override;

    /** Replaces the drawings given as non-null with copies of them; a null one keeps what is there. */
    void setImages (const juce::Drawable* normal, const juce::Drawable* pressed, const juce::Drawable* toggledOn);

    /** The background before the state's shading is applied. */
    virtual juce::Colour getBackgroundColour() const;

    //==============================================================================
    // Set by the owner.
    float minimumCornerSize = 3.0f;
    float imageInset = 0.0f;
    bool drawRound = false;
    bool textBelowImage = false;

    //==============================================================================
    void resized() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void enablementChanged() override;

    /** Shows the drawing that belongs to the new state, dimmed while disabled. */
    void buttonStateChanged() override;

private:
    juce::Drawable* chooseImage() const;
    void drawText (juce::Graphics&, juce::Colour);

    juce::Drawable* currentImage = nullptr;
    std::unique_ptr<juce::Drawable> normalImage, pressedImage, toggledOnImage;
    bool isLarge = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
