// The chain view's delay readouts in the real program on a private JACK dummy server at 48 kHz: each
// chain header shows its chain's latency at the device's rate, and follows moved plug-ins and the
// delay editor.

#include "ChainViewProjects.h"
#include "SystemTestPlugins.h"
#include "ui/views/ProgramOnJack.h"

using namespace velmora::test;

namespace
{
    struct ChainViewOnJack  : public ::testing::Test,
                              public ProgramOnJack
    {
        void SetUp() override
        {
            if (! findTestPlugin ("VelmoraTestGain").exists())
                GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

            ASSERT_TRUE (storeKnownTestPlugin (app.appSupportFile ("Plugins.xml"), "VelmoraTestGain"));
            ASSERT_NO_FATAL_FAILURE (startOnJack());
        }

        ~ChainViewOnJack() override
        {
            // The test client goes before its server; the program is ended by the driver.
            tester.close();
        }

        /** A corner of the first header's delay button, clear of its icon, with the pointer elsewhere. */
        juce::String delayButtonColour()
        {
            EXPECT_TRUE (app.hover ("ChainViewComp", {}, juce::Point<float> (300.0f, 300.0f)).ok());
            return app.getScreenshot ("ChainViewComp").getPixelAt (5 + 27 + 3, 5 + 83 + 3).toString();
        }

        bool loadProject (const juce::File& project)
        {
            return app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok();
        }
    };

    // The first row's header, and its time-align group badge, in the chain view's coordinates.
    const juce::Point<int> firstHeader (5, 5);
    const juce::Point<int> groupBadgeCorner = firstHeader + juce::Point<int> (89, 85);
}

TEST_F (ChainViewOnJack, HeadersShowTheirChainsLatencyAndFollowMovesAndTheDelayEditor)
{
    // A chain without plug-ins above one with the gain test plug-in (latency 100 samples).
    const auto project = app.getHome().getChildFile ("Delays.rack2");
    ASSERT_TRUE (ChainViewProjects::write (project, { { "Dry", juce::Colours::orange, 0 }, { "Wet", juce::Colours::purple, 1 } },
                                           JackTestServer::periodFrames));
    ASSERT_TRUE (loadProject (project)) << app.getProgramOutput();
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("labelDelay") == 2 && app.countComponents ("plugNameLabel") == 1; }))
        << app.getProgramOutput();

    // The first header is the dry chain's: no latency, read in milliseconds with one decimal.
    EXPECT_TRUE (app.waitForText ("labelDelay", "0.0ms")) << app.getText ("labelDelay");

    // The gain dragged onto the dry chain's header moves there: 100 samples at 48 kHz.
    AppDriver::Gesture drag;
    const juce::Point<float> pressAt (30.0f, 8.0f), labelOrigin (166.0f, 5.0f + 119.0f), dryHeader (120.0f, 27.0f);
    drag.point = pressAt;
    drag.path = { pressAt + juce::Point<float> (0.0f, -30.0f), dryHeader - labelOrigin };
    drag.releaseComponentId = "ChainViewComp";
    drag.releasePoint = dryHeader;
    const auto dragged = app.mouseGesture ("plugNameLabel", drag);
    ASSERT_TRUE (dragged.ok()) << dragged.error;
    EXPECT_TRUE (app.waitForText ("labelDelay", "2.1ms")) << app.getText ("labelDelay");

    // The delay editor of that header: a manual delay of 10 ms adds 480 samples.
    EXPECT_EQ (delayButtonColour(), "ff5a5a62") << "no delay yet";
    ASSERT_TRUE (app.click ("delayButton").ok());
    ASSERT_TRUE (app.waitForComponent ("buttonManualDelay")) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("buttonManualDelay").ok());
    ASSERT_TRUE (app.setSliderValue ("manualDelaySlider", 10.0).ok());
    EXPECT_TRUE (app.waitForText ("labelDelay", "12.1ms")) << app.getText ("labelDelay");

    auto view = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (view.isValid());
    EXPECT_NE (view.getPixelAt (groupBadgeCorner.x, groupBadgeCorner.y).toString(), "ff11a8ab") << "no group badge";

    // Time-aligned in group 12, alone there: no added delay, and the group's palette badge.
    ASSERT_TRUE (app.click ("buttonTimeAlign").ok());
    ASSERT_TRUE (app.setSliderValue ("groupIdSlider", 12.0).ok());
    EXPECT_TRUE (app.waitForText ("labelDelay", "2.1ms")) << app.getText ("labelDelay");
    ASSERT_TRUE (app.pressKey ("escape", "buttonTimeAlign").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("buttonTimeAlign") == 0; })) << "the editor closes";

    EXPECT_TRUE (app.waitUntil ([&]
    {
        view = app.getScreenshot ("ChainViewComp");
        return view.isValid() && view.getPixelAt (groupBadgeCorner.x, groupBadgeCorner.y).toString() == "ff11a8ab";
    })) << view.getPixelAt (groupBadgeCorner.x, groupBadgeCorner.y).toString();
    EXPECT_EQ (delayButtonColour(), "ff99eb3f") << "the delay is on";
}
