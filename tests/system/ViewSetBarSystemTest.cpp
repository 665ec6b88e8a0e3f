#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"
#include "PopupChoices.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;
using velmora::test::args;
using velmora::test::findTestPlugin;
using velmora::test::writeKnownPluginList;

namespace
{
    const juce::String viewSetBarSystemMainWindow ("MainWindow"), viewSetPowerButton ("plugin-window-powerbutton");

    /** The real program with the test plug-in whose editor is 500 x 320 in its known-plug-in list. */
    struct ViewSetBarSystemTest  : public ::testing::Test
    {
        AppDriver app;

        void SetUp() override
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins());
            const auto bundle = findTestPlugin ("VelmoraTestSizedEditor");

            if (! bundle.exists())
                GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

            ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle));
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForComponent ("ViewSetBar")) << app.getProgramOutput();
        }

        void TearDown() override
        {
            app.end();
        }

        void command (const char* id)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
        }

        bool headersShown (int expected)
        {
            return app.waitUntil ([&] { return app.countComponents (viewSetPowerButton) == expected; });
        }

        /** The texts of the bar's set buttons, in order. */
        juce::String barTexts()
        {
            juce::StringArray texts;

            for (int i = 1; app.countComponents ("view-set-button-" + juce::String (i)) > 0; ++i)
                texts.add (app.getText ("view-set-button-" + juce::String (i)));

            return texts.joinIntoString (", ");
        }

        bool barShows (const juce::String& texts)
        {
            return app.waitUntil ([&] { return barTexts() == texts; });
        }

        /** Right-clicks a set button and picks the menu item. */
        void useMenu (const juce::String& buttonId, const juce::String& item)
        {
            AppDriver::Gesture rightClick;
            rightClick.button = "right";
            ASSERT_TRUE (app.mouseGesture (buttonId, rightClick).ok()) << buttonId;
            ASSERT_TRUE (chooseFromMenu (app, item));
        }

        /** Answers the open prompt with the text and OK. */
        void answerPrompt (const juce::String& title, const juce::String& text)
        {
            ASSERT_TRUE (app.waitForComponent ("namebox", AppDriver::defaultTimeoutMs, title)) << title << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible ("namebox", title)) << title << " closed again by itself";
            ASSERT_TRUE (app.setText ("namebox", text, title).ok());
            ASSERT_TRUE (app.click ("OK", title).ok());
            EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("namebox") == 0; }));
        }

        juce::Colour barPixel (int x, int y)
        {
            const auto image = app.getScreenshot ("ViewSetBar", viewSetBarSystemMainWindow);
            return image.isValid() ? image.getPixelAt (x, y) : juce::Colour();
        }
    };
}

