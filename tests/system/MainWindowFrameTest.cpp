#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "ScreenshotPixels.h"
#include "SystemTestPlugins.h"

#include <optional>

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace
{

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
        { "Global Snapshots", 222, { 100, 60 }, "ff212125" /* its tree */ },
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
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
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
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
}

namespace
{
    /** Where the image shows, pixel for pixel, inside the bigger one, looked for within the area of top
        left corners; nothing when it shows nowhere there. */
    std::optional<juce::Point<int>> findImage (const juce::Image& big, const juce::Image& part, juce::Rectangle<int> corners)
    {
        for (int y = corners.getY(); y < corners.getBottom(); ++y)
            for (int x = corners.getX(); x < corners.getRight(); ++x)
            {
                bool same = x + part.getWidth() <= big.getWidth() && y + part.getHeight() <= big.getHeight();

                for (int py = 0; same && py < part.getHeight(); py += 3)
                    for (int px = 0; same && px < part.getWidth(); px += 3)
                        same = big.getPixelAt (x + px, y + py) == part.getPixelAt (px, py);

                if (same)
                    return juce::Point<int> (x, y);
            }

        return std::nullopt;
    }

    /** The right end of the title bar, where the window's buttons are, from a screenshot of the window
        whose frame is that thick. */
    juce::Image titleBarButtons (const juce::Image& window, int frame)
    {
        return window.getClippedImage ({ window.getWidth() - frame - 90, frame, 90, 23 }).createCopy();
    }

    /** The left end of the app bar, which shows nothing that changes by itself (the tap lamp blinks). */
    juce::Image appBarStart (const juce::Image& bar)
    {
        return bar.isValid() ? bar.getClippedImage ({ 0, 0, 150, bar.getHeight() }).createCopy() : bar;
    }
}

TEST (MainWindowFrame, TitleBarBackgroundFullScreenToggleAndTheIconPopupsOfAContractedArea)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();

    // The content starts 23 pixels below the frame's top border: the app bar, at the content's top,
    // shows at (4, 27) of the window with its frame of 4 pixels.
    auto window = app.getScreenshot ({}, "MainWindow");
    auto bar = app.getScreenshot ("AppBar", "MainWindow");
    ASSERT_TRUE (window.isValid() && bar.isValid());
    const auto barAt = findImage (window, appBarStart (bar), { 0, 0, 12, 60 });
    ASSERT_TRUE (barAt.has_value()) << "the app bar is not within the window's top left corner";
    EXPECT_EQ (*barAt, juce::Point<int> (4, 27));

    // The frame shows the window's background colour.
    for (auto p : { juce::Point<int> (1, 600), juce::Point<int> (2, 600), juce::Point<int> (window.getWidth() - 3, 600) })
        EXPECT_EQ (window.getPixelAt (p.x, p.y).getARGB(), 0xff151515) << p.toString();

    const auto normalButtons = titleBarButtons (window, 4);
    EXPECT_LT (window.getWidth(), 1920) << "the first window is smaller than the screen";

    // Full screen: the frame shrinks to the framework's single pixel, the title bar stays; the maximise
    // button shows the state.
    ASSERT_TRUE (app.send ("ApplicationCommand", velmora::test::args ({ { "cmd", "0x100499" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&]
    {
        window = app.getScreenshot ({}, "MainWindow");
        return window.isValid() && findImage (window, appBarStart (app.getScreenshot ("AppBar", "MainWindow")), { 1, 24, 1, 1 }).has_value();
    })) << "the content is not 23 pixels below the full-screen window's one-pixel frame";
    EXPECT_FALSE (velmora::test::samePixels (titleBarButtons (window, 1), normalButtons)) << "the maximise button looks as before";
    EXPECT_EQ (window.getWidth(), 1920) << "full screen takes the screen, which the first window leaves free around it";

    ASSERT_TRUE (app.send ("ApplicationCommand", velmora::test::args ({ { "cmd", "0x100499" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&]
    {
        window = app.getScreenshot ({}, "MainWindow");
        return window.isValid() && findImage (window, appBarStart (app.getScreenshot ("AppBar", "MainWindow")), { 4, 27, 1, 1 }).has_value();
    })) << "the window did not come back from full screen";
    EXPECT_TRUE (velmora::test::samePixels (titleBarButtons (window, 4), normalButtons));

    // The right area contracted: its panels are icons, each showing its content in a pop-up on a click,
    // one pop-up of the area at a time.
    const auto isIcon = [&app] (const char* panel)
    {
        const auto image = app.getScreenshot (panel, "MainWindow");
        return image.isValid() && image.getWidth() == 55 && image.getHeight() == 55;
    };

    const auto popUpShows = [&app] (const char* panel, const char* contentId)
    {
        return app.isVisible (contentId, juce::String (panel) + " popup");
    };

    ASSERT_TRUE (app.click ("right-dock-expand-button", "MainWindow").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return isIcon ("Navigator") && isIcon ("Cue Lists"); })) << "the right area's panels are no icons";
    EXPECT_FALSE (popUpShows ("Navigator", "navigator-list"));

    ASSERT_TRUE (app.click ("Navigator", "MainWindow").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return popUpShows ("Navigator", "navigator-list"); })) << "no pop-up for the icon";
    ASSERT_TRUE (app.holdsFor ([&] { return popUpShows ("Navigator", "navigator-list"); })) << "the pop-up closed again by itself";

    // At the panel's own size, the content below a strip of the pop-up's grey.
    const auto popUp = app.getScreenshot ({}, "Navigator popup");
    ASSERT_TRUE (popUp.isValid());
    EXPECT_EQ (popUp.getWidth(), 260);
    EXPECT_EQ (popUp.getHeight(), 222);
    EXPECT_EQ (popUp.getPixelAt (100, 5).getARGB(), 0xff3e3e3e);

    ASSERT_TRUE (app.click ("Cue Lists", "MainWindow").ok());
    const auto secondPopUpInstead = [&] { return popUpShows ("Cue Lists", "cueListBox") && ! popUpShows ("Navigator", "navigator-list"); };
    EXPECT_TRUE (app.waitUntil (secondPopUpInstead)) << "another icon's pop-up did not take the first one's place";
    EXPECT_TRUE (app.holdsFor (secondPopUpInstead)) << "the second pop-up closed again by itself, or the first came back";

    ASSERT_TRUE (app.click ("Cue Lists", "MainWindow").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! popUpShows ("Cue Lists", "cueListBox"); })) << "a second click did not close the pop-up";

    // Expanded again, the panels show their content in place.
    ASSERT_TRUE (app.click ("right-dock-expand-button", "MainWindow").ok());
    EXPECT_TRUE (app.waitUntil ([&]
    {
        const auto image = app.getScreenshot ("Navigator", "MainWindow");
        return image.isValid() && image.getWidth() == 224 && app.isVisible ("navigator-list", "MainWindow");
    })) << "the navigator did not come back into its area";

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
}
