/*
 * Spawns a child process in the constructor and tracks its end by polling. isRunning moves the
 * state from running to exited or signalled, and killAndWait repeats it until a deadline.
 * exitedWith and describeEnd only read the state that the last poll stored.
 */
#include "processors/ScannerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

ScannerProcess::ScannerProcess (const juce::StringArray& command)
{
    std::vector<char*> argv;

    for (auto& argument : command)
        argv.push_back (const_cast<char*> (argument.toRawUTF8()));

    // posix_spawn finds the end of the arguments by this null. The other entries point into the
    // strings of command, which outlives the call.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The actions run in order, so stderr copies a stdout that already leads to /dev/null.
    posix_spawn_file_actions_adddup2 (&files, STDOUT_FILENO, STDERR_FILENO);

    // The program's own signal mask and ignored signals are no business of the scanner's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    // Without these flags posix_spawn ignores both signal sets.
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    if (! command.isEmpty() && ::posix_spawn (&pid, argv[0], &files, &attributes, argv.data(), environ) == 0)
        ending = Ending::running;
    else
        pid = 0;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&files);
}

bool ScannerProcess::isRunning()
{
    // Once waitpid has collected the child, its pid may be given to another process; this check
    // keeps later calls from waiting for it.
    if (ending != Ending::running)
        return false;

    int waitStatus = 0;
    const auto result = ::waitpid (pid, &waitStatus, WNOHANG);

    // 0 means the child has not ended yet; an interrupted call says nothing about it, so the next
    // poll asks again.
    if (result == 0 || (result < 0 && errno == EINTR))
        return true;

    if (result == pid && WIFSIGNALED (waitStatus))
    {
        ending = Ending::signalled;
        status = WTERMSIG (waitStatus);
    }
    else
    {
        // A status that cannot be had any more (the child was reaped elsewhere) counts as a failure.
        ending = Ending::exited;
        status = result == pid && WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus) : -1;
    }

    return false;
}

bool ScannerProcess::killAndWait (int timeoutMs)
{
    // This also collects a child that has already ended, so the kill below goes only to one not
    // yet collected.
    if (! isRunning())
        return true;

    ::kill (pid, SIGKILL);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (isRunning())
    {
        // After a timeout the state is still running, and a later isRunning can collect the child.
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

juce::String ScannerProcess::describeEnd() const
{
    switch (ending)
    {
        case Ending::running:       return "still running";
        case Ending::exited:        return "exit code " + juce::String (status);
        case Ending::signalled:
        {
            // The signal's short name, which no locale translates.
            const auto* name = ::sigabbrev_np (status);
            return "signal " + juce::String (status) + (name != nullptr ? " (SIG" + juce::String (name) + ")" : juce::String());
        }

        case Ending::notStarted:    return "could not be started";
    }

    return {};
}
