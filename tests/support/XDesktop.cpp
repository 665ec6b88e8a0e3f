/*
 * Works an X display as a user does: it finds windows by walking the window tree, reads their
 * bounds, stacking and window manager properties, and sends pointer and key events through the
 * XTest extension. All of it goes over the connection that open() makes, so open() has to succeed
 * first. The pointer's last position and the buttons held down are remembered here: movements
 * start from the one, and the destructor releases the other. Requests can wait in the connection's
 * buffer, so gestures end with sync(), which returns once the server has handled them.
 */
#include "support/XDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace velmora::test
{

namespace
{
    Display* asDisplay (void* display)     { return static_cast<Display*> (display); }

    /** The children of a window, bottom to top. */
    std::vector<::Window> childrenOf (Display* display, ::Window window)
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<::Window> result;

        // A window that went and a window without children both give an empty list. The array
        // belongs to Xlib, so it is copied and freed.
        if (XQueryTree (display, window, &rootReturn, &parent, &children, &count) != 0 && children != nullptr)
        {
            result.assign (children, children + count);
            XFree (children);
        }

        return result;
    }

    /** The window's parent; 0 when the window went. */
    ::Window parentOf (Display* display, ::Window window)
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // The root window has no parent, so 0 comes back for it as well.
        if (XQueryTree (display, window, &rootReturn, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        return parent;
    }

    /** The window's title: its _NET_WM_NAME, or its WM_NAME (which the framework writes in UTF-8). */
    juce::String titleOf (Display* display, ::Window window)
    {
        for (auto* name : { "_NET_WM_NAME", "WM_NAME" })
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;

            // The length counts 32-bit units, so up to 4096 bytes of title are read. A missing or
            // empty _NET_WM_NAME leads on to WM_NAME.
            if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1024, False, AnyPropertyType,
                                    &type, &format, &count, &left, &data) != Success || data == nullptr)
                continue;

            const auto title = format == 8 ? juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count) : juce::String();
            XFree (data);

            if (title.isNotEmpty())
                return title;
        }

        return {};
    }

    /** Windows come and go while the kit looks at them: a window that went between two requests about it
        reads as not there (every query about it fails) rather than ending the test. */
    int ignoreWindowsThatWent (Display*, XErrorEvent* error)
    {
        // Returning from the handler lets the failed call report its failure to its caller; Xlib's
        // default handler would end the process. BadMatch also comes from giving the focus to a
        // window that is not viewable.
        jassert (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch);
        juce::ignoreUnused (error);
        return 0;
    }

    void pause (int ms)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    }
}

XDesktop::~XDesktop()
{
    if (display == nullptr)
        return;

    // Bit n stands for button n: with buttons 1 and 3 held the mask is 2 + 8 = 10. The releases go
    // over the connection, so they come before it closes.
    for (int button = 1; button <= 3; ++button)
        if ((pressedButtons & (1 << button)) != 0)
            release (button);

    closeOtherProgramWindow();
    XCloseDisplay (asDisplay (display));
}

bool XDesktop::open (const juce::String& displayName)
{
    jassert (display == nullptr);
    auto* opened = XOpenDisplay (displayName.toRawUTF8());

    if (opened == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    // The member display is set only after this check, so after a failed open() the destructor has
    // nothing to close and open() can be called again.
    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (opened);
        return false;
    }

    display = opened;
    root = DefaultRootWindow (opened);
    // Xlib keeps one error handler for the whole process, so errors on its other X connections
    // arrive there too.
    XSetErrorHandler (ignoreWindowsThatWent);

    ::Window rootReturn = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // The first glide starts from where the pointer really is.
    XQueryPointer (opened, root, &rootReturn, &child, &x, &y, &wx, &wy, &mask);
    pointer = { x, y };
    return true;
}

//==============================================================================
XDesktop::Window XDesktop::findWindow (const std::function<bool (Window)>& matches)
{
    auto* d = asDisplay (display);
    std::vector<::Window> toVisit { root };

    // Top-down, so that a window manager's frame leads to the program's window inside it.
    while (! toVisit.empty())
    {
        const auto window = toVisit.back();
        toVisit.pop_back();

        // All children of a window are tested, bottom to top, before any grandchild, so the lower
        // of two matching siblings wins. The child pushed last, the topmost, is searched next. The
        // root itself is never offered to the predicate.
        for (auto child : childrenOf (d, window))
        {
            if (isViewable (child) && matches (child))
                return child;

            toVisit.push_back (child);
        }
    }

    return 0;
}

XDesktop::Window XDesktop::findWindow (const juce::String& title)
{
    return findWindow ([this, title] (Window window) { return titleOf (asDisplay (display), window) == title; });
}

