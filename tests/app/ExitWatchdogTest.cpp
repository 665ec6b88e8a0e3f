#include "app/ExitWatchdog.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
    constexpr int watchdogMs = 400;

    struct Ending
    {
        int exitCode = -1;
        juce::uint32 elapsedMs = 0;
        juce::String output;
    };

    // A clean-up run as the process ends: one that never returns, as a library's waiting on a lock
    // left taken does, or one that ends the process at once with its own code.
    void hangForGood()          { for (;;) pause(); }
    void endWithOwnCode()       { _exit (3); }

    /** A child process that writes a line without a newline, starts the watchdog and ends through the C
        library's exit with this clean-up registered. The child's other clean-ups (the test process's
        own objects) never run: each clean-up here ends or holds the process before them. */
    Ending endChild (void (*cleanUp)())
    {
        int pipeEnds[2];

        if (pipe (pipeEnds) != 0)
            return {};

        const auto started = juce::Time::getMillisecondCounter();
        const auto pid = fork();

        if (pid == 0)
        {
            dup2 (pipeEnds[1], STDOUT_FILENO);
            close (pipeEnds[0]);
            std::atexit (cleanUp);
            std::fputs ("written before the end", stdout);
            ExitWatchdog::start (7, watchdogMs);
            std::exit (7);
        }

        close (pipeEnds[1]);
        Ending ending;
        int status = 0;

        // Bounded: a child still there after 30 s is killed and the test fails on its code.
        while (waitpid (pid, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() - started > 30000)
                kill (pid, SIGKILL);

            juce::Thread::sleep (5);
        }

        ending.elapsedMs = juce::Time::getMillisecondCounter() - started;
        ending.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;

        char buffer[256] = {};
        const auto length = read (pipeEnds[0], buffer, sizeof (buffer) - 1);
        ending.output = juce::String (buffer, (size_t) juce::jmax ((ssize_t) 0, length));
        close (pipeEnds[0]);
        return ending;
    }
}

TEST (ExitWatchdog, AnEndThatHangsInACleanUpIsForcedWithTheProgramsCodeAndItsOutputOut)
{
    const auto ending = endChild (&hangForGood);

    EXPECT_EQ (ending.exitCode, 7);
    EXPECT_GE (ending.elapsedMs, (juce::uint32) watchdogMs) << "the end was forced before the clean-ups had their time";
    EXPECT_LT (ending.elapsedMs, 25000u);
    EXPECT_EQ (ending.output, "written before the end");
}

TEST (ExitWatchdog, AnEndThatGoesOnItsOwnIsLeftAsItIs)
{
    const auto ending = endChild (&endWithOwnCode);

    EXPECT_EQ (ending.exitCode, 3) << "the watchdog ended a process that was ending on its own";
    EXPECT_EQ (ending.output, "written before the end");
}
