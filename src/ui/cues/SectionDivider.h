#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A one-pixel line across the middle of the component, horizontal or vertical, between sections of a
    settings column. */
class SectionDivider  : public juce::Component
{
public:
    enum Orientation { vertical = 0, horizontal = 1 };

    explicit SectionDivider (juce::Colour lineColour = juce::Colours::transparentBlack, int lineOrientation = horizontal)
        : colour (lineColour), orientation (lineOrientation)  {}

    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);

        if (orientation == horizontal && getWidth() > 0)
            g.fillRect (juce::Rectangle<float> (0.0f, (float) (getHeight() / 2), (float) getWidth(), 1.0f));
        else if (orientation == vertical && getHeight() > 0)
            g.fillRect (juce::Rectangle<float> ((float) (getWidth() / 2), 0.0f, 1.0f, (float) getHeight()));
    }

private:
    juce::Colour colour;
    int orientation;
};
