// The program's floating windows as a desktop's window manager (openbox) stacks them, and as without
// one: each case runs twice. Clicks are the X server's own pointer, moved as a user's hand moves it.

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "support/XDesktop.h"
#include "ProgramWindowOnScreen.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"
#include "PopupChoices.h"

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace windowmanagersystemtest
{
    using namespace velmora::test;

    struct UnderWindowManager  : public ::testing::TestWithParam<bool>
    {
        static constexpr const char* filterWindow = "Global Snapshot Filter";

        AppDriver app;
        XDesktop desktop;
        XDesktop::Window main = 0;
        bool desktopOpen = false;

        bool hasWindowManager() const   { return GetParam(); }

        /** The program started with the installed LV2 plug-in of that URI loaded, selected and its windows
            shown from the main window (the header window, named after the program's test name). */
        void openPluginWindows (const juce::String& uri, const juce::String& name, XDesktop::Window& header)
        {
            startProgram ({ uri });
            ASSERT_FALSE (HasFatalFailure());

            auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", name } }), 60000);
            ASSERT_TRUE (loaded.ok()) << name << ": " << loaded.error;
            command ("0x100805");
            command ("0x100600");
            header = waitForWindow ("TEST");
            ASSERT_NE (header, 0u) << name;
        }

        /** Debian's LSP stereo compressor, as openPluginWindows opens it. */
        void openLspCompressorWindow (XDesktop::Window& header)
        {
            openPluginWindows ("http://lsp-plug.in/plugins/lv2/compressor_stereo", "LSP Compressor Stereo", header);
        }

        /** Whether the condition holds at every look, one about every 100 ms, for that long: for a state
            that has to stay where the user needs it, as an open menu until the user chooses. */
        bool keepsHolding (const std::function<bool()>& condition, int milliseconds)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (juce::Time::getMillisecondCounter() < end)
            {
                if (! condition())
                    return false;

                juce::Thread::sleep (100);
            }

            return condition();
        }

        /** The version of Debian's LSP plug-ins, from their binary's name; empty when they are not installed. */
        static juce::String installedLspVersion()
        {
            const auto binaries = juce::File ("/usr/lib/lv2/lsp-plugins.lv2").findChildFiles (juce::File::findFiles, false, "lsp-plugins-lv2-*.so");
            return binaries.isEmpty() ? juce::String()
                                      : binaries.getFirst().getFileNameWithoutExtension().fromLastOccurrenceOf ("-", false, false);
        }

        /** The program on a 1600 x 900 screen, as on a small laptop's, with the test plug-in whose
            editor is 500 x 320 known, and the installed LV2 plug-ins of these URIs. */
        void startProgram (const juce::StringArray& lv2Uris = {})
        {
            app.setWindowManager (hasWindowManager());
            app.setScreenSize (1600, 900);
            SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins());
            ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), lv2Uris,
                                               juce::Array<juce::File> { findTestPlugin ("VelmoraTestSizedEditor"), findTestPlugin ("VelmoraTestGain") }));
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForComponent ("snapshotTree", 20000)) << app.getProgramOutput();

            // A second start keeps the display, and the kit's connection to it.
            if (! desktopOpen)
                ASSERT_TRUE (desktopOpen = desktop.open (app.getDisplay())) << "no XTEST on " << app.getDisplay();

            main = waitForWindow ("MainWindow");
            ASSERT_NE (main, 0u) << "no main window on the screen";
        }

        void TearDown() override
        {
            if (HasFailure())
                std::cerr << app.getProgramOutput() << std::endl;

            app.end();
        }

        void command (const char* id)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
        }

        void answerPrompt (const juce::String& title, const juce::String& name)
        {
            ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, title)) << title;
            EXPECT_TRUE (app.setText ("NameBox", name, title).ok()) << title;
            EXPECT_TRUE (app.click ("OK", title).ok()) << title;
            EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("NameBox", title); })) << title;
        }

        /** The X window of the program's window of that id, once it shows. */
        XDesktop::Window waitForWindow (const juce::String& windowId)
        {
            return waitForProgramWindow (app, desktop, windowId);
        }

        /** Waits until the window of that title shows and has the keyboard focus, as a user sees it
            before typing into it. */
        void waitForFocusIn (const juce::String& title)
        {
            ASSERT_TRUE (app.waitUntil ([&]
            {
                const auto window = desktop.findWindow (title);
                return window != 0 && desktop.getFocus() == window;
            })) << title << " did not get the keyboard focus";
        }

        /** Waits until the screen has settled, as a user looks before clicking once windows have come
            up: no shown window comes, goes, moves or is restacked and the keyboard focus stays in one
            window for half a second, with the program answering in between. A plug-in's editor comes
            up on its own connection and asks for the focus as it shows, later on a busy machine. */
        void waitForSettledScreen()
        {
            EXPECT_TRUE (app.waitUntil ([&]
            {
                const auto screen = desktop.describeScreen();
                return app.holdsFor ([&] { return app.isVisible ({}, "MainWindow") && desktop.describeScreen() == screen; }, 500);
            }, 30000)) << "the screen kept changing";
        }

        /** The window shows above the main window and, under a window manager, is kept there. */
        void expectFloating (XDesktop::Window window, const juce::String& what)
        {
            EXPECT_TRUE (desktop.isViewable (window)) << what;
            EXPECT_TRUE (app.waitUntil ([&] { return desktop.isAbove (window, main); }))
                << what << " is behind the main window, whose state is: " << desktop.getWindowManagerState (main).joinIntoString (" ")
                << "; its own: " << desktop.getWindowManagerState (window).joinIntoString (" ");

            if (hasWindowManager())
                EXPECT_TRUE (desktop.getWindowManagerState (window).contains ("_NET_WM_STATE_ABOVE"))
                    << what << ": " << desktop.getWindowManagerState (window).joinIntoString (" ");
        }

        /** The wire view shown, with a box of the test gain plug-in for each id; ids get their node ids. */
        void showWireViewWithGainBoxes (std::initializer_list<int*> ids)
        {
            command ("0x101004");
            ASSERT_TRUE (app.waitForComponent ("GraphView", AppDriver::defaultTimeoutMs, "MainWindow"));

            for (auto* id : ids)
            {
                auto reply = app.send ("LoadPlugin", args ({ { "pluginName", "Velmora Test Gain" } }));
                ASSERT_TRUE (reply.ok()) << reply.error;
                *id = reply.data["id"].toString().getIntValue();
                ASSERT_TRUE (app.waitForComponent ("wire-node-" + juce::String (*id), AppDriver::defaultTimeoutMs, "MainWindow"));
            }
        }

        static juce::String pin (int node, bool isInput, int channel)
        {
            return "wire-pin-" + juce::String (node) + (isInput ? "-in-" : "-out-") + juce::String (channel);
        }

        static juce::String wire (int source, int sourceChannel, int dest, int destChannel)
        {
            return "wire-" + juce::String (source) + "-" + juce::String (sourceChannel) + "-" + juce::String (dest) + "-" + juce::String (destChannel);
        }

        juce::Rectangle<int> wireViewBounds (const juce::String& id)     { return app.getScreenBounds (id, "MainWindow"); }

        bool hasWire (int source, int sourceChannel, int dest, int destChannel)
        {
            return app.countComponents (wire (source, sourceChannel, dest, destChannel), "MainWindow") == 1;
        }

        /** The main window of a start without a stored state: its content, whose top left the app bar
            takes, is 80 % of the 1600 x 900 screen each way, and the window stands in the middle. */
        void expectFirstWindow()
        {
            const auto window = app.getScreenBounds ({}, "MainWindow");
            const auto appBar = app.getScreenBounds ("AppBar", "MainWindow");
            ASSERT_FALSE (window.isEmpty() || appBar.isEmpty());

            // The window's frame: the title bar above the content, an equal border on its other sides.
            const auto border = appBar.getX() - window.getX();
            const juce::Rectangle<int> content (appBar.getX(), appBar.getY(), window.getWidth() - 2 * border,
                                                window.getBottom() - border - appBar.getY());
            EXPECT_EQ (content.getWidth(), 1280) << content.toString() << " in " << window.toString();
            EXPECT_EQ (content.getHeight(), 720) << content.toString() << " in " << window.toString();
            EXPECT_EQ (appBar.getWidth(), 1280);
            EXPECT_LE (std::abs (window.getCentreX() - 800), 1) << window.toString();
            EXPECT_LE (std::abs (window.getCentreY() - 450), 1) << window.toString();
            EXPECT_EQ (desktop.getScreenBounds (main), window) << "the window is not where the program put it";
        }

        /** A click on the main window's title bar, which raises it under a window manager. */
        void clickMainWindowTitle()
        {
            const auto bounds = app.getScreenBounds ({}, "MainWindow");
            desktop.click ({ bounds.getX() + 300, bounds.getY() + 10 });
        }
    };
}

