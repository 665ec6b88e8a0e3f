/*
 * Runs the program under a HOME of its own on a virtual X display and drives it by sending named
 * commands over a local connection. start() brings up the home, the display and the listening
 * connection in that order, passes the port on the command line and waits for the program to
 * connect back. After that, the methods for components, menus and the mouse turn their parameters
 * into a set of properties and hand them to send(), and the waiting methods poll such queries.
 * end() stops the program but leaves the display and home in place, so start() can be called
 * again; the destructor takes down the rest.
 */
#include "support/AppDriver.h"

#include <cstdlib>
#include <filesystem>

namespace velmora::test
{

namespace
{
    /** The arguments that name a component, with the window only when one is given. */
    juce::var componentArgs (const juce::String& componentId, const juce::String& windowId,
                             const juce::NamedValueSet& more = {})
    {
        // Empty ids are left out altogether rather than sent as empty strings. The entries of
        // "more" are set last, so one with the same name would replace an id.
        auto args = std::make_unique<juce::DynamicObject>();

        if (componentId.isNotEmpty())
            args->setProperty ("component-id", componentId);

        if (windowId.isNotEmpty())
            args->setProperty ("window-id", windowId);

        for (auto& entry : more)
            args->setProperty (entry.name, entry.value);

        // The var takes over the object and counts its references, which lets callers add further
        // properties through getDynamicObject() afterwards.
        return args.release();
    }

    // A point travels as an array of two numbers, x first: (12.5, 3) becomes [12.5, 3].
    juce::var pointArg (juce::Point<float> point)
    {
        return juce::Array<juce::var> { point.x, point.y };
    }

