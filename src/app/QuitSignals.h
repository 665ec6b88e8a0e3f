#pragma once

#include <juce_events/juce_events.h>

/**
    Turns the signals that ask the program to end (SIGTERM, SIGHUP, SIGINT) into a call on the message
    thread, so that it can keep the unsaved work and quit the usual way instead of ending like a crash.

    The handler itself only writes the signal's number to a pipe, which is async-signal-safe; the
    message loop watches the pipe's other end and calls onSignal there. While this object lives it
    owns the three signals; it gives back the handlers it found when it goes.

    @code
    quitSignals = std::make_unique<QuitSignals> ([this] (int) { keepTheWorkAndQuit(); });
    @endcode

    One at a time; created and destroyed on the message thread.
*/
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void (int signalNumber)> onSignal);
    ~QuitSignals();

    /** Whether the pipe and the handlers are in place. */
    bool isActive() const noexcept              { return readEnd >= 0; }

private:
    static void handleSignal (int);
    void readSignals();

    std::function<void (int)> onSignal;
    int readEnd = -1, writeEnd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
