#pragma once

#include "support/DriverConnection.h"
#include "support/FocusKeeper.h"
#include "support/JackServerLock.h"
#include "support/Subprocess.h"
#include "support/TestWindowManager.h"
#include "support/XvfbServer.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

namespace velmora::test
{

/** Runs the program for an end-to-end test and drives it through its test connection.

    start() gives the program its own X server, a private HOME (the fresh temporary folder that the
    driver makes at construction, so that tests can put files there first, unless another is given;
    XDG_CONFIG_HOME and its kin are removed so that every per-user file lands in that HOME), the extra
    argument "--e2e-test-port=N", and waits until it connects. The program's standard output and
    error are appended to "velmora-stdout.log" and "velmora-stderr.log" in the HOME folder.

    @code
    AppDriver app;
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    EXPECT_TRUE (app.click ("open-button").ok());
    EXPECT_EQ (app.getText ("project-name"), "No Project");
    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (20000), 0);
    @endcode

    After the program has exited (or been killed), start() may be called again: the X server and, unless
    another folder is given, the HOME stay the same, as for a restart. Deleting the driver kills what is
    left of the program and the X server and removes a temporary HOME unless setKeepHome (true) was
    called. Every wait has a time-out, so a crashed or stuck program never hangs a test.
*/
class AppDriver
{
public:
    using Reply = DriverConnection::Reply;

    static constexpr int defaultTimeoutMs = 10000;

    /** How long a program's exit may take on a busy machine. */
    static constexpr int exitTimeoutMs = 20000;

    AppDriver();
    ~AppDriver();

    //==============================================================================
    /** The program to run; the velmora executable of this build unless changed. */
    void setExecutable (const juce::File& executable);

    /** Sets a variable in the program's environment (for example JACK_DEFAULT_SERVER). */
    void setEnvironmentVariable (const juce::String& name, const juce::String& value);

    /** The size of the program's screen, given before the first start (1920 x 1080 otherwise). */
    void setScreenSize (int width, int height) noexcept     { xvfb.setScreenSize (width, height); }

    /** Keeps a temporary HOME after the driver is deleted, to look at after a failure. */
    void setKeepHome (bool shouldKeep) noexcept             { keepHome = shouldKeep; }

    /** Starts the program with these arguments, in the given HOME (which then stays the HOME) or the
        current one; false, with the reason in getError(), when it could not be started or did not
        connect within the time-out.
    */
    bool start (const juce::StringArray& args = {}, const juce::File& home = {}, int connectTimeoutMs = 20000);
    const juce::String& getError() const noexcept           { return error; }

    /** Runs the program under a window manager (openbox) on its X server instead of the kit's focus
        keeper, as on a user's desktop; set before the display starts.
    */
    void setWindowManager (bool shouldUse) noexcept         { useWindowManager = shouldUse; }

    /** Starts the program's X server (which start() does when it is not running), so that a test can
        prepare the display before the program starts; false, with the reason in getError(), on failure.
    */
    bool startDisplay();

    const juce::File& getHome() const noexcept              { return home; }
    juce::String getDisplay() const                         { return xvfb.getDisplay(); }

    /** The file of that name in the program's per-user folder, "<HOME>/.config/tarnwick/Velmora 2/";
        usable before start(), to prepare the files a previous run would have left.
    */
    juce::File appSupportFile (const juce::String& name) const;

    /** What the program wrote to its standard output and error, for failure messages. */
    juce::String getProgramOutput() const;

    //==============================================================================
    /** Sends a command and waits for its response. */
    Reply send (const juce::String& type, const juce::var& args = {}, int timeoutMs = defaultTimeoutMs);

    /** Sends a command without waiting, for commands that run a modal loop (see waitForReply). */
    juce::String post (const juce::String& type, const juce::var& args = {});
    Reply waitForReply (const juce::String& uuid, int timeoutMs = defaultTimeoutMs);

    /** Waits for the next event of that name and returns its data. */
    std::optional<juce::var> waitForEvent (const juce::String& name, int timeoutMs = defaultTimeoutMs);

    /** The connection itself, for what the helpers below do not cover. */
    DriverConnection& getConnection() noexcept              { return *connection; }

    //==============================================================================
    /** Helpers for the kit's own commands. A component is named by its test-id (in alert windows also by
        its button text); a window id, when given, limits the search to that window.
    */
    Reply click (const juce::String& componentId, const juce::String& windowId = {});
    Reply pressKey (const juce::String& key, const juce::String& componentId = {});
    Reply invokeMenu (const juce::String& menu, const juce::String& item);
    Reply quit();
    Reply setText (const juce::String& componentId, const juce::String& text, const juce::String& windowId = {});
    Reply setSliderValue (const juce::String& componentId, double value, const juce::String& windowId = {});

    /** The component's text; empty when it has none or does not exist. */
    juce::String getText (const juce::String& componentId, const juce::String& windowId = {});

    /** False also when the component does not exist. */
    bool isVisible (const juce::String& componentId, const juce::String& windowId = {});
    bool isEnabled (const juce::String& componentId, const juce::String& windowId = {});

