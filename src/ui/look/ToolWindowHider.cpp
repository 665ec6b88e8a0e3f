/*
 * Each poll turns a change of focus into one call of setApplicationActive, which hides the visible
 * windows or shows them again. hiddenWindows holds only those hidden here, so a window that was
 * already hidden stays hidden. Both lists hold safe pointers, which become null when a window is
 * deleted.
 */
#include "ui/look/ToolWindowHider.h"

#include "ui/look/WindowManagerHints.h"

JUCE_IMPLEMENT_SINGLETON (ToolWindowHider)

ToolWindowHider::ToolWindowHider() = default;

ToolWindowHider::~ToolWindowHider()
{
    clearSingletonInstance();
}

void ToolWindowHider::addWindow (juce::Component& window)
{
    jassert (window.isOnDesktop());

    windows.addIfNotAlreadyThere (&window);

    if (! isTimerRunning())
        startTimer (pollIntervalMs);
}

void ToolWindowHider::setApplicationActive (bool isActive)
{
    if (isActive)
    {
        juce::Array<juce::Component*> toShow;

        for (auto& window : hiddenWindows)
            if (window != nullptr)
                toShow.add (window);

        hiddenWindows.clear();
        WindowManagerHints::showKeepingPluginDialogFocus (toShow);
        return;
    }

    for (auto& window : windows)
    {
        if (window != nullptr && window->isVisible())
        {
            window->setVisible (false);
            hiddenWindows.addIfNotAlreadyThere (window);
        }
    }
}

void ToolWindowHider::timerCallback()
{
    windows.removeIf ([] (auto& window) { return window == nullptr; });
    hiddenWindows.removeIf ([] (auto& window) { return window == nullptr; });

    if (windows.isEmpty())
    {
        // addWindow starts the timer again with the next window.
        stopTimer();
        return;
    }

    const auto isForeground = WindowManagerHints::isFocusInProgram();

    // No focus gives no value and leaves wasForeground alone: true, none, true hides nothing.
    if (isForeground.has_value() && *isForeground != wasForeground)
    {
        wasForeground = *isForeground;
        setApplicationActive (wasForeground);
    }
}
