#include "ui/look/WindowManagerHints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace
{
    /** A property of 32-bit items (Xlib hands them over as longs); empty when the window has none. */
    std::vector<long> readLongs (Display* display, ::Window window, Atom property, Atom type, long maxItems)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        std::vector<long> items;

        if (XGetWindowProperty (display, window, property, 0, maxItems, False, type, &actualType, &format, &count, &left, &data) == Success
            && data != nullptr)
        {
            if (format == 32)
                items.assign (reinterpret_cast<const long*> (data), reinterpret_cast<const long*> (data) + count);

            XFree (data);
        }

        return items;
    }

    ::Window handleOf (juce::ComponentPeer& peer)
    {
        return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    }

    /** A connection of its own, kept for the program's life: the framework's display is not reachable
        from outside it, and X window ids are the server's, so both connections see the same windows.
        It also hears the window manager change the followed windows' states. */
    struct Connection
    {
        Connection()
            : display (XOpenDisplay (nullptr)),
              wmState (display != nullptr ? XInternAtom (display, "WM_STATE", False) : None)
        {
            if (display != nullptr)
                juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });
        }

        ~Connection()
        {
            if (display == nullptr)
                return;

            juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
            XCloseDisplay (display);
        }

        /** Handles what the server sent, here or after another request read it off the socket. */
        void readEvents()
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == PropertyNotify && event.xproperty.atom == wmState)
                    followState (event.xproperty.window);
            }
        }

        /** Events that a request's reply brought along wait in the queue, where the socket no longer
            tells of them. */
        void readEventsSoon()
        {
            if (XQLength (display) > 0)
                juce::MessageManager::callAsync ([this] { readEvents(); });
        }

        void follow (juce::Component& window)
        {
            if (auto* peer = window.getPeer())
            {
                XSelectInput (display, handleOf (*peer), PropertyChangeMask);
                XFlush (display);
            }

            followed.addIfNotAlreadyThere (&window);
        }

        /** A window the window manager minimised stays visible to the framework, which then takes the
            main window's clicks where the window was as clicks on it and drops them. While minimised it
            is hidden for the framework too; unmapping the window the window manager has unmapped already
            tells the window manager nothing, so the user brings it back as any minimised window, and it
            shows again then.
        */
        void followState (::Window handle)
        {
            followed.removeIf ([] (auto& window) { return window == nullptr; });

            for (auto& window : followed)
            {
                auto* peer = window->getPeer();

                if (peer == nullptr || handleOf (*peer) != handle)
                    continue;

                const auto iconic = isIconic (handle);

                if (iconic && window->isVisible())
                {
                    window->getProperties().set (hiddenWhileMinimised, true);
                    window->setVisible (false);
                }
                else if (! iconic && window->getProperties().contains (hiddenWhileMinimised))
                {
                    window->getProperties().remove (hiddenWhileMinimised);

                    if (! window->isVisible())
                        window->setVisible (true);
                }

                return;
            }
        }

        bool isIconic (::Window handle)
        {
            const auto state = readLongs (display, handle, wmState, wmState, 2);
            return ! state.empty() && state.front() == IconicState;
        }

        Display* const display;
        const Atom wmState;
        juce::Array<juce::Component::SafePointer<juce::Component>> followed;
        const juce::Identifier hiddenWhileMinimised { "hiddenWhileMinimised" };
    };

    Connection* getConnection()
    {
        static Connection connection;
        return connection.display != nullptr ? &connection : nullptr;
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
    auto* connection = getConnection();

    if (peer == nullptr || connection == nullptr)
        return;

    // The native window may be new: the framework makes another when some of a window's flags change.
    connection->follow (window);

    auto* display = connection->display;
    const auto handle = handleOf (*peer);
    const auto state = XInternAtom (display, "_NET_WM_STATE", False);
    const auto above = XInternAtom (display, "_NET_WM_STATE_ABOVE", False);
    const auto root = DefaultRootWindow (display);

    // Read at the next mapping by a window manager that did not manage the window yet.
    if (const auto states = readLongs (display, handle, state, XA_ATOM, 64); std::find (states.begin(), states.end(), (long) above) == states.end())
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
    connection->readEventsSoon();
}

std::optional<bool> WindowManagerHints::isFocusInProgram()
{
    auto* connection = getConnection();

    if (connection == nullptr)
        return std::nullopt;

    auto* display = connection->display;
    const juce::ScopeGuard readEventsAfterwards { [connection] { connection->readEventsSoon(); } };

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
            programWindows.push_back (handleOf (*peer));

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