    /** The number of components with that test-id (with any test-id when empty). */
    int countComponents (const juce::String& componentId = {}, const juce::String& windowId = {});

    //==============================================================================
    /** A pointer gesture for mouseGesture(). Points are in their component's coordinates, its centre
        when left out; the release is over the pressed component unless another is named.
    */
    struct Gesture
    {
        juce::String button = "left";               // "left", "right" or "middle"
        juce::StringArray modifiers;                // "shift", "ctrl", "alt"
        int clickCount = 1;
        std::optional<juce::Point<float>> point;
        juce::Array<juce::Point<float>> path;       // moved through with the button down
        juce::String releaseComponentId, releaseWindowId;
        std::optional<juce::Point<float>> releasePoint;
    };

    /** Helpers for the kit's gesture commands. */
    Reply mouseGesture (const juce::String& componentId, const Gesture& gesture, const juce::String& windowId = {});
    Reply hover (const juce::String& componentId, const juce::String& windowId = {},
                 std::optional<juce::Point<float>> point = {});

    /** Picks an item of the open pop-up menu; "Sub/Item" picks through a sub-menu. */
    Reply choosePopupItem (const juce::String& item);

    /** The two values of a two-value slider as "min" and "max". */
    Reply getSliderRange (const juce::String& componentId, const juce::String& windowId = {});
    Reply setSliderRange (const juce::String& componentId, double min, double max, const juce::String& windowId = {});

    /** Opens the kit's window of known components with that window id, its top left at the point. */
    Reply openTestWindow (const juce::String& windowId, juce::Point<int> position);

    //==============================================================================
    /** Asks again, after a short pause each time, until the condition holds or the time-out passes;
        false also once the program has disconnected.
    */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = defaultTimeoutMs);

    /** How long holdsFor() watches by default: long enough to catch a menu or box that closes again by
        itself a few tens of milliseconds after it opened, short enough not to slow the suite. */
    static constexpr int stayMs = 600;

    /** Asks again, after a short pause each time, while the condition holds: true once it has held for
        that long (and for at least a few asks, however slow the machine), false as soon as it fails or
        the program has disconnected. For a state a user needs to stay (a menu open, a box shown, the
        focus in a field), checked right after a wait has seen it once.
    */
    bool holdsFor (const std::function<bool()>& condition, int durationMs = stayMs);

    /** holdsFor() of the component's showing: a box, window or call-out a user must read and answer. */
    bool staysVisible (const juce::String& componentId, const juce::String& windowId = {}, int durationMs = stayMs);

    /** Waits until the component's text is the given one, for effects that follow in later messages. */
    bool waitForText (const juce::String& componentId, const juce::String& text, int timeoutMs = defaultTimeoutMs,
                      const juce::String& windowId = {});

    /** Waits until the component exists and is showing, for example a dialog that opens later. */
    bool waitForComponent (const juce::String& componentId, int timeoutMs = defaultTimeoutMs,
                           const juce::String& windowId = {});

    /** A screenshot of the component, or of the window (the front-most one when no id is given). */
    juce::Image getScreenshot (const juce::String& componentId = {}, const juce::String& windowId = {});

    /** Where the component (or the window, the front-most one when no id is given) is on the screen;
        empty when it is not found. */
    juce::Rectangle<int> getScreenBounds (const juce::String& componentId = {}, const juce::String& windowId = {});

    //==============================================================================
    bool isRunning();

    /** The program's exit code (128 + the signal's number when a signal ended it), or nothing when it
        is still running after the time-out.
    */
    std::optional<int> waitForExit (int timeoutMs);

    /** The running program's process id, to find what it holds (its sockets, its files). */
    int getProcessId() const noexcept                       { return (int) program.getPid(); }

    /** Kills the program at once (SIGKILL), as a crash would end it. */
    void kill();

    /** Ends the program at the end of a test: it closes its audio and MIDI devices first, then it is
        killed. A program killed in the middle of a JACK server's cycle leaves the server waiting for it:
        the test's own clients hang when they close and the server does not stop.
    */
    void end();

    /** Runs another instance of the program with the same HOME and display but no test connection, and
        returns its exit code; nothing (and the instance is killed) when it runs past the time-out.
    */
    std::optional<int> runSecondInstance (const juce::StringArray& args, int timeoutMs = defaultTimeoutMs);

private:
    Subprocess::Options makeOptions (const juce::StringArray& args, const juce::String& logName) const;
    bool fail (const juce::String& reason);
    bool makeHome();
    void removeTemporaryHome();

    juce::File executable, home, temporaryHome;
    std::map<juce::String, std::optional<juce::String>> extraEnvironment;
    bool keepHome = false, useWindowManager = false;
    juce::String error;

    XvfbServer xvfb;
    FocusKeeper focusKeeper;
    TestWindowManager windowManager;
    Subprocess program;
    std::unique_ptr<DriverConnection> connection;
    std::unique_ptr<JackServerLock::Keeper> jackServers;   // while the program may reach a test server

    JUCE_DECLARE_NON_COPYABLE (AppDriver)
};

} // namespace velmora::test
