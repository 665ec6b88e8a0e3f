#pragma once

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "support/ProgramJackPorts.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** The real program on a private JACK dummy server of two inputs and two outputs, with the gain test
        plug-in known, and a test client on the same server once the program's device is open. Skips
        the test when the test plug-ins were not built. */
    struct GainProgramOnJack  : public ::testing::Test
    {
        static constexpr int numChannels = 2;

        JackTestServer server { { JackTestServer::sampleRate, JackTestServer::periodFrames, numChannels, numChannels } };
        AppDriver app;
        JackTestClient tester;

        /** The program's settings and arguments; a derived fixture adds to them in its constructor. A plug-in
            the test adds opens no window of itself: half a second later, it could fall among the test's steps. */
        std::map<juce::String, juce::String> settings { { "CreatePluginThumnails", "0" },
                                                        { "OpenPluginWindowWhenAddingPlugin", "0" } };
        juce::StringArray programArguments;

        void SetUp() override
        {
            const auto bundle = findTestPlugin ("VelmoraTestGain");

            if (! bundle.exists())
                GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

            ASSERT_TRUE (server.start()) << server.getError();
            serverStarted();

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), settings);
            ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle));
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"), numChannels, numChannels);
            ASSERT_TRUE (app.start (programArguments)) << app.getError() << app.getProgramOutput();

            ASSERT_TRUE (tester.open (server.getName(), "tester", { numChannels, numChannels, 0, 0 })) << tester.getError();
            ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, false).contains (programJackPort ("in_2")); }, 20000))
                << "the program opened no JACK device\n" << app.getProgramOutput();
        }

        /** Succeeds once the test client's first input has carried that level for a whole period; a
            failure says what it carried last and what the program logged. */
        testing::AssertionResult heardOnFirstOutput (float expected)
        {
            juce::String last = "nothing recorded";

            const auto ok = JackTestClient::waitFor ([&]
            {
                tester.recordFor (0.3);
                const auto level = tester.getLastPeriodLevel (0);

                if (! level)
                    return false;

                last = "the last period's peak " + juce::String (level->peak) + ", its first sample " + juce::String (level->first);
                return level->isSteadyAt (expected);
            }, 30000);

            if (ok)
                return testing::AssertionSuccess();

            return testing::AssertionFailure() << "output 1 never carried " << expected << " (last: " << last
                                               << "); the server's audio outputs: " << tester.getPortNames (false, true).joinIntoString (", ")
                                               << "\n" << app.getProgramOutput();
        }

        /** Called once the server runs and before the program starts: a derived fixture's clients that the
            program should find at its start go up here. */
        virtual void serverStarted() {}

        void TearDown() override
        {
            tester.close();
        }
    };
}
