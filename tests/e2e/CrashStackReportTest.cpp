#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>

using velmora::test::Subprocess;

// The child process installs the report and crashes in a function of its own.
TEST (CrashStackReport, ACrashedTestProcessPrintsTheStackThroughTheCrashingFunctionAndEndsByItsSignal)
{
    const juce::TemporaryFile errors (".log");
    Subprocess child;
    Subprocess::Options options;
    options.command = { VELMORA_CRASHING_CHILD };
    options.errors = errors.getFile();
    ASSERT_TRUE (child.start (options)) << child.getError();

    // Bounded: the debugger takes a few seconds at most.
    const auto exitCode = child.waitForExit (60000);
    const auto text = errors.getFile().loadFileAsString();

    EXPECT_EQ (exitCode, std::optional<int> (128 + SIGSEGV)) << text;
    EXPECT_TRUE (text.contains ("The test process crashed")) << text;
    EXPECT_TRUE (text.contains ("crashInANamedFunction")) << text;
}
