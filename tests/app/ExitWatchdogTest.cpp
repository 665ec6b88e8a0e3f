#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

using velmora::test::Subprocess;

namespace
{
    constexpr int watchdogMs = 400;

    struct Ending
    {
        std::optional<int> exitCode;
        juce::uint32 elapsedMs = 0;
        juce::String output;
    };

    /** Runs the child process that writes a line, starts the watchdog and ends through the C library's
        exit, with a clean-up at its end that hangs for good or ends it at once with code 3. */
    Ending endChild (bool cleanUpHangs)
    {
        const juce::TemporaryFile output (".log");
        Subprocess child;
        Subprocess::Options options;
        options.command = { VELMORA_EXIT_WATCHDOG_CHILD, cleanUpHangs ? "hang" : "end", juce::String (watchdogMs) };
        options.output = output.getFile();

        Ending ending;
        const auto started = juce::Time::getMillisecondCounter();

        if (! child.start (options))
            return ending;

        // Bounded: a child still there after 30 s is killed with the test, which fails on its code.
        ending.exitCode = child.waitForExit (30000);
        ending.elapsedMs = juce::Time::getMillisecondCounter() - started;
        ending.output = output.getFile().loadFileAsString();
        return ending;
    }
}

TEST (ExitWatchdog, AnEndThatHangsInACleanUpIsForcedWithTheProgramsCodeAndItsOutputOut)
{
    const auto ending = endChild (true);

    EXPECT_EQ (ending.exitCode, std::optional<int> (7));
    EXPECT_GE (ending.elapsedMs, (juce::uint32) watchdogMs) << "the end was forced before the clean-ups had their time";
    EXPECT_LT (ending.elapsedMs, 25000u);
    EXPECT_EQ (ending.output, "written before the end");
}

TEST (ExitWatchdog, AnEndThatGoesOnItsOwnIsLeftAsItIs)
{
    const auto ending = endChild (false);

    EXPECT_EQ (ending.exitCode, std::optional<int> (3)) << "the watchdog ended a process that was ending on its own";
    EXPECT_EQ (ending.output, "written before the end");
}
