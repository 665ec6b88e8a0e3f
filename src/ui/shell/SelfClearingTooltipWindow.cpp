/*
 * Remembers where the tip was last on screen and repaints the program's windows under that area
 * once the tip has left it. Four component callbacks feed the one method, repaintAreaLeft.
 */
#include "ui/shell/SelfClearingTooltipWindow.h"

SelfClearingTooltipWindow::SelfClearingTooltipWindow (juce::Component* parentComponent, int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (parentComponent, millisecondsBeforeTipAppears)
{
}

SelfClearingTooltipWindow::~SelfClearingTooltipWindow()
{
    // The framework's destructor hides the tip too, but by then this class can no longer react.
    hideTip();
}

void SelfClearingTooltipWindow::moved()                    { repaintAreaLeft(); }
void SelfClearingTooltipWindow::resized()                  { repaintAreaLeft(); }
void SelfClearingTooltipWindow::visibilityChanged()        { repaintAreaLeft(); }
void SelfClearingTooltipWindow::parentHierarchyChanged()   { repaintAreaLeft(); }

void SelfClearingTooltipWindow::repaintAreaLeft()
{
    // A tip inside a parent component counts as empty, so nothing is repainted for it.
    const auto area = isOnDesktop() && isVisible() ? getScreenBounds() : juce::Rectangle<int>();
    // The new area is stored before the early return, so the next callback compares with the
    // current place.
    const auto left = std::exchange (shownArea, area);

    if (left.isEmpty() || left == area)
        return;

    auto& desktop = juce::Desktop::getInstance();

    // The area is in screen coordinates, so each window gets it in its own.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != this && window->isShowing())
            window->repaint (window->getLocalArea (nullptr, left));
}