using namespace windowmanagersystemtest;

// One start: a plug-in's two windows, the global snapshot filter, a name prompt, and the program sent
// behind another program and brought back.
TEST_P (UnderWindowManager, FloatingWindowsStayAboveTheMainWindowAndTakeTheirClicks)
{
    startProgram();
    ASSERT_FALSE (HasFatalFailure());

    command ("0x101200");
    answerPrompt ("New Global Snapshot", "Verse");

    auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    command ("0x100805");
    command ("0x100600");
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("plugin-window-powerbutton") == 1; }, 20000));

    const auto header = waitForWindow ("TEST");
    ASSERT_NE (header, 0u);
    // The plug-in's own window hangs right below its header window.
    const auto headerBounds = desktop.getScreenBounds (header);
    XDesktop::Window editor = 0;
    ASSERT_TRUE (app.waitUntil ([&]
    {
        editor = desktop.findWindow ({ headerBounds.getX(), headerBounds.getBottom() + 0, 500, 320 });
        return editor != 0;
    })) << headerBounds.toString();

    clickMainWindowTitle();
    expectFloating (header, "the plug-in's header window");
    expectFloating (editor, "the plug-in's window");

    // A name prompt opened and answered.
    command ("0x101200");
    answerPrompt ("New Global Snapshot", "Chorus");
    clickMainWindowTitle();
    expectFloating (header, "the header window after a prompt");
    expectFloating (editor, "the plug-in's window after a prompt");

    // The selected plug-in's snapshot named in its prompt, whose OK the user's pointer clicks.
    command ("0x100802");
    ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "New Snapshot"));
    EXPECT_TRUE (app.setText ("NameBox", "Soft", "New Snapshot").ok());
    desktop.click (app.getScreenBounds ("OK", "New Snapshot").getCentre());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("NameBox", "New Snapshot"); })) << "the prompt stayed";
    clickMainWindowTitle();
    expectFloating (header, "the header window after a plug-in snapshot's prompt");
    expectFloating (editor, "the plug-in's window after a plug-in snapshot's prompt");

    // The filter of the first row, from its button: it stays in front and takes its clicks.
    const auto tree = app.getScreenBounds ("snapshotTree");
    desktop.click ({ tree.getRight() - 53, tree.getY() + 18 });
    const auto filter = waitForWindow (filterWindow);
    ASSERT_NE (filter, 0u) << "the filter did not open";
    expectFloating (filter, "the filter");

    // A click on a category row of the filter toggles it (its colour turns from recalled to not).
    const auto categories = app.getScreenBounds ("filterCategoryTree", filterWindow);
    const juce::Point<int> row (150, 10);
    const auto rowColour = [&] { return app.getScreenshot ("filterCategoryTree", filterWindow).getPixelAt (row.x, row.y).getARGB(); };
    EXPECT_EQ (rowColour(), 0xff99eb3fu);
    desktop.click (categories.getPosition() + row);
    EXPECT_TRUE (app.waitUntil ([&] { return rowColour() == 0xffff097au; })) << "the click was lost";
    expectFloating (filter, "the filter after a click in it");

    // A click into the main window, which takes the focus there (without a window manager no click
    // moves the focus: Escape), closes it.
    if (hasWindowManager())
        clickMainWindowTitle();
    else
        EXPECT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", filterWindow } })).ok());

    EXPECT_TRUE (app.waitUntil ([&] { return ! desktop.isViewable (filter); })) << "the filter stayed";

    // Another program in front hides the plug-in's windows; back in front, they float again. First
    // the focus goes from the hidden filter to another of the program's windows, and the program has
    // taken that in: the framework, taking in the focus's arrival, asks for it again when it has moved
    // on in the meantime, a few milliseconds in which no user moves it.
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.getFocus() != 0 && desktop.getFocus() != desktop.getRoot(); }));
    waitForSettledScreen();
    // The program reads where the focus is at a poll of its message thread, which a busy machine delays.
    const auto focusText = [&] { return "the focus is on window " + desktop.describe (desktop.getFocus()); };
    desktop.openOtherProgramWindow();
    EXPECT_TRUE (app.waitUntil ([&] { return ! desktop.isViewable (header) && ! desktop.isViewable (editor); }, 20000))
        << "the plug-in's windows stayed while another program was in front; " << focusText();
    desktop.closeOtherProgramWindow();
    ASSERT_TRUE (app.waitUntil ([&] { return desktop.isViewable (header) && desktop.isViewable (editor); }, 20000))
        << "the plug-in's windows did not come back; " << focusText();
    clickMainWindowTitle();
    expectFloating (header, "the header window back in front");
    expectFloating (editor, "the plug-in's window back in front");
}

