#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "ChainViewProjects.h"
#include "NewChainDialog.h"
#include "SystemTestPlugins.h"
#include "SettingsXml.h"
#include "ui/shell/ColourPalettePicker.h"

using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::ChainViewProjects;
using velmora::test::SettingsXml;

namespace
{

    /** A show with chains of the gain test plug-in, kept with the unit tests' data. */
    juce::File getShowProject()
    {
        return juce::File (VELMORA_TEST_DATA_DIR).getChildFile ("projects/Show.rack2");
    }

    int pluginCount (AppDriver& app)
    {
        return (int) app.send ("PluginCount").data["plugincount"];
    }

    /** Starts the program with the gain test plug-in known and no thumbnail making, in a main window of
        a known size (a first start would fill the screen). */
    void startWithTestGain (AppDriver& app)
    {
        SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" },
                                                                    { "MainWindowStateString", "100 40 1600 1000" } });
        ASSERT_TRUE (velmora::test::writeKnownPluginList (app.appSupportFile ("Plugins.xml"),
                                                          velmora::test::findTestPlugin ("VelmoraTestGain")));
        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
        ASSERT_TRUE (app.waitForComponent ("add-new-chain-button")) << app.getProgramOutput();
    }

    /** Opens the show and closes the window that lists its missing plug-ins. */
    void loadShow (AppDriver& app)
    {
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
    }

    /** Opens a project made for the test and waits until the view shows its chains' headers. */
    void loadProject (AppDriver& app, const juce::File& project, int numChains)
    {
        ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("ListenButton") == numChains; })) << app.getProgramOutput();
    }

    bool isNear (juce::Colour colour, juce::Colour expected, int tolerance = 12)
    {
        return std::abs (colour.getRed() - expected.getRed()) <= tolerance
            && std::abs (colour.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (colour.getBlue() - expected.getBlue()) <= tolerance;
    }

    /** Each test starts the program itself (some put files in place first); none runs without the
        test plug-ins. */
    struct ChainView  : public ::testing::Test
    {
        void SetUp() override
        {
            if (! velmora::test::findTestPlugin ("VelmoraTestGain").exists())
                GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";
        }

        AppDriver app;
    };

    // The chain view's grid, in the view's coordinates.
    constexpr int rowPitch = 119, tilePitch = 217;
    const juce::StringArray tileColours { "ff363636", "ffb60657", "ff565656", "ffc12d71" };

    /** The number of tiles shown in the row, counted from the tiles' colour in a spot clear of their
        meters, buttons and marks. */
    int countTiles (const juce::Image& view, int row)
    {
        int count = 0;

        for (int x = 166 + 100; x < view.getWidth(); x += tilePitch, ++count)
            if (! tileColours.contains (view.getPixelAt (x, 5 + rowPitch * row + 100).toString()))
                break;

        return count;
    }

    /** Waits until the row shows that many tiles, or as many of them as the view's width has room for. */
    bool waitForTiles (AppDriver& app, int row, int expected)
    {
        return app.waitUntil ([&]
        {
            const auto view = app.getScreenshot ("ChainViewComp");
            const auto room = juce::jmax (0, (view.getWidth() - 166 - 100 + tilePitch - 1) / tilePitch);
            return view.isValid() && countTiles (view, row) == juce::jmin (expected, room);
        });
    }
}

