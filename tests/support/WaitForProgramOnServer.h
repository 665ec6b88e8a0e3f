#pragma once

#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "support/ProgramJackPorts.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** Succeeds once the test client sees that port of the program's audio device (such as "in_2" or
        "out_2") within timeoutMs and the server has run cycles with the program on it; a failure gives
        jackd's messages and the program's output. */
    inline ::testing::AssertionResult waitForProgramOnServer (const JackTestServer& server, const JackTestClient& tester,
                                                              const AppDriver& app, const juce::String& port,
                                                              int timeoutMs = 20000)
    {
        const auto isOutput = port.startsWith ("out_");

        if (! JackTestClient::waitFor ([&] { return tester.getPortNames (false, isOutput).contains (programJackPort (port)); }, timeoutMs))
            return ::testing::AssertionFailure() << "the program opened no JACK device\n" << app.getProgramOutput();

        if (! tester.waitForCycles (3))
            return ::testing::AssertionFailure() << server.describeFailure ("the server ran no cycles once the program started")
                                                 << "\nthe program's output:\n" << app.getProgramOutput();

        return ::testing::AssertionSuccess();
    }
}