// A first start shows the window at the main component's own size, four fifths of the screen's width
// and height, in the middle of the screen. Only the window's close button stores its place and its
// full-screen state for the next start: a quit by the keyboard's command keeps what was stored before.
TEST_P (UnderWindowManager, TheFirstWindowTakesFourFifthsOfTheScreenAndOnlyTheCloseButtonStoresItsState)
{
    const auto settings = app.appSupportFile ("settings.xml");
    const auto restart = [&]
    {
        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
        ASSERT_TRUE (app.waitForComponent ("snapshotTree", 20000)) << app.getProgramOutput();
        main = waitForWindow ("MainWindow");
        ASSERT_NE (main, 0u);
    };
    const auto makeFullScreen = [&]
    {
        command ("0x100499");
        ASSERT_TRUE (app.waitUntil ([&] { return desktop.getScreenBounds (main) == juce::Rectangle<int> (1600, 900); }))
            << desktop.getScreenBounds (main).toString();
    };

    startProgram();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE (expectFirstWindow());

    // Full screen, then quit by the keyboard's command: nothing is stored, the next start is a first one.
    ASSERT_NO_FATAL_FAILURE (makeFullScreen());
    command ("0x1001");
    ASSERT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
    EXPECT_FALSE (SettingsXml::get (settings, "MainWindowStateString").has_value());
    EXPECT_FALSE (SettingsXml::get (settings, "MainWindowFullScreen").has_value());

    ASSERT_NO_FATAL_FAILURE (restart());
    ASSERT_NO_FATAL_FAILURE (expectFirstWindow());

    // Full screen, then the close button at the right of the title bar, with the X server's pointer.
    ASSERT_NO_FATAL_FAILURE (makeFullScreen());
    const auto window = app.getScreenBounds ({}, "MainWindow");
    desktop.click ({ window.getRight() - 16, window.getY() + 12 });
    ASSERT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << "the close button did not quit";
    EXPECT_EQ (SettingsXml::get (settings, "MainWindowFullScreen"), std::optional<juce::String> ("1"));
    EXPECT_TRUE (SettingsXml::get (settings, "MainWindowStateString").value_or ("").isNotEmpty());

    ASSERT_NO_FATAL_FAILURE (restart());
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.getScreenBounds (main) == juce::Rectangle<int> (1600, 900); }))
        << "the window started at " << desktop.getScreenBounds (main).toString();
}

// A quick drag from a pin to a pin in the wire view, as a flick of the hand: it makes that wire and
// leaves the others.
TEST_P (UnderWindowManager, AQuickDragInTheWireViewMakesItsWireAndNoOther)
{
    startProgram();
    ASSERT_FALSE (HasFatalFailure());
    int ids[2] = {};
    showWireViewWithGainBoxes ({ &ids[0], &ids[1] });
    ASSERT_FALSE (HasFatalFailure());

    // The second channels wired by a slow drag.
    desktop.drag (wireViewBounds (pin (ids[0], false, 1)).getCentre(), wireViewBounds (pin (ids[1], true, 1)).getCentre());
    ASSERT_TRUE (app.waitUntil ([&] { return hasWire (ids[0], 1, ids[1], 1); }));

    // The first channels by a quick one, starting from another program's window.
    desktop.openOtherProgramWindow();
    desktop.glideTo ({ 20, 20 });
    desktop.quickDrag (wireViewBounds (pin (ids[0], false, 0)).getCentre(), wireViewBounds (pin (ids[1], true, 0)).getCentre());
    EXPECT_TRUE (app.waitUntil ([&] { return hasWire (ids[0], 0, ids[1], 0); })) << "the quick drag made no wire";
    EXPECT_TRUE (hasWire (ids[0], 1, ids[1], 1)) << "the other wire went";
}

