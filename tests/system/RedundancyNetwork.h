#pragma once

#include "support/Subprocess.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <functional>
#include <optional>

/** The redundancy system tests' private network: machines in network namespaces of their own, and the
    helpers that run programs on them. */
namespace redundancysystemtest
{
    using velmora::test::Subprocess;

    inline const juce::File scripts (VELMORA_REDUNDANCY_SCRIPTS);
    inline const juce::String primaryId ("11111111111111111111111111111111"), backupId ("22222222222222222222222222222222");
    inline const juce::String primaryAddress ("10.231.0.1"), backupAddress ("10.231.0.2"), movedPrimaryAddress ("10.231.0.4");

    inline bool canMakeNamespaces()
    {
        juce::ChildProcess probe;
        return probe.start (juce::StringArray { "unshare", "-Urn", "true" }) && probe.waitForProcessToFinish (10000)
            && probe.getExitCode() == 0;
    }

    inline bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::Thread::sleep (50);
        }

        return true;
    }

    /** Three machines on one bridge, each in a network namespace of its own with a default route:
        a at 10.231.0.1, b at .2, c at .3. Nothing of it reaches any other network. Each has a host name
        of its own: a is "studio.localdomain", b and c are "b" and "c". */
    struct Network
    {
        bool start()
        {
            Subprocess::Options options;
            options.command = { "unshare", "-Urn", "sh", scripts.getChildFile ("make-network.sh").getFullPathName(),
                                folder.getFullPathName(), "a:studio.localdomain", "b", "c" };
            options.errors = folder.getChildFile ("network.log");
            return hub.start (options) && waitFor ([this] { return folder.getChildFile ("ready").exists(); }, 20000);
        }

        /** Machine c listens on the discovery port and writes what it hears to heardLog. */
        bool startObserver()
        {
            Subprocess::Options listen;
            listen.command = enter ("c");
            listen.command.addArray ({ "python3", scripts.getChildFile ("observer.py").getFullPathName(), heardLog.getFullPathName() });
            return observer.start (listen);
        }

        /** The command prefix that runs a program on machine name. */
        juce::StringArray enter (const juce::String& name) const
        {
            const auto pid = folder.getChildFile ("pid-" + name).loadFileAsString().trim();
            return { "nsenter", "-t", pid, "-U", "-n", "-u", "--preserve-credentials" };
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("velmora-redundancy-", "");
        const juce::File heardLog = folder.getChildFile ("heard.log");
        Subprocess hub, observer;

        Network()   { folder.createDirectory(); }

        ~Network()
        {
            observer.kill();
            hub.kill();
            // Not juce::File::deleteRecursively, which leaves the programs' single-instance sockets behind.
            std::error_code ignored;
            std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
        }
    };

    /** Runs a program and returns its output once it has ended, or nothing when it could not start, did
        not end within the time (it is killed) or failed. Its output must fit the pipe's buffer. */
    inline std::optional<juce::String> runToEnd (const juce::StringArray& command, int timeoutMs)
    {
        juce::ChildProcess process;

        if (! process.start (command))
            return std::nullopt;

        if (! process.waitForProcessToFinish (timeoutMs))
        {
            process.kill();
            return std::nullopt;
        }

        const auto output = process.readAllProcessOutput();
        return process.getExitCode() == 0 ? std::optional<juce::String> (output) : std::nullopt;
    }

    /** Runs a shell command on machine name; its output, or nothing when it failed. */
    inline std::optional<juce::String> runOn (const Network& network, const juce::String& name, const juce::String& command)
    {
        auto line = network.enter (name);
        line.addArray ({ "sh", "-c", command });
        return runToEnd (line, 20000);
    }
}
