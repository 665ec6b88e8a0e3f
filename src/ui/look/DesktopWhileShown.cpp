#include "ui/look/DesktopWhileShown.h"

DesktopWhileShown::DesktopWhileShown (juce::TopLevelWindow& windowToFollow)
    : window (windowToFollow)
{
    window.addComponentListener (this);

    if (! window.isVisible())
        triggerAsyncUpdate();
}

DesktopWhileShown::~DesktopWhileShown()
{
    window.removeComponentListener (this);
}

void DesktopWhileShown::componentVisibilityChanged (juce::Component&)
{
    if (! window.isVisible())
    {
        triggerAsyncUpdate();
        return;
    }

    // At once: whoever shows the window places it and brings it to the front right after.
    cancelPendingUpdate();

    if (! window.isOnDesktop())
        window.addToDesktop();
}

void DesktopWhileShown::handleAsyncUpdate()
{
    if (! window.isVisible() && window.isOnDesktop())
        window.removeFromDesktop();
}
