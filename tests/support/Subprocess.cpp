#include "support/Subprocess.h"
#include "support/LeftoverSharedMemory.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmora::test
{

namespace
{
    /** A list of C strings kept alive for an exec call. */
    struct CStringList
    {
        void add (const juce::String& text)     { strings.push_back (text.toStdString()); }

        std::vector<char*> get()
        {
            std::vector<char*> pointers;

            for (auto& s : strings)
                pointers.push_back (s.data());

            pointers.push_back (nullptr);
            return pointers;
        }

        std::vector<std::string> strings;
    };

    CStringList makeEnvironment (const std::map<juce::String, std::optional<juce::String>>& changes)
    {
        CStringList list;

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            auto text = juce::String::fromUTF8 (*entry);

            if (changes.count (text.upToFirstOccurrenceOf ("=", false, false)) == 0)
                list.add (text);
        }

        for (auto& [name, value] : changes)
            if (value.has_value())
                list.add (name + "=" + *value);

        return list;
    }

    std::string pathOrNull (const juce::File& file)
    {
        return file == juce::File() ? std::string ("/dev/null") : file.getFullPathName().toStdString();
    }

    /** Opens the file as that descriptor; runs in the child, so async-signal-safe calls only. */
    void redirect (int descriptor, const char* path, int flags)
    {
        auto opened = ::open (path, flags, 0644);

        if (opened >= 0 && opened != descriptor)
        {
            ::dup2 (opened, descriptor);
            ::close (opened);
        }
    }

    /** The program's path: as given when it holds a slash, else the first match on PATH. */
    juce::String findExecutable (const juce::String& name)
    {
        if (name.containsChar ('/'))
            return name;

        for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name);

            if (::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate.getFullPathName();
        }

        return {};
    }
}

Subprocess::~Subprocess()
{
    kill();
}

bool Subprocess::start (const Options& options)
{
    jassert (pid < 0 && ! options.command.isEmpty());
    exitCode.reset();

    auto program = findExecutable (options.command[0]);

    if (program.isEmpty())
    {
        error = "Could not start " + options.command[0] + ": not found";
        return false;
    }

    // Everything the child needs is made now: after fork() it may only make async-signal-safe calls.
    CStringList arguments, environment = makeEnvironment (options.environment);

    for (auto& argument : options.command)
        arguments.add (argument);

    auto argv = arguments.get();
    auto envp = environment.get();
    auto programPath = program.toStdString();
    auto outputPath = pathOrNull (options.output), errorsPath = pathOrNull (options.errors);
    auto parent = ::getpid();
    int failurePipe[2];

    if (::pipe2 (failurePipe, O_CLOEXEC) != 0)
    {
        error = "Could not make a pipe";
        return false;
    }

    pid = ::fork();

    if (pid == 0)
    {
        // Killed when the starting thread ends, so that a killed test leaves no program or X server behind.
        ::setpgid (0, 0);
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);

        if (::getppid() != parent)
            ::_exit (127);

        sigset_t noSignals;
        sigemptyset (&noSignals);
        ::sigprocmask (SIG_SETMASK, &noSignals, nullptr);

        struct sigaction defaultAction {};
        defaultAction.sa_handler = SIG_DFL;

        for (auto signal : { SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD })
            ::sigaction (signal, &defaultAction, nullptr);

        redirect (0, "/dev/null", O_RDONLY);
        redirect (1, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND);
        redirect (2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_APPEND);

        if (options.inheritedDescriptor >= 0)
            ::fcntl (options.inheritedDescriptor, F_SETFD, 0);

        ::execve (programPath.c_str(), argv.data(), envp.data());

        auto failure = errno;
        [[maybe_unused]] auto written = ::write (failurePipe[1], &failure, sizeof (failure));
        ::_exit (127);
    }

    ::close (failurePipe[1]);
    auto failure = pid < 0 ? errno : 0;

    if (pid > 0)
    {
        ::setpgid (pid, pid);    // here too, so that no signal to the group can come before the child's own call

        // The pipe closes unread when exec succeeds.
        ssize_t received;

        do { received = ::read (failurePipe[0], &failure, sizeof (failure)); }
        while (received < 0 && errno == EINTR);
    }

    ::close (failurePipe[0]);

    if (failure != 0)
    {
        reap (0);
        error = "Could not start " + options.command[0] + ": " + juce::String (strerror (failure));
        return false;
    }

    return true;
}

bool Subprocess::reap (int flags)
{
    if (pid < 0)
        return true;

    int status = 0;
    auto result = ::waitpid (pid, &status, flags);

    if (result == 0)
        return false;

    exitCode = result < 0 ? -1 : WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

    // A program that was killed or crashed did not remove its windows' images.
    LeftoverSharedMemory::releaseSegmentsMadeBy (pid);
    pid = -1;
    return true;
}

bool Subprocess::isRunning()
{
    return ! reap (WNOHANG);
}

std::optional<int> Subprocess::waitForExit (int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    while (! reap (WNOHANG))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return std::nullopt;

        juce::Thread::sleep (10);
    }

    return exitCode;
}

void Subprocess::sendSignal (int signal)
{
    if (pid > 0)
        ::kill (-pid, signal);
}

void Subprocess::kill()
{
    // Signalled before reaping: until then the group's id cannot be taken by another process.
    sendSignal (SIGKILL);
    reap (0);
}

} // namespace velmora::test
