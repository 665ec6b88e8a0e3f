#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <condition_variable>
#include <mutex>

using velmora::test::AppDriver;
using velmora::test::SettingsXml;
using velmora::test::args;
using velmora::test::findTestPlugin;

namespace
{
    constexpr int openTimeoutMs = 20000, pictureTimeoutMs = 30000, uploadTimeoutMs = 30000, exitTimeoutMs = 20000;
    const juce::String menuWindow ("PluginMenu"), mainWindow ("MainWindow");
    const juce::String chain ("Drums"), firstAddButton ("add-plugin-button-Drums-1");

    // The menu's own background and that of the grids' cells.
    const juce::String menuFill ("ff3b3b3b");

    /** Starts the program with the settings a previous run left and the named in-tree test plug-ins
        known, and gives it a chain to add plug-ins to. */
    void startWithChain (AppDriver& app, const std::map<juce::String, juce::String>& settings, const juce::StringArray& plugins)
    {
        SettingsXml::write (app.appSupportFile ("settings.xml"), settings);
        juce::Array<juce::File> bundles;

        for (auto& name : plugins)
            bundles.add (findTestPlugin (name));

        ASSERT_TRUE (velmora::test::writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundles));
        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
        ASSERT_TRUE (app.waitForComponent ("add-new-chain-button")) << app.getProgramOutput();

        const juce::String dialog ("Chain Settings");
        ASSERT_TRUE (app.click ("add-new-chain-button").ok());
        ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
        ASSERT_TRUE (app.setText ("nameEditor", chain, dialog).ok());
        ASSERT_TRUE (app.click ("ok-button", dialog).ok());
        ASSERT_TRUE (app.waitForComponent (firstAddButton)) << app.getProgramOutput();
    }

    /** Opens the menu from the chain's first add button, which inserts before the chain's first plug-in. */
    void openMenu (AppDriver& app)
    {
        ASSERT_TRUE (app.click (firstAddButton).ok());
        ASSERT_TRUE (app.waitForComponent ("pluginList", openTimeoutMs, menuWindow)) << app.getProgramOutput();
    }

    bool menuIsOpen (AppDriver& app)
    {
        // The kit refuses to count in a window it cannot find.
        return app.send ("get-component-count", args ({ { "window-id", menuWindow } })).ok();
    }

    int pluginCount (AppDriver& app)
    {
        return (int) app.send ("PluginCount").data["plugincount"];
    }

    /** Presses (and releases) the component of the menu at the point. */
    AppDriver::Reply press (AppDriver& app, const juce::String& componentId, juce::Point<float> point)
    {
        AppDriver::Gesture click;
        click.point = point;
        return app.mouseGesture (componentId, click, menuWindow);
    }

    /** The number of cells in a row or column of a grid, from the first cell's centre on by the step: a
        cell's placeholder or picture covers its middle, where the grid shows its own fill. */
    int countCells (const juce::Image& grid, juce::Point<int> firstCentre, juce::Point<int> step)
    {
        int count = 0;

        for (auto p = firstCentre; grid.getBounds().contains (p); p += step, ++count)
            if (grid.getPixelAt (p.x, p.y).toString() == menuFill)
                break;

        return count;
    }

    /** The cells of the list's top row: 120 x 120 each. */
    int countListCells (AppDriver& app)
    {
        return countCells (app.getScreenshot ("pluginList", menuWindow), { 1 + 60, 60 }, { 120, 0 });
    }

    /** The cells of the recent strip: one column of 100-pixel cells. */
    int countRecentCells (AppDriver& app)
    {
        return countCells (app.getScreenshot ("recentList", menuWindow), { 55, 50 }, { 0, 100 });
    }

    /** The text rows at the top of the list (20 pixels high), counted by the green format tag that
        each draws at its right end. */
    int countTextRows (AppDriver& app)
    {
        const auto list = app.getScreenshot ("pluginList", menuWindow);
        int rows = 0;

        for (bool tagged = true; tagged; rows += tagged ? 1 : 0)
        {
            tagged = false;

            for (int y = rows * 20; y < rows * 20 + 20 && ! tagged; ++y)
                for (int x = list.getWidth() - 40; x < list.getWidth() - 10 && ! tagged; ++x)
                {
                    const auto c = list.getPixelAt (x, y);
                    tagged = c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 80;
                }
        }

        return rows;
    }

    /** Whether the part's own picture appears in the whole menu's picture at the position (its opaque
        pixels; a few may differ, such as a blinking caret). */
    bool appearsAt (const juce::Image& menu, const juce::Image& part, juce::Point<int> position)
    {
        int compared = 0, equal = 0;

        for (int y = 0; y < part.getHeight(); ++y)
            for (int x = 0; x < part.getWidth(); ++x)
                if (const auto colour = part.getPixelAt (x, y); colour.getAlpha() == 255)
                {
                    ++compared;
                    equal += menu.getPixelAt (position.x + x, position.y + y) == colour ? 1 : 0;
                }

        return compared > 0 && equal >= compared * 97 / 100;
    }

    /** The share of the picture's pixels that are near the test editor's green and magenta squares. */
    std::pair<float, float> checkerboardShares (const juce::Image& picture)
    {
        int green = 0, magenta = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                green += c.getGreen() > 150 && c.getRed() < 80 && c.getBlue() < 80 ? 1 : 0;
                magenta += c.getRed() > 150 && c.getBlue() > 150 && c.getGreen() < 80 ? 1 : 0;
            }

        const auto total = (float) juce::jmax (1, picture.getWidth() * picture.getHeight());
        return { (float) green / total, (float) magenta / total };
    }

    bool showsCheckerboard (const juce::Image& picture)
    {
        const auto [green, magenta] = checkerboardShares (picture);
        return green > 0.3f && magenta > 0.3f;
    }
}

