#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps a top-level window that is hidden rather than deleted on the desktop only while it is shown.

    The framework drives a window's repaints from a timer at the display's refresh rate for as long as
    the window has a native peer, shown or not: each hidden window left on the desktop wakes the
    program 60 to 100 times a second for nothing. The window joins the desktop again, where it was,
    when it is shown; it leaves it on the next message after it was hidden, never from inside the
    peer's own callback that hid it. Message thread only.
*/
class DesktopWhileShown  : private juce::ComponentListener,
                           private juce::AsyncUpdater
{
public:
    /** Follows the window, which must outlive this; a window hidden now leaves the desktop soon. */
    explicit DesktopWhileShown (juce::TopLevelWindow& windowToFollow);
    ~DesktopWhileShown() override;

private:
    void componentVisibilityChanged (juce::Component&) override;
    void handleAsyncUpdate() override;

    juce::TopLevelWindow& window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopWhileShown)
};
