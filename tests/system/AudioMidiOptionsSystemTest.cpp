// "Audio & Midi Options" in the real program on a private JACK dummy server (48 kHz, 256 frames,
// 2 x 2), opened with the stored "system" device: the window from its command, the device panel, the
// test tone as a JACK client hears it, the status colour and offline button on screen, and the files
// that closing and the sample-rate toggle write.

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "system/ProgramWithTestGain.h"
#include "system/SettingsXml.h"
#include "support/ProgramJackPorts.h"
#include "support/WaitForProgramOnServer.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    const juce::String audioMidiOptionsSystemWindowId ("Audio & Midi Options");

    /** How many pixels of the image are within a small distance of the colour. */
    int countPixelsNear (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (std::abs (p.getRed() - colour.getRed()) <= 12 && std::abs (p.getGreen() - colour.getGreen()) <= 12
                      && std::abs (p.getBlue() - colour.getBlue()) <= 12)
                    ++count;
            }
        }

        return count;
    }
}

TEST (AudioMidiOptionsSystem, TheWindowShowsAndDrivesTheJackDeviceAndStoresTheSetupWhenClosed)
{
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();

    // The test client is there before the program, whose start is awaited by the server's cycles.
    JackTestClient tester;
    ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 0, 0, 0 })) << tester.getError();

    AppDriver app;
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
    ASSERT_TRUE (app.start()) << app.getError() << app.getProgramOutput();

    ASSERT_TRUE (waitForProgramOnServer (server, tester, app, "out_2"));

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100510" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("audio-device-dropdown", 20000, audioMidiOptionsSystemWindowId)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("audio-device-dropdown", audioMidiOptionsSystemWindowId)) << audioMidiOptionsSystemWindowId << " closed again by itself";

    EXPECT_EQ (app.getText ("audio-device-dropdown", audioMidiOptionsSystemWindowId), "system");
    EXPECT_EQ (app.getText ("inputDeviceBox", audioMidiOptionsSystemWindowId), "system");
    EXPECT_EQ (app.getText ("sampleRateBox", audioMidiOptionsSystemWindowId), "48000 Hz");
    EXPECT_EQ (app.getText ("bufferSizeBox", audioMidiOptionsSystemWindowId), "256 samples (5.3 ms)");
    EXPECT_EQ (app.getText ("labelStatusValue", audioMidiOptionsSystemWindowId), "Audio Device is active");
    EXPECT_EQ (app.getText ("ioValueLabel", audioMidiOptionsSystemWindowId), "2 outputs available, 2 activated\n2 inputs available, 2 activated");
    EXPECT_TRUE (app.getText ("latencyValueLabel", audioMidiOptionsSystemWindowId).startsWith ("Inputs > Velmora: "));

    const auto status = app.getScreenshot ("labelStatusValue", audioMidiOptionsSystemWindowId);
    ASSERT_TRUE (status.isValid());
    EXPECT_GT (countPixelsNear (status, juce::Colour (0xff99eb3f)), 10) << "the active state is drawn in green";

    // The test tone, as a client connected to the program's outputs hears it.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_" + juce::String (i + 1)), tester.getAudioInputName (i)));

    tester.startRecording();
    ASSERT_TRUE (app.click ("testButton", audioMidiOptionsSystemWindowId).ok());
    tester.recordFor (2.5);

    for (int i = 0; i < 2; ++i)
    {
        const auto recorded = tester.getRecordedAudio (i);
        EXPECT_NEAR (recorded.getMagnitude (0, recorded.getNumSamples()), 0.5f, 0.05f) << "output " << i + 1;
    }

    // The offline button, on screen in both states.
    const auto offlinePink = juce::Colour (0xffff097a);
    EXPECT_EQ (app.getText ("OfflineButton", audioMidiOptionsSystemWindowId), "Enable Offline Mode");
    EXPECT_EQ (countPixelsNear (app.getScreenshot ("OfflineButton", audioMidiOptionsSystemWindowId), offlinePink), 0);
    ASSERT_TRUE (app.click ("OfflineButton", audioMidiOptionsSystemWindowId).ok());
    ASSERT_TRUE (app.waitForText ("OfflineButton", "Project is in offline mode", 10000, audioMidiOptionsSystemWindowId));
    // The screen shows the new state once the button has been painted again.
    EXPECT_TRUE (app.waitUntil ([&] { return countPixelsNear (app.getScreenshot ("OfflineButton", audioMidiOptionsSystemWindowId), offlinePink) > 100; }, 10000))
        << "the offline button is not drawn in pink";

    ASSERT_TRUE (app.click ("keepSampleRateToggle", audioMidiOptionsSystemWindowId).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return SettingsXml::get (app.appSupportFile ("settings.xml"), "SlaveSampleRate") == juce::String ("1"); }, 10000))
        << "the toggle is saved at once";

    ASSERT_TRUE (app.appSupportFile ("AudioMidiSettings.xml").deleteFile());
    ASSERT_TRUE (app.click ("okButton", audioMidiOptionsSystemWindowId).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, audioMidiOptionsSystemWindowId) == 0; }, 10000)) << "OK closes the window";
    ASSERT_TRUE (app.waitUntil ([&] { return app.appSupportFile ("AudioMidiSettings.xml").existsAsFile(); }, 10000));

    const auto stored = readStoredDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), "system");

    tester.close();
    ASSERT_TRUE (app.quit().ok());

    // Offline mode, chosen in the window, is a change of the project: the quit asks first.
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
    EXPECT_TRUE (app.click ("No", "Save Project?").ok());

    EXPECT_TRUE (app.waitForExit (20000).has_value());
}