// One program start serves the menu as a chain's add button opens it: its first look, searching, choices
// from the list and from the recent strip, closing without a choice, and the settings it leaves.
TEST (PluginMenuSystem, TheChainsAddButtonOpensTheMenuAndItsChoicesLandInTheChain)
{
    AppDriver app;

    if (! findTestPlugin ("VelmoraTestSizedEditor").exists())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    // All three from one maker; thumbnails are not wanted.
    ASSERT_NO_FATAL_FAILURE (startWithChain (app, { { "CreatePluginThumnails", "0" } },
                                             { "VelmoraTestGain", "VelmoraTestMono", "VelmoraTestSizedEditor" }));
    ASSERT_NO_FATAL_FAILURE (openMenu (app));

    // The first opening shows thumbnails by vendor.
    EXPECT_TRUE (app.waitForText ("viewCombo", "Thumbnails", AppDriver::defaultTimeoutMs, menuWindow));
    EXPECT_TRUE (app.waitForText ("sortCombo", "Vendor", AppDriver::defaultTimeoutMs, menuWindow));
    EXPECT_EQ (app.getText ("searchField", menuWindow), "");
    EXPECT_EQ (app.send ("get-focus-component").data["component-id"].toString(), "searchField");

    // One maker gives no vendor folder: the three cells stand at the top of the list.
    ASSERT_TRUE (app.waitUntil ([&] { return countListCells (app) == 3; }))
        << countListCells (app);

    // The layout: each part's picture where the menu shows it, and the menu's own colours between them.
    const auto menu = app.getScreenshot ("PluginMenu", menuWindow);
    ASSERT_EQ (menu.getBounds(), juce::Rectangle<int> (600, 600));

    const struct { const char* id; juce::Rectangle<int> bounds; } parts[] =
    {
        { "searchField", { 1, 2, 150, 20 } },
        { "viewCombo",   { 600 - 272, 1, 100, 22 } },
        { "sortCombo",   { 600 - 102, 1, 100, 22 } },
        { "pluginList",  { 0, 26, 487, 573 } },
        // The recent strip's grid, inside the strip at (487, 26, 113, 574).
        { "recentList",  { 487 + 1, 26 + 22, 111, 574 - 23 } },
    };

    for (auto& part : parts)
    {
        const auto shot = app.getScreenshot (part.id, menuWindow);
        EXPECT_EQ (shot.getBounds().toString(), part.bounds.withZeroOrigin().toString()) << part.id;
        EXPECT_TRUE (appearsAt (menu, shot, part.bounds.getPosition())) << part.id;
    }

    EXPECT_EQ (menu.getPixelAt (100, 12).toString(), "ff636363") << "the search field";
    EXPECT_EQ (menu.getPixelAt (200, 12).toString(), menuFill);
    EXPECT_EQ (menu.getPixelAt (300, 599).toString(), menuFill) << "below the list";
    EXPECT_EQ (menu.getPixelAt (487, 300).toString(), "ff313131") << "the recent strip's left edge";
    EXPECT_EQ (menu.getPixelAt (599, 300).toString(), "ff313131") << "the recent strip's right edge";

    // The first opening stored its positions: Thumbnails is the second view item, Vendor the fourth sort item.
    const auto settingsFile = app.appSupportFile ("settings.xml");
    const auto storedAre = [&settingsFile] (const char* view, const char* sort)
    {
        return SettingsXml::get (settingsFile, "PluginMenuViewType") == juce::String (view)
            && SettingsXml::get (settingsFile, "PluginMenuSortType") == juce::String (sort);
    };
    EXPECT_TRUE (app.waitUntil ([&] { return storedAre ("1", "3"); }, openTimeoutMs)) << settingsFile.loadFileAsString();

    // Escape, passed on by the search field, closes the box without a choice.
    ASSERT_TRUE (app.pressKey ("escape", "searchField").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! menuIsOpen (app); }));

    // The search narrows the list to the one name that holds the text, whatever its case; a released
    // cell is chosen and lands in the chain.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    ASSERT_TRUE (app.setText ("searchField", "mONO", menuWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return countListCells (app) == 1; }));
    auto reply = press (app, "pluginList", { 60.0f, 60.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;

    ASSERT_TRUE (app.waitUntil ([&] { return pluginCount (app) == 1; })) << app.getProgramOutput();
    EXPECT_TRUE (app.waitForText ("plugNameLabel", "Velmora Test Mono", AppDriver::defaultTimeoutMs, mainWindow));
    EXPECT_TRUE (app.waitUntil ([&] { return ! menuIsOpen (app); }));
    // Its window opened, so only the setting keeps it from being pictured.
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("plugin-window-powerbutton") == 1; }));

    // The next opening keeps the search and its list; the new plug-in heads the recent strip.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    EXPECT_EQ (app.getText ("searchField", menuWindow), "mONO");
    EXPECT_EQ (countListCells (app), 1);
    EXPECT_TRUE (app.waitUntil ([&] { return countRecentCells (app) == 1; }));

    // A selector change lists every type again although the field keeps its text: as text rows by
    // name, the third row is the third name.
    ASSERT_TRUE (app.click ("viewCombo", menuWindow).ok());
    ASSERT_TRUE (app.choosePopupItem ("Text").ok());
    ASSERT_TRUE (app.click ("sortCombo", menuWindow).ok());
    ASSERT_TRUE (app.choosePopupItem ("Name").ok());
    EXPECT_EQ (app.getText ("searchField", menuWindow), "mONO");
    EXPECT_TRUE (app.waitUntil ([&] { return countTextRows (app) == 3; })) << countTextRows (app);

    reply = press (app, "pluginList", { 60.0f, 2 * 20.0f + 10.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;
    ASSERT_TRUE (app.waitUntil ([&] { return pluginCount (app) == 2; })) << app.getProgramOutput();
    EXPECT_TRUE (app.waitForText ("plugNameLabel", "Velmora Test Sized Editor", AppDriver::defaultTimeoutMs, mainWindow));

    // Newest on top of the recent strip: its top cell chooses the plug-in added last.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    ASSERT_TRUE (app.waitUntil ([&] { return countRecentCells (app) == 2; }));
    reply = press (app, "recentList", { 55.0f, 50.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;
    ASSERT_TRUE (app.waitUntil ([&] { return pluginCount (app) == 3; })) << app.getProgramOutput();
    EXPECT_TRUE (app.waitForText ("plugNameLabel", "Velmora Test Sized Editor", AppDriver::defaultTimeoutMs, mainWindow));

    // The selector changes are stored as positions: Text is the first view item, Name the second sort
    // item. The file is saved a while after the change, later than a picture of the first plug-in's
    // window would have been written.
    EXPECT_TRUE (app.waitUntil ([&] { return storedAre ("0", "1"); }, openTimeoutMs)) << settingsFile.loadFileAsString();
    EXPECT_EQ (pluginCount (app), 3);

    EXPECT_TRUE (app.quit().ok());
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    EXPECT_TRUE (app.click ("No", "Save Project?").ok());
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), std::optional<int> (0));

    EXPECT_TRUE (storedAre ("0", "1")) << settingsFile.loadFileAsString();
    EXPECT_EQ (app.appSupportFile ("Thumbnails").getNumberOfChildFiles (juce::File::findFiles), 0);
}