XDesktop::Window XDesktop::findWindow (juce::Rectangle<int> screenBounds)
{
    return findWindow ([this, screenBounds] (Window window)
    {
        // Asking for a title passes over untitled windows of the same bounds, such as a plain
        // child that fills its parent.
        return getScreenBounds (window) == screenBounds && titleOf (asDisplay (display), window).isNotEmpty();
    });
}

XDesktop::Window XDesktop::findInnermostWindow (juce::Rectangle<int> screenBounds)
{
    const auto covers = [this, screenBounds] (Window window) { return isViewable (window) && getScreenBounds (window) == screenBounds; };
    auto found = findWindow (covers);

    // Goes down while some child has the same bounds as well: of three nested windows that all
    // cover the area, the third is returned. With no match at all the loop does not run and the
    // result is 0.
    for (auto inner = found; inner != 0;)
    {
        found = inner;
        const auto children = childrenOf (asDisplay (display), found);
        const auto match = std::find_if (children.begin(), children.end(), covers);
        inner = match != children.end() ? *match : 0;
    }

    return found;
}

bool XDesktop::isViewable (Window window)
{
    XWindowAttributes attributes;
    // IsViewable needs the window and all its ancestors to be mapped, so a mapped window inside an
    // unmapped frame reads as not viewable.
    return XGetWindowAttributes (asDisplay (display), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

juce::Rectangle<int> XDesktop::getScreenBounds (Window window)
{
    auto* d = asDisplay (display);
    XWindowAttributes attributes;

    if (XGetWindowAttributes (d, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    ::Window child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to the root instead.
    XTranslateCoordinates (d, window, root, 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

juce::Rectangle<int> XDesktop::getFrameBounds (Window window)
{
    auto* d = asDisplay (display);
    XWindowAttributes attributes;
    const auto frame = topLevelOf (window);

    if (frame == 0 || XGetWindowAttributes (d, frame, &attributes) == 0)
        return {};

    // The frame's parent is the root, so its position is already a screen position, measured at
    // the border's outer corner. The size leaves the border out: a width of 300 with a border of 2
    // covers 304 pixels.
    const auto border = attributes.border_width;
    return { attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border };
}

juce::Rectangle<int> XDesktop::getWorkArea()
{
    auto* d = asDisplay (display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    juce::Rectangle<int> area;

    // The property holds x, y, width and height for each desktop in turn; a length of 4 reads the
    // first desktop's. Without a usable value the whole screen counts as the work area.
    if (XGetWindowProperty (d, root, XInternAtom (d, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                            &type, &format, &count, &left, &data) == Success && data != nullptr)
    {
        // Format 32 arrives as longs.
        if (format == 32 && count == 4)
        {
            const auto* values = reinterpret_cast<const long*> (data);
            area = { (int) values[0], (int) values[1], (int) values[2], (int) values[3] };
        }

        XFree (data);
    }

    return area.isEmpty() ? getScreenBounds (root) : area;
}

XDesktop::Window XDesktop::topLevelOf (Window window)
{
    auto* d = asDisplay (display);

    for (;;)
    {
        const auto parent = parentOf (d, window);

        // The window went while its ancestors were followed, or the root itself was passed in.
        if (parent == 0)
            return 0;

        if (parent == root)
            return window;

        window = parent;
    }
}

bool XDesktop::isAbove (Window upper, Window lower)
{
    const auto stack = childrenOf (asDisplay (display), root);
    const auto upperAt = std::find (stack.begin(), stack.end(), topLevelOf (upper));
    const auto lowerAt = std::find (stack.begin(), stack.end(), topLevelOf (lower));
    // The root's children come bottom to top, so the later position is the higher window.
    // Top-level windows are compared because framed windows are not siblings. Two windows in the
    // same frame give false both ways, as does a window that went.
    return upperAt != stack.end() && lowerAt != stack.end() && upperAt > lowerAt;
}

juce::StringArray XDesktop::getWindowManagerState (Window window)
{
    auto* d = asDisplay (display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    juce::StringArray names;

    if (XGetWindowProperty (d, window, XInternAtom (d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                            &type, &format, &count, &left, &data) == Success && data != nullptr)
    {
        // Xlib hands format 32 items over as longs, which is also what an Atom is, so the data can
        // be read as an array of atoms.
        const auto* atoms = reinterpret_cast<const Atom*> (data);

        for (unsigned long i = 0; i < count; ++i)
            if (auto* name = XGetAtomName (d, atoms[i]))
            {
                names.add (name);
                XFree (name);
            }

        XFree (data);
    }

    return names;
}

XDesktop::Window XDesktop::getTransientFor (Window window)
{
    ::Window owner = 0;
    return XGetTransientForHint (asDisplay (display), window, &owner) != 0 ? owner : 0;
}

bool XDesktop::waitUntilViewable (Window window, bool viewable)
{
    // A window that went counts as not viewable, so a wait for false ends with success when the
    // window is destroyed.
    for (auto deadline = juce::Time::getMillisecondCounter() + 5000; juce::Time::getMillisecondCounter() < deadline; juce::Thread::sleep (10))
        if (isViewable (window) == viewable)
            return true;

    return false;
}

bool XDesktop::isManagedAsNormal (Window window)
{
    auto* d = asDisplay (display);
    const auto wmState = XInternAtom (d, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    bool normal = false;

    if (XGetWindowProperty (d, window, wmState, 0, 2, False, wmState, &type, &format, &count, &left, &data) == Success
         && data != nullptr)
    {
        // Window managers put WM_STATE on the windows they manage, with the state as its first
        // value. A window not taken yet has no such property and one that is minimised holds
        // IconicState, so both give false.
        normal = format == 32 && count > 0 && reinterpret_cast<const unsigned long*> (data)[0] == NormalState;
        XFree (data);
    }

    return normal;
}

bool XDesktop::minimise (Window window)
{
    auto* d = asDisplay (display);

    // A window manager drops the request for a window it has not taken yet: a window just mapped is
    // minimised once it is managed, as a user's click on its title bar's button comes after it shows.
    for (auto deadline = juce::Time::getMillisecondCounter() + 5000;
         ! isManagedAsNormal (window) && juce::Time::getMillisecondCounter() < deadline;)
        juce::Thread::sleep (10);

    // This only asks the window manager, through a message to the root window, so the result is
    // judged by the window ceasing to be viewable. It is sent even when the wait above ran out.
    XIconifyWindow (d, window, DefaultScreen (d));
    sync();
    return waitUntilViewable (window, false);
}

bool XDesktop::restore (Window window)
{
    auto* d = asDisplay (display);
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom (d, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2;      // from a pager or task bar
    // The event goes to the root window with the masks a window manager listens with; the window
    // to activate is named inside the message. The timestamp and the requester's own window stay
    // 0.
    XSendEvent (d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    sync();
    return waitUntilViewable (window, true);
}

XDesktop::Window XDesktop::getFocus()
{
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (asDisplay (display), &focus, &revertTo);
    // PointerRoot is a special value and no window, so it is turned into the root; no focus at all
    // stays 0.
    return focus == PointerRoot ? root : focus;
}

juce::String XDesktop::describeScreen()
{
    juce::String text;

    // Each shown window is looked at in the search's order, and none is the one sought.
    findWindow ([&] (Window window)
    {
        text << juce::String::toHexString ((juce::int64) window) << ' ' << getScreenBounds (window).toString() << '\n';
        return false;
    });

    return text + "focus " + juce::String::toHexString ((juce::int64) getFocus());
}

juce::String XDesktop::describe (Window window)
{
    auto* d = asDisplay (display);
    juce::String title;

    // Climbs to the nearest titled window, starting with the window itself and stopping short of
    // the root: an untitled child 0x400007 of a window called Editor reads as 0x400007 (in
    // "Editor").
    for (auto holder = window; holder != 0 && holder != root && title.isEmpty(); holder = parentOf (d, holder))
        title = titleOf (d, holder);

    return "0x" + juce::String::toHexString ((juce::int64) window) + (title.isEmpty() ? juce::String() : " (in \"" + title + "\")");
}

void XDesktop::setFocus (Window window)
{
    XSetInputFocus (asDisplay (display), window, RevertToPointerRoot, CurrentTime);
    sync();
}

void XDesktop::openOtherProgramWindow()
{
    auto* d = asDisplay (display);
    jassert (otherWindow == 0);
    otherWindow = XCreateSimpleWindow (d, root, 0, 0, 120, 80, 0, 0, 0);
    XStoreName (d, otherWindow, "Another program");
    XMapRaised (d, otherWindow);
    sync();

    // The server refuses the focus to a window that is not viewable yet, so up to 500 × 10 ms = 5
    // s are allowed for it to show.
    for (int i = 0; i < 500 && ! isViewable (otherWindow); ++i)
        pause (10);

    XSetInputFocus (d, otherWindow, RevertToPointerRoot, CurrentTime);
    sync();
}

void XDesktop::closeOtherProgramWindow()
{
    // Makes a second call harmless, so the destructor can call this whether or not a window is
    // open.
    if (otherWindow == 0)
        return;

    XDestroyWindow (asDisplay (display), otherWindow);
    otherWindow = 0;
    sync();
}

//==============================================================================
void XDesktop::moveTo (juce::Point<int> screenPoint)
{
    // Screen -1 means the one the pointer is on. The flush sends the motion now without waiting
    // for the server to handle it.
    XTestFakeMotionEvent (asDisplay (display), -1, screenPoint.x, screenPoint.y, CurrentTime);
    XFlush (asDisplay (display));
    pointer = screenPoint;
}

void XDesktop::glideTo (juce::Point<int> screenPoint)
{
    constexpr int pixelsPerStep = 6;
    const auto from = pointer;
    // Steps of about 6 pixels, 6 ms apart, make roughly a pixel a millisecond. For 20 pixels to
    // the right, 20 / 6 rounds to 3 steps, at 6, 13 and 20: multiplying before dividing makes the
    // last step land exactly on the target. No distance still sends one motion.
    const auto steps = juce::jmax (1, juce::roundToInt (from.getDistanceFrom (screenPoint) / pixelsPerStep));

    for (int i = 1; i <= steps; ++i)
    {
        moveTo (from + (screenPoint - from) * i / steps);
        pause (pixelsPerStep);
    }
}

void XDesktop::press (int button)
{
    XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, True, CurrentTime);
    XFlush (asDisplay (display));
    pressedButtons |= 1 << button;
}

void XDesktop::release (int button)
{
    XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, False, CurrentTime);
    XFlush (asDisplay (display));
    pressedButtons &= ~(1 << button);
}

void XDesktop::click (juce::Point<int> screenPoint, int button)
{
    glideTo (screenPoint);
    sync();
    // A hand rests a moment on the target before it presses, and a click takes a few tens of ms.
    pause (30);
    press (button);
    pause (60);
    release (button);
    sync();
}

void XDesktop::drag (juce::Point<int> from, juce::Point<int> to)
{
    glideTo (from);
    sync();
    pause (30);
    press();
    // The button is down throughout this glide, so the program sees a drag with many small
    // motions.
    glideTo (to);
    sync();
    pause (60);
    release();
    sync();
}

void XDesktop::quickDrag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    glideTo (from);
    sync();
    pause (30);
    press();

    // The motions follow each other without a pause, unlike a glide's. Over 100 pixels 4 steps go
    // to 25, 50, 75 and 100; steps has to be at least 1, or the pointer never leaves the start.
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    pause (40);
    release();
    sync();
}

//==============================================================================
void XDesktop::typeKeySym (unsigned long keySym, const juce::StringArray& modifiers)
{
    auto* d = asDisplay (display);
    const auto code = XKeysymToKeycode (d, (KeySym) keySym);
    jassert (code != 0);

    // A key whose plain meaning is another character is reached with Shift (capitals, "!").
    juce::StringArray held (modifiers);
    int levels = 0;
    auto* syms = XGetKeyboardMapping (d, code, 1, &levels);

    if (syms != nullptr)
    {
        // The first two entries are the key's plain and shifted meanings. For "A" they are "a" and
        // "A", so Shift is added; for "a" the first one matches and nothing is.
        if (levels > 1 && syms[0] != (KeySym) keySym && syms[1] == (KeySym) keySym)
            held.addIfNotAlreadyThere ("Shift_L");

        XFree (syms);
    }

    for (const auto& name : held)
        XTestFakeKeyEvent (d, XKeysymToKeycode (d, XStringToKeysym (name.toRawUTF8())), True, CurrentTime);

    // Pressed and released in one go: a pause between them that a busy machine stretches past the
    // server's auto-repeat delay would type the key again.
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);

    // The modifiers go up after the key, last pressed first, so that both the key's press and its
    // release happen with them held.
    for (int i = held.size(); --i >= 0;)
        XTestFakeKeyEvent (d, XKeysymToKeycode (d, XStringToKeysym (held[i].toRawUTF8())), False, CurrentTime);

    sync();
    pause (20);
}

void XDesktop::type (const juce::String& text)
{
    // Latin-1 characters are their own key symbols.
    for (const auto character : text)
    {
        // Keys such as Return have key symbols above 0xff and go through typeKey() instead.
        jassert (character < 0x100);
        typeKeySym ((unsigned long) character, {});
    }
}

void XDesktop::typeKey (const juce::String& keyName, const juce::StringArray& modifiers)
{
    // Names are Xlib's, without the XK_ prefix, such as "Return" or "Left".
    const auto keySym = XStringToKeysym (keyName.toRawUTF8());
    jassert (keySym != NoSymbol);
    typeKeySym ((unsigned long) keySym, modifiers);
}

// Nothing records the keys held here, and the destructor releases only pointer buttons, so a call
// with down set needs a matching one without it.
void XDesktop::holdKeys (const juce::StringArray& keyNames, bool down)
{
    auto* d = asDisplay (display);

    for (const auto& name : keyNames)
        XTestFakeKeyEvent (d, XKeysymToKeycode (d, XStringToKeysym (name.toRawUTF8())), down ? True : False, CurrentTime);

    sync();
}

void XDesktop::sync()
{
    // Waits until the server has handled all requests sent so far, and lets their errors reach the
    // handler. It does not wait for other programs to react to the events. False keeps events
    // already queued.
    XSync (asDisplay (display), False);
}

} // namespace velmora::test
