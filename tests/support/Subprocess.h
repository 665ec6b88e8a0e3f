#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <sys/types.h>

namespace velmora::test
{

/** A child process with its own environment and its output in files, in a process group of its own so
    that whatever it starts goes with it. Deleting a running one kills it, and it is killed as well when
    the thread that started it ends (a test killed by a time-out leaves nothing behind), so start it from
    a thread that lives as long as it should, such as the test's main thread.
*/
class Subprocess
{
public:
    struct Options
    {
        /** The program (looked up on PATH when it is a bare name) followed by its arguments. */
        juce::StringArray command;

        /** Changes to this process's environment: a value sets the variable, nothing removes it. */
        std::map<juce::String, std::optional<juce::String>> environment;

        /** Where standard output and error are appended; nowhere when not set. */
        juce::File output, errors;

        /** A descriptor the child keeps under the same number (all others are closed on exec). */
        int inheritedDescriptor = -1;
    };

    Subprocess() = default;
    ~Subprocess();

    /** Starts the process; false (with the reason in getError()) when it could not be started. */
    bool start (const Options& options);
    const juce::String& getError() const noexcept      { return error; }

    bool isRunning();

    /** The exit code (128 + the signal's number when a signal ended it), or nothing while it still runs
        after the time-out.
    */
    std::optional<int> waitForExit (int timeoutMs);

    /** The process's id while it runs; -1 before it was started. */
    pid_t getPid() const noexcept                       { return pid; }

    /** Sends the signal to the process's group. */
    void sendSignal (int signal);

    /** Kills the process group and reaps the process. */
    void kill();

private:
    bool reap (int flags);

    pid_t pid = -1;
    std::optional<int> exitCode;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (Subprocess)
};

} // namespace velmora::test
