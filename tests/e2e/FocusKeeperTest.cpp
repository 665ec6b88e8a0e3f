// The tests' X servers have no window manager: the kit's keeper hands the focus back when the focused
// window goes, as one would, so that a box closing never leaves the program in the background.

#include "support/FocusKeeper.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <map>

using velmora::test::FocusKeeper;
using velmora::test::XvfbServer;

namespace
{
    /** A program's windows on the server: top-level windows (pop-ups among them, which a window manager
        leaves alone) and their child windows. */
    class Windows
    {
    public:
        explicit Windows (const juce::String& display)
        {
            int screenNumber = 0;
            connection = xcb_connect (display.toRawUTF8(), &screenNumber);
            screen = xcb_setup_roots_iterator (xcb_get_setup (connection)).data;

            // Every change of the focus wakes the waits below.
            const uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE;
            xcb_change_window_attributes (connection, screen->root, XCB_CW_EVENT_MASK, &events);
        }

        ~Windows()                                  { xcb_disconnect (connection); }

        bool isConnected() const                    { return xcb_connection_has_error (connection) == 0; }

        void make (const std::string& name, bool isPopUp = false, const std::string& parent = {})
        {
            const auto window = xcb_generate_id (connection);
            const uint32_t values[] = { isPopUp ? 1u : 0u, XCB_EVENT_MASK_FOCUS_CHANGE };
            xcb_create_window (connection, XCB_COPY_FROM_PARENT, window, parent.empty() ? screen->root : windows.at (parent),
                               10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                               XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
            xcb_map_window (connection, window);
            windows[name] = window;
            xcb_flush (connection);
        }

        void focus (const std::string& name)
        {
            xcb_set_input_focus (connection, XCB_INPUT_FOCUS_PARENT, windows.at (name), XCB_CURRENT_TIME);
            xcb_flush (connection);
        }

        void map (const std::string& name)          { xcb_map_window (connection, windows.at (name)); xcb_flush (connection); }
        void unmap (const std::string& name)        { xcb_unmap_window (connection, windows.at (name)); xcb_flush (connection); }
        void destroy (const std::string& name)
        {
            xcb_destroy_window (connection, windows.at (name));
            xcb_flush (connection);
            windows.erase (name);
        }

        /** Destroys every window left and waits until the server has. */
        void destroyAll()
        {
            for (const auto& [name, window] : windows)
                xcb_destroy_window (connection, window);

            windows.clear();
            std::free (xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr));
        }

        /** The name of the window that has the focus, "root" or "none". */
        std::string focused()
        {
            auto* reply = xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr);
            const auto window = reply != nullptr ? reply->focus : (xcb_window_t) XCB_NONE;
            std::free (reply);

            if (window == screen->root)
                return "root";

            for (const auto& [name, id] : windows)
                if (id == window)
                    return name;

            return "none";
        }

        /** Waits, by the focus events, until the window of that name has the focus. */
        bool waitForFocus (const std::string& name, int timeoutMs = 10000)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            pollfd descriptor { xcb_get_file_descriptor (connection), POLLIN, 0 };

            while (focused() != name)
            {
                const auto now = juce::Time::getMillisecondCounter();

                if (now >= deadline)
                    return false;

                while (auto* event = xcb_poll_for_event (connection))
                    std::free (event);

                if (focused() == name)
                    return true;

                poll (&descriptor, 1, (int) (deadline - now));
            }