// One program start serves the checks of the chain view on a loaded show.
TEST_F (ChainView, ShowsTheLoadedChainsAndOpensTheTileMenuOnAPopUpClick)
{
    ASSERT_NO_FATAL_FAILURE (startWithTestGain (app));

    // The empty project: nothing but the round add-chain button on the view's background.
    EXPECT_EQ (app.countComponents ("ListenButton"), 0);
    auto empty = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (empty.isValid());
    EXPECT_EQ (empty.getPixelAt (20, 20).toString(), "ff1c1c20");
    EXPECT_NE (empty.getPixelAt (39 + 17, 43 + 17).toString(), "ff1c1c20") << "the button's centre";

    ASSERT_NO_FATAL_FAILURE (loadShow (app));

    auto loaded = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getPixelAt (5 + 104, 5 + 100).toString(), "ff363636") << "the first header, not selected";
    // The first tile: a plug-in or a placeholder of a missing one.
    const juce::StringArray unselected { "ff363636", "ffb60657" }, selected { "ff565656", "ffc12d71" };
    const auto tileColour = loaded.getPixelAt (166 + 100, 5 + 100).toString();
    EXPECT_TRUE (unselected.contains (tileColour)) << tileColour;

    // A plain click selects only.
    AppDriver::Gesture click;
    click.point = juce::Point<float> (30.0f, 8.0f);
    auto reply = app.mouseGesture ("plugNameLabel", click);
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_FALSE (app.choosePopupItem ("Copy settings").ok()) << "no menu is open";

    ASSERT_TRUE (app.waitUntil ([&]
    {
        const auto shot = app.getScreenshot ("ChainViewComp");
        return shot.isValid() && shot.getPixelAt (166 + 100, 5 + 100).toString()
                                     == selected[unselected.indexOf (tileColour)];
    })) << "the pressed tile is selected";
    EXPECT_EQ (app.getScreenshot ("ChainViewComp").getPixelAt (166, 5 + 80).toString(), "ff29aae1");

    // A pop-up-menu click, the right button or Ctrl with the left one, opens the plug-in's menu.
    AppDriver::Gesture ctrlClick = click, rightClick = click;
    ctrlClick.modifiers = { "ctrl" };
    rightClick.button = "right";

    for (const auto& popUpClick : { ctrlClick, rightClick })
    {
        reply = app.mouseGesture ("plugNameLabel", popUpClick);
        ASSERT_TRUE (reply.ok()) << reply.error;
        reply = app.choosePopupItem ("Copy settings");
        EXPECT_TRUE (reply.ok()) << popUpClick.button << " " << popUpClick.modifiers.joinIntoString ("+") << ": " << reply.error;
    }

    // A drag shorter than 21 pixels starts nothing, even with Alt, a copy modifier, held.
    const auto before = pluginCount (app);
    AppDriver::Gesture shortDrag;
    shortDrag.modifiers = { "alt" };
    shortDrag.point = juce::Point<float> (30.0f, 8.0f);
    shortDrag.path = { juce::Point<float> (38.0f, 8.0f), juce::Point<float> (45.0f, 8.0f) };
    reply = app.mouseGesture ("plugNameLabel", shortDrag);
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_EQ (pluginCount (app), before);

    app.end();
}

// One program start serves the edits made in the chain view: tiles dragged between chains, and chains
// added with the round button.
TEST_F (ChainView, DragsTilesOntoAnotherChainAndAddsChainsThroughTheSettingsDialog)
{
    ASSERT_NO_FATAL_FAILURE (startWithTestGain (app));
    ASSERT_NO_FATAL_FAILURE (loadShow (app));

    auto shot = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (shot.isValid());
    const auto firstRowTiles = countTiles (shot, 0);
    const auto secondRowTiles = countTiles (shot, 1);
    // The show's chains hold three plug-ins each.
    ASSERT_EQ (firstRowTiles, 3);
    ASSERT_GT (secondRowTiles, 0);

    // Both headers on their grid: box colour, and each chain's meters at the header's edges.
    for (int row = 0; row < 2; ++row)
    {
        const auto top = 5 + rowPitch * row;
        EXPECT_EQ (shot.getPixelAt (5 + 104, top + 100).toString(), "ff363636") << "header " << row;
        EXPECT_EQ (shot.getPixelAt (5 + 131, top + 100).toString(), "ff363636") << "header " << row << " ends at 132";
        EXPECT_NE (shot.getPixelAt (5 + 137, top + 100).toString(), "ff363636") << "the gap after header " << row;
        EXPECT_NE (shot.getPixelAt (5 + 116, top + 100).toString(), "ff363636") << "output meter of header " << row;
    }

    // The first tile of the first chain, dragged by its name onto the second chain's header, moves to
    // the end of that chain.
    const auto before = pluginCount (app);
    const auto tilesBefore = app.countComponents ("plugNameLabel");
    ASSERT_EQ (tilesBefore, 6);
    const juce::Point<float> pressAt (30.0f, 8.0f);
    const juce::Point<float> secondHeader (120.0f, (float) (5 + rowPitch + 22));
    const juce::Point<float> labelOrigin (166.0f, 5.0f);

    AppDriver::Gesture drag;
    drag.point = pressAt;
    drag.path = { pressAt + juce::Point<float> (0.0f, 30.0f), secondHeader - labelOrigin };
    drag.releaseComponentId = "ChainViewComp";
    drag.releasePoint = secondHeader;
    auto reply = app.mouseGesture ("plugNameLabel", drag);
    ASSERT_TRUE (reply.ok()) << reply.error;

    EXPECT_TRUE (waitForTiles (app, 0, firstRowTiles - 1)) << countTiles (app.getScreenshot ("ChainViewComp"), 0);
    EXPECT_TRUE (waitForTiles (app, 1, secondRowTiles + 1)) << countTiles (app.getScreenshot ("ChainViewComp"), 1);
    EXPECT_EQ (pluginCount (app), before);
    EXPECT_EQ (app.countComponents ("plugNameLabel"), tilesBefore);

    // With Alt held the drop appends a copy and the original stays.
    AppDriver::Gesture copy = drag;
    copy.modifiers = { "alt" };
    reply = app.mouseGesture ("plugNameLabel", copy);
    ASSERT_TRUE (reply.ok()) << reply.error;

    EXPECT_TRUE (waitForTiles (app, 1, secondRowTiles + 2)) << countTiles (app.getScreenshot ("ChainViewComp"), 1);
    EXPECT_EQ (countTiles (app.getScreenshot ("ChainViewComp"), 0), firstRowTiles - 1);
    EXPECT_TRUE (app.waitUntil ([&] { return pluginCount (app) == before + 1; })) << pluginCount (app);
    EXPECT_EQ (app.countComponents ("plugNameLabel"), tilesBefore + 1);

    // The round button runs "add new chain": the chain settings dialog opens, and its chain gets a row
    // with one add button below the others.
    ASSERT_NO_FATAL_FAILURE (velmora::test::addChainThroughDialog (app, "Drums"));
    EXPECT_EQ (app.countComponents ("add-plugin-button-Drums-2"), 0);
    EXPECT_EQ (app.countComponents ("ListenButton"), 3);

    shot = app.getScreenshot ("ChainViewComp");
    EXPECT_EQ (shot.getPixelAt (5 + 104, 5 + 2 * rowPitch + 100).toString(), "ff363636") << "the new chain's header";
    EXPECT_EQ (countTiles (shot, 2), 0);

    app.end();
}

