#include "ui/look/WindowManagerHints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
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

    /** The program's window of that native window, or null. */
    juce::Component* findProgramWindow (::Window window)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* peer = desktop.getComponent (i)->getPeer(); peer != nullptr && handleOf (*peer) == window)
                return desktop.getComponent (i);

        return nullptr;
    }

    /** The window's parent, 0 when the server cannot tell. */
    ::Window parentOf (Display* display, ::Window window)
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &rootReturn, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        return parent;
    }

    /** The first of the program's windows, accepted by the test, that is the window, holds it (a
        plug-in's embedded editor) or holds the window that it names as its owner (a dialog a plug-in
        opened on its own connection for its editor); null when there is none. The walk is bounded:
        owners named by other programs may go round in a circle. */
    juce::Component* findProgramWindowHolding (Display* display, ::Window window,
                                               const std::function<bool (juce::Component&)>& accepts = [] (auto&) { return true; })
    {
        constexpr int maxSteps = 256;
        const auto root = DefaultRootWindow (display);

        for (int step = 0; step < maxSteps && window != 0 && window != root; ++step)
        {
            if (auto* programWindow = findProgramWindow (window); programWindow != nullptr && accepts (*programWindow))
                return programWindow;

            if (::Window owner = 0; XGetTransientForHint (display, window, &owner) != 0 && owner != 0 && owner != window)
            {
                window = owner;
                continue;
            }

            window = parentOf (display, window);
        }

        return nullptr;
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
            if (display == nullptr)
                return;

            // Tells of other clients' windows as the window manager takes them (or as they show without one).
            XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
            XFlush (display);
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
                else if (event.type == ReparentNotify)
                    keepDialogAboveWithItsOwner (event.xreparent.window);
                else if (event.type == MapNotify)
                    keepDialogAboveWithItsOwner (event.xmap.window);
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

        /** Adds the states to the window's _NET_WM_STATE or removes them: in the property itself, which a
            window manager reads when it starts managing the window, and by the desktop standard's
            request, by which a managed window changes its state. */
        void changeStates (::Window handle, bool add, std::initializer_list<const char*> names)
        {
            const auto state = XInternAtom (display, "_NET_WM_STATE", False);
            auto states = readLongs (display, handle, state, XA_ATOM, 64);
            XEvent request {};
            request.xclient.type = ClientMessage;
            request.xclient.window = handle;
            request.xclient.message_type = state;
            request.xclient.format = 32;
            request.xclient.data.l[0] = add ? 1 : 0;
            request.xclient.data.l[3] = 1;          // from an application
            int item = 1;
            bool changed = false;

            for (auto* name : names)
            {
                jassert (item <= 2);
                const auto atom = (long) XInternAtom (display, name, False);
                request.xclient.data.l[item++] = atom;
                const auto found = std::find (states.begin(), states.end(), atom);

                if (add && found == states.end())
                    states.push_back (atom);
                else if (! add && found != states.end())
                    states.erase (found);
                else
                    continue;

                changed = true;
            }

            // A managed window's property is the window manager's: left alone unless it lacks the change.
            if (changed)
                XChangeProperty (display, handle, state, XA_ATOM, 32, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (states.data()), (int) states.size());
            XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
            XFlush (display);
            readEventsSoon();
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

        /** A dialog that a plug-in opens on its own connection for its editor in a window kept above
            would open below that window, its middle covered by the editor it belongs to: it is kept
            above as well. */
        void keepDialogAboveWithItsOwner (::Window window)
        {
            ::Window owner = 0;

            if (XGetTransientForHint (display, window, &owner) == 0 || owner == 0 || owner == window
                || findProgramWindow (window) != nullptr)
                return;

            auto* holder = findProgramWindowHolding (display, owner, [] (juce::Component& c) { return c.isAlwaysOnTop(); });

            if (holder == nullptr)
                return;

            // The window manager knows only the program's window, not the plug-in's window inside it that
            // the dialog names: named as the dialog's owner, the program's window takes the dialog with it
            // whenever it is raised or kept above later, as the window manager does for its own dialogs.
            if (auto* peer = holder->getPeer())
                XSetTransientForHint (display, window, handleOf (*peer));

            // Taken into the windows kept above, it goes to the top of them, where a new window belongs.
            changeStates (window, true, { "_NET_WM_STATE_ABOVE" });
            XRaiseWindow (display, window);
            XFlush (display);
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
    connection->changeStates (handleOf (*peer), true, { "_NET_WM_STATE_ABOVE" });
}

void WindowManagerHints::raise (juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return;

    auto* connection = getConnection();

    if (connection == nullptr)
    {
        window.toFront (false);
        return;
    }

    // A window manager hears this as the application's request to restack, not to activate.
    XRaiseWindow (connection->display, handleOf (*peer));
    XFlush (connection->display);
    connection->readEventsSoon();
    peer->handleBroughtToFront();
}

void WindowManagerHints::setMaximised (juce::ResizableWindow& window, bool maximised)
{
    auto* peer = window.getPeer();
    auto* connection = getConnection();

    if (peer == nullptr || connection == nullptr)
        return;

    // The native window for which the window manager was told, which is none once it was told otherwise.
    static const juce::Identifier toldMaximised ("toldWindowManagerMaximised");
    const auto handle = handleOf (*peer);
    auto& properties = window.getProperties();

    if (maximised == ((juce::int64) properties.getWithDefault (toldMaximised, 0) == (juce::int64) handle))
        return;

    if (maximised)
        properties.set (toldMaximised, (juce::int64) handle);
    else
        properties.remove (toldMaximised);

    connection->changeStates (handle, maximised, { "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT" });

    // A window manager puts a window that is no longer maximised where it was when it was maximised,
    // perhaps after the framework's own move: the window goes where the framework has it. It has no
    // frame of the window manager's around it.
    if (! maximised)
    {
        const auto bounds = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds());
        XMoveResizeWindow (connection->display, handle, bounds.getX(), bounds.getY(),
                           (unsigned int) bounds.getWidth(), (unsigned int) bounds.getHeight());
        XFlush (connection->display);
    }
}

void WindowManagerHints::showKeepingPluginDialogFocus (const juce::Array<juce::Component*>& windows)
{
    auto* connection = getConnection();
    ::Window dialog = 0;

    if (connection != nullptr)
    {
        auto* display = connection->display;
        const auto root = DefaultRootWindow (display);
        ::Window focus = 0;
        int revertTo = 0;
        XGetInputFocus (display, &focus, &revertTo);

        // The focused window's top level: the window the window manager has (it carries WM_STATE), or the
        // root's child without one. A plug-in's editor embedded in one of the program's windows is the
        // program's; only a window of its own, which names a program window as its owner, is a dialog.
        for (auto window = focus; window != None && window != PointerRoot && window != root;)
        {
            const auto parent = parentOf (display, window);

            if (parent == 0)
                break;

            if (parent == root || ! readLongs (display, window, connection->wmState, connection->wmState, 2).empty())
            {
                if (findProgramWindow (window) == nullptr && findProgramWindowHolding (display, window) != nullptr)
                    dialog = window;

                break;
            }

            window = parent;
        }
    }

    for (auto* window : windows)
        window->setVisible (true);

    if (dialog == 0)
        return;

    auto* display = connection->display;
    const auto root = DefaultRootWindow (display);

    // The framework's activations of the shown windows have reached the server (it waits for them): a
    // window manager takes this one after them; without one, the focus is simply set back.
    if (readLongs (display, root, XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1).empty())
    {
        XSetInputFocus (display, dialog, RevertToParent, CurrentTime);
    }
    else
    {
        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = dialog;
        request.xclient.message_type = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2;      // as a pager asks: the user's own click chose the dialog
        XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    }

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

    return findProgramWindowHolding (display, focus) != nullptr;
}
