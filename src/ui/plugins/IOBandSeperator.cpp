/*
 * Paints a rounded, outlined band with a vertical gradient behind a label that sits at a fixed
 * place on its left. The colour is read at each paint, so an owner that changes it on a visible
 * band has to trigger a repaint.
 */
#include "ui/plugins/IOBandSeperator.h"

namespace
{
    /** Each channel moved a tenth of the way towards white; alpha kept. */
    juce::Colour brightened (juce::Colour c)
    {
        // Black's 0 becomes 255 - 255 / 1.1, rounded to 23, while 255 stays 255, so the result
        // fits a byte without clamping.
        auto lift = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - v) / 1.1); };
        return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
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
    titleLabel.getProperties().set ("test-id", titleLabel.getName());
    addAndMakeVisible (titleLabel);
    titleLabel.setBounds (6, 0, 150, 16);

    setSize (600, 16);
}

void IOBandSeperator::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The gradient spans 48 pixels, so a band 16 pixels high shows just its first third.
    g.setGradientFill (juce::ColourGradient (bandColour, 0.0f, 0.0f, brightened (bandColour), 0.0f, 48.0f, false));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
}

void IOBandSeperator::resized()
{
    titleLabel.setBounds (6, 0, 150, 16);
}