namespace
{
    /** Writes a thumbnail of one colour for the gain test plug-in where the program looks for it: the
        per-user "Thumbnails/" folder, named by the hashes of the plug-in's maker and name. */
    bool writeTestGainThumbnail (AppDriver& app, juce::Colour colour)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, velmora::test::findTestPlugin ("VelmoraTestGain").getFullPathName());

        if (found.isEmpty())
            return false;

        const auto& type = *found.getFirst();
        const auto name = type.descriptiveName.isNotEmpty() ? type.descriptiveName : type.name;
        const auto file = app.appSupportFile ("Thumbnails/" + juce::String::toHexString (type.manufacturerName.hashCode())
                                              + "-" + juce::String::toHexString (name.hashCode64()) + ".jpg");

        juce::Image image (juce::Image::RGB, 64, 64, false);
        image.clear (image.getBounds(), colour);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (1.0f);
        return out.openedOk() && jpeg.writeImageToStream (image, out);
    }

    /** The number of near-white pixels (a label's text) in the area of the view. */
    int countTextPixels (const juce::Image& view, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isNear (view.getPixelAt (x, y), juce::Colours::white, 60))
                    ++count;

        return count;
    }
}

// One program start serves the snapshot names on the tiles: the program's option turns them on and
// off at once, in place of the thumbnails.
TEST_F (ChainView, TilesShowTheirActiveSnapshotNamesInsteadOfThumbnailsWhileTheOptionIsOn)
{
    const juce::Colour thumbnailColour (0xff20c040);
    ASSERT_TRUE (writeTestGainThumbnail (app, thumbnailColour));
    ASSERT_NO_FATAL_FAILURE (startWithTestGain (app));

    const auto project = app.getHome().getChildFile ("Snapshots.rack2");
    ASSERT_TRUE (ChainViewProjects::write (project, { { "Snaps", juce::Colours::teal, 2 } }));
    ASSERT_NO_FATAL_FAILURE (loadProject (app, project, 1));
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("plugNameLabel") == 2; }));

    // In each tile: a spot of the thumbnail below the snapshot label's text, and the band of that text.
    const auto thumbnailSpot = [] (int tile) { return juce::Point<int> (166 + tilePitch * tile + 94, 5 + 100); };
    const auto textBand = [] (int tile) { return juce::Rectangle<int> (166 + tilePitch * tile + 25, 5 + 72, 137, 20); };
    const auto showsThumbnail = [&] (const juce::Image& view, int tile)
    {
        return isNear (view.getPixelAt (thumbnailSpot (tile).x, thumbnailSpot (tile).y), thumbnailColour);
    };

    // The snapshot label's dark veil over the bare tile: a grey, not the thumbnail's colour darkened.
    const auto showsVeiledTile = [&] (const juce::Image& view, int tile)
    {
        const auto colour = view.getPixelAt (thumbnailSpot (tile).x, thumbnailSpot (tile).y);
        return colour.getBrightness() < 0.2f && isNear (colour, juce::Colour::greyLevel (colour.getFloatRed()), 4);
    };

    const auto waitForView = [&] (std::function<bool (const juce::Image&)> condition)
    {
        return app.waitUntil ([&]
        {
            const auto view = app.getScreenshot ("ChainViewComp");
            return view.isValid() && condition (view);
        });
    };

    EXPECT_TRUE (waitForView ([&] (auto& view) { return showsThumbnail (view, 0) && showsThumbnail (view, 1); }))
        << "both tiles show the plug-in's thumbnail";

    // A snapshot of the first plug-in, made in the snapshot panel, becomes its active one; with the
    // option off the tile keeps its thumbnail.
    const juce::String createButton ("plugin-snapshot-panel-create-button");
    ASSERT_TRUE (app.click ("plugNameLabel").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled (createButton); })) << "the first plug-in is selected";
    ASSERT_TRUE (app.click (createButton).ok());
    ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "New Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("NameBox", "New Snapshot")) << "\"New Snapshot\" closed again by itself";
    ASSERT_TRUE (app.click ("OK", "New Snapshot").ok());
    ASSERT_TRUE (app.waitForText ("plugin-snapshot-panel-active-label", "Active: Snapshot 1"));

    auto view = app.getScreenshot ("ChainViewComp");
    EXPECT_TRUE (showsThumbnail (view, 0));
    EXPECT_EQ (countTextPixels (view, textBand (0)), 0) << "no snapshot name yet";

    // The option, switched on in the program options, hides every thumbnail: the first tile shows its
    // snapshot's name, the second an empty dark label.
    const juce::String optionsWindow ("Program Options");
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100530" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("snapshotsInChainUiBtn", 20000, optionsWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("snapshotsInChainUiBtn", optionsWindow)) << optionsWindow << " closed again by itself";
    ASSERT_TRUE (app.click ("snapshotsInChainUiBtn", optionsWindow).ok());

    EXPECT_TRUE (waitForView ([&] (auto& view)
    {
        return showsVeiledTile (view, 0) && showsVeiledTile (view, 1)
                 && countTextPixels (view, textBand (0)) > 20 && countTextPixels (view, textBand (1)) == 0;
    }));

    // Off again: the thumbnails return.
    ASSERT_TRUE (app.click ("snapshotsInChainUiBtn", optionsWindow).ok());
    EXPECT_TRUE (waitForView ([&] (auto& view)
    {
        return showsThumbnail (view, 0) && showsThumbnail (view, 1) && countTextPixels (view, textBand (0)) == 0;
    }));

    app.end();
}