// A wire that leaves an output pin passes over the pin next to it; a press there belongs to the pin:
// a quick drag from it makes a new wire and leaves the wire passing over it connected.
TEST_P (UnderWindowManager, AQuickDragFromAPinUnderAWireMakesANewWireAndKeepsThatOne)
{
    startProgram();
    ASSERT_FALSE (HasFatalFailure());
    int upper = 0, lower = 0;
    showWireViewWithGainBoxes ({ &upper });
    ASSERT_FALSE (HasFatalFailure());

    // Boxes are moved by their title, as a user does: the upper box to the empty top of the canvas,
    // the lower one below it with its outputs right under the upper box's inputs.
    const auto box = [&] (int id) { return wireViewBounds ("wire-node-" + juce::String (id)); };
    const auto moveBox = [&] (int id, juce::Point<int> topLeft)
    {
        const juce::Point<int> title (100, 8);
        desktop.drag (box (id).getPosition() + title, topLeft + title);
        EXPECT_TRUE (app.waitUntil ([&] { return box (id).getPosition() == topLeft; })) << box (id).toString();
    };

    const auto canvas = wireViewBounds ("GraphView");
    moveBox (upper, canvas.getPosition() + juce::Point<int> (500, 30));
    showWireViewWithGainBoxes ({ &lower });
    ASSERT_FALSE (HasFatalFailure());
    const auto pinWidth = wireViewBounds (pin (lower, false, 0)).getWidth();
    moveBox (lower, box (upper).getPosition() + juce::Point<int> (pinWidth - box (lower).getWidth(), 250));
    ASSERT_FALSE (HasFailure());

    // The lower box's out 2 wired up to the upper box's in 2: the wire rises straight across out 1.
    desktop.drag (wireViewBounds (pin (lower, false, 1)).getCentre(), wireViewBounds (pin (upper, true, 1)).getCentre());
    ASSERT_TRUE (app.waitUntil ([&] { return hasWire (lower, 1, upper, 1); }));

    // The wire's highest pixel on out 1 where out 2 does not reach.
    const auto window = wireViewBounds ({});
    const auto outOne = wireViewBounds (pin (lower, false, 0)), outTwo = wireViewBounds (pin (lower, false, 1));
    const auto shot = app.getScreenshot ({}, "MainWindow");
    juce::Optional<juce::Point<int>> onWire;

    for (int y = outOne.getY(); y < outTwo.getY() && ! onWire.hasValue(); ++y)
        for (int x = outOne.getX(); x < outOne.getRight() && ! onWire.hasValue(); ++x)
            if (shot.getPixelAt (x - window.getX(), y - window.getY()) == juce::Colour (0xFF65D7E7))
                onWire = juce::Point<int> (x, y);

    ASSERT_TRUE (onWire.hasValue()) << "the wire does not pass over out 1 at " << outOne.toString();

    desktop.quickDrag (*onWire, wireViewBounds (pin (upper, true, 0)).getCentre());
    EXPECT_TRUE (app.waitUntil ([&] { return hasWire (lower, 0, upper, 0); })) << "the quick drag made no wire";
    EXPECT_TRUE (hasWire (lower, 1, upper, 1)) << "the wire passing over the pin went";

    // Off the pins a press still takes a wire (the two run together there): dropped on the empty
    // canvas, its connection goes and the other stays.
    const auto middle = juce::Point<int> (outTwo.getCentreX(), (outOne.getY() + wireViewBounds (pin (upper, true, 1)).getBottom()) / 2);
    juce::Optional<juce::Point<int>> onMiddle;

    for (int x = middle.x - pinWidth; x < middle.x + pinWidth && ! onMiddle.hasValue(); ++x)
        if (app.getScreenshot ({}, "MainWindow").getPixelAt (x - window.getX(), middle.y - window.getY()) == juce::Colour (0xFF65D7E7))
            onMiddle = juce::Point<int> (x, middle.y);

    ASSERT_TRUE (onMiddle.hasValue()) << "no wire at " << middle.toString();
    desktop.quickDrag (*onMiddle, canvas.getPosition() + juce::Point<int> (300, 500));
    EXPECT_TRUE (app.waitUntil ([&] { return ! hasWire (lower, 0, upper, 0) || ! hasWire (lower, 1, upper, 1); }))
        << "the wire dropped on nothing stayed";
    EXPECT_NE (hasWire (lower, 0, upper, 0), hasWire (lower, 1, upper, 1)) << "both wires went";
}

