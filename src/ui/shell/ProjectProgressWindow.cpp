/*
 * Lays out and paints the busy overlay: children are placed by resized, the dots are drawn by
 * paint, and visibilityChanged ties the bar to the overlay. Text arrives through setMessage alone
 * once the constructor has put in its default.
 */
#include "ui/shell/ProjectProgressWindow.h"

ProjectProgressWindow::ProjectProgressWindow()
{
    setName ("ProjectProgressWindow");
    getProperties().set ("test-id", "ProjectProgressWindow");

    messageLabel.setText ("Please wait", juce::dontSendNotification);
    messageLabel.setFont (juce::Font (22.0f));
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setEditable (false, false, false);
    messageLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    messageLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    messageLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    messageLabel.getProperties().set ("test-id", "ProjectProgressMessage");

    // Added hidden, as the overlay itself starts out; visibilityChanged shows it with the
    // overlay's first setVisible (true).
    addChildComponent (progressBar);
    addAndMakeVisible (messageLabel);
    setSize (400, 100);
}

void ProjectProgressWindow::setMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
}

void ProjectProgressWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3f3f3f));

    const auto w = (double) getWidth();

    // Halves round up, so a 300-pixel overlay has its dots at 120, 140 and 161 (roundToInt would give 160).
    const auto dot = [&g] (juce::uint32 argb, double x)
    {
        g.setColour (juce::Colour (argb));
        g.fillEllipse ((float) std::floor (x + 0.5), 71.0f, 20.0f, 20.0f);
    };

    dot (0xff77ff58, w * 0.465 - 20.0);
    dot (0xff58b2ff, w * 0.5 - 10.0);
    dot (0xffe93e98, w * 0.535);
}

void ProjectProgressWindow::visibilityChanged()
{
    progressBar.setVisible (isVisible());
}

void ProjectProgressWindow::resized()
{
    // The bar and the message follow the height, while the dots stay at y 71. At a height of 120
    // the bar starts at round (55.2) = 55 and ends at 67, just above the dots; a much taller
    // overlay would push it into them.
    progressBar.setBounds (16, juce::roundToInt (getHeight() * 0.46), getWidth() - 32, 12);
    messageLabel.setBounds (16, juce::roundToInt (getHeight() * 0.16), getWidth() - 32, 24);
}