namespace
{
    // A row's colour strip and its header's background, in the view's coordinates, for the row whose top
    // is at y in the view.
    juce::Point<int> stripSpot (int rowTop)     { return { 5 + 70, rowTop + 5 + 22 }; }
    juce::Point<int> headerSpot (int rowTop)    { return { 5 + 104, rowTop + 5 + 100 }; }

    juce::Colour pixel (const juce::Image& view, juce::Point<int> spot)
    {
        return view.getPixelAt (spot.x, spot.y);
    }

    /** Right-clicks the colour strip of the top row of the view and waits for the colour picker. */
    void openColourPicker (AppDriver& app)
    {
        AppDriver::Gesture rightClick;
        rightClick.button = "right";
        rightClick.point = stripSpot (0).toFloat();
        ASSERT_TRUE (app.mouseGesture ("ChainViewComp", rightClick).ok());
        ASSERT_TRUE (app.waitForComponent ("ColourPalettePicker")) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("ColourPalettePicker")) << "the picker closed again by itself";
    }
}

// One program start serves the view's scrolling to a selected chain (chains selected in view leave it
// alone, a plug-in selected below the fold too, and a chain selected there comes to the top) and the
// edits made in that chain's header: a colour picked in its picker and a name typed into its label,
// which the row's add buttons follow.
TEST_F (ChainView, AChainSelectedBelowTheViewScrollsToTheTopAndItsHeaderTakesAColourAndAName)
{
    ASSERT_NO_FATAL_FAILURE (startWithTestGain (app));

    // The first row whose top lies lower than a row's height above the view's bottom is "below the
    // view"; enough rows follow it for the view to scroll it to the top.
    const auto viewHeight = app.getScreenshot ("ChainViewComp").getHeight();
    const auto below = (viewHeight - 120) / rowPitch + 1;
    const auto belowTop = 3 + rowPitch * below;
    ASSERT_LT (belowTop + 20, viewHeight) << "the names of that row's header and tile show at the view's bottom";

    std::vector<ChainViewProjects::Chain> chains;
    const auto numChains = below + viewHeight / rowPitch + 2;

    for (int k = 0; k < numChains; ++k)
        chains.push_back ({ "Chain " + juce::String (k), juce::Colour::fromHSV ((float) k / (float) numChains, 0.7f, 0.9f, 1.0f),
                            k == below ? 1 : 0 });

    const auto project = app.getHome().getChildFile ("Rows.rack2");
    ASSERT_TRUE (ChainViewProjects::write (project, chains));
    ASSERT_NO_FATAL_FAILURE (loadProject (app, project, numChains));

    const auto topRowIs = [&] (int k, bool selected)
    {
        const auto view = app.getScreenshot ("ChainViewComp");
        return view.isValid() && isNear (pixel (view, stripSpot (0)), chains[(size_t) k].colour, 2)
                 && pixel (view, headerSpot (0)).toString() == (selected ? "ff565656" : "ff363636");
    };

    ASSERT_TRUE (app.waitUntil ([&] { return topRowIs (0, false); }));

    // A row without plug-ins shows one round add button at (139, 48) of its place, on the row's black.
    {
        const auto view = app.getScreenshot ("ChainViewComp");
        EXPECT_NE (pixel (view, { 139 + 12, 48 + rowPitch + 12 }).toString(), "ff000000") << "the button's centre";
        EXPECT_EQ (pixel (view, { 139 + 12, 48 + rowPitch - 4 }).toString(), "ff000000") << "above it";
        EXPECT_EQ (pixel (view, { 139 + 30, 48 + rowPitch + 12 }).toString(), "ff000000") << "beside it";
    }

    // The plug-in of the row below the view, selected on its tile's name: the view stays.
    const juce::String createButton ("plugin-snapshot-panel-create-button");
    AppDriver::Gesture click;
    click.point = juce::Point<float> (30.0f, 8.0f);
    ASSERT_TRUE (app.mouseGesture ("plugNameLabel", click).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled (createButton); })) << "the plug-in is selected";
    EXPECT_TRUE (topRowIs (0, false));

    // The first chain, clicked on its header, then the next ones up to the last fully in view: no
    // scrolling.
    click.point = headerSpot (0).toFloat();
    ASSERT_TRUE (app.mouseGesture ("ChainViewComp", click).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return topRowIs (0, true); }));

    const auto selectNextChain = [&] { return app.send ("ApplicationCommand", args ({ { "cmd", "0x100803" } })).ok(); };

    for (int k = 1; k < below; ++k)
    {
        ASSERT_TRUE (selectNextChain());
        EXPECT_TRUE (app.waitUntil ([&]
        {
            const auto view = app.getScreenshot ("ChainViewComp");
            return view.isValid() && pixel (view, headerSpot (rowPitch * k)).toString() == "ff565656";
        })) << "chain " << k << " selected in place";
        EXPECT_TRUE (topRowIs (0, false)) << "chain " << k;
    }

    // The next one lies below the view: its row comes to the top.
    ASSERT_TRUE (selectNextChain());
    EXPECT_TRUE (app.waitUntil ([&] { return topRowIs (below, true); })) << "chain " << below << " scrolled to the top";
    EXPECT_EQ (pixel (app.getScreenshot ("ChainViewComp"), { 5, 5 + 60 }).toString(), "ff29aae1") << "the selected header's outline";

    // A swatch picked in the top header's picker recolours its strip at once and closes the picker.
    ASSERT_NO_FATAL_FAILURE (openColourPicker (app));
    click.point = juce::Point<float> (75.0f + 37.0f, 75.0f + 37.0f);
    ASSERT_TRUE (app.mouseGesture ("ColourPalettePicker", click).ok());
    const auto picked = ColourPalettePicker::getSwatchColour (5);
    EXPECT_TRUE (app.waitUntil ([&]
    {
        const auto view = app.getScreenshot ("ChainViewComp");
        return view.isValid() && isNear (pixel (view, stripSpot (0)), picked, 2);
    })) << picked.toString();
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("ColourPalettePicker") == 0; }));

    // A name typed into the top header's label: the row's add buttons follow it.
    const auto oldName = chains[(size_t) below].name;
    ASSERT_EQ (app.countComponents ("add-plugin-button-" + oldName + "-2"), 1);
    AppDriver::Gesture doubleClick;
    doubleClick.clickCount = 2;
    doubleClick.point = juce::Point<float> (5.0f + 66.0f, 5.0f + 8.0f);
    ASSERT_TRUE (app.mouseGesture ("ChainViewComp", doubleClick).ok());
    const auto editorHasFocus = [&] { return app.send ("get-focus-component").data["component-id"].toString() == "chainNameLabel"; };
    ASSERT_TRUE (app.waitUntil (editorHasFocus)) << "the label's editor has the keyboard focus";
    ASSERT_TRUE (app.holdsFor (editorHasFocus)) << "the label's editor lost the keyboard focus by itself";

    for (auto key : { "shift + l", "e", "a", "d", "return" })
        ASSERT_TRUE (app.pressKey (key).ok()) << key;

    EXPECT_TRUE (app.waitForComponent ("add-plugin-button-Lead-1"));
    EXPECT_EQ (app.countComponents ("add-plugin-button-Lead-2"), 1);
    EXPECT_EQ (app.countComponents ("add-plugin-button-" + oldName + "-1"), 0);
    EXPECT_EQ (app.countComponents ("add-plugin-button-" + chains[(size_t) below + 1].name + "-1"), 1) << "the next row keeps its own";

    app.end();
}

