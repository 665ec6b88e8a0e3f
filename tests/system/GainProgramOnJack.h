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

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), settings);
            ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle));
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"), numChannels, numChannels);
            ASSERT_TRUE (app.start (programArguments)) << app.getError() << app.getProgramOutput();

            ASSERT_TRUE (tester.open (server.getName(), "tester", { numChannels, numChannels, 0, 0 })) << tester.getError();
            ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, false).contains (programJackPort ("in_2")); }, 20000))
                << "the program opened no JACK device\n" << app.getProgramOutput();
        }

        void TearDown() override
        {
            tester.close();
        }
    };
}
