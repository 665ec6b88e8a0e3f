#include "support/FocusKeeper.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace velmora::test
{

namespace
{
    template <typename Reply>
    struct ReplyPtr
    {
        explicit ReplyPtr (Reply* r) : reply (r) {}
        ~ReplyPtr()                                         { std::free (reply); }
        Reply* operator->() const noexcept                  { return reply; }
        explicit operator bool() const noexcept             { return reply != nullptr; }

        Reply* reply;
        JUCE_DECLARE_NON_COPYABLE (ReplyPtr)
    };
}

FocusKeeper::FocusKeeper() : juce::Thread ("FocusKeeper") {}

FocusKeeper::~FocusKeeper()
{
    stop();
}

bool FocusKeeper::start (const juce::String& display)
{
    stop();

    int screenNumber = 0;
    connection = xcb_connect (display.toRawUTF8(), &screenNumber);

    if (xcb_connection_has_error (connection) != 0 || pipe (wakeUp) != 0)
    {
        stop();
        return false;
    }

    auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));

    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next (&screens);

    root = screens.data->root;

    // Created, mapped, unmapped and destroyed top-level windows, and the focus moving to or from the root.
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes (connection, root, XCB_CW_EVENT_MASK, &rootEvents);

    if (ReplyPtr<xcb_query_tree_reply_t> tree { xcb_query_tree_reply (connection, xcb_query_tree (connection, root), nullptr) })
    {
        const auto* children = xcb_query_tree_children (tree.reply);

        for (int i = 0; i < xcb_query_tree_children_length (tree.reply); ++i)
            follow (children[i]);
    }

    keepFocus();
    startThread();
    return true;
}

void FocusKeeper::stop()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        [[maybe_unused]] const auto written = write (wakeUp[1], "x", 1);
        stopThread (-1);
    }

    for (auto& descriptor : wakeUp)
    {
        if (descriptor >= 0)
            close (descriptor);

        descriptor = -1;
    }

    if (connection != nullptr)
        xcb_disconnect (connection);

    connection = nullptr;
    focused.clear();
    followRequests = 0;
    followed = 0;
}

void FocusKeeper::run()
{
    pollfd descriptors[] = { { xcb_get_file_descriptor (connection), POLLIN, 0 }, { wakeUp[0], POLLIN, 0 } };

    // Each wait for a reply below can queue events that the socket no longer shows: the queue is emptied
    // again after each one before the thread sleeps.
    while (! threadShouldExit() && xcb_connection_has_error (connection) == 0)
    {
        if (handleEvents (false))
        {
            keepFocus();
            continue;
        }

        if (followed.load() != followRequests)
        {
            // A reply comes after the server has carried out every request before it.
            std::free (xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr));
            followed = followRequests;
            followedMore.signal();
            continue;
        }

        xcb_flush (connection);

        if (poll (descriptors, 2, -1) < 0 && errno != EINTR)
            break;
    }
}

bool FocusKeeper::handleEvents (bool queuedOnly)
{
    auto focusMayHaveMoved = false;

    while (auto* event = queuedOnly ? xcb_poll_for_queued_event (connection) : xcb_poll_for_event (connection))
    {
        focusMayHaveMoved = handleEvent (event) || focusMayHaveMoved;
        std::free (event);
    }

    return focusMayHaveMoved;
}

bool FocusKeeper::handleEvent (const void* genericEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*> (genericEvent);

    switch (event->response_type & ~0x80)
    {
        case XCB_CREATE_NOTIFY:
        {
            const auto* created = static_cast<const xcb_create_notify_event_t*> (genericEvent);

            if (created->parent != root)
                return false;

            follow (created->window);
            return true;
        }

        case XCB_DESTROY_NOTIFY:
            forget (static_cast<const xcb_destroy_notify_event_t*> (genericEvent)->window);
            return true;

        case XCB_FOCUS_IN:
        {
            // Taken from each event rather than from the focus when the queue is empty, so that no window
            // that had the focus for a moment is missed.
            const auto* focusIn = static_cast<const xcb_focus_in_event_t*> (genericEvent);

            if (focusIn->event != root && focusIn->detail != XCB_NOTIFY_DETAIL_POINTER)
                remember (focusIn->event);

            return true;
        }

        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_FOCUS_OUT:
            return true;

        default:
            // Errors (a window gone before a request about it arrived) and everything else.
            return false;
    }
}

void FocusKeeper::follow (Window window)
{
    const uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes (connection, window, XCB_CW_EVENT_MASK, &events);
    ++followRequests;
}

bool FocusKeeper::waitUntilFollowing (int windows, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (followed.load() < windows)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline || ! followedMore.wait ((double) (deadline - now)))
            return followed.load() >= windows;
    }

    return true;
}

void FocusKeeper::forget (Window window)
{
    focused.erase (std::remove (focused.begin(), focused.end(), window), focused.end());
}

void FocusKeeper::remember (Window window)
{
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes { getAttributes (window) };

    if (attributes && attributes->override_redirect == 0)
    {
        forget (window);
        focused.push_back (window);
    }
}

void FocusKeeper::keepFocus()
{
    // Held so that nobody moves the focus between the look and the move.
    xcb_grab_server (connection);

    ReplyPtr<xcb_get_input_focus_reply_t> focus { xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr) };

    // The reply comes after every event sent before it, and the server sends no others while held: the
    // windows focused up to this look are all taken in before the choice, also those not read yet.
    handleEvents (true);

    if (focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus->focus != root)
    {
        // Also a window that took the focus before it was followed.
        remember (topLevelOf (focus->focus));
    }
    else if (focus)
    {
        for (auto it = focused.rbegin(); it != focused.rend(); ++it)
        {
            ReplyPtr<xcb_get_window_attributes_reply_t> attributes { getAttributes (*it) };

            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            {
                xcb_set_input_focus (connection, XCB_INPUT_FOCUS_PARENT, *it, XCB_CURRENT_TIME);
                ++handBacks;
                break;
            }
        }
    }

    xcb_ungrab_server (connection);
    xcb_flush (connection);
}

FocusKeeper::Window FocusKeeper::topLevelOf (Window window) const
{
    while (window != XCB_NONE)
    {
        ReplyPtr<xcb_query_tree_reply_t> tree { xcb_query_tree_reply (connection, xcb_query_tree (connection, window), nullptr) };

        if (! tree)
            return XCB_NONE;

        if (tree->parent == root)
            return window;

        window = tree->parent;
    }

    return XCB_NONE;
}

xcb_get_window_attributes_reply_t* FocusKeeper::getAttributes (Window window) const
{
    if (window == XCB_NONE)
        return nullptr;

    return xcb_get_window_attributes_reply (connection, xcb_get_window_attributes (connection, window), nullptr);
}

} // namespace velmora::test
