/*
 * Swaps in a lamp's two drawings, freeing the previous pair, and repaints.
 */
#include "ui/panels/DrawableMeter.h"

void DrawableMeter::setImages (std::unique_ptr<juce::Drawable> lit, std::unique_ptr<juce::Drawable> unlit)
{
    litImage = std::move (lit);
    unlitImage = std::move (unlit);
    repaint();
}
