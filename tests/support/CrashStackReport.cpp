#include "support/CrashStackReport.h"

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include <execinfo.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    constexpr const char* debugger = "/usr/bin/gdb";
    char processId[24] = {};

    void reportAndEnd (int signalNumber)
    {
        // A crashed process can still write, fork, exec and wait; nothing here allocates.
        static const char heading[] = "\n*** The test process crashed; its stacks follow ***\n";
        [[maybe_unused]] const auto written = write (STDERR_FILENO, heading, sizeof (heading) - 1);

        if (access (debugger, X_OK) == 0)
        {
            if (const auto child = fork(); child == 0)
            {
                dup2 (STDERR_FILENO, STDOUT_FILENO);
                execl (debugger, debugger, "-p", processId, "-batch", "-nx", "-ex", "thread apply all bt 40", (char*) nullptr);
                _exit (127);
            }
            else if (child > 0)
            {
                int status = 0;
                waitpid (child, &status, 0);
            }
        }
        else
        {
            void* frames[64];
            backtrace_symbols_fd (frames, backtrace (frames, 64), STDERR_FILENO);
        }

        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }
}

void CrashStackReport::install()
{
    std::snprintf (processId, sizeof (processId), "%d", (int) getpid());

    // Where the kernel lets a process be traced only by its ancestors, the debugger is a child.
    prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY);

    // The unwinder loads on its first use: now, rather than in a crashed process.
    void* frame = nullptr;
    backtrace (&frame, 1);

    struct sigaction action {};
    action.sa_handler = reportAndEnd;
    sigemptyset (&action.sa_mask);

    for (const auto signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        sigaction (signalNumber, &action, nullptr);
}

} // namespace velmora::test
