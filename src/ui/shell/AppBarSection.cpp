/*
 * Draws the common look of a titled section, a dark title strip above a framed body, and reports
 * mouse presses to registered listeners.
 */
#include "ui/shell/AppBarSection.h"

AppBarSection::AppBarSection (const juce::String& sectionTitle, const juce::String& tooltip)
    : title (sectionTitle)
{
    setTooltip (tooltip);

    // The test connection knows a section by its title, for example "current-project-section".
    getProperties().set ("test-id", title.toLowerCase().replaceCharacter (' ', '-') + "-section");
}

void AppBarSection::addListener (Listener* l)       { listeners.add (l); }
void AppBarSection::removeListener (Listener* l)    { listeners.remove (l); }

void AppBarSection::mouseDown (const juce::MouseEvent& e)
{
    // The section passes itself along, so one listener can serve several sections and tell them
    // apart.
    listeners.call ([this, &e] (Listener& l) { l.appBarSectionClicked (this, e); });
}

void AppBarSection::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillRect (0, 0, w, titleHeight);

    // The gradient ends at 80% of the height: in a section 40 pixels high it reaches the lighter
    // grey at y = 32 and keeps it below.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff121212), (float) titleHeight,
                                                       juce::Colour (0xff2a2a2a), 0.8f * (float) h));
    g.fillRect (0, titleHeight, w, h - titleHeight);

    g.setColour (juce::Colour (0xffdcdcdc));
    g.setFont (titleFontHeight);
    g.drawText (title, juce::Rectangle<int> (titleIndent, 3, w, 8), juce::Justification::centredLeft, false);

    // Drawn after the body, whose fill would otherwise cover the frame.
    g.setColour (juce::Colours::black);
    g.drawRect (0, titleHeight, w, h - titleHeight, 1);
}
