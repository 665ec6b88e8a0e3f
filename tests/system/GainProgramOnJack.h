#pragma once

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "support/ProgramJackPorts.h"
#include "support/WaitForProgramOnServer.h"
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

        /** The uid of the gain plug-in that loadGainBetweenFirstPorts loaded. */
        juce::String gainUid;

        /** The program's settings and arguments; a derived fixture adds to them in its constructor. */
        std::map<juce::String, juce::String> settings { SettingsXml::withQuietPlugins() };
        juce::StringArray programArguments;

        void SetUp() override
        {
            const auto bundle = findTestPlugin ("VelmoraTestGain");

            if (! bundle.exists())
                GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

            ASSERT_TRUE (server.start()) << server.getError();

            // The test client is there before the program: on a busy machine the server refused a client
            // that opened while the program was starting ("Driver is not running").
            ASSERT_TRUE (tester.open (server.getName(), "tester", { numChannels, numChannels, 0, 0 })) << tester.getError();
            serverStarted();

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), settings);
            ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle));
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"), numChannels, numChannels);
            ASSERT_TRUE (app.start (programArguments)) << app.getError() << app.getProgramOutput();

            ASSERT_TRUE (waitForProgramOnServer (server, tester, app, "in_2"));
        }

        /** Plays a steady level from the test client into the program's first input and loads the gain
            plug-in between the program's first input and first output, which the client's first input
            records; the plug-in's second input and output stay unconnected. */
        void loadGainBetweenFirstPorts (float level)
        {
            juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
            juce::FloatVectorOperations::fill (signal.getWritePointer (0), level, signal.getNumSamples());
            tester.playAudio (0, signal, true);
            ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.connect (tester.getAudioOutputName (0), programJackPort ("in_1"))
                                                             && tester.connect (programJackPort ("out_1"), tester.getAudioInputName (0)); }, 20000));

            const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
            ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
            gainUid = loaded["id"].toString();
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("busConfigButton"); })) << app.getProgramOutput();

            for (auto [row, entry] : { std::pair ("input0", "capture_1"), std::pair ("input1", "Not Connected"),
                                       std::pair ("output0", "playback_1"), std::pair ("output1", "Not Connected") })
            {
                ASSERT_TRUE (app.mouseGesture (row, {}).ok()) << row;
                ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem (entry).ok(); })) << row << ": " << entry;
            }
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

        /** Called once the server runs, with the test client on it, and before the program starts: a
            derived fixture's clients that the program should find at its start go up here. */
        virtual void serverStarted() {}

        void TearDown() override
        {
            tester.close();
        }
    };
}
