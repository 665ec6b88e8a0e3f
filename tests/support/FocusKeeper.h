#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

struct xcb_connection_t;
struct xcb_get_window_attributes_reply_t;

namespace velmora::test
{

/** Hands the keyboard focus back to a window of the X server when the focused one goes, as a window
    manager does; the tests' X servers run without one.

    Without it a box that closes leaves the focus on no window (the root), the framework then counts the
    program as in the background, dismisses its call-outs and menus and the program hides its floating
    tool windows, none of which a user with a desktop ever meets. The keeper follows the focus of every
    top-level window from its own connection and thread; when the focus lands on the root or on none, it
    gives it to the most recently focused window that is still mapped (pop-ups, which take no part in a
    window manager's focus, are never chosen). It checks and moves the focus while holding the server,
    so that a program's own move of the focus in that moment is never undone.

    Deleting the keeper stops it.
*/
class FocusKeeper : private juce::Thread
{
public:
    FocusKeeper();
    ~FocusKeeper() override;

    /** Connects to the display (for example ":5") and starts following it; false when it cannot connect. */
    bool start (const juce::String& display);
    void stop();

    /** How many times the focus was handed back. */
    int getHandBacks() const noexcept                   { return handBacks.load(); }

    /** Waits until the keeper follows this many windows made since it started (those there at its start
        included). A window's focus is followed from then on; a focus that a window takes and gives up
        again before is missed.
    */
    bool waitUntilFollowing (int windows, int timeoutMs = 10000);

private:
    using Window = uint32_t;

    void run() override;

    /** Handles the events waiting: those the connection has read or can read now, or with queuedOnly
        only those it has already read. True when the focus may have moved. */
    bool handleEvents (bool queuedOnly);
    bool handleEvent (const void* event);
    void follow (Window window);
    void forget (Window window);
    void remember (Window window);
    void keepFocus();
    Window topLevelOf (Window window) const;
    xcb_get_window_attributes_reply_t* getAttributes (Window window) const;

    xcb_connection_t* connection = nullptr;
    Window root = 0;
    int wakeUp[2] = { -1, -1 };

    // Top-level windows that had the focus, the most recent last; pop-ups never enter it.
    std::vector<Window> focused;
    std::atomic<int> handBacks { 0 }, followed { 0 };
    int followRequests = 0;
    juce::WaitableEvent followedMore;

    JUCE_DECLARE_NON_COPYABLE (FocusKeeper)
};

} // namespace velmora::test
