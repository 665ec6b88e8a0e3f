/*
 * Tests for an X display by opening a connection and closing it at once. The checks run from
 * cheapest to dearest, and the first that fails supplies the text returned.
 */
#include "app/DisplayConnection.h"

#include <dlfcn.h>

juce::String DisplayConnection::checkAvailable()
{
    auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (display.isEmpty())
        return "no display: DISPLAY is not set. Start Velmora in a desktop session (or under xvfb-run).";

    // libX11 is loaded the way the framework loads it, at run time, so nothing links against it.
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return "no display: libX11.so.6 could not be loaded.";

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

    juce::String problem;

    // Both functions must be found before a connection is tried, so one that opens can also be
    // closed. The null argument makes Xlib use DISPLAY.
    if (openDisplay == nullptr || closeDisplay == nullptr)
        problem = "no display: libX11.so.6 is incomplete.";
    else if (auto* connection = openDisplay (nullptr))
        closeDisplay (connection);
    else
        problem = "no display: cannot open display \"" + display + "\".";

    // Every path after a successful dlopen ends here.
    dlclose (x11);
    return problem;
}
