// The app bar of the real program: what it shows without an audio device and on a private JACK server,
// read through the test connection and from screenshots, and what clicks and right clicks on it do.

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "support/JackTestServer.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"
#include "engine/JackDeviceSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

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

namespace appbarsmallscreentest
{
    /** Where the framework's flex box puts each item of the bar's table, with the audio status bar's
        three sections in turn, on a bar of that size. The table is written out here as the bar's layout
        has it; the framework computes the places (each item's minimum width counts before the shares of
        the rest are given out). */
    std::map<juce::String, juce::Rectangle<float>> placesOfTheTable (float width, float height)
    {
        struct Row { const char* id; float grow, minWidth, maxWidth, rightMargin; };
        constexpr auto unlimited = (float) juce::FlexItem::notAssigned;
        const Row table[] = {
            { "selected-processor-bar", 0.2f, 0.0f, 224.0f, 0.0f },
            { "current-project-section", 0.2f, 100.0f, 200.0f, 0.0f },
            { "audio-status-bar", 0.2f, 0.0f, 400.0f, 0.0f },
            { "hardware-controllers-section", 0.2f, 140.0f, 250.0f, 0.0f },
            { "cue-list-bar", 0.15f, 0.0f, 240.0f, 0.0f },
            { "active-global-snapshot-section", 0.15f, 0.0f, 240.0f, 0.0f },
            { "project-tempo-section", 0.1f, 0.0f, 120.0f, 0.1f },
            { "redundancy-section", 0.1f, 0.0f, 120.0f, 0.1f },
            { "", 0.02f, 0.0f, unlimited, 0.0f },
            { "view-mode-selector", 0.2f, 224.0f, 348.0f, 0.0f },
        };

        const auto layOut = [] (juce::Rectangle<float> area, std::vector<juce::FlexItem> items)
        {
            juce::FlexBox row;
            row.items.addArray (items.data(), (int) items.size());
            row.performLayout (area);
            std::vector<juce::Rectangle<float>> places;

            for (const auto& item : row.items)
                places.push_back (item.currentBounds);

            return places;
        };

        std::vector<juce::FlexItem> items;

        for (const auto& r : table)
            items.push_back (juce::FlexItem().withFlex (r.grow, 1.0f, 0.0f).withMinWidth (r.minWidth)
                                             .withMaxWidth (r.maxWidth).withMargin ({ 0.0f, r.rightMargin, 0.0f, 0.0f }));

        std::map<juce::String, juce::Rectangle<float>> places;
        const auto bar = layOut ({ width, height }, items);

        for (size_t i = 0; i < std::size (table); ++i)
            places[table[i].id] = bar[i];

        const auto audio = places["audio-status-bar"];
        const auto sections = layOut (audio, { juce::FlexItem().withFlex (0.4f, 1.0f, 0.0f),
                                               juce::FlexItem().withFlex (0.4f, 1.0f, 0.0f),
                                               juce::FlexItem().withFlex (0.25f, 1.0f, 0.0f) });
        places["processing-section"] = sections[0];
        places["buffer-section"] = sections[1];
        places["dropouts-section"] = sections[2];
        return places;
    }
}

// The first window takes 80 % of the screen. On a 1280, a 1366 and a 1600 pixel wide screen, with
// redundancy on, each item of the bar takes the place the framework's flex box gives it by the table's
// grow factors and limits (the audio status bar in turn shares its room among its three sections), as
// drawn on screen: a section too narrow for its title or text cuts it rather than taking room from the
// others.
TEST (AppBarSmallScreenTest, OnTheFirstWindowEachItemTakesItsShareOfTheRowByTheFlexTable)
{
    struct Screen { int width, height; };
    const Screen screens[] = { { 1280, 1024 }, { 1366, 768 }, { 1600, 900 } };
    const char* const ids[] = { "selected-processor-bar", "current-project-section", "processing-section", "buffer-section",
                                "dropouts-section", "hardware-controllers-section", "cue-list-bar",
                                "active-global-snapshot-section", "project-tempo-section", "redundancy-section",
                                "view-mode-selector" };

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

        const auto places = appbarsmallscreentest::placesOfTheTable ((float) bar.getWidth(), (float) bar.getHeight());

        for (const auto* id : ids)
        {
            SCOPED_TRACE (id);
            const auto bounds = app.getScreenBounds (id, "MainWindow") - bar.getPosition();
            const auto place = places.at (id);
            EXPECT_EQ (bounds.getY(), 0);
            EXPECT_EQ (bounds.getHeight(), 40);
            // Whole pixels of a layout in fractions: each edge within a pixel and a half.
            EXPECT_NEAR ((float) bounds.getX(), place.getX(), 1.5f) << bounds.toString() << " " << place.toString();
            EXPECT_NEAR ((float) bounds.getRight(), place.getRight(), 1.5f) << bounds.toString() << " " << place.toString();
        }

        app.end();
    }
}
