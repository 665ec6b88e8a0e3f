// The windows the program opens at a size of their own, on a 1366 x 768 laptop screen under openbox, as
// a user opens them: each keeps its size where it fits the screen's work area and is fitted inside it
// otherwise, whole, so that its title bar and its edges can be reached. Frames are read from the X server.

#include <gtest/gtest.h>

#include <optional>

#include "support/AppDriver.h"
#include "support/XDesktop.h"
#include "ProgramWindowOnScreen.h"
#include "SettingsXml.h"

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace windowsfitthescreensystemtest
{
    using namespace velmora::test;

    constexpr int screenWidth = 1366, screenHeight = 768;

    // The program's windows draw their own title bar above the content and a border around both, of 4
    // pixels where the window can be resized and of 1 where it cannot.
    constexpr int titleBarHeight = 26;

    /** The size of the program's window around content of that size. */
    juce::Point<int> windowAround (int contentWidth, int contentHeight, bool resizable)
    {
        const auto border = resizable ? 4 : 1;
        return { contentWidth + 2 * border, contentHeight + titleBarHeight + 2 * border };
    }

    struct WindowsFitTheScreen  : public ::testing::Test
    {
        AppDriver app;
        XDesktop desktop;

        /** The program on the laptop's screen under openbox, with these settings besides its quiet ones. */
        void startProgram (std::map<juce::String, juce::String> settings = {})
        {
            app.setWindowManager (true);
            app.setScreenSize (screenWidth, screenHeight);
            settings.insert ({ { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
            SettingsXml::write (app.appSupportFile ("settings.xml"), settings);
            // With a templates folder "New Project" offers the templates in its own dialog.
            ASSERT_TRUE (app.appSupportFile ("Templates").createDirectory());

            ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForComponent ("createButton", 20000)) << app.getProgramOutput();
            ASSERT_TRUE (desktop.open (app.getDisplay())) << "no XTEST on " << app.getDisplay();
            ASSERT_NE (waitForWindow ("MainWindow"), 0u) << "no main window on the screen";
        }

        void TearDown() override
        {
            if (HasFailure())
                std::cerr << app.getProgramOutput() << std::endl;

            app.end();
        }

        /** The X window of the program's window of that id (titled or not), once it shows. */
        XDesktop::Window waitForWindow (const juce::String& windowId)
        {
            return waitForAnyProgramWindow (app, desktop, windowId);
        }

        void command (const char* id)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
        }

        /** The window's frame once the window manager has shown it and it has stayed where it is for a
            moment, as a user sees it before reaching for its edges. */
        juce::Rectangle<int> settledFrame (XDesktop::Window window)
        {
            juce::Rectangle<int> frame;
            EXPECT_TRUE (app.waitUntil ([&]
            {
                frame = desktop.getFrameBounds (window);
                return desktop.isViewable (window)
                    && app.holdsFor ([&] { return desktop.getFrameBounds (window) == frame; }, 300);
            }, 20000)) << "the window kept moving";
            return frame;
        }

        /** The window's frame lies whole inside the work area. Where the window at the given size (the
            program's own bounds of it, without a window manager's frame) fits there, it has that size;
            where it does not, it is fitted: not collapsed, at least three quarters of the work area
            that way. Without a size (a box the framework sizes to its text) only the first holds. */
        void expectFitted (XDesktop::Window window, std::optional<juce::Point<int>> given, const juce::String& what)
        {
            const auto frame = settledFrame (window);
            const auto inside = desktop.getScreenBounds (window);
            const auto area = desktop.getWorkArea();
            EXPECT_EQ (area, juce::Rectangle<int> (screenWidth, screenHeight)) << "openbox without panels";
            EXPECT_TRUE (area.contains (frame)) << what << ": " << frame.toString() << " is not inside " << area.toString();

            if (! given.has_value())
                return;

            const auto givenSize = *given;
            const auto frameSize = givenSize + juce::Point<int> (frame.getWidth() - inside.getWidth(), frame.getHeight() - inside.getHeight());

            if (frameSize.x <= area.getWidth())
                EXPECT_EQ (inside.getWidth(), givenSize.x) << what << ": " << inside.toString();
            else
                EXPECT_GE (frame.getWidth(), area.getWidth() * 3 / 4) << what << ": " << frame.toString();

            if (frameSize.y <= area.getHeight())
                EXPECT_EQ (inside.getHeight(), givenSize.y) << what << ": " << inside.toString();
            else
                EXPECT_GE (frame.getHeight(), area.getHeight() * 3 / 4) << what << ": " << frame.toString();
        }
    };
}

using namespace windowsfitthescreensystemtest;

// Every dialog and window that opens at its content's size: the options, the editors, the template
// dialogs, the about box and a prompt, each opened and then closed with Escape as a user does. Two of
// them are taller than the screen.
TEST_F (WindowsFitTheScreen, EachWindowKeepsItsSizeWhereItFitsAndIsFittedWhereItDoesNot)
{
    ASSERT_NO_FATAL_FAILURE (startProgram());

    struct FixedWindow
    {
        const char* windowId;
        std::function<void()> open;
        std::optional<juce::Point<int>> size;
        bool closesWithEscape = true;
    };

    const auto byCommand = [this] (const char* id) { return [this, id] { command (id); }; };
    const auto byMenu = [this] (const char* menu, const char* item)
    {
        return [this, menu, item] { EXPECT_TRUE (app.invokeMenu (menu, item).ok()) << item; };
    };

    const FixedWindow windows[] = {
        { "Program Options",         byCommand ("0x100530"), windowAround (600, 500, true) },
        { "Project Options",         byCommand ("0x100531"), windowAround (600, 500, true) },
        { "Audio & Midi Options",    byCommand ("0x100510"), windowAround (860, 700, true) },
        { "Redundancy Options",      byCommand ("0x100533"), windowAround (700, 620, true) },
        { "Edit Keyboard Shortcuts", byCommand ("0x100540"), windowAround (500, 600, true) },
        { "Performance Monitor",     byCommand ("0x100545"), windowAround (600, 600, true) },
        { "OSC Control Options",     byCommand ("0x100503"), windowAround (400, 500, true) },
        { "Plugin Manager",          byCommand ("0x100500"), windowAround (900, 800, true) },
        { "Chain Settings",          byCommand ("0x101100"), windowAround (400, 430, false) },
        { "New Project",             byCommand ("0x100010"), windowAround (400, 400, true) },
        { "New Template",            byCommand ("0x100017"), windowAround (400, 200, true) },
        { "About",                   byMenu ("Help", "About"), windowAround (600, 320, true) },
        { "New Global Snapshot",     byCommand ("0x101200"), std::nullopt },
        { "Controllers",             byCommand ("0x100501"), windowAround (900, 800, false), false },
    };

    for (const auto& w : windows)
    {
        SCOPED_TRACE (w.windowId);
        w.open();
        const auto window = waitForWindow (w.windowId);
        ASSERT_NE (window, 0u) << w.windowId << " did not show\n" << app.getProgramOutput();

        expectFitted (window, w.size, w.windowId);

        if (w.closesWithEscape)
        {
            ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", w.windowId } })).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return ! desktop.isViewable (window); })) << w.windowId << " stayed";
        }
    }
}

// A cue list's window, 600 x 750 inside, opens whole on the screen at every first open, a new list's
// too: its bottom bar shows, and its lower and right edges take a drag that resizes it.
TEST_F (WindowsFitTheScreen, ACueListWindowOpensWholeAndItsEdgesResizeIt)
{
    ASSERT_NO_FATAL_FAILURE (startProgram());

    const juce::String id ("CueListWindow");
    desktop.click (app.getScreenBounds ("createButton").getCentre());
    ASSERT_TRUE (app.waitForComponent ("goButton", AppDriver::defaultTimeoutMs, id));
    const auto window = waitForWindow (id);
    ASSERT_NE (window, 0u);

    expectFitted (window, windowAround (600, 750, true), "the first list's window");
    const auto frame = desktop.getFrameBounds (window);

    for (auto* button : { "goButton", "stopAllButton", "armButton", "showModeButton" })
        EXPECT_TRUE (frame.contains (app.getScreenBounds (button, id))) << button << " is cut off";

    // The lower edge dragged up, then the right edge to the left, as a hand drags them.
    desktop.drag ({ frame.getCentreX(), frame.getBottom() - 2 }, { frame.getCentreX(), frame.getBottom() - 102 });
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.getFrameBounds (window) == frame.withTrimmedBottom (100); }))
        << desktop.getFrameBounds (window).toString() << " after the lower edge's drag from " << frame.toString();
    const auto shorter = desktop.getFrameBounds (window);
    desktop.drag ({ shorter.getRight() - 2, shorter.getCentreY() }, { shorter.getRight() - 82, shorter.getCentreY() });
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.getFrameBounds (window) == shorter.withTrimmedRight (80); }))
        << desktop.getFrameBounds (window).toString() << " after the right edge's drag from " << shorter.toString();

    // Closed with its title bar's close button; a new list's window opens whole as well.
    const auto resized = desktop.getFrameBounds (window);
    desktop.click ({ resized.getRight() - 20, resized.getY() + 17 });
    ASSERT_TRUE (app.waitUntil ([&] { return ! desktop.isViewable (window); })) << "the close button did not close it";

    desktop.click (app.getScreenBounds ("createButton").getCentre());
    ASSERT_TRUE (app.waitForComponent ("goButton", AppDriver::defaultTimeoutMs, id));
    const auto second = waitForWindow (id);
    ASSERT_NE (second, 0u);
    expectFitted (second, windowAround (600, 750, true), "the new list's window");
}

// The main window as it was stored on a larger desktop (1920 x 1080) opens whole on this screen; one stored
// here opens where and as large as it was.
TEST_F (WindowsFitTheScreen, AMainWindowStoredOnALargerScreenOpensWhole)
{
    ASSERT_NO_FATAL_FAILURE (startProgram ({ { "MainWindowStateString", "110 90 1700 950" } }));
    const auto window = waitForWindow ("MainWindow");
    ASSERT_NE (window, 0u);
    expectFitted (window, juce::Point<int> (1700, 950), "the main window stored on a larger screen");

    // Started again with a state stored on this screen: the window comes back where and as large as it was.
    const auto stored = juce::Rectangle<int> (60, 40, 1100, 650);
    app.end();
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" },
                                                              { "MainWindowStateString", stored.toString() } });
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    const auto again = waitForWindow ("MainWindow");
    ASSERT_NE (again, 0u);
    EXPECT_EQ (desktop.getScreenBounds (again), stored);
}
