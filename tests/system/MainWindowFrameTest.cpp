#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace
{
    constexpr int mainWindowFrameExitTimeoutMs = 20000;

    /** A panel as it starts, and a point of its body that shows the background there. */
    struct Expected { const char* title; int height; juce::Point<int> bodyPoint = { 100, 60 }; const char* bodyColour = "ff3e3e3e"; };
}

TEST (MainWindowFrame, TheSidePanelsStartOpenOrRolledUpWithTheirHeadersAndBodies)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();

    const Expected panels[] =
    {
        { "Audio", 272 }, { "MIDI", 22 }, { "Plugin Snapshots", 206, { 100, 60 }, "ff212125" /* its list */ }, { "Plugin Presets", 22 },
        { "Navigator", 222, { 180, 207 }, "ff3b3b3b" }, { "Cue Lists", 222, { 100, 60 }, "ff212125" /* its list */ },
        { "Global Snapshots", 222 },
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
            EXPECT_EQ (image.getPixelAt (p.bodyPoint.x, p.bodyPoint.y).toString(), p.bodyColour) << p.title;
    }

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (mainWindowFrameExitTimeoutMs), 0);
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

    // Back by its header and released in the right area below its last panel: it docks at the area's
    // width again, at the end of the area. The release over the main window is the X server's to make.
    const auto window = app.getScreenshot ({}, "MainWindow");
    ASSERT_TRUE (window.isValid());

    AppDriver::Gesture back;
    back.point = juce::Point<float> (100.0f, 10.0f);
    back.path = { juce::Point<float> (120.0f, 10.0f), juce::Point<float> (200.0f, 40.0f) };
    back.releaseWindowId = "MainWindow";
    back.releasePoint = juce::Point<float> ((float) window.getWidth() - 100.0f, (float) window.getHeight() - 40.0f);
    reply = app.mouseGesture ("Navigator", back);
    EXPECT_TRUE (reply.ok()) << reply.error;
    EXPECT_TRUE (app.waitUntil ([&app]
    {
        const auto image = app.getScreenshot ("Navigator", "MainWindow");
        return image.isValid() && image.getWidth() == 224;
    }, 30000)) << app.getProgramOutput();

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (mainWindowFrameExitTimeoutMs), 0);
}
