#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    struct Crash
    {
        int signal = 0;
        juce::String errors;
    };

    /** Runs the child process that installs the report and crashes; what it wrote on standard error,
        and the signal that ended it. */
    Crash crashChild()
    {
        int pipeEnds[2];

        if (pipe (pipeEnds) != 0)
            return {};

        const auto pid = fork();

        if (pid == 0)
        {
            dup2 (pipeEnds[1], STDERR_FILENO);
            execl (VELMORA_CRASHING_CHILD, VELMORA_CRASHING_CHILD, (char*) nullptr);
            _exit (127);
        }

        close (pipeEnds[1]);
        fcntl (pipeEnds[0], F_SETFL, O_NONBLOCK);
        juce::MemoryOutputStream errors;
        Crash crash;
        int status = 0;
        const auto started = juce::Time::getMillisecondCounter();

        // Bounded: the debugger takes a few seconds at most; a child still there after 60 s is killed.
        for (auto ended = false; ! ended;)
        {
            char buffer[4096];

            while (true)
            {
                const auto length = read (pipeEnds[0], buffer, sizeof (buffer));

                if (length <= 0)
                    break;

                errors.write (buffer, (size_t) length);
            }

            ended = waitpid (pid, &status, WNOHANG) == pid;

            if (! ended && juce::Time::getMillisecondCounter() - started > 60000)
                kill (pid, SIGKILL);

            juce::Thread::sleep (10);
        }

        char buffer[4096];

        for (ssize_t length; (length = read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
            errors.write (buffer, (size_t) length);

        close (pipeEnds[0]);
        crash.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        crash.errors = errors.toString();
        return crash;
    }
}

TEST (CrashStackReport, ACrashedTestProcessPrintsTheStackThroughTheCrashingFunctionAndEndsByItsSignal)
{
    const auto crash = crashChild();

    EXPECT_EQ (crash.signal, SIGSEGV) << crash.errors;
    EXPECT_TRUE (crash.errors.contains ("The test process crashed")) << crash.errors;
    EXPECT_TRUE (crash.errors.contains ("crashInANamedFunction")) << crash.errors;
}
