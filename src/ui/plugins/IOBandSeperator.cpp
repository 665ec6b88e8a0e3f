#include "ui/plugins/IOBandSeperator.h"

namespace
{
    const juce::Rectangle<int> titleBounds (6, 0, 150, 16);

    /** Each colour channel c becomes 255 - (255 - c) / 1.1, alpha unchanged. */
    juce::Colour brightenedByATenth (juce::Colour colour)
    {
        auto lift = [] (juce::uint8 c) { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - c) / 1.1); };
        return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
    }
}

IOBandSeperator::IOBandSeperator()
{
    titleLabel.setFont (juce::Font (13.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setEditable (false, false, false);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    titleLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    titleLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.getProperties().set ("test-id", "labelTitle");
    addAndMakeVisible (titleLabel);

    setSize (600, 16);
}

IOBandSeperator::~IOBandSeperator() = default;

void IOBandSeperator::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (bandColour, 0.0f, 0.0f, brightenedByATenth (bandColour), 0.0f, 48.0f, false));
    g.fillRoundedRectangle (area, 3.0f);

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void IOBandSeperator::resized()
{
    titleLabel.setBounds (titleBounds);
}
