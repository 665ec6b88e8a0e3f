/*
 * A signal's number travels as one byte through a non-blocking pipe: handleSignal writes it, and
 * readSignals drains it on the message loop and passes it to onSignal. The static handler has no
 * object to reach, so it finds the write end through signalPipe. Setup goes pipe, watch, handlers;
 * teardown starts with the handlers.
 */
#include "app/QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr int quitSignals[] = { SIGTERM, SIGHUP, SIGINT };

    // What the handler may touch: a plain descriptor, set before the handlers go in.
    volatile std::sig_atomic_t signalPipe = -1;
    struct sigaction previous[std::size (quitSignals)];
}

QuitSignals::QuitSignals (std::function<void (int)> callback)
    : onSignal (std::move (callback))
{
    jassert (signalPipe < 0);   // one at a time

    int ends[2];

    // On failure readEnd stays -1, so isActive() is false and the signals keep their earlier
    // handlers.
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    signalPipe = writeEnd;

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { readSignals(); });

    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (quitSignals); ++i)
        ::sigaction (quitSignals[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (! isActive())
        return;

    // Handlers go back before the pipe closes, or a late signal could write to a closed or reused
    // descriptor.
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        ::sigaction (quitSignals[i], &previous[i], nullptr);

    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void QuitSignals::handleSignal (int signalNumber)
{
    // Only async-signal-safe calls here; a full pipe loses a repeated signal, which changes nothing.
    const auto savedErrno = errno;
    const auto byte = (unsigned char) signalNumber;

    if (signalPipe >= 0)
    {
        const auto written = ::write (signalPipe, &byte, 1);
        juce::ignoreUnused (written);
    }

    errno = savedErrno;
}

void QuitSignals::readSignals()
{
    unsigned char bytes[16];

    for (;;)
    {
        const auto numRead = ::read (readEnd, bytes, sizeof (bytes));

        // An emptied pipe gives -1 here rather than blocking, which ends the loop.
        if (numRead <= 0)
            return;

        for (ssize_t i = 0; i < numRead; ++i)
            if (onSignal != nullptr)
                onSignal (bytes[i]);
    }
}
