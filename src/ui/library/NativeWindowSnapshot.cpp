#include "ui/library/NativeWindowSnapshot.h"

#include <X11/Xlib.h>

namespace
{
    /** A connection of its own: the framework's display is not reachable from outside it. X window
        ids are the server's, so both connections see the same windows. */
    struct DisplayConnection
    {
        DisplayConnection()  : display (XOpenDisplay (nullptr)) {}
        ~DisplayConnection() { if (display != nullptr) XCloseDisplay (display); }

        Display* const display;
    };

    bool isViewableAndOnScreen (::Window window)
    {
        DisplayConnection connection;
        auto* display = connection.display;

        if (display == nullptr)
            return false;

        XWindowAttributes attributes {}, rootAttributes {};

        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;

        if (XGetWindowAttributes (display, attributes.root, &rootAttributes) == 0)
            return false;

        int x = 0, y = 0;
        ::Window child = 0;

        if (! XTranslateCoordinates (display, window, attributes.root, 0, 0, &x, &y, &child))
            return false;

        return x >= 0 && y >= 0 && attributes.width > 0 && attributes.height > 0
            && x + attributes.width <= rootAttributes.width
            && y + attributes.height <= rootAttributes.height;
    }
}

bool NativeWindowSnapshot::canCapture (juce::Component& window)
{
    if (! window.isShowing())
        return false;

    auto* peer = window.getPeer();

    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return false;

    // As the framework sees it first, then as the X server does, which is what the read relies on.
    const auto screenArea = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);

    if (! screenArea.contains (peer->getBounds()))
        return false;

    return isViewableAndOnScreen ((::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
}

juce::Image NativeWindowSnapshot::capture (juce::Component& window)
{
    if (! canCapture (window))
        return {};

    auto image = juce::createSnapshotOfNativeWindow (window.getPeer()->getNativeHandle());

    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return {};

    return image;
}