// The audio patch grid with a plug-in's windows open over it: the cells the windows leave free take
// every click, rows of plug-ins and of the listen bus among them.
TEST_P (UnderWindowManager, PatchGridCellsBesidePluginWindowsToggleAtTheFirstClick)
{
    startProgram();
    ASSERT_FALSE (HasFatalFailure());

    int gains[2] = {};

    for (auto& id : gains)
    {
        auto reply = app.send ("LoadPlugin", args ({ { "pluginName", "Velmora Test Gain" } }));
        ASSERT_TRUE (reply.ok()) << reply.error;
        id = reply.data["id"].toString().getIntValue();
    }

    auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    command ("0x100805");
    command ("0x100600");
    const auto header = waitForWindow ("TEST");
    ASSERT_NE (header, 0u);

    ASSERT_TRUE (app.pressKey ("F7").ok());
    ASSERT_TRUE (app.waitForComponent ("patch-row-" + juce::String (gains[0]), AppDriver::defaultTimeoutMs, "MainWindow"));
    clickMainWindowTitle();
    expectFloating (header, "the plug-in's header window");

    // The audio cues' sixteen rows hidden by their button, which brings the other rows up beside the
    // plug-in's windows.
    const auto rowTop = [&] { return wireViewBounds ("patch-row-" + juce::String (gains[0])).getY(); };
    waitForSettledScreen();
    const auto rowTopBefore = rowTop();
    desktop.click (wireViewBounds ("showAudiocueOutputsButton").getCentre());
    ASSERT_TRUE (app.waitUntil ([&] { return rowTop() < rowTopBefore; }))
        << "the audio cue rows stayed: the first plug-in row's top is " << rowTop() << ", was " << rowTopBefore
        << "; the button is at " << wireViewBounds ("showAudiocueOutputsButton").toString() << ", the screen:\n" << desktop.describeScreen();

    // The plug-in's two windows (the first plug-in's, the selected one) as the X server shows them.
    XDesktop::Window editor = 0;
    ASSERT_TRUE (app.waitUntil ([&] { return (editor = desktop.findWindow ("Velmora Test GainUI")) != 0; }));
    const juce::Array<juce::Rectangle<int>> covered { desktop.getScreenBounds (header), desktop.getScreenBounds (editor) };

    const auto window = wireViewBounds ({});
    const auto cellCentre = [&] (int source, int sourceChannel, int dest, int destChannel)
    {
        const auto row = wireViewBounds ("patch-row-" + juce::String (source));
        const auto column = wireViewBounds ("patch-column-" + juce::String (dest));
        return juce::Point<int> (column.getX() + 26 * destChannel + 13, row.getY() + 26 * sourceChannel + 13);
    };
    const auto isConnected = [&] (juce::Point<int> cell)
    {
        return app.getScreenshot ({}, "MainWindow").getPixelAt (cell.x - window.getX(), cell.y - window.getY()) == juce::Colour (0xff99eb3f);
    };

    struct Cell { int source, sourceChannel, dest, destChannel; };
    const int listenBus = 158;
    const Cell cells[] = {
        { gains[0], 0, gains[1], 0 }, { gains[0], 1, gains[1], 1 }, { listenBus, 0, gains[0], 0 }, { listenBus, 1, gains[1], 1 }
    };
    const auto isCovered = [&] (juce::Point<int> cell)
    {
        return std::any_of (covered.begin(), covered.end(), [&] (auto r) { return r.expanded (2).contains (cell); });
    };
    const auto toggleTwice = [&] (const Cell& c)
    {
        const auto cell = cellCentre (c.source, c.sourceChannel, c.dest, c.destChannel);
        const auto what = juce::String (c.source) + "." + juce::String (c.sourceChannel) + " -> " + juce::String (c.dest) + "." + juce::String (c.destChannel)
                        + " at " + cell.toString();

        EXPECT_FALSE (isConnected (cell)) << what;
        desktop.click (cell);
        EXPECT_TRUE (app.waitUntil ([&] { return isConnected (cell); })) << what << ": the click did not connect";
        desktop.click (cell);
        EXPECT_TRUE (app.waitUntil ([&] { return ! isConnected (cell); })) << what << ": the second click did not disconnect";
    };
    int checked = 0;

    for (const auto& c : cells)
    {
        const auto cell = cellCentre (c.source, c.sourceChannel, c.dest, c.destChannel);

        if (window.contains (cell) && ! isCovered (cell))
        {
            ++checked;
            toggleTwice (c);
        }
    }

    EXPECT_EQ (checked, (int) std::size (cells)) << "the plug-in's windows cover cells";

    if (! hasWindowManager())
        return;

    // Dragged by its header over the grid and then minimised by the user, the plug-in's windows leave the
    // cells they covered to the grid.
    const auto headerBounds = desktop.getScreenBounds (header);
    const auto target = cellCentre (listenBus, 0, gains[0], 0) - juce::Point<int> (20, headerBounds.getHeight() + 10);
    const auto grip = headerBounds.getTopLeft() + juce::Point<int> (20, 27);
    desktop.drag (grip, grip + target - headerBounds.getTopLeft());
    ASSERT_TRUE (app.waitUntil ([&] { return desktop.getScreenBounds (editor).contains (cellCentre (listenBus, 0, gains[0], 0)); }))
        << "the plug-in's windows did not follow the drag: " << desktop.getScreenBounds (header).toString() << " " << desktop.getScreenBounds (editor).toString();

    const juce::Array<juce::Rectangle<int>> wereCovered { desktop.getScreenBounds (header), desktop.getScreenBounds (editor) };
    ASSERT_TRUE (desktop.minimise (editor));
    ASSERT_TRUE (desktop.minimise (header));
    checked = 0;

    for (int source : { 1, gains[0], gains[1], listenBus })
        for (int dest : { gains[0], gains[1], 2 })
            for (int channel = 0; channel < 2 && source != dest; ++channel)
                if (const auto cell = cellCentre (source, channel, dest, channel);
                    window.contains (cell) && wereCovered.getReference (1).reduced (2).contains (cell) && checked < 4)
                {
                    ++checked;
                    toggleTwice ({ source, channel, dest, channel });
                }

    EXPECT_GT (checked, 0) << "the plug-in's windows covered no cell";

    // Brought back from the task bar, they show where they were.
    EXPECT_TRUE (desktop.restore (header)) << "the header window stayed hidden";
    EXPECT_TRUE (desktop.restore (editor)) << "the plug-in's window stayed hidden";
    EXPECT_EQ (desktop.getScreenBounds (editor).getPosition(), wereCovered.getReference (1).getPosition());
}

