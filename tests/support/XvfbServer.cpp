#include "support/XvfbServer.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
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
    int pipeEnds[2];

    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        error = "Could not make a pipe for Xvfb";
        return false;
    }

    Subprocess::Options options;
    options.command = { "Xvfb", "-displayfd", juce::String (pipeEnds[1]),
                        "-screen", "0", juce::String (screenWidth) + "x" + juce::String (screenHeight) + "x24", "-nolisten", "tcp" };
    options.output = logFile;
    options.errors = logFile;
    options.inheritedDescriptor = pipeEnds[1];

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

    return true;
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
