#include "support/XvfbServer.h"

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace velmora::test
{

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start (const juce::File& logFile, int timeoutMs)
{
    jassert (display.isEmpty());

    // A server that reports its display and then takes no client there (it ended, or refused one) is
    // replaced by a new one: a test must not fail on its X server before it begins.
    constexpr int attempts = 3;

    for (int attempt = 0; attempt < attempts; ++attempt)
        if (startOnce (logFile, timeoutMs))
            return true;

    return false;
}

bool XvfbServer::startOnce (const juce::File& logFile, int timeoutMs)
{
    int pipeEnds[2];

    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        error = "Could not make a pipe for Xvfb";
        return false;
    }

    Subprocess::Options options;
    options.command = { "Xvfb", "-displayfd", juce::String (pipeEnds[1]),
                        "-screen", "0", juce::String (screenWidth) + "x" + juce::String (screenHeight) + "x24", "-nolisten", "tcp",
                        // Without it the server resets whenever its last client leaves, and a client that comes
                        // meanwhile (the window manager after the check below) is refused.
                        "-noreset" };
    options.output = logFile;
    options.errors = logFile;
    options.inheritedDescriptor = pipeEnds[1];

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto started = process.start (options);
    ::close (pipeEnds[1]);

    if (started)
        display = readDisplayNumber (pipeEnds[0], timeoutMs);

    ::close (pipeEnds[0]);

    if (display.isEmpty())
    {
        error = started ? juce::String ("Xvfb did not report a display") : process.getError();
        process.kill();
        return false;
    }

    if (takesClients (deadline))
        return true;

    error = "Xvfb reported " + display + " but took no client there"
            + (logFile.existsAsFile() ? ":\n" + logFile.loadFileAsString() : juce::String());
    process.kill();
    display.clear();
    return false;
}

bool XvfbServer::takesClients (juce::uint32 deadline)
{
    while (process.isRunning())
    {
        if (auto* connection = XOpenDisplay (display.toRawUTF8()))
        {
            XCloseDisplay (connection);
            return true;
        }

        if (juce::Time::getMillisecondCounter() > deadline)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return false;
}

juce::String XvfbServer::readDisplayNumber (int descriptor, int timeoutMs)
{
    // Xvfb writes the number and a line end once it accepts connections; end of file means it gave up.
    juce::String text;
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! text.containsChar ('\n'))
    {
        auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return {};

        pollfd entry { descriptor, POLLIN, 0 };

        if (::poll (&entry, 1, (int) (deadline - now)) <= 0)
            continue;

        char buffer[32];
        auto received = ::read (descriptor, buffer, sizeof (buffer));

        if (received <= 0)
            return {};

        text += juce::String (buffer, (size_t) received);
    }

    auto number = text.trim();
    return number.containsOnly ("0123456789") && number.isNotEmpty() ? ":" + number : juce::String();
}

void XvfbServer::stop()
{
    if (display.isEmpty())
        return;

    // A clean stop removes the server's lock and socket files.
    process.sendSignal (SIGTERM);

    if (! process.waitForExit (5000).has_value())
        process.kill();

    display.clear();
}

} // namespace velmora::test
