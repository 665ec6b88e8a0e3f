// The framework's window system, with its X connection, is only declared with Xlib's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xatom.h>

#include "ui/look/XEventQueueWaker.h"

namespace juce
{
    // The framework's own hidden window, which its connection made: events sent to it come back there.
    extern ::Window juce_messageWindowHandle;
}

namespace
{
    // Short enough that a waiting click is not felt; the look itself costs no request.
    constexpr int checkIntervalMs = 10;
}

XEventQueueWaker::XEventQueueWaker()
{
    startTimer (checkIntervalMs);
}

XEventQueueWaker::~XEventQueueWaker()
{
    stopTimer();
}

void XEventQueueWaker::timerCallback()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || juce::juce_messageWindowHandle == 0)
        return;

    auto* display = windowSystem->getDisplay();

    if (display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (XQLength (display) == 0)
        return;

    // Sent with no event mask, the event goes to the window's maker: the framework's own connection.
    XEvent wakeUp {};
    wakeUp.xclient.type = ClientMessage;
    wakeUp.xclient.window = juce::juce_messageWindowHandle;
    wakeUp.xclient.message_type = XA_STRING;
    wakeUp.xclient.format = 32;
    XSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wakeUp);
    XFlush (display);
}