    juce::File makeTemporaryFolder()
    {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal. On failure the empty File is passed on, and makeHome()
        // reports it.
        char pattern[] = "/tmp/velmora-e2e-home-XXXXXX";
        auto* path = ::mkdtemp (pattern);
        return path != nullptr ? juce::File (path) : juce::File();
    }
}

// start() may switch home to a folder of the caller's, so temporaryHome remembers the one made
// here: only that one is ever deleted.
AppDriver::AppDriver()
    : home (makeTemporaryFolder()), temporaryHome (home), connection (std::make_unique<DriverConnection>())
{
   #ifdef VELMORA_EXECUTABLE
    // Without this macro, setExecutable() has to be called before start().
    executable = juce::File (VELMORA_EXECUTABLE);
   #endif
}

AppDriver::~AppDriver()
{
    // The order matters: the program goes first because it uses everything else, and the focus
    // keeper and window manager go before the X server they are connected to. The home is removed
    // last, as the logs of these processes lie in it.
    end();
    connection.reset();
    jackServers.reset();
    focusKeeper.stop();
    windowManager.stop();
    xvfb.stop();
    removeTemporaryHome();
}

void AppDriver::setExecutable (const juce::File& newExecutable)
{
    executable = newExecutable;
}

void AppDriver::setEnvironmentVariable (const juce::String& name, const juce::String& value)
{
    // Takes effect at the next launch; a program that is already running keeps its environment.
    extraEnvironment[name] = value;
}

// Always returns false, so that a caller can record the reason and give up in one statement.
bool AppDriver::fail (const juce::String& reason)
{
    error = reason;
    return false;
}

void AppDriver::removeTemporaryHome()
{
    // Not juce::File::deleteRecursively, which leaves sockets (the program's single-instance socket) behind.
    std::error_code ignored;

    // The overload with an error code does not throw, which matters because this runs in the
    // destructor. With keepHome set, the folder and its logs stay on disk.
    if (temporaryHome != juce::File() && ! keepHome)
        std::filesystem::remove_all (temporaryHome.getFullPathName().toStdString(), ignored);
}

//==============================================================================
bool AppDriver::start (const juce::StringArray& args, const juce::File& homeToUse, int connectTimeoutMs)
{
    if (program.isRunning())
        return fail ("The program is still running");

    // The given home also stays in use for later starts that name none, which lets a test restart
    // the program on the same settings.
    if (homeToUse != juce::File())
        home = homeToUse;

    if (! makeHome() || ! startDisplay())
        return false;

    // Each run gets a new connection, so nothing left over from the previous program can be taken
    // for an answer of this one. It has to listen before the program starts, as its port goes on
    // the command line.
    connection = std::make_unique<DriverConnection>();

    if (connection->getPort() == 0)
        return fail ("Could not listen on 127.0.0.1");

    auto arguments = args;
    arguments.add ("--e2e-test-port=" + juce::String (connection->getPort()));

    // Made before the program starts and held until kill() lets it go; a later start() then makes
    // a new one.
    if (jackServers == nullptr)
        jackServers = std::make_unique<JackServerLock::Keeper>();

    if (! program.start (makeOptions (arguments, "velmora")))
        return fail (program.getError());

    // The second argument ends the wait early when the program has died, so a crash at startup
    // does not cost the whole time-out.
    if (connection->waitForConnection (connectTimeoutMs, [this] { return ! program.isRunning(); }))
        return true;

    // A time-out of 0 only asks whether the program has already ended; an exit code tells a crash
    // at startup from a program that runs but never connects.
    if (auto exitCode = program.waitForExit (0))
        return fail ("The program exited with code " + juce::String (*exitCode) + " before it connected\n"
                     + getProgramOutput());

    // The program still runs here; left alive, it would make the next start() refuse.
    program.kill();
    return fail ("The program did not connect within " + juce::String (connectTimeoutMs) + " ms\n" + getProgramOutput());
}

bool AppDriver::makeHome()
{
    // An empty home means that the temporary folder could not be made. A folder that already
    // exists counts as success, so calling this again from startDisplay() does no harm.
    if (home == juce::File() || ! home.createDirectory())
        return fail ("Could not make the HOME folder " + home.getFullPathName());

    return true;
}

bool AppDriver::startDisplay()
{
    // A display that is already up is kept, so a restarted program comes back on the same screen.
    if (getDisplay().isNotEmpty())
        return true;

    // The logs of the X server and the window manager go into the home, so it has to exist even
    // when this is called before start().
    if (! makeHome())
        return false;

    if (! xvfb.start (home.getChildFile ("xvfb.log")))
        return fail (xvfb.getError());

    // A window manager hands the focus on itself.
    if (useWindowManager)
    {
        if (! windowManager.start (getDisplay(), home.getChildFile ("openbox.log")))
            return fail (windowManager.getError());
    }
    else if (! focusKeeper.start (getDisplay()))
    {
        return fail ("Could not follow the keyboard focus on " + getDisplay());
    }

    return true;
}

// Shared by the program and a second instance; logName keeps their output apart. "velmora" gives
// "velmora-stdout.log" and "velmora-stderr.log", the names that getProgramOutput() reads.
Subprocess::Options AppDriver::makeOptions (const juce::StringArray& args, const juce::String& logName) const
{
    Subprocess::Options options;
    options.command.add (executable.getFullPathName());
    options.command.addArray (args);

    options.environment["HOME"] = home.getFullPathName();
    options.environment["DISPLAY"] = getDisplay();

    // The per-user folders follow these when they are set; the test's own must not leak in.
    for (auto name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        options.environment[name] = std::nullopt;

    // Applied last, so that a test's own variables win over the ones set above, HOME and DISPLAY
    // included.
    for (auto& [name, value] : extraEnvironment)
        options.environment[name] = value;

    options.output = home.getChildFile (logName + "-stdout.log");
    options.errors = home.getChildFile (logName + "-stderr.log");
    return options;
}

juce::File AppDriver::appSupportFile (const juce::String& name) const
{
    // The folder is fixed below ".config" in the home, which fits the XDG variables being taken
    // out in makeOptions(). A test that sets XDG_CONFIG_HOME itself cannot count on this path.
    return home.getChildFile (".config/tarnwick/Velmora 2").getChildFile (name);
}

juce::String AppDriver::getProgramOutput() const
{
    // The program's own log holds what it reports of the engine (stalls, refused worker threads).
    const auto debugLog = appSupportFile ("CrashLogs/debuglog.log");

    // A missing log reads as an empty string, so this also works when the program never got to
    // write. Of the debug log, only the last 8000 characters are kept, where the latest reports
    // are.
    return "--- standard output:\n" + home.getChildFile ("velmora-stdout.log").loadFileAsString()
         + "\n--- standard error:\n" + home.getChildFile ("velmora-stderr.log").loadFileAsString()
         + (debugLog.existsAsFile() ? "\n--- debug log:\n" + debugLog.loadFileAsString().getLastCharacters (8000) : juce::String());
}

//==============================================================================
AppDriver::Reply AppDriver::send (const juce::String& type, const juce::var& args, int timeoutMs)
{
    return connection->send (type, args, timeoutMs);
}

juce::String AppDriver::post (const juce::String& type, const juce::var& args)
{
    // Does not wait for the answer: the returned id goes to waitForReply() later, so a test can do
    // something else while the command is under way.
    return connection->post (type, args);
}

AppDriver::Reply AppDriver::waitForReply (const juce::String& uuid, int timeoutMs)
{
    return connection->waitForReply (uuid, timeoutMs);
}

std::optional<juce::var> AppDriver::waitForEvent (const juce::String& name, int timeoutMs)
{
    return connection->waitForEvent (name, timeoutMs);
}

//==============================================================================
AppDriver::Reply AppDriver::click (const juce::String& componentId, const juce::String& windowId)
{
    return send ("click-component", componentArgs (componentId, windowId));
}

AppDriver::Reply AppDriver::pressKey (const juce::String& key, const juce::String& componentId)
{
    return send ("key-press", componentArgs (componentId, {}, { { "key", key } }));
}

AppDriver::Reply AppDriver::invokeMenu (const juce::String& menu, const juce::String& item)
{
    return send ("invoke-menu", componentArgs ({}, {}, { { "menu", menu }, { "item", item } }));
}

AppDriver::Reply AppDriver::quit()
{
    // Only asks the program to quit; waitForExit() tells when it has ended, and with which code.
    return send ("quit");
}

AppDriver::Reply AppDriver::setText (const juce::String& componentId, const juce::String& text, const juce::String& windowId)
{
    return send ("set-text-editor-text", componentArgs (componentId, windowId, { { "text", text } }));
}

AppDriver::Reply AppDriver::setSliderValue (const juce::String& componentId, double value, const juce::String& windowId)
{
    return send ("set-slider-value", componentArgs (componentId, windowId, { { "value", value } }));
}

juce::String AppDriver::getText (const juce::String& componentId, const juce::String& windowId)
{
    // The reply's ok() is not looked at here, nor in the three queries below; a test that has to
    // know why an ask failed should call send() itself.
    return send ("get-component-text", componentArgs (componentId, windowId))["text"].toString();
}

bool AppDriver::isVisible (const juce::String& componentId, const juce::String& windowId)
{
    return (bool) send ("get-component-visibility", componentArgs (componentId, windowId))["visible"];
}

bool AppDriver::isEnabled (const juce::String& componentId, const juce::String& windowId)
{
    return (bool) send ("get-component-enablement", componentArgs (componentId, windowId))["enabled"];
}

int AppDriver::countComponents (const juce::String& componentId, const juce::String& windowId)
{
    return (int) send ("get-component-count", componentArgs (componentId, windowId))["count"];
}

bool AppDriver::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is asked before the clock is read, so it gets at least one chance even with a
    // time-out of 0. The time-out is not checked while the condition runs, so one that waits for a
    // slow reply can make the whole call longer.
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // A lost connection ends the wait at once with false, as no later ask could succeed.
    while (connection->isConnected())
    {
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (50);
    }

    return false;
}

bool AppDriver::holdsFor (const std::function<bool()>& condition, int durationMs)
{
    // Each ask is a round trip through the program's message loop, so a state that a later message
    // undoes is seen gone; the minimum of asks keeps the check meaningful when the machine is slow.
    constexpr int minimumAsks = 5;
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) durationMs;

