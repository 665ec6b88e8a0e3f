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

// The first window takes 80 % of the screen. On a 1280, a 1366 and a 1600 pixel wide screen, with
// redundancy on, each item of the bar takes its share of the row by the flex table's grow factors and
// limits (the audio status bar in turn shares its room among its three sections), as drawn on screen:
// a section too narrow for its title or text cuts it rather than taking room from the others.
TEST (AppBarSmallScreenTest, OnTheFirstWindowEachItemTakesItsShareOfTheRowByTheFlexTable)
{
    struct Item { const char* id; float x, width; };
    struct Screen { int width, height; std::vector<Item> items; };

    const Screen screens[] = {
        { 1280, 1024, { { "selected-processor-bar", 0.0f, 117.8f }, { "current-project-section", 117.8f, 117.8f },
                        { "processing-section", 235.6f, 44.9f }, { "buffer-section", 280.5f, 44.9f },
                        { "dropouts-section", 325.4f, 28.1f }, { "hardware-controllers-section", 353.5f, 140.0f },
                        { "cue-list-bar", 493.5f, 88.4f }, { "active-global-snapshot-section", 581.8f, 88.4f },
                        { "project-tempo-section", 670.2f, 58.9f }, { "redundancy-section", 729.2f, 58.9f },
                        { "view-mode-selector", 800.0f, 224.0f } } },
        { 1366, 768,  { { "selected-processor-bar", 0.0f, 130.1f }, { "current-project-section", 130.1f, 130.1f },
                        { "processing-section", 260.3f, 49.6f }, { "buffer-section", 309.9f, 49.6f },
                        { "dropouts-section", 359.4f, 31.0f }, { "hardware-controllers-section", 390.4f, 140.0f },
                        { "cue-list-bar", 530.4f, 97.6f }, { "active-global-snapshot-section", 628.0f, 97.6f },
                        { "project-tempo-section", 725.6f, 65.1f }, { "redundancy-section", 790.8f, 65.1f },
                        { "view-mode-selector", 869.0f, 224.0f } } },
        { 1600, 900,  { { "selected-processor-bar", 0.0f, 160.0f }, { "current-project-section", 160.0f, 160.0f },
                        { "processing-section", 319.9f, 60.9f }, { "buffer-section", 380.9f, 60.9f },
                        { "dropouts-section", 441.8f, 38.1f }, { "hardware-controllers-section", 479.9f, 160.0f },
                        { "cue-list-bar", 639.9f, 120.0f }, { "active-global-snapshot-section", 759.9f, 120.0f },
                        { "project-tempo-section", 879.8f, 80.0f }, { "redundancy-section", 959.9f, 80.0f },
                        { "view-mode-selector", 1056.0f, 224.0f } } },
    };

    for (const auto& screen : screens)
    {
        SCOPED_TRACE (juce::String (screen.width) + " x " + juce::String (screen.height));

        AppDriver app;
        app.setScreenSize (screen.width, screen.height);
        SettingsXml::write (app.appSupportFile ("settings.xml"),
                            { { "CreatePluginThumnails", "0" }, { "red_enable", "1" }, { "red_role", "1" },
                              { "red_bindaddress", "127.0.0.1" } });
        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
        ASSERT_TRUE (app.waitForComponent ("AppBar", waitMs, "MainWindow")) << app.getProgramOutput();
        EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("redundancy-status", "MainWindow") == "Primary"; }, waitMs))
            << app.getText ("redundancy-status", "MainWindow");

        const auto bar = app.getScreenBounds ("AppBar", "MainWindow");
        ASSERT_EQ (bar.getWidth(), juce::roundToInt (screen.width * 0.8));

        for (const auto& item : screen.items)
        {
            SCOPED_TRACE (item.id);
            const auto bounds = app.getScreenBounds (item.id, "MainWindow") - bar.getPosition();
            EXPECT_EQ (bounds.getY(), 0);
            EXPECT_EQ (bounds.getHeight(), 40);
            // Whole pixels of a layout in fractions: each edge within a pixel and a half.
            EXPECT_NEAR ((float) bounds.getX(), item.x, 1.5f) << bounds.toString();
            EXPECT_NEAR ((float) bounds.getRight(), item.x + item.width, 1.5f) << bounds.toString();
        }

        app.end();
    }
}