// Each prompt with a text field takes what the user types at once, through the X server's keyboard,
// whichever button opened it; an erased name is taken as it is.
TEST_P (UnderWindowManager, PromptsTakeTheTypedNameAtOnce)
{
    startProgram();
    ASSERT_FALSE (HasFatalFailure());

    auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Velmora Test Gain" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    command ("0x100805");
    ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled ("plugin-snapshot-panel-create-button"); }));

    struct Prompt
    {
        const char* title;
        std::function<void()> open;
        const char* field;
        const char* typed;
        std::function<void()> accept;
        std::function<bool()> isDone;
    };

    const auto clickButton = [&] (const char* id, const char* window) { return [&, id, window] { desktop.click (app.getScreenBounds (id, window).getCentre()); }; };
    const auto pressReturn = [&] { desktop.typeKey ("Return"); };
    const auto eraseAndPressReturn = [&] { desktop.typeKey ("BackSpace"); desktop.typeKey ("Return"); };
    const Prompt prompts[] = {
        { "New Global Snapshot", clickButton ("createbutton", ""), "NameBox", "Full Band", pressReturn,
          [&] { return app.getText ("global-snapshot-name") == "Full Band"; } },
        { "New Snapshot", clickButton ("plugin-snapshot-panel-create-button", ""), "NameBox", "Vox Loud", pressReturn,
          [&] { return app.getText ("plugin-snapshot-panel-active-label") == "Active: Vox Loud"; } },
        // The proposed name erased: a snapshot without a name, first in the list, is the active one.
        { "New Snapshot", clickButton ("plugin-snapshot-panel-create-button", ""), "NameBox", "", eraseAndPressReturn,
          [&] { return app.getText ("plugin-snapshot-panel-active-label") == "Active: " && app.isVisible ("plugin-snapshot-row-1"); } },
        { "New Template", [&] { command ("0x100017"); }, "nameEditor", "Concert", clickButton ("btnSave", "New Template"),
          [&] { return app.appSupportFile ("Templates/Concert.RACK2").existsAsFile(); } },
    };

    for (const auto& prompt : prompts)
    {
        prompt.open();
        ASSERT_TRUE (app.waitForComponent (prompt.field, AppDriver::defaultTimeoutMs, prompt.title)) << prompt.title;
        ASSERT_NO_FATAL_FAILURE (waitForFocusIn (prompt.title));
        desktop.type (prompt.typed);
        const auto inField = app.getText (prompt.field, prompt.title);
        prompt.accept();
        EXPECT_TRUE (app.waitUntil (prompt.isDone)) << prompt.title << ": the typed name went elsewhere; the field had \"" << inField << "\"";
        EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible (prompt.field, prompt.title); })) << prompt.title << " stayed";
    }
}

// The cue list window stays above the main window made full screen by its own title-bar button or by
// the command, at a click into the app bar, and when the project is opened again while full screen.
TEST_P (UnderWindowManager, TheCueListWindowStaysAboveTheFullScreenMainWindow)
{
    startProgram();
    ASSERT_FALSE (HasFatalFailure());

    const auto project = app.appSupportFile ("Cues.rack2");
    {
        juce::FileOutputStream out (project);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok());
    desktop.click (app.getScreenBounds ("createButton").getCentre());
    auto cues = waitForWindow ("CueListWindow");
    ASSERT_NE (cues, 0u) << "no cue list window";
    clickMainWindowTitle();
    expectFloating (cues, "the cue list window");

    // The main window's maximise button, second from the right of its title bar.
    const auto normalBounds = desktop.getScreenBounds (main);
    const auto window = app.getScreenBounds ({}, "MainWindow");
    desktop.click ({ window.getRight() - 45, window.getY() + 15 });
    ASSERT_TRUE (app.waitUntil ([&] { return desktop.getScreenBounds (main) == juce::Rectangle<int> (1600, 900); }))
        << desktop.getScreenBounds (main).toString();
    expectFloating (cues, "the cue list window once the main window is full screen");

    // A click into the app bar, where nothing changes.
    desktop.click (app.getScreenBounds ("AppBar", "MainWindow").getPosition() + juce::Point<int> (60, 30));
    expectFloating (cues, "the cue list window after a click into the app bar");

    // The project saved and opened again: its list's window comes back.
    command ("0x100012");
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok());

    if (! app.isVisible ("cueListUiComp", "CueListWindow"))
    {
        AppDriver::Gesture doubleClick;
        doubleClick.point = juce::Point<float> (60.0f, 10.0f);
        doubleClick.clickCount = 2;
        ASSERT_TRUE (app.mouseGesture ("cueListBox", doubleClick).ok());
    }

    cues = waitForWindow ("CueListWindow");
    ASSERT_NE (cues, 0u) << "no cue list window after the project was opened again";
    clickMainWindowTitle();
    expectFloating (cues, "the cue list window of the project opened again");

    // The command leaves full screen for the window's former place and enters it again.
    command ("0x100499");
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.getScreenBounds (main) == normalBounds; }))
        << desktop.getScreenBounds (main).toString() << " is not " << normalBounds.toString();
    command ("0x100499");
    ASSERT_TRUE (app.waitUntil ([&] { return desktop.getScreenBounds (main) == juce::Rectangle<int> (1600, 900); }));
    clickMainWindowTitle();
    expectFloating (cues, "the cue list window after the command");
}

