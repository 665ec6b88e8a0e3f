/*
 * Runs openbox as a child process and decides that it is up by asking the X server, not by the
 * process having started. start() makes up to three tries, each of which launches the process and
 * polls the root window until a window manager shows there; a failed try ends its process before
 * the next begins. The error kept is that of the last try.
 */
#include "support/TestWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace velmora::test
{

namespace
{
    /** True once a window manager has announced itself on the root window (EWMH's check window). */
    bool managesScreen (const juce::String& display)
    {
        auto* connection = XOpenDisplay (display.toRawUTF8());

        if (connection == nullptr)
            return false;

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        // Success also comes back for a property that is not set, with no items, so the count has
        // to be checked as well.
        const auto found = XGetWindowProperty (connection, DefaultRootWindow (connection),
                                               XInternAtom (connection, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                               XA_WINDOW, &type, &format, &count, &left, &data) == Success
                           && count == 1;

        if (data != nullptr)
            XFree (data);

        XCloseDisplay (connection);
        return found;
    }
}

TestWindowManager::~TestWindowManager()
{
    stop();
}

bool TestWindowManager::start (const juce::String& display, const juce::File& logFile, int timeoutMs)
{
    // openbox ends at once when the server refuses it, as a server resetting after its last client did;
    // a second try finds the display.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (startOnce (display, logFile, timeoutMs))
            return true;

    return false;
}

bool TestWindowManager::startOnce (const juce::String& display, const juce::File& logFile, int timeoutMs)
{
    Subprocess::Options options;
    options.command = { "openbox", "--sm-disable" };
    options.environment["DISPLAY"] = display;
    // Both streams append to the one file, so a second try's messages follow the first's.
    options.output = logFile;
    options.errors = logFile;

    if (! process.start (options))
    {
        error = "Could not start openbox (scripts/install-deps.sh installs it): " + process.getError();
        return false;
    }

    // The time-out holds for one try: with 10000 ms, three tries can take about 30 s.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! managesScreen (display))
    {
        if (! process.isRunning() || juce::Time::getMillisecondCounter() > deadline)
        {
            error = "openbox did not take the screen of " + display
                    + (logFile.existsAsFile() ? ":\n" + logFile.loadFileAsString() : juce::String());
            stop();
            return false;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

void TestWindowManager::stop()
{
    if (process.isRunning())
        process.kill();
}

} // namespace velmora::test