namespace
{
    /** What the row's first tiles show, one letter each: "P" a loaded plug-in, "!" a missing one's
        placeholder (selected or not), "-" anything else. */
    juce::String readTiles (const juce::Image& view, int row, int numTiles)
    {
        juce::String kinds;

        for (int i = 0; i < numTiles; ++i)
        {
            const auto colour = view.getPixelAt (166 + tilePitch * i + 100, 5 + rowPitch * row + 100).toString();
            kinds << (colour == "ff363636" || colour == "ff565656" ? "P" : colour == "ffb60657" || colour == "ffc12d71" ? "!" : "-");
        }

        return kinds;
    }

    /** Drags tile i of the row by its name onto the point of the view, with the modifiers held. */
    AppDriver::Reply dragTile (AppDriver& app, int row, int tile, juce::Point<float> target, juce::StringArray modifiers = {})
    {
        const juce::Point<float> name ((float) (166 + tilePitch * tile + 30), (float) (5 + rowPitch * row + 8));
        AppDriver::Gesture drag;
        drag.modifiers = modifiers;
        drag.point = name;
        drag.path = { name + juce::Point<float> (0.0f, 30.0f), (name + target) / 2.0f, target };
        drag.releaseComponentId = "ChainViewComp";
        drag.releasePoint = target;
        return app.mouseGesture ("ChainViewComp", drag);
    }
}