// With plug-in windows open (minimised and brought back through the window manager), a cue list window
// open and the main window full screen by its own button: each box a button of the main window opens
// shows above it, keeps there at a click into the main window, and takes the keys and the clicks.
TEST_P (UnderWindowManager, BoxesOpenAboveTheFullScreenMainWindowAndTakeTheKeysAndTheClicks)
{
    startProgram();
    ASSERT_FALSE (HasFatalFailure());

    auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    const auto uid = loaded["id"].toString();
    command ("0x100805");
    command ("0x100600");
    const auto header = waitForWindow ("TEST");
    ASSERT_NE (header, 0u);

    if (hasWindowManager())
    {
        XDesktop::Window editor = 0;
        ASSERT_TRUE (app.waitUntil ([&] { return (editor = desktop.findWindow ("Velmora Test Sized EditorUI")) != 0; }));
        ASSERT_TRUE (desktop.minimise (header));
        ASSERT_TRUE (desktop.restore (header));
        ASSERT_TRUE (desktop.minimise (editor));
        ASSERT_TRUE (desktop.restore (editor));
    }

    // The cog of the plug-in's header window, second from the right, clicked once the windows came back,
    // opens the plug-in's menu; its "Show buttons in plugin window" makes the header drop its buttons.
    waitForSettledScreen();
    const auto bar = desktop.getScreenBounds (header);
    const auto power = app.getScreenBounds ("plugin-window-powerbutton", "TEST");
    desktop.click ({ bar.getRight() - 33, power.getCentreY() });
    EXPECT_TRUE (app.waitUntil ([&] { return popupItems (app).contains (" Show buttons in plugin window"); }))
        << "the cog opened no menu: " << popupItems (app).joinIntoString ("|");
    EXPECT_TRUE (app.choosePopupItem ("Show buttons in plugin window").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("plugin-window-powerbutton", "TEST"); })) << "the header kept its buttons";

    desktop.click (app.getScreenBounds ("createButton").getCentre());
    ASSERT_NE (waitForWindow ("CueListWindow"), 0u) << "no cue list window";

    const auto window = app.getScreenBounds ({}, "MainWindow");
    desktop.click ({ window.getRight() - 45, window.getY() + 15 });
    ASSERT_TRUE (app.waitUntil ([&] { return desktop.getScreenBounds (main) == juce::Rectangle<int> (1600, 900); }));

    const juce::String activeLabel ("plugin-snapshot-panel-active-label");
    desktop.click (app.getScreenBounds ("plugin-snapshot-panel-create-button").getCentre());
    ASSERT_NO_FATAL_FAILURE (waitForFocusIn ("New Snapshot"));
    desktop.type ("Vox Loud");
    const auto inField = app.getText ("NameBox", "New Snapshot");
    desktop.typeKey ("Return");
    ASSERT_TRUE (app.waitForText (activeLabel, "Active: Vox Loud")) << app.getText (activeLabel) << "; the field had \"" << inField << "\"";

    /** The box of that title shows above the main window with the keyboard focus, also after a click into
        the main window, which it does not let through. */
    const auto expectBoxInFront = [&] (const juce::String& title)
    {
        ASSERT_NO_FATAL_FAILURE (waitForFocusIn (title));
        const auto box = desktop.findWindow (title);
        EXPECT_TRUE (app.waitUntil ([&] { return desktop.isAbove (box, main); })) << title << " opened behind the main window";

        desktop.click (app.getScreenBounds ("AppBar", "MainWindow").getPosition() + juce::Point<int> (60, 30));
        EXPECT_TRUE (app.waitUntil ([&] { return desktop.isViewable (box) && desktop.isAbove (box, main) && desktop.getFocus() == box; }))
            << title << " went behind the main window or lost the focus at a click into the main window";
    };

    // The plug-in edited, its snapshot row selected and "Update" clicked: the box's OK by Return.
    ASSERT_TRUE (app.send ("PluginParameter", args ({ { "processorId", uid }, { "index", 0 }, { "value", 0.2 } })).ok());
    desktop.click (app.getScreenBounds ("plugin-snapshot-row-0").getCentre());
    desktop.click (app.getScreenBounds ("plugin-snapshot-panel-update-button").getCentre());
    ASSERT_NO_FATAL_FAILURE (expectBoxInFront ("Update Snapshot"));
    desktop.typeKey ("Return");
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("OK", "Update Snapshot"); })) << "the box stayed";
    EXPECT_EQ (app.getText (activeLabel), "Active: Vox Loud");

    // "Delete": the box's OK clicked with the pointer.
    desktop.click (app.getScreenBounds ("plugin-snapshot-panel-delete-button").getCentre());
    ASSERT_NO_FATAL_FAILURE (expectBoxInFront ("Delete Plugin Snapshot"));
    desktop.click (app.getScreenBounds ("OK", "Delete Plugin Snapshot").getCentre());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("plugin-snapshot-row-0"); })) << "the snapshot was not deleted";
}

