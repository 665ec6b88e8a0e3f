#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/**
    One run of the plug-in scanner, a child process with neither of its outputs read (both go to
    "/dev/null"), watched without waiting.

    Unlike juce::ChildProcess it tells how the process ended: with an exit code, by a signal (a crash
    or a kill), or not at all because it could not be started, so that a scanner that crashes is not
    taken for one that exited with 0. Destroying it leaves a running process running. Message thread.
*/
class ScannerProcess
{
public:
    /** Starts the command (the executable's full path first, then its arguments). */
    explicit ScannerProcess (const juce::StringArray& command);
    ~ScannerProcess() = default;

    /** True until the process has ended (never when it could not be started); does not wait. */
    bool isRunning();

    /** Kills the process (SIGKILL) and waits up to the given time for it to end; true once it ended. */
    bool killAndWait (int timeoutMs);

    /** True when the process ended with this exit code. */
    bool exitedWith (int exitCode) const noexcept   { return ending == Ending::exited && status == exitCode; }

    /** How the process ended, e.g. "exit code 1", "signal 11 (SIGSEGV)" or "could not be started". */
    juce::String describeEnd() const;

private:
    enum class Ending { running, exited, signalled, notStarted };

    pid_t pid = 0;
    Ending ending = Ending::notStarted;
    int status = 0;

    JUCE_DECLARE_NON_COPYABLE (ScannerProcess)
};
