/*
 * Gives a heading label one fixed look; the text editor colours would matter just if the label
 * were edited, which clicks cannot start here.
 */
#include "ui/controllers/HeadLabelStyle.h"

void styleHeadLabel (juce::Label& label, juce::Rectangle<int> bounds)
{
    label.setFont (juce::Font (17.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label.setBounds (bounds);
}
