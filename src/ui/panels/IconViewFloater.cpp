/*
 * Fills the background and, on a resize, fits the content below the top edge.
 */
#include "ui/panels/IconViewFloater.h"

void IconViewFloater::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3e3e3e));
}

void IconViewFloater::resized()
{
    if (content != nullptr)
        content->setBounds (0, 12, getWidth(), getHeight() - 12);
}
