// The real program with its engine on a private JACK dummy server: it opens the stored device there,
// keeps the device outputs silent with nothing routed, quits cleanly with the engine running and
// stores the device again.

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "system/SettingsXml.h"
#include "support/ProgramJackPorts.h"
#include "support/WaitForProgramOnServer.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace velmora::test;

namespace
{
    /** Lays out the per-user files of a program that plays on the server's "system" device. */
    void useStoredDeviceOn (const JackTestServer& server, AppDriver& app)
    {
        app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
        SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
        storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
    }
}

TEST (ProgramAudioJack, RunsSilentlyOnTheStoredDeviceAndQuitsCleanly)
{
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();

    // The test client is there before the program, whose start is awaited by the server's cycles.
    JackTestClient tester;
    ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 2, 0, 0 })) << tester.getError();

    AppDriver app;
    useStoredDeviceOn (server, app);
    ASSERT_TRUE (app.start()) << app.getError() << app.getProgramOutput();
    ASSERT_TRUE (app.send ("get-component-count").ok()) << app.getProgramOutput();

    ASSERT_TRUE (waitForProgramOnServer (server, tester, app, "in_2", 10000));

    juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
    juce::FloatVectorOperations::fill (signal.getWritePointer (0), 0.5f, signal.getNumSamples());

    for (int i = 0; i < 2; ++i)
    {
        tester.playAudio (i, signal, true);
        ASSERT_TRUE (tester.connect (tester.getAudioOutputName (i), velmora::test::programJackPort ("in_" + juce::String (i + 1))));
        ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_" + juce::String (i + 1)), tester.getAudioInputName (i)));
    }

    tester.recordFor (0.5);

    for (int i = 0; i < 2; ++i)
    {
        const auto recorded = tester.getRecordedAudio (i);
        ASSERT_GT (recorded.getNumSamples(), 0);
        EXPECT_EQ (recorded.getMagnitude (0, 0, recorded.getNumSamples()), 0.0f) << "output " << i + 1 << " carries unrouted input";
    }

    ASSERT_TRUE (app.quit().ok());
    const auto exitCode = app.waitForExit (20000);
    ASSERT_TRUE (exitCode.has_value()) << "the program did not end after quit";
    EXPECT_EQ (*exitCode, 0) << app.getProgramOutput();

    EXPECT_EQ (SettingsXml::get (app.appSupportFile ("settings.xml"), "GraphThreadMode"), juce::String ("realtime"));

    auto stored = readStoredDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
    ASSERT_NE (stored, nullptr) << "the device setup was not written back at shut-down";
    EXPECT_EQ (stored->getStringAttribute ("deviceType"), "JACK");
}

TEST (ProgramAudioJack, NamesAMissingOrStoppedServerInANoticeAndPlaysOnItOnceItIsBack)
{
    // Started and ended first: this process then holds the turn for JACK test servers, so no other
    // process's server answers under the same name while the device is missing.
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();
    server.end (SIGKILL);

    AppDriver app;
    useStoredDeviceOn (server, app);
    ASSERT_TRUE (app.start()) << app.getError() << app.getProgramOutput();

    ASSERT_TRUE (app.waitForComponent ("audioDeviceNotice")) << "a start without the stored device says nothing";
    EXPECT_TRUE (app.getText ("audioDeviceNotice").contains ("\"system\" (JACK) could not be opened"))
        << app.getText ("audioDeviceNotice");

    JackTestClient tester;
    auto bringServerBack = [&]
    {
        ASSERT_TRUE (server.start()) << server.getError();
        ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 2, 0, 0 })) << tester.getError();
        ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, false).contains (velmora::test::programJackPort ("in_2")); }, 20000))
            << "the program did not open the device on the server that came back\n" << app.getProgramOutput();
        ASSERT_TRUE (JackTestClient::waitFor ([&] { return ! app.isVisible ("audioDeviceNotice"); }, 10000))
            << "the notice stayed after the device came back";
    };

    bringServerBack();

    if (testing::Test::HasFatalFailure())
        return;

    // The test client goes before its server, as its handle would not outlive the server in libjack.
    tester.close();
    server.end (SIGKILL);

    ASSERT_TRUE (app.waitForComponent ("audioDeviceNotice")) << "a killed server was not noticed\n" << app.getProgramOutput()
        << app.appSupportFile ("CrashLogs/debuglog.log").loadFileAsString();
    EXPECT_TRUE (app.getText ("audioDeviceNotice").contains ("\"system\" (JACK) has stopped"))
        << app.getText ("audioDeviceNotice");

    bringServerBack();

    if (testing::Test::HasFatalFailure())
        return;

    // The device missing at the start and lost later is the one chosen all along: nothing to ask.
    ASSERT_TRUE (app.quit().ok());
    const auto exitCode = app.waitForExit (20000);
    ASSERT_TRUE (exitCode.has_value()) << "the program did not end after quit";
    EXPECT_EQ (*exitCode, 0) << app.getProgramOutput();
}

// The server ends (stopped or killed) right at start: a notice and a reconnect, never a crash.
TEST (ProgramAudioJack, AServerEndingAtStartIsANoticeAndAReconnect)
{
    for (const auto signal : { SIGTERM, SIGKILL })
    {
        SCOPED_TRACE (signal == SIGTERM ? "stopped" : "killed");

        JackTestServer server;
        ASSERT_TRUE (server.start()) << server.getError();

        AppDriver app;
        useStoredDeviceOn (server, app);

        // Ended as soon as the program answers, while it is still settling its first project.
        ASSERT_TRUE (app.start()) << app.getError() << app.getProgramOutput();
        server.end (signal);

        ASSERT_TRUE (app.waitUntil ([&] { return app.getText ("audioDeviceNotice").contains ("\"system\" (JACK)"); }))
            << app.getText ("audioDeviceNotice") << app.getProgramOutput();

        ASSERT_TRUE (server.start()) << server.getError();
        EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("audioDeviceNotice"); }, 20000))
            << "the notice stayed after the server came back\n" << app.getProgramOutput();

        // The project saves the device as chosen: the server's end and return are no change to ask about.
        ASSERT_TRUE (app.quit().ok()) << app.getProgramOutput();
        const auto exitCode = app.waitForExit (20000);
        ASSERT_TRUE (exitCode.has_value()) << "the program did not end after quit";
        EXPECT_EQ (*exitCode, 0) << app.getProgramOutput();
    }
}
