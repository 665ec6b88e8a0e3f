#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;
using velmora::test::args;
using velmora::test::findTestPlugin;
using velmora::test::writeKnownPluginList;

namespace
{
    const juce::String headerWindow ("TEST"), powerButton ("plugin-window-powerbutton");
}

// One start of the program with the test plug-in whose editor is 500 x 320: its windows open through the
// commands, the header bar is sized from the editor, and the window and view-set commands close, reopen
// and keep the windows.
TEST (PluginWindows, TheWindowAndViewSetCommandsOpenCloseAndKeepThePluginWindows)
{
    AppDriver app;
    // The windows open by the commands only.
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins());

    const auto bundle = findTestPlugin ("VelmoraTestSizedEditor");

    if (! bundle.exists())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();

    const auto command = [&app] (const char* id)
    {
        EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
    };

    // Up to 20 s: while the suite's other programs start beside it, this one may not run for seconds.
    const auto headersShown = [&app] (int expected)
    {
        return app.waitUntil ([&] { return app.countComponents (powerButton) == expected; }, 20000);
    };

    auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
    EXPECT_EQ (app.countComponents (powerButton), 0) << "with the setting off, an added plug-in opens no window";

    // Select Next Plugin selects the first processor, Show/Hide opens its windows.
    command ("0x100805");
    command ("0x100600");
    ASSERT_TRUE (headersShown (1)) << app.getProgramOutput();

    // The bar is one pixel wider than the 500-pixel editor, one row of 33, in a window with a
    // 1-pixel border.
    const auto header = app.getScreenshot ({}, headerWindow);
    ASSERT_TRUE (header.isValid());
    EXPECT_EQ (header.getWidth(), 503);
    EXPECT_EQ (header.getHeight(), 35);

    // A header click selects the plug-in: its frame turns blue.
    AppDriver::Gesture press;
    press.point = juce::Point<float> (5.0f, 20.0f);
    EXPECT_TRUE (app.mouseGesture ({}, press, headerWindow).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.getScreenshot ({}, headerWindow).getPixelAt (0, 0).toString() == "ff29aae1"; }));

    // Toggle Plugin Windows twice restores the window.
    command ("0x100660");
    EXPECT_TRUE (headersShown (0));
    command ("0x100660");
    EXPECT_TRUE (headersShown (1));

    // A new view set shows nothing; recalling the first brings the window back.
    command ("0x1001650");
    EXPECT_TRUE (headersShown (0));
    command ("0x100651");
    EXPECT_TRUE (headersShown (1));

    // The added plug-in changed the project: the quit asks to save it first, in a modal loop run while
    // the plug-in's editor is open and closed after the answer.
    EXPECT_TRUE (app.quit().ok());
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
    EXPECT_TRUE (app.click ("No", "Save Project?").ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
}
