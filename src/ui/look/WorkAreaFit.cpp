#include "ui/look/WorkAreaFit.h"

void WorkAreaFit::fitOnScreen (juce::ResizableWindow& window)
{
    if (window.isFullScreen() || window.isMinimised())
        return;

    // A window manager's frame, where the window has one and it is known, is part of what must fit.
    juce::BorderSize<int> frame;

    if (auto* peer = window.getPeer())
        if (const auto frameSize = peer->getFrameSizeIfPresent())
            frame = *frameSize;

    const auto bounds = frame.addedTo (window.getBounds());

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
        if (const auto fitted = bounds.constrainedWithin (display->userArea); fitted != bounds)
            window.setBounds (frame.subtractedFrom (fitted));
}

juce::DialogWindow* WorkAreaFit::launchAsync (juce::DialogWindow::LaunchOptions& options)
{
    auto* window = options.create();
    fitOnScreen (*window);
    window->enterModalState (true, nullptr, true);
    return window;
}
