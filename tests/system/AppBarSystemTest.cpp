// The app bar of the real program: what it shows without an audio device and on a private JACK server,
// read through the test connection and from screenshots, and what clicks and right clicks on it do.

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "support/JackTestServer.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"
#include "engine/JackDeviceSetup.h"
#include "ui/shell/AppBarSection.h"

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

namespace
{
    /** The columns where light text draws over the dark rows from y to y + height: the first and
        one past the last, or an empty range. */
    juce::Range<int> textColumns (const juce::Image& image, int y, int height)
    {
        int first = image.getWidth(), last = -1;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int row = y; row < y + height; ++row)
                if (image.getPixelAt (x, row).getBrightness() > 0.4f)
                {
                    first = juce::jmin (first, x);
                    last = x;
                }

        return last < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }
}

// The first window takes 80 % of the screen. On a 1280 x 1024 and a 1366 x 768 screen, with redundancy
// on, the whole row fits the bar and every section is drawn with its whole title, the redundancy section
// with its whole status text as well. Widths are read from what each item draws.
TEST (AppBarSmallScreenTest, OnTheFirstWindowEverySectionDrawsItsTitleAndTheRedundancyStatusWhole)
{
    struct Screen { int width, height, role; const char* status; };

    for (const auto screen : { Screen { 1280, 1024, 2, "Idle Backup" }, Screen { 1366, 768, 1, "Primary" } })
    {
        SCOPED_TRACE (juce::String (screen.width) + " x " + juce::String (screen.height));

        AppDriver app;
        app.setScreenSize (screen.width, screen.height);
        SettingsXml::write (app.appSupportFile ("settings.xml"),
                            { { "CreatePluginThumnails", "0" }, { "red_enable", "1" }, { "red_role", juce::String (screen.role) },
                              { "red_bindaddress", "127.0.0.1" } });
        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
        ASSERT_TRUE (app.waitForComponent ("AppBar", waitMs, "MainWindow")) << app.getProgramOutput();
        EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("redundancy-status", "MainWindow") == screen.status; }, waitMs))
            << app.getText ("redundancy-status", "MainWindow");

        const auto bar = app.getScreenshot ("AppBar", "MainWindow");
        ASSERT_TRUE (bar.isValid());
        EXPECT_EQ (bar.getWidth(), juce::roundToInt (screen.width * 0.8));

        // Each item as drawn; one drawn nowhere counts as no width.
        const auto drawnWidth = [&] (const char* id)
        {
            const auto image = app.getScreenshot (id, "MainWindow");
            return image.isValid() ? image.getWidth() : 0;
        };

        const char* const items[] = { "selected-processor-bar", "current-project-section", "processing-section", "buffer-section",
                                      "dropouts-section", "hardware-controllers-section", "cue-list-bar",
                                      "active-global-snapshot-section", "project-tempo-section", "redundancy-section",
                                      "view-mode-selector" };
        int rowWidth = 0;

        for (auto* id : items)
            rowWidth += drawnWidth (id);

        EXPECT_LE (rowWidth, bar.getWidth() + 1) << "the row runs past the window's edge";

        const std::pair<const char*, const char*> sections[] = {
            { "current-project-section", "Current Project" }, { "processing-section", "Processing Time" },
            { "buffer-section", "Buffer" }, { "dropouts-section", "Dropouts" },
            { "hardware-controllers-section", "Hardware Controllers" }, { "active-global-snapshot-section", "Active Global Snapshot" },
            { "project-tempo-section", "Project Tempo" }, { "redundancy-section", "Redundancy" },
        };

        for (const auto& [id, title] : sections)
        {
            SCOPED_TRACE (title);
            const auto image = app.getScreenshot (id, "MainWindow");
            ASSERT_TRUE (image.isValid()) << "not drawn";

            // A title cut by the section's edge ends short of its own width, at the edge.
            const auto titleWidth = juce::Font (AppBarSection::titleFontHeight).getStringWidthFloat (title);
            const auto columns = textColumns (image, 2, AppBarSection::titleHeight - 3);
            EXPECT_GE ((float) columns.getEnd(), (float) AppBarSection::titleIndent + titleWidth - 2.0f) << "drawn " << columns.getEnd();
            EXPECT_LT (columns.getEnd(), image.getWidth()) << "drawn " << columns.getEnd();
        }

        // The status at its own font size, neither squeezed nor cut short with an ellipsis.
        const auto status = app.getScreenshot ("redundancy-status", "MainWindow");
        ASSERT_TRUE (status.isValid());
        const auto statusWidth = juce::Font (13.0f).getStringWidthFloat (screen.status);
        const auto drawn = textColumns (status, 0, status.getHeight()).getLength();
        EXPECT_GE ((float) drawn, statusWidth - 3.0f) << "drawn " << drawn;

        app.end();
    }
}