            return true;
        }

    private:
        xcb_connection_t* connection = nullptr;
        xcb_screen_t* screen = nullptr;
        std::map<std::string, xcb_window_t> windows;
    };

    enum class Step { focus, unmap, map, destroy };

    struct FocusCase
    {
        const char* what;
        std::vector<std::pair<Step, std::string>> steps;
        std::string expected;
    };

    // "main", "tool" and "box" are windows of the program, "popup" a pop-up, "editor" a child of "main"
    // (as a plug-in's editor is); all shown at the start.
    const FocusCase focusCases[] =
    {
        { "a box that closes hands it to the window before",
          { { Step::focus, "main" }, { Step::focus, "box" }, { Step::destroy, "box" } }, "main" },
        { "a box that is only hidden does the same",
          { { Step::focus, "main" }, { Step::focus, "box" }, { Step::unmap, "box" } }, "main" },
        { "a window before it that was hidden meanwhile is passed over",
          { { Step::focus, "main" }, { Step::focus, "tool" }, { Step::focus, "box" }, { Step::unmap, "tool" }, { Step::destroy, "box" } }, "main" },
        { "a window shown again is not forgotten",
          { { Step::focus, "main" }, { Step::focus, "tool" }, { Step::focus, "box" }, { Step::unmap, "tool" }, { Step::map, "tool" }, { Step::destroy, "box" } }, "tool" },
        { "a pop-up is never handed it",
          { { Step::focus, "main" }, { Step::focus, "popup" }, { Step::focus, "box" }, { Step::destroy, "box" } }, "main" },
        { "the focus in a child window counts for its top-level window",
          { { Step::focus, "tool" }, { Step::focus, "editor" }, { Step::focus, "box" }, { Step::destroy, "box" } }, "main" },
        { "the program's own move as the box goes is kept",
          { { Step::focus, "main" }, { Step::focus, "box" }, { Step::destroy, "box" }, { Step::focus, "tool" } }, "tool" },
    };
}

TEST (E2eFocusKeeper, TheFocusLeftOnNoWindowGoesBackToTheLastFocusedWindowStillShown)
{
    XvfbServer server;
    ASSERT_TRUE (server.start()) << server.getError();

    Windows windows (server.getDisplay());
    ASSERT_TRUE (windows.isConnected());

    for (const auto& focusCase : focusCases)
    {
        SCOPED_TRACE (focusCase.what);

        FocusKeeper keeper;
        ASSERT_TRUE (keeper.start (server.getDisplay()));

        windows.make ("main");
        windows.make ("editor", false, "main");
        windows.make ("tool");
        windows.make ("popup", true);
        windows.make ("box");
        ASSERT_TRUE (keeper.waitUntilFollowing (4));

        for (const auto& [step, name] : focusCase.steps)
        {
            switch (step)
            {
                case Step::focus:   windows.focus (name); break;
                case Step::unmap:   windows.unmap (name); break;
                case Step::map:     windows.map (name); break;
                case Step::destroy: windows.destroy (name); break;
            }
        }

        EXPECT_TRUE (windows.waitForFocus (focusCase.expected)) << "the focus is on " << windows.focused();
        windows.destroyAll();
    }
}

TEST (E2eFocusKeeper, NothingIsHandedBackWhenNoWindowStillShownHadTheFocus)
{
    XvfbServer server;
    ASSERT_TRUE (server.start()) << server.getError();

    FocusKeeper keeper;
    ASSERT_TRUE (keeper.start (server.getDisplay()));

    Windows windows (server.getDisplay());
    ASSERT_TRUE (windows.isConnected());

    // Opens a box, once the keeper follows it, gives it the focus and closes it.
    const auto closeABox = [&] (const std::string& box, int windowsMade)
    {
        windows.make (box);
        ASSERT_TRUE (keeper.waitUntilFollowing (windowsMade));
        windows.focus (box);
        windows.destroy (box);
    };

    // A box that was the only window focused leaves the focus on the root; the window beside it never had it.
    windows.make ("main");
    ASSERT_NO_FATAL_FAILURE (closeABox ("box", 2));
    ASSERT_TRUE (windows.waitForFocus ("root"));

    // The keeper takes the events in order: by the time the main window has the focus back after a second
    // box, it has seen the first box go, and handed nothing back then.
    windows.focus ("main");
    ASSERT_NO_FATAL_FAILURE (closeABox ("second box", 3));
    ASSERT_TRUE (windows.waitForFocus ("main"));
    EXPECT_EQ (keeper.getHandBacks(), 1);
}
