#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>

#include <fcntl.h>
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

    /** Runs the child process that writes a line, starts the watchdog and ends through the C library's
        exit, with a clean-up at its end that hangs for good or ends it at once with code 3. */
    Ending endChild (bool cleanUpHangs)
    {
        int pipeEnds[2];

        if (pipe (pipeEnds) != 0)
            return {};

        const auto timeout = juce::String (watchdogMs);
        const auto started = juce::Time::getMillisecondCounter();
        const auto pid = fork();

        if (pid == 0)
        {
            dup2 (pipeEnds[1], STDOUT_FILENO);
            execl (VELMORA_EXIT_WATCHDOG_CHILD, VELMORA_EXIT_WATCHDOG_CHILD, cleanUpHangs ? "hang" : "end",
                   timeout.toRawUTF8(), (char*) nullptr);
            _exit (127);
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
    const auto ending = endChild (true);

    EXPECT_EQ (ending.exitCode, 7);
    EXPECT_GE (ending.elapsedMs, (juce::uint32) watchdogMs) << "the end was forced before the clean-ups had their time";
    EXPECT_LT (ending.elapsedMs, 25000u);
    EXPECT_EQ (ending.output, "written before the end");
}

TEST (ExitWatchdog, AnEndThatGoesOnItsOwnIsLeftAsItIs)
{
    const auto ending = endChild (false);

    EXPECT_EQ (ending.exitCode, 3) << "the watchdog ended a process that was ending on its own";
    EXPECT_EQ (ending.output, "written before the end");
}
