#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Hides the program's floating tool windows while another program is in front and shows them again
    when this one comes back, as tool windows do on other desktops.

    X11 has no per-window "hide while the application is inactive", and JUCE reports no change of the
    foreground state on Linux, so the state is polled on the message thread: where the X server has the
    keyboard focus. The framework's own flag can be left wrong when the focus moves quickly, and a
    moment in which no window has the focus (a box closing, the window manager handing the focus on)
    is no change: hiding and showing the windows then would only make them flicker.
*/
class ToolWindowHider : private juce::Timer,
                        private juce::DeletedAtShutdown
{
public:
    /** Starts following the window (a component on the desktop); it is forgotten when deleted. */
    void addWindow (juce::Component& window);

    /** Hides the visible windows when the program goes to the background and shows those it hid when
        the program comes back to the front. Called by the poll; callable directly.
    */
    void setApplicationActive (bool isActive);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ToolWindowHider)

private:
    ToolWindowHider();
    ~ToolWindowHider() override;

    void timerCallback() override;

    static constexpr int pollIntervalMs = 200;

    juce::Array<juce::Component::SafePointer<juce::Component>> windows, hiddenWindows;
    bool wasForeground = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolWindowHider)
};
