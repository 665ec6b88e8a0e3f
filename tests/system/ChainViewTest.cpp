#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SystemTestPlugins.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace
{
    constexpr int exitTimeoutMs = 20000;

    /** A show with chains of the gain test plug-in, kept with the unit tests' data. */
    juce::File getShowProject()
    {
        return juce::File (VELMORA_TEST_DATA_DIR).getChildFile ("projects/Show.rack2");
    }

    int pluginCount (AppDriver& app)
    {
        return (int) app.send ("PluginCount").data["plugincount"];
    }
}

// One program start serves the checks of the chain view on a loaded show.
TEST (ChainView, ShowsTheLoadedChainsAndOpensTheTileMenuOnTheRightButtonOnly)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    const auto bundle = velmora::test::findTestPlugin ("VelmoraTestGain");

    if (! bundle.exists())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    ASSERT_TRUE (velmora::test::writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("add-new-chain-button")) << app.getProgramOutput();

    // The empty project: nothing but the round add-chain button on the view's background.
    EXPECT_EQ (app.countComponents ("ListenButton"), 0);
    auto empty = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (empty.isValid());
    EXPECT_EQ (empty.getPixelAt (20, 20).toString(), "ff1c1c20");
    EXPECT_NE (empty.getPixelAt (39 + 17, 43 + 17).toString(), "ff1c1c20") << "the button's centre";

    const auto show = app.getHome().getChildFile ("Show.rack2");
    ASSERT_TRUE (getShowProject().copyFileTo (show));
    auto* object = new juce::DynamicObject();
    object->setProperty ("projectPath", show.getFullPathName());
    ASSERT_TRUE (app.send ("LoadProject", juce::var (object)).ok());

    // Every chain has a header with its listen button, and its first tile a name label.
    ASSERT_TRUE (app.waitUntil ([&app] { return app.countComponents ("ListenButton") > 0; })) << app.getProgramOutput();
    ASSERT_TRUE (app.waitForComponent ("plugNameLabel"));

    // The show's plug-ins were saved from another build of the test plug-in: they load as placeholders,
    // which the load lists in its "Missing Plugins" window.
    const auto missingWindowIsOpen = [&app] { return app.getScreenshot ({}, "Missing Plugins").isValid(); };
    ASSERT_TRUE (app.waitUntil (missingWindowIsOpen));
    ASSERT_TRUE (app.pressKey ("escape").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! missingWindowIsOpen(); }));

    auto loaded = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getPixelAt (5 + 120, 5 + 100).toString(), "ff363636") << "the first header, not selected";
    // The first tile: a plug-in or a placeholder of a missing one.
    const juce::StringArray unselected { "ff363636", "ffb60657" }, selected { "ff565656", "ffc12d71" };
    const auto tileColour = loaded.getPixelAt (166 + 100, 5 + 100).toString();
    EXPECT_TRUE (unselected.contains (tileColour)) << tileColour;

    // Ctrl with the left button is this platform's copy modifier, no pop-up click: it selects only.
    AppDriver::Gesture ctrlClick;
    ctrlClick.modifiers = { "ctrl" };
    ctrlClick.point = juce::Point<float> (30.0f, 8.0f);
    auto reply = app.mouseGesture ("plugNameLabel", ctrlClick);
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_FALSE (app.choosePopupItem ("Copy settings").ok()) << "no menu is open";

    ASSERT_TRUE (app.waitUntil ([&]
    {
        const auto shot = app.getScreenshot ("ChainViewComp");
        return shot.isValid() && shot.getPixelAt (166 + 100, 5 + 100).toString()
                                     == selected[unselected.indexOf (tileColour)];
    })) << "the pressed tile is selected";
    EXPECT_EQ (app.getScreenshot ("ChainViewComp").getPixelAt (166, 5 + 80).toString(), "ff29aae1");

    // The right button opens the plug-in's menu.
    AppDriver::Gesture rightClick;
    rightClick.button = "right";
    rightClick.point = juce::Point<float> (30.0f, 8.0f);
    reply = app.mouseGesture ("plugNameLabel", rightClick);
    ASSERT_TRUE (reply.ok()) << reply.error;
    reply = app.choosePopupItem ("Copy settings");
    EXPECT_TRUE (reply.ok()) << reply.error;

    // A drag shorter than 21 pixels starts nothing, even with Ctrl held.
    const auto before = pluginCount (app);
    AppDriver::Gesture shortDrag;
    shortDrag.modifiers = { "ctrl" };
    shortDrag.point = juce::Point<float> (30.0f, 8.0f);
    shortDrag.path = { juce::Point<float> (38.0f, 8.0f), juce::Point<float> (45.0f, 8.0f) };
    reply = app.mouseGesture ("plugNameLabel", shortDrag);
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_EQ (pluginCount (app), before);

    app.kill();
}
