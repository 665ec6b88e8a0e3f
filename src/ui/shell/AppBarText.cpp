#include "ui/shell/AppBarText.h"

float AppBarText::heightToFit (const juce::String& text, const juce::Font& font, float preferredHeight, float width)
{
    const auto wide = font.withHeight (preferredHeight).getStringWidthFloat (text);

    if (wide <= width || wide <= 0.0f)
        return preferredHeight;

    // Text width grows with the height; the floor keeps a rounding from overshooting by a pixel.
    return juce::jmax (minimumHeight, std::floor (preferredHeight * width / wide * 10.0f) / 10.0f);
}

void AppBarText::fit (juce::Label& label, float preferredHeight)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto tallest = juce::jmax (minimumHeight, juce::jmin (preferredHeight, (float) area.getHeight()));
    const auto height = heightToFit (label.getText(), label.getFont(), tallest, (float) area.getWidth());

    if (label.getFont().getHeight() != height)
        label.setFont (label.getFont().withHeight (height));
}