// LV2 plug-ins whose editors are windows of the plug-in's own X connection inside the program's (Debian's
// LSP compressor, Dragonfly's plate reverb): the cog of the header window opens the plug-in's menu, which
// stays open until the user chooses or clicks elsewhere, as a user meets it: the windows shown from the
// main window, then the cog clicked; again after a click into the plug-in's editor, and after both windows
// were minimised and brought back. The keyboard focus stays in the header window the user clicked
// (or in the menu the click opened) rather than going back and forth between the header and the editor
// window.
TEST_P (UnderWindowManager, APluginWindowsCogOpensItsMenuWhichStaysAndTheFocusStaysWhereClicked)
{
    struct Plugin { const char* bundle; const char* uri; const char* name; };
    const Plugin plugins[] = {
        { "lsp-plugins.lv2", "http://lsp-plug.in/plugins/lv2/compressor_stereo", "LSP Compressor Stereo" },
        { "DragonflyPlateReverb.lv2", "urn:dragonfly:plate", "Dragonfly Plate Reverb" },
    };

    // The LSP plug-ins greet a user new to their version with a window of their own: this one has met it.
    if (const auto version = installedLspVersion(); version.isNotEmpty())
    {
        const auto lspSettings = app.getHome().getChildFile (".config/lsp-plugins/lsp-plugins.cfg");
        ASSERT_TRUE (lspSettings.getParentDirectory().createDirectory());
        ASSERT_TRUE (lspSettings.replaceWithText ("lsp_plugins_version = \"" + version + "\"\n"));
    }

    int tried = 0;

    for (const auto& plugin : plugins)
    {
        if (! juce::File ("/usr/lib/lv2").getChildFile (plugin.bundle).isDirectory())
            continue;

        ++tried;
        XDesktop::Window header = 0;
        ASSERT_NO_FATAL_FAILURE (openPluginWindows (plugin.uri, plugin.name, header));
        XDesktop::Window editor = 0;
        ASSERT_TRUE (app.waitUntil ([&] { return (editor = desktop.findWindow (juce::String (plugin.name) + "UI")) != 0; }, 20000))
            << plugin.name;

        // The menu's own window may take the focus from the header as it opens (the framework hands it
        // there when the header's focus arrives after the menu): the user's click led there too.
        const auto menuOpenInHeader = [&]
        {
            const auto focus = desktop.getFocus();
            return (focus == header || (focus != 0 && focus == desktop.findWindow ("menu")))
                && popupItems (app).contains (" Show buttons in plugin window");
        };
        const auto focusText = [&]
        {
            return "the focus is in " + desktop.describe (desktop.getFocus()) + " (the header is " + desktop.describe (header)
                 + ", the editor " + desktop.describe (editor) + "), the menu has " + popupItems (app).joinIntoString ("|");
        };

        const std::pair<const char*, std::function<void()>> before[] = {
            { "right after the windows were shown", [] {} },
            { "after a click into the plug-in's editor", [&] { desktop.click (desktop.getScreenBounds (editor).getCentre()); } },
            { "after the windows were minimised and brought back", [&]
              {
                  if (! hasWindowManager())
                      return;

                  // The header's window takes its editor's window with it; the window manager has the
                  // editor's window again once it is kept above again.
                  ASSERT_TRUE (desktop.minimise (header));
                  ASSERT_TRUE (desktop.restore (header));
                  ASSERT_TRUE (app.waitUntil ([&] { return desktop.isViewable (editor)
                                                           && desktop.getWindowManagerState (editor).contains ("_NET_WM_STATE_ABOVE"); }));
                  ASSERT_TRUE (desktop.minimise (editor));
                  ASSERT_TRUE (desktop.restore (editor));
              } },
        };

        for (const auto& [when, act] : before)
        {
            ASSERT_NO_FATAL_FAILURE (act());
            waitForSettledScreen();
            const auto bar = desktop.getScreenBounds (header);
            const auto power = app.getScreenBounds ("plugin-window-powerbutton", "TEST");
            const juce::Point<int> cog (bar.getRight() - 33, power.getCentreY());
            const juce::Point<int> name (bar.getX() + 60, power.getCentreY());
            desktop.click (cog);
            EXPECT_TRUE (app.waitUntil (menuOpenInHeader)) << plugin.name << ", " << when << ": " << focusText();
            // Open once is not enough: the menu used to close by itself within 30 ms of opening.
            EXPECT_TRUE (keepsHolding (menuOpenInHeader, 1200)) << plugin.name << ", " << when << ": the menu did not stay; " << focusText();

            // A click on the header's name, outside the menu, closes it.
            desktop.click (name);
            EXPECT_TRUE (app.waitUntil ([&] { return popupItems (app).isEmpty(); })) << plugin.name << ", " << when << ": the menu stayed; clicked at " << name.toString() << ", the screen:\n" << desktop.describeScreen();
        }

        app.end();
    }

    if (tried == 0)
        GTEST_SKIP() << "neither Debian's lsp-plugins-lv2 nor its dragonfly-reverb LV2 plug-ins are installed";
}

// The LSP compressor greets a user new to its version with a dialog of its own, made on the plug-in's own
// X connection for its editor. It opens above the plug-in's windows, which are kept above; clicked into, it
// has the keyboard focus and the program counts as in front: its plug-in windows show.
TEST_P (UnderWindowManager, APluginsOwnDialogForItsEditorOpensAboveItAndKeepsTheProgramInFront)
{
    if (installedLspVersion().isEmpty())
        GTEST_SKIP() << "Debian's lsp-plugins-lv2 is not installed";

    if (! hasWindowManager())
        GTEST_SKIP() << "without a window manager a click gives no window the focus";

    XDesktop::Window header = 0;
    ASSERT_NO_FATAL_FAILURE (openLspCompressorWindow (header));
    XDesktop::Window dialog = 0;
    ASSERT_TRUE (app.waitUntil ([&] { return (dialog = desktop.findWindow ("Update notification")) != 0; }, 20000))
        << "the plug-in did not greet the new user";
    const auto editor = desktop.findWindow ("LSP Compressor StereoUI");
    ASSERT_NE (editor, 0u);
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.isAbove (dialog, editor) && desktop.isAbove (dialog, header); }))
        << "the dialog opened below the plug-in's windows; its state: " << desktop.getWindowManagerState (dialog).joinIntoString (" ");

    // Another program in front hides the plug-in windows, which uncovers the dialog.
    desktop.openOtherProgramWindow();
    ASSERT_TRUE (app.waitUntil ([&] { return ! desktop.isViewable (header); })) << "the program did not go to the background";

    desktop.click (desktop.getScreenBounds (dialog).getCentre());
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.getFocus() == dialog; }))
        << "the focus is in 0x" << juce::String::toHexString ((juce::int64) desktop.getFocus());
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.isViewable (header); })) << "the plug-in's own dialog counted as another program";

    desktop.closeOtherProgramWindow();
}

INSTANTIATE_TEST_SUITE_P (WithAndWithout, UnderWindowManager, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