    for (int asks = 0;; ++asks)
    {
        // One false answer, or a lost connection, settles it: the state has not held.
        if (! connection->isConnected() || ! condition())
            return false;

        // "asks" counts the rounds before this one, so the clock first matters in the sixth round:
        // the condition has then held six times with five sleeps of 20 ms between, so even a
        // duration of 0 takes at least 100 ms.
        if (asks >= minimumAsks && juce::Time::getMillisecondCounter() >= deadline)
            return true;

        juce::Thread::sleep (20);
    }
}

bool AppDriver::staysVisible (const juce::String& componentId, const juce::String& windowId, int durationMs)
{
    return holdsFor ([&] { return isVisible (componentId, windowId); }, durationMs);
}

bool AppDriver::waitForComponent (const juce::String& componentId, int timeoutMs, const juce::String& windowId)
{
    // Capturing by reference works because waitUntil() calls the condition only before it returns.
    return waitUntil ([&] { return isVisible (componentId, windowId); }, timeoutMs);
}

bool AppDriver::waitForText (const juce::String& componentId, const juce::String& text, int timeoutMs,
                             const juce::String& windowId)
{
    return waitUntil ([&] { return getText (componentId, windowId) == text; }, timeoutMs);
}

//==============================================================================
AppDriver::Reply AppDriver::mouseGesture (const juce::String& componentId, const Gesture& gesture, const juce::String& windowId)
{
    auto args = componentArgs (componentId, windowId, { { "button", gesture.button },
                                                        { "modifiers", juce::var (gesture.modifiers) },
                                                        { "click-count", gesture.clickCount } });

    // A point that was not given is left out instead of being sent as (0, 0), which would be a
    // real position.
    if (gesture.point.has_value())
        args.getDynamicObject()->setProperty ("point", pointArg (*gesture.point));

    if (! gesture.path.isEmpty())
    {
        juce::Array<juce::var> path;

        // The points keep their order, since the path is a sequence of positions.
        for (auto point : gesture.path)
            path.add (pointArg (point));

        args.getDynamicObject()->setProperty ("path", path);
    }

    // One of the three is enough to send a release. With only a release point of (10, 5), it holds
    // nothing but "point": [10, 5] and names no component.
    if (gesture.releaseComponentId.isNotEmpty() || gesture.releaseWindowId.isNotEmpty() || gesture.releasePoint.has_value())
    {
        auto release = componentArgs (gesture.releaseComponentId, gesture.releaseWindowId);

        if (gesture.releasePoint.has_value())
            release.getDynamicObject()->setProperty ("point", pointArg (*gesture.releasePoint));

        args.getDynamicObject()->setProperty ("release", release);
    }

    return send ("mouse-gesture", args);
}

