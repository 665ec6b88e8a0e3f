#include "ui/look/MakeToolWindow.h"

#include "ui/look/ToolWindowHider.h"
#include "ui/look/WindowManagerHints.h"

void makeToolWindow (juce::Component& component)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    auto& window = peer->getComponent();

    // On X11 this recreates the native window with the window manager's "above" state.
    window.setAlwaysOnTop (true);
    WindowManagerHints::keepAboveWhenShown (window);
    ToolWindowHider::getInstance()->addWindow (window);
}
