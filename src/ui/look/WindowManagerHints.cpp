#include "ui/look/WindowManagerHints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    /** A connection of its own, kept for the program's life: the framework's display is not reachable
        from outside it, and X window ids are the server's, so both connections see the same windows. */
    Display* getDisplay()
    {
        struct Connection
        {
            Connection()  : display (XOpenDisplay (nullptr)) {}
            ~Connection() { if (display != nullptr) XCloseDisplay (display); }

            Display* const display;
        };

        static Connection connection;
        return connection.display;
    }

    bool hasAtom (Display* display, ::Window window, Atom property, Atom wanted)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        auto found = false;

        if (XGetWindowProperty (display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &left, &data) == Success
            && data != nullptr)
        {
            const auto* atoms = reinterpret_cast<const Atom*> (data);
            found = std::find (atoms, atoms + count, wanted) != atoms + count;
            XFree (data);
        }

        return found;
    }
}

void WindowManagerHints::keepAboveWhenShown (juce::Component& window)
{
    struct Follower  : public juce::ComponentListener
    {
        void componentVisibilityChanged (juce::Component& component) override
        {
            if (component.isVisible() && component.isAlwaysOnTop())
                keepAbove (component);
        }

        void componentBeingDeleted (juce::Component& component) override
        {
            component.removeComponentListener (this);
        }
    };

    static Follower follower;
    window.removeComponentListener (&follower);
    window.addComponentListener (&follower);

    if (window.isVisible() && window.isAlwaysOnTop())
        keepAbove (window);
}

void WindowManagerHints::keepAbove (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = getDisplay();

    if (peer == nullptr || display == nullptr)
        return;

    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto state = XInternAtom (display, "_NET_WM_STATE", False);
    const auto above = XInternAtom (display, "_NET_WM_STATE_ABOVE", False);
    const auto root = DefaultRootWindow (display);

    // Read at the next mapping by a window manager that did not manage the window yet.
    if (! hasAtom (display, handle, state, above))
        XChangeProperty (display, handle, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*> (&above), 1);

    // A managed window changes its state only on request (the desktop standard's client message).
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = handle;
    request.xclient.message_type = state;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;          // add
    request.xclient.data.l[1] = (long) above;
    request.xclient.data.l[3] = 1;          // from an application
    XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush (display);
}

std::optional<bool> WindowManagerHints::isFocusInProgram()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return std::nullopt;

    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    const auto root = DefaultRootWindow (display);

    if (focus == None || focus == PointerRoot || focus == root)
        return std::nullopt;

    std::vector<::Window> programWindows;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* peer = desktop.getComponent (i)->getPeer())
            programWindows.push_back ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle());

    // The focus may be in a window inside one of them (a plug-in's embedded editor).
    for (auto window = focus; window != 0 && window != root;)
    {
        if (std::find (programWindows.begin(), programWindows.end(), window) != programWindows.end())
            return true;

        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &rootReturn, &parent, &children, &count) == 0)
            break;

        if (children != nullptr)
            XFree (children);

        window = parent;
    }

    return false;
}
