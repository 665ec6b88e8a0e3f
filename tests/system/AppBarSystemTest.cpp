// The app bar of the real program: what it shows without an audio device and on a private JACK server,
// read through the test connection and from screenshots, and what clicks and right clicks on it do.

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "support/JackTestServer.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"
#include "engine/JackDeviceSetup.h"

using velmora::test::AppDriver;
using velmora::test::JackTestServer;
using velmora::test::SettingsXml;

namespace
{
    constexpr int waitMs = 20000;

    const juce::Colour lampGreen (0xffb3eb76), lampPink (0xffff097a);

    /** The colour of a lamp's field, below its text. */
    juce::Colour lampColour (AppDriver& app, const juce::String& lampId)
    {
        const auto image = app.getScreenshot (lampId, "MainWindow");
        return image.isValid() ? image.getPixelAt (image.getWidth() / 2, image.getHeight() - 2) : juce::Colour();
    }

    struct AppBarSystemTest  : public ::testing::Test
    {
        void TearDown() override
        {
            app.end();
        }

        void start()
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForComponent ("AppBar", waitMs, "MainWindow")) << app.getProgramOutput();
        }

        bool textBecomes (const juce::String& id, const juce::String& text)
        {
            return app.waitUntil ([&] { return app.getText (id, "MainWindow") == text; }, waitMs);
        }

        AppDriver app;
    };
}

TEST_F (AppBarSystemTest, WithoutAnAudioDeviceTheBarSaysSoAndShowsTheProjectByName)
{
    // A JACK server of that name does not exist, and the machine has no other device.
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", "velmora-no-such-server");
    start();
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_TRUE (textBecomes ("buffer-label", "No Audio")) << app.getText ("buffer-label", "MainWindow");
    EXPECT_EQ (app.getText ("latency-label", "MainWindow"), "Device!");
    EXPECT_EQ (app.getText ("processing-time-label", "MainWindow"), "No Audio Device");
    EXPECT_EQ (app.getText ("project-name", "MainWindow"), "No Project");

    // The bar and a section as painted: the bar's grey below the top shadow, the section's title strip.
    const auto bar = app.getScreenshot ("AppBar", "MainWindow");
    ASSERT_TRUE (bar.isValid());
    EXPECT_EQ (bar.getHeight(), 40);
    EXPECT_EQ (bar.getPixelAt (2, 30), juce::Colour (0xff2a2a2a)) << "under the selected-processor bar, empty";
    EXPECT_LT (bar.getPixelAt (2, 0).getRed(), 0x14) << "the top shadow";

    const auto dropouts = app.getScreenshot ("dropouts-section", "MainWindow");
    ASSERT_TRUE (dropouts.isValid());
    EXPECT_EQ (dropouts.getPixelAt (dropouts.getWidth() - 3, 2), juce::Colour (0xff0a0a0a));
    EXPECT_EQ (dropouts.getPixelAt (dropouts.getWidth() / 2, dropouts.getHeight() - 1), juce::Colours::black);

    // A loaded project shows by its file name.
    const auto show = juce::File (VELMORA_TEST_DATA_DIR).getChildFile ("projects/Show.rack2");
    ASSERT_TRUE (show.existsAsFile());
    const auto copy = app.getHome().getChildFile ("My.Show.rack2");
    ASSERT_TRUE (show.copyFileTo (copy));
    EXPECT_TRUE (app.send ("LoadProject", velmora::test::args ({ { "projectPath", copy.getFullPathName() } })).ok());
    EXPECT_TRUE (textBecomes ("project-name", "My.Show")) << app.getText ("project-name", "MainWindow");
}

TEST_F (AppBarSystemTest, ARightClickOnTheControllerBarSwitchesQuickAssignAndAnyClickSwitchesItOff)
{
    start();
    ASSERT_FALSE (HasFatalFailure());

    const auto quickAssignColour = [this]
    {
        const auto image = app.getScreenshot ("controller-edit-bar", "MainWindow");
        // The quick-assign button is the first of the two buttons on the right; its lower left corner.
        return image.isValid() ? image.getPixelAt (juce::roundToInt (image.getWidth() * 0.6) + 10, image.getHeight() - 5) : juce::Colour();
    };

    AppDriver::Gesture rightClick;
    rightClick.button = "right";
    rightClick.point = juce::Point<float> (20.0f, 30.0f);
    ASSERT_TRUE (app.mouseGesture ("controller-edit-bar", rightClick, "MainWindow").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return quickAssignColour() == juce::Colour (0xff99eb3f); }, waitMs))
        << quickAssignColour().toString();

    AppDriver::Gesture leftClick;
    leftClick.point = juce::Point<float> (20.0f, 30.0f);
    ASSERT_TRUE (app.mouseGesture ("controller-edit-bar", leftClick, "MainWindow").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return quickAssignColour() != juce::Colour (0xff99eb3f); }, waitMs));
}

TEST_F (AppBarSystemTest, OnJackTheBarShowsTheBufferAndCountsRealDropoutsUntilAClickReBasesThem)
{
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
    velmora::test::storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
    ASSERT_TRUE (velmora::test::storeKnownTestPlugin (app.appSupportFile ("Plugins.xml"), "VelmoraTestStall"));
    start();
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_TRUE (textBecomes ("buffer-label", "256@48K")) << app.getText ("buffer-label", "MainWindow");
    EXPECT_EQ (app.getText ("latency-label", "MainWindow"), "5.3 ms");
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("processing-time-label", "MainWindow").endsWith (" ms"); }, waitMs));

    // The stalling plug-in makes every block late: both lamps go past green to pink (above 60).
    auto reply = app.send ("LoadPlugin", velmora::test::args ({ { "pluginName", "Velmora Test Stall" } }));
    ASSERT_TRUE (reply.ok()) << reply.error << app.getProgramOutput();
    const auto stallId = reply.data["id"].toString();

    EXPECT_TRUE (app.waitUntil ([&] { return lampColour (app, "device-dropouts-lamp") == lampPink; }, 60000))
        << lampColour (app, "device-dropouts-lamp").toString();

    // Stopped stalling, a click on "Dropouts" starts the count again: both lamps green at once.
    ASSERT_TRUE (app.send ("ProcessingState", velmora::test::args ({ { "processorId", stallId }, { "command", "enabled" },
                                                                            { "value", "false" } })).ok());
    ASSERT_TRUE (app.click ("dropouts-section", "MainWindow").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return lampColour (app, "device-dropouts-lamp") == lampGreen
                                          && lampColour (app, "internal-dropouts-lamp") == lampGreen; }, waitMs))
        << lampColour (app, "device-dropouts-lamp").toString();
}
