#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A text button painted flat: one fill with a thin black outline, a little brighter under the mouse
    and brighter still while pressed, and an optional short second text in its bottom-right corner.

    Only a release of the left mouse button clicks it, so that a right click can open a menu instead.
    Its colours are the text button's (buttonColourId, buttonOnColourId and the text colours).
*/
class FlatButton  : public juce::TextButton
{
public:
    /** The text is set only when it is not empty. */
    FlatButton (const juce::String& componentName, const juce::String& buttonText, const juce::String& tooltip);
    ~FlatButton() override;

    /** The fill for a base colour: under the mouse each of red, green and blue moves toward 255, more
        so while pressed; a pressed button without the mouse over it keeps its colour. */
    static juce::Colour getFillColour (juce::Colour base, bool highlighted, bool down) noexcept;

    /** The height of the corner text's font for a button of that height. */
    static float getCornerFontHeight (int buttonHeight) noexcept;

    void mouseUp (const juce::MouseEvent&) override;

    /** A short text drawn small in the bottom-right corner, e.g. a number; none when empty. */
    juce::String cornerText;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatButton)
};
