#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Takes a picture of a window's native pixels, as the framework's createSnapshotOfNativeWindow does,
    but only where that is safe: the framework's X11 version reads through a null image when the
    window is not mapped or not wholly on the screen, and crashes.

    So the window must be showing, have a native window that the X server reports viewable, and lie
    inside the root window on every side; anything else gives an invalid image. Message thread only.
*/
class NativeWindowSnapshot
{
public:
    /** The window's current pixels, or an invalid image when they cannot be read safely. */
    static juce::Image capture (juce::Component& window);

    /** Whether the native window of the component may be read now; see the class. */
    static bool canCapture (juce::Component& window);

private:
    NativeWindowSnapshot() = delete;
};