AppDriver::Reply AppDriver::hover (const juce::String& componentId, const juce::String& windowId,
                                   std::optional<juce::Point<float>> point)
{
    auto args = componentArgs (componentId, windowId);

    if (point.has_value())
        args.getDynamicObject()->setProperty ("point", pointArg (*point));

    return send ("hover", args);
}

AppDriver::Reply AppDriver::choosePopupItem (const juce::String& item)
{
    return send ("choose-popup-item", componentArgs ({}, {}, { { "item", item } }));
}

AppDriver::Reply AppDriver::getSliderRange (const juce::String& componentId, const juce::String& windowId)
{
    return send ("get-slider-range", componentArgs (componentId, windowId));
}

AppDriver::Reply AppDriver::setSliderRange (const juce::String& componentId, double min, double max, const juce::String& windowId)
{
    return send ("set-slider-range", componentArgs (componentId, windowId, { { "min", min }, { "max", max } }));
}

AppDriver::Reply AppDriver::openTestWindow (const juce::String& windowId, juce::Point<int> position)
{
    // The window id is the name for the window to open here, not a filter for finding a component.
    return send ("open-test-window", componentArgs ({}, windowId, { { "x", position.x }, { "y", position.y } }));
}

juce::Image AppDriver::getScreenshot (const juce::String& componentId, const juce::String& windowId)
{
    auto reply = send ("get-screenshot", componentArgs (componentId, windowId));
    juce::MemoryOutputStream png;

    // A failed reply or broken Base64 gives a null image, as does data that no image format
    // recognises below, so callers should check isValid().
    if (! reply.ok() || ! juce::Base64::convertFromBase64 (png, reply["image"].toString()))
        return {};

    return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
}

juce::Rectangle<int> AppDriver::getScreenBounds (const juce::String& componentId, const juce::String& windowId)
{
    auto reply = send ("get-screen-bounds", componentArgs (componentId, windowId));

    // An empty rectangle stands for failure, so a test should check for it before using the
    // position.
    if (! reply.ok())
        return {};

    return { (int) reply["x"], (int) reply["y"], (int) reply["width"], (int) reply["height"] };
}

//==============================================================================
bool AppDriver::isRunning()
{
    return program.isRunning();
}

std::optional<int> AppDriver::waitForExit (int timeoutMs)
{
    return program.waitForExit (timeoutMs);
}

void AppDriver::kill()
{
    // The program goes before the JACK keeper, so the keeper is held for as long as the program
    // lives.
    program.kill();
    jackServers.reset();
}

// Asks a connected program to close its devices first, for at most 5 seconds, and kills it
// whatever the reply was. Works as well when nothing was started.
void AppDriver::end()
{
    // A program that does not answer (stopped in a dialog's loop, hung) is killed as it is.
    if (program.isRunning() && connection != nullptr && connection->isConnected())
        send ("CloseDevices", {}, 5000);

    kill();
}

std::optional<int> AppDriver::runSecondInstance (const juce::StringArray& args, int timeoutMs)
{
    jassert (getDisplay().isNotEmpty());    // start() first: the second instance shares its display and HOME
    Subprocess second;

    // No port argument is added here, so this instance is not told to connect to the driver and is
    // judged by its exit code alone.
    if (! second.start (makeOptions (args, "second-instance")))
        return std::nullopt;

    auto exitCode = second.waitForExit (timeoutMs);

    // An instance that outlasts the time-out is killed, so that it does not stay on the shared
    // display. The empty result then looks the same as one that could not be started.
    if (! exitCode.has_value())
        second.kill();

    return exitCode;
}

} // namespace velmora::test