// One program start serves the drops on tiles of the same chain and the drop at a place in another
// row, on the loaded show (each chain: a plug-in, a missing plug-in's placeholder, a plug-in), and the
// colours of a header's state buttons clicked.
TEST_F (ChainView, TileDropsMoveInsideTheChainAppendCopiesWithAltAndInsertWhereAnotherRowIsHit)
{
    ASSERT_NO_FATAL_FAILURE (startWithTestGain (app));
    ASSERT_NO_FATAL_FAILURE (loadShow (app));

    auto view = app.getScreenshot ("ChainViewComp");
    ASSERT_GT (view.getWidth(), 166 + tilePitch * 3 + 100) << "room for four tiles";
    ASSERT_EQ (readTiles (view, 0, 3), "P!P");
    ASSERT_EQ (readTiles (view, 1, 3), "P!P");

    const auto waitForTiles = [&] (int row, const juce::String& expected, int numTiles)
    {
        return app.waitUntil ([&] { return readTiles (app.getScreenshot ("ChainViewComp"), row, numTiles) == expected; });
    };

    // The first tile dropped on the third: it takes the third place.
    const auto onThirdTile = juce::Point<float> ((float) (166 + tilePitch * 2 + 100), 5.0f + 90.0f);
    auto reply = dragTile (app, 0, 0, onThirdTile);
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_TRUE (waitForTiles (0, "!PP-", 4)) << readTiles (app.getScreenshot ("ChainViewComp"), 0, 4);

    // With Alt held (Ctrl at the press would open the tile's menu), the second tile dropped on the first
    // appends a copy of it.
    const auto before = pluginCount (app);
    const auto onFirstTile = juce::Point<float> (166.0f + 100.0f, 5.0f + 90.0f);
    reply = dragTile (app, 0, 1, onFirstTile, { "alt" });
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_TRUE (waitForTiles (0, "!PPP", 4)) << readTiles (app.getScreenshot ("ChainViewComp"), 0, 4);
    EXPECT_TRUE (app.waitUntil ([&] { return pluginCount (app) == before + 1; })) << pluginCount (app);

    // With Ctrl held from the press, the press opens the tile's menu and starts no drag: nothing is
    // moved or copied, and the menu stays for the user.
    reply = dragTile (app, 0, 2, onFirstTile, { "ctrl" });
    ASSERT_TRUE (reply.ok()) << reply.error;
    reply = app.choosePopupItem ("Copy settings");
    EXPECT_TRUE (reply.ok()) << "no menu open after the press: " << reply.error;
    EXPECT_TRUE (app.holdsFor ([&] { return pluginCount (app) == before + 1
                                            && readTiles (app.getScreenshot ("ChainViewComp"), 0, 4) == "!PPP"; }))
        << pluginCount (app) << " " << readTiles (app.getScreenshot ("ChainViewComp"), 0, 4);

    // The placeholder dropped on the second row at x = 360 of the row, between its first tile and the
    // add button after it: it goes in at index 360 / 140 - 1 = 1.
    const auto betweenTiles = juce::Point<float> (3.0f + 360.0f, (float) (3 + rowPitch + 20));
    reply = dragTile (app, 0, 0, betweenTiles);
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_TRUE (waitForTiles (1, "P!!P", 4)) << readTiles (app.getScreenshot ("ChainViewComp"), 1, 4);
    EXPECT_TRUE (waitForTiles (0, "PPP-", 4)) << readTiles (app.getScreenshot ("ChainViewComp"), 0, 4);
    EXPECT_EQ (pluginCount (app), before + 1);

    // The first header's state buttons, clicked: each shows its state's colour.
    struct StateButton { const char* name; juce::Point<int> topLeft; const char* before; const char* after; };
    const StateButton stateButtons[] =
    {
        { "power",      { 1, 29 },  "ff99eb3f", "ff5a5a62" },
        { "bypass",     { 27, 29 }, "ff5a5a62", "ffff097a" },
        { "audio mute", { 53, 29 }, "ff5a5a62", "ffff097a" },
        { "MIDI mute",  { 79, 29 }, "ff5a5a62", "ffff097a" },
        { "isolate",    { 105, 29 }, "ff5a5a62", "ffff097a" },
        { "listen",     { 53, 55 }, "ff5a5a62", "ffff097a" },
    };

    // A corner of the button clear of its icon, with the pointer elsewhere.
    const auto buttonColour = [&] (const StateButton& button)
    {
        EXPECT_TRUE (app.hover ("ChainViewComp", {}, juce::Point<float> (300.0f, (float) (5 + rowPitch * 2 + 100))).ok());
        const auto corner = button.topLeft + juce::Point<int> (5 + 3, 5 + 3);
        return pixel (app.getScreenshot ("ChainViewComp"), corner).toString();
    };

    for (auto& button : stateButtons)
    {
        EXPECT_EQ (buttonColour (button), button.before) << button.name;
        AppDriver::Gesture click;
        click.point = (button.topLeft + juce::Point<int> (5 + 12, 5 + 12)).toFloat();
        ASSERT_TRUE (app.mouseGesture ("ChainViewComp", click).ok()) << button.name;
        EXPECT_TRUE (app.waitUntil ([&] { return buttonColour (button) == button.after; })) << button.name << ": " << buttonColour (button);
    }

    app.end();
}

