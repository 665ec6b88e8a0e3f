#include "ui/look/MakeToolWindow.h"

#include "ui/look/ToolWindowHider.h"

void makeToolWindow (juce::Component& component)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    auto& window = peer->getComponent();

    // On X11 this recreates the native window with the window manager's "above" state.
    window.setAlwaysOnTop (true);
    ToolWindowHider::getInstance()->addWindow (window);
}
