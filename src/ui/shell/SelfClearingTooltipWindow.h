#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The framework's tooltip window that also repaints this program's own windows wherever a tip was
    shown and no longer is: after it moves to a shorter tip, and after it hides.

    Without a compositor the X server leaves the old tip's pixels on the window below until that window
    paints there again, and asks it to with expose events. The framework moves and removes the tip's
    window inside calls that wait for the server, so those events are read into the client's queue while
    the connection's socket goes quiet, and they are only handled when some other event arrives: with the
    pointer held still, the old tip stayed on screen around the new one. Repainting the area here does
    not depend on those events.
*/
class SelfClearingTooltipWindow  : public juce::TooltipWindow
{
public:
    /** As the framework's tooltip window: a desktop window when the parent is null. */
    explicit SelfClearingTooltipWindow (juce::Component* parentComponent = nullptr, int millisecondsBeforeTipAppears = 700);
    ~SelfClearingTooltipWindow() override;

    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void repaintAreaLeft();

    // Where the tip's own window last showed on screen; empty while it has none.
    juce::Rectangle<int> shownArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelfClearingTooltipWindow)
};