// One program start serves the tiles' own controls: the state buttons switch their plug-in's state
// (and only that plug-in's), a double click on the tile shows and hides the editor window, and a
// double click on the name edits it in place.
TEST_F (ChainView, TileStateButtonsDoubleClickAndNameEditActOnTheirPlugin)
{
    ASSERT_NO_FATAL_FAILURE (startWithTestGain (app));

    const auto project = app.getHome().getChildFile ("Tiles.rack2");
    ASSERT_TRUE (ChainViewProjects::write (project, { { "Keys", juce::Colour (0xff3080c0), 2 } }));
    ASSERT_NO_FATAL_FAILURE (loadProject (app, project, 1));
    ASSERT_TRUE (app.waitForComponent ("plugNameLabel")) << app.getProgramOutput();

    // The tiles of the top row, in the view's coordinates; a button's slot n lies 23 pixels after the
    // one before, and the spot inside its frame shows the button's background.
    const auto tileAt = [] (int tile) { return juce::Point<int> (166 + tilePitch * tile, 5); };
    const auto buttonSpot = [&] (int tile, int slot) { return tileAt (tile) + juce::Point<int> (2 + 23 * slot + 3, 29 + 3); };
    const auto restingPoint = juce::Point<float> (60.0f, (float) rowPitch + 60.0f);

    const auto clickView = [&] (juce::Point<int> point, int clicks)
    {
        AppDriver::Gesture click;
        click.point = point.toFloat();
        click.clickCount = clicks;
        const auto clicked = app.mouseGesture ("ChainViewComp", click).ok();

        // The pointer leaves, so that the buttons are drawn without the hover's brightening.
        return clicked && app.hover ("ChainViewComp", {}, restingPoint).ok();
    };

    const auto buttonIsOn = [&] (int tile, int slot, juce::Colour onColour)
    {
        const auto view = app.getScreenshot ("ChainViewComp");
        return view.isValid() && isNear (pixel (view, buttonSpot (tile, slot)), onColour, 4);
    };

    struct Case { const char* what; int slot; juce::uint32 onColour; bool startsOn; };
    const Case cases[] = {
        { "power", 0, 0xff99eb3f, true },
        { "bypass", 1, 0xffff097a, false },
        { "audio mute", 2, 0xffff097a, false },
        { "MIDI mute", 3, 0xffff097a, false },
        { "isolate", 4, 0xffff097a, false },
    };

    for (const auto& c : cases)
    {
        const juce::Colour on (c.onColour);
        ASSERT_TRUE (app.waitUntil ([&] { return buttonIsOn (0, c.slot, on) == c.startsOn && buttonIsOn (1, c.slot, on) == c.startsOn; }))
            << c.what << " does not start " << (c.startsOn ? "on" : "off");

        for (auto expected : { ! c.startsOn, c.startsOn })
        {
            ASSERT_TRUE (clickView (buttonSpot (0, c.slot), 1)) << c.what;
            EXPECT_TRUE (app.waitUntil ([&] { return buttonIsOn (0, c.slot, on) == expected; })) << c.what << " did not switch";
            EXPECT_EQ (buttonIsOn (1, c.slot, on), c.startsOn) << c.what << " switched the other plug-in too";
        }
    }

    // A double click on the tile's body opens the plug-in's editor window; another one closes it.
    const auto editorIsOpen = [&] { return app.send ("get-component-count", args ({ { "window-id", "TEST" } })).ok(); };
    ASSERT_FALSE (editorIsOpen());

    for (auto expected : { true, false })
    {
        ASSERT_TRUE (clickView (tileAt (0) + juce::Point<int> (94, 90), 2));
        EXPECT_TRUE (app.waitUntil ([&] { return editorIsOpen() == expected; })) << "the editor window did not " << (expected ? "open" : "close");
    }

    // A double click on the name opens its editor; what is typed there and confirmed is the name.
    AppDriver::Gesture doubleClick;
    doubleClick.clickCount = 2;
    ASSERT_TRUE (app.mouseGesture ("plugNameLabel", doubleClick).ok());
    ASSERT_TRUE (app.pressKey ("ctrl + a").ok());

    for (auto key : { "shift + l", "e", "a", "d" })
        ASSERT_TRUE (app.pressKey (key).ok()) << key;

    ASSERT_TRUE (app.pressKey ("return").ok());
    EXPECT_TRUE (app.waitForText ("plugNameLabel", "Lead")) << app.getText ("plugNameLabel");
    EXPECT_FALSE (editorIsOpen()) << "the double click on the name toggled the editor window";
}
