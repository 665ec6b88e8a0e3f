/*
 * Paints a text button as a flat fill with an outline and optional corner text, brightens it by
 * mouse state, and lets only the left button complete a click.
 */
#include "ui/shell/FlatButton.h"

FlatButton::FlatButton (const juce::String& componentName, const juce::String& buttonText, const juce::String& tooltip)
    : juce::TextButton (componentName, tooltip)
{
    // A JUCE button starts with its name as its text, so an empty buttonText leaves the component
    // name showing.
    if (buttonText.isNotEmpty())
        setButtonText (buttonText);
}

FlatButton::~FlatButton() = default;

juce::Colour FlatButton::getFillColour (juce::Colour base, bool highlighted, bool down) noexcept
{
    if (! highlighted)
        return base;

    // The distance to 255 is divided by 1.03 or 1.2, and the cast cuts off the fraction: a value
    // of 100 becomes 104 under the mouse and 125 while pressed.
    const auto k = down ? 1.0 / 1.2 : 1.0 / 1.03;
    const auto brighten = [k] (juce::uint8 value) { return (juce::uint8) (255.0 - (255 - value) * k); };

    return juce::Colour (brighten (base.getRed()), brighten (base.getGreen()), brighten (base.getBlue()), base.getAlpha());
}

float FlatButton::getCornerFontHeight (int buttonHeight) noexcept
{
    // A third of the height in whole numbers, so 20 gives 6; heights below 3 would give 0 and get
    // 0.1 instead.
    return buttonHeight < 3 ? 0.1f : (float) juce::jmin (10000, buttonHeight / 3);
}

void FlatButton::mouseUp (const juce::MouseEvent& e)
{
    // On a mouse-up the modifiers still include the button being released.
    if (e.mods.isLeftButtonDown())
        juce::TextButton::mouseUp (e);
}

void FlatButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto base = findColour (getToggleState() ? buttonOnColourId : buttonColourId);

    g.fillAll (getFillColour (base, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds(), 1);

    getLookAndFeel().drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (cornerText.isNotEmpty())
    {
        g.setFont (getCornerFontHeight (getHeight()));
        // The trim keeps the text clear of the outline.
        g.drawText (cornerText, getLocalBounds().withTrimmedRight (3).withTrimmedBottom (1),
                    juce::Justification::bottomRight, true);
    }
}
