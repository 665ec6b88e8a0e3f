#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace
{
    constexpr int exitTimeoutMs = 20000;

    struct Expected { const char* title; int height; const char* body = "ff3e3e3e"; };
}

TEST (MainWindowFrame, TheSidePanelsStartOpenOrRolledUpWithTheirHeadersAndBodies)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();

    const Expected panels[] =
    {
        { "Audio", 272 }, { "MIDI", 22 }, { "Plugin Snapshots", 206 }, { "Plugin Presets", 22 },
        { "Navigator", 222 }, { "Cue Lists", 222, "ff212125" /* its list */ }, { "Global Snapshots", 222 },
        { "Transport & Tempo", 22 }, { "Workspaces", 22 }, { "Audio Performance", 22 }
    };

    for (const auto& p : panels)
    {
        const auto image = app.getScreenshot (p.title, "MainWindow");
        ASSERT_TRUE (image.isValid()) << p.title;
        EXPECT_EQ (image.getWidth(), 224) << p.title;
        EXPECT_EQ (image.getHeight(), p.height) << p.title;

        // Header between the roll-up button and the title; the body below it.
        EXPECT_EQ (image.getPixelAt (26, 11).toString(), "ff323232") << p.title;

        if (p.height > 22)
            EXPECT_EQ (image.getPixelAt (100, 60).toString(), p.body) << p.title;
    }

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0);
}

TEST (MainWindowFrame, APanelDraggedOutOverTheCentreFloatsAtItsOwnSize)
{
    AppDriver app;
    // Answered before, so that no first-run question blocks the window.
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();

    const auto sizeIs = [&app] (int width, int height)
    {
        return app.waitUntil ([&app, width, height]
        {
            const auto image = app.getScreenshot ("Navigator");
            return image.isValid() && image.getWidth() == width && image.getHeight() == height;
        });
    };

    // From the header out over the centre: it floats at its own size (its content's width).
    AppDriver::Gesture out;
    out.point = juce::Point<float> (100.0f, 10.0f);
    out.path = { juce::Point<float> (90.0f, 10.0f), juce::Point<float> (-100.0f, 60.0f), juce::Point<float> (-400.0f, 100.0f) };
    auto reply = app.mouseGesture ("Navigator", out, "MainWindow");
    EXPECT_TRUE (reply.ok()) << reply.error;
    EXPECT_TRUE (sizeIs (260, 222));

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0);
}