// A renamed view set is a change of the project: quitting asks to save it.
TEST_F (ViewSetBarSystemTest, RenamingASetFromTheBarMakesQuittingAskToSave)
{
    EXPECT_TRUE (barShows ("View Set 1"));
    useMenu ("view-set-button-1", "Rename View Set");
    answerPrompt ("Rename View Set", "Opening");
    EXPECT_TRUE (barShows ("Opening"));

    ASSERT_TRUE (app.quit().ok());
    ASSERT_TRUE (app.waitForComponent ("Cancel", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("Cancel", "Save Project?")) << "\"Save Project?\" closed again by itself";
    EXPECT_TRUE (app.click ("Cancel", "Save Project?").ok());
    EXPECT_TRUE (app.isRunning());
    EXPECT_TRUE (barShows ("Opening"));
}

// One start of the program: plug-in windows in several view sets, recalled, renamed, renumbered, cloned,
// re-ordered in the grid and deleted from the bar.
TEST_F (ViewSetBarSystemTest, TheBarAndItsGridRecallEditAndReorderTheViewSets)
{
    auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
    command ("0x100805");
    command ("0x100600");
    ASSERT_TRUE (headersShown (1)) << app.getProgramOutput();

    // The bar's look: its fill right of the buttons, the lit current set, the green add button.
    EXPECT_TRUE (app.waitUntil ([&] { return barPixel (42 + 90 + 20, 20) == juce::Colour (0xff323232); }))
        << barPixel (42 + 90 + 20, 20).toString();
    EXPECT_EQ (barPixel (42 + 20, 5), juce::Colour (0xff379bc0));

    // The add button makes a new, empty set current; a click on the first set brings the window back.
    ASSERT_TRUE (app.click ("addViewSetButton").ok());
    EXPECT_TRUE (barShows ("View Set 1, View Set 2"));
    EXPECT_TRUE (headersShown (0));
    ASSERT_TRUE (app.click ("view-set-button-1").ok());
    EXPECT_TRUE (headersShown (1));

    // A right click recalls nothing, also when the menu is dismissed.
    AppDriver::Gesture rightClick;
    rightClick.button = "right";
    ASSERT_TRUE (app.mouseGesture ("view-set-button-2", rightClick).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.pressKey ("escape").ok(); }));
    EXPECT_TRUE (headersShown (1));
    EXPECT_EQ (app.countComponents (viewSetPowerButton), 1);

    // Clone the first set: the copy, with the window, is current.
    useMenu ("view-set-button-1", "Clone View Set");
    EXPECT_TRUE (barShows ("View Set 1, View Set 2, View Set 1 Copy"));
    EXPECT_TRUE (headersShown (1));

    useMenu ("view-set-button-2", "Rename View Set");
    answerPrompt ("Rename View Set", "Empty");
    EXPECT_TRUE (barShows ("View Set 1, Empty, View Set 1 Copy"));

    // Renumbered to 1, the copy comes first; "0" sends it back to the end.
    useMenu ("view-set-button-3", "Renumber View Set");
    answerPrompt ("Change View Set Number", "1");
    EXPECT_TRUE (barShows ("View Set 1 Copy, View Set 1, Empty"));
    useMenu ("view-set-button-1", "Renumber View Set");
    answerPrompt ("Change View Set Number", "0");
    EXPECT_TRUE (barShows ("View Set 1, Empty, View Set 1 Copy"));

    // The grid: a click recalls and keeps it open, a drag re-orders the sets and the bar follows.
    ASSERT_TRUE (app.click ("dropDownButton").ok());
    ASSERT_TRUE (app.waitForComponent ("ViewSetGrid")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("ViewSetGrid")) << "the grid closed again by itself";
    EXPECT_EQ (app.getText ("view-set-grid-button-2"), "Empty");
    ASSERT_TRUE (app.click ("view-set-grid-button-2").ok());
    EXPECT_TRUE (headersShown (0));
    EXPECT_TRUE (app.staysVisible ("ViewSetGrid")) << "a recall from the grid closed it";

    AppDriver::Gesture drag;
    drag.point = juce::Point<float> (30.0f, 20.0f);
    for (const auto x : { 40.0f, 120.0f, 200.0f, 240.0f })
        drag.path.add ({ x, 22.0f });
    drag.releaseComponentId = "view-set-grid-button-3";
    drag.releasePoint = juce::Point<float> (48.0f, 21.0f);
    ASSERT_TRUE (app.mouseGesture ("view-set-grid-button-1", drag).ok());
    EXPECT_TRUE (barShows ("Empty, View Set 1 Copy, View Set 1"));
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("view-set-grid-button-3") == "View Set 1"; }));

    const auto grid = app.getScreenshot ("ViewSetGrid");
    ASSERT_TRUE (grid.isValid());
    EXPECT_EQ (grid.getHeight(), 42);

    // Renamed from the grid's own menu.
    AppDriver::Gesture gridRightClick;
    gridRightClick.button = "right";
    ASSERT_TRUE (app.mouseGesture ("view-set-grid-button-3", gridRightClick).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Rename View Set"));
    answerPrompt ("Rename View Set", "Finale");
    EXPECT_TRUE (barShows ("Empty, View Set 1 Copy, Finale"));
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("view-set-grid-button-3") == "Finale"; }));

    // The grid stayed open through the menu and the prompt.
    ASSERT_TRUE (app.isVisible ("ViewSetGrid"));
    ASSERT_TRUE (app.pressKey ("escape").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("ViewSetGrid"); }));

    // Deleting the current set ("Empty", now first) recalls its neighbour, which shows the window.
    useMenu ("view-set-button-1", "Delete View Set");
    EXPECT_TRUE (barShows ("View Set 1 Copy, Finale"));
    EXPECT_TRUE (headersShown (1));
}
