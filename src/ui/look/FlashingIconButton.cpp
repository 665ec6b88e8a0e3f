/*
 * Each timer tick flips a flag and repaints, and the flag picks the plain or the darkened panel
 * background.
 */
#include "ui/look/FlashingIconButton.h"

#include "ui/look/ThemeColours.h"

juce::Colour FlashingIconButton::getBackgroundColour() const
{
    return lit == 0 ? themePanelBackground : themePanelBackground.darker (0.4f);
}

void FlashingIconButton::timerCallback()
{
    lit = lit <= 0 ? 1 : 0;
    repaint();
}
