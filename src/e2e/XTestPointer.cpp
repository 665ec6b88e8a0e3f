/*
 * Makes pointer, button and key events in the X server over a display connection separate from the
 * one that the program's windows use. The constructor keeps that connection only if the server has
 * the XTEST extension, and the methods that use it assert isOpen() first. Moves, buttons and keys
 * may stay in Xlib's buffer until flush(), so a caller that depends on their arrival ends with it.
 * wakeProgram() and hasPlacedProgramWindows() bridge the gap between the two connections, whose
 * requests have no common order.
 */
#include "e2e/XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vadozurev::e2e
{

namespace
{
    Display* asDisplay (void* display)     { return static_cast<Display*> (display); }
}

XTestPointer::XTestPointer()
{
    // The display of the program's own windows: DISPLAY, as the framework reads it.
    auto* opened = XOpenDisplay (nullptr);

    if (opened == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        // Closed here because the member stays null, so the destructor would not do it.
        XCloseDisplay (opened);
        return;
    }

    display = opened;
}

XTestPointer::~XTestPointer()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void XTestPointer::moveTo (juce::Point<float> screenPosition)
{
    jassert (isOpen());
    // The server counts physical pixels: on a single display at the origin with a scale of 2,
    // (100.4, 50) becomes (201, 100) after rounding.
    auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPosition).roundToInt();
    // Screen -1 means the one the pointer is on. The last argument is a delay in milliseconds, and
    // CurrentTime is 0, so there is none.
    XTestFakeMotionEvent (asDisplay (display), -1, physical.x, physical.y, CurrentTime);
}

void XTestPointer::setButton (juce::ModifierKeys::Flags button, bool down)
{
    jassert (isOpen());
    // X numbers the buttons 1 left, 2 middle, 3 right; any flag other than right or middle counts
    // as left.
    const unsigned int number = button == juce::ModifierKeys::rightButtonModifier  ? 3
                              : button == juce::ModifierKeys::middleButtonModifier ? 2
                                                                                   : 1;
    XTestFakeButtonEvent (asDisplay (display), number, down ? True : False, CurrentTime);
}

void XTestPointer::setKeys (juce::ModifierKeys keys, bool down)
{
    jassert (isOpen());
    const std::pair<int, KeySym> keySyms[] = { { juce::ModifierKeys::shiftModifier, XK_Shift_L },
                                               { juce::ModifierKeys::ctrlModifier,  XK_Control_L },
                                               { juce::ModifierKeys::altModifier,   XK_Alt_L } };

    // A key that the keyboard map lacks has key code 0 and is skipped.
    for (auto& [flag, keySym] : keySyms)
        if (keys.testFlags (flag))
            if (auto keyCode = XKeysymToKeycode (asDisplay (display), keySym); keyCode != 0)
                XTestFakeKeyEvent (asDisplay (display), keyCode, down ? True : False, CurrentTime);
}

void XTestPointer::wakeProgram()
{
    jassert (isOpen());

    if (auto* peer = juce::ComponentPeer::getPeer (0))
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) peer->getNativeHandle();
        event.xclient.message_type = XInternAtom (asDisplay (display), "VELMORA_E2E_WAKE", False);
        event.xclient.format = 32;
        // With an empty event mask the server delivers to the client that created the window,
        // whatever events that client selected.
        XSendEvent (asDisplay (display), event.xclient.window, False, NoEventMask, &event);
        XFlush (asDisplay (display));
    }
}

bool XTestPointer::hasPlacedProgramWindows() const
{
    jassert (isOpen());
    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);
    auto& displays = juce::Desktop::getInstance().getDisplays();

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);

        if (peer == nullptr || ! peer->getComponent().isVisible())
            continue;

        int x = 0, y = 0;
        Window child = 0;

        // Asks the server where the window's top left corner is now; a window it cannot translate
        // to this root is left out of the check.
        if (! XTranslateCoordinates (d, (Window) peer->getNativeHandle(), root, 0, 0, &x, &y, &child))
            continue;

        const auto placed = peer->localToGlobal (juce::Point<int>());

        // Compared in physical pixels: at a scale of 2, a window put at (100, 50) must be found at
        // (200, 100). One mismatch settles the answer.
        if (juce::Point<int> (x, y) != displays.logicalToPhysical (placed))
            return false;
    }

    return true;
}

void XTestPointer::flush()
{
    jassert (isOpen());
    // False keeps events already received on this connection instead of discarding them.
    XSync (asDisplay (display), False);
}

} // namespace vadozurev::e2e
