// What a new user meets in the real program: the first start on a machine with a JACK server, the
// boxes and windows of the first steps, and whether their texts can be read (checked on screenshots).
// One program start serves the checks of each test.

#include "GainProgramOnJack.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "support/ProgramJackPorts.h"
#include "engine/JackDeviceSetup.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{

    bool isWindowOpen (AppDriver& app, const juce::String& windowId)
    {
        return app.send ("get-component-count", args ({ { "window-id", windowId } })).ok();
    }

    bool isLight (juce::Colour c)      { return c.getPerceivedBrightness() > 0.6f; }

    /** The x of the rightmost light pixel in the rows [top, bottom) of the image, or -1. */
    int rightmostLightPixel (const juce::Image& image, int top, int bottom)
    {
        for (int x = image.getWidth(); --x >= 0;)
            for (int y = top; y < juce::jmin (bottom, image.getHeight()); ++y)
                if (isLight (image.getPixelAt (x, y)))
                    return x;

        return -1;
    }

    /** The number of light pixels that touch a pixel of the background colour: text drawn in a light
        colour on that background. */
    int countLightPixelsOn (const juce::Image& image, juce::Colour background)
    {
        int count = 0;

        for (int y = 1; y < image.getHeight() - 1; ++y)
        {
            for (int x = 1; x < image.getWidth() - 1; ++x)
            {
                if (! isLight (image.getPixelAt (x, y)))
                    continue;

                for (auto [dx, dy] : { std::pair (-1, 0), std::pair (1, 0), std::pair (0, -1), std::pair (0, 1) })
                {
                    if (image.getPixelAt (x + dx, y + dy) == background)
                    {
                        ++count;
                        break;
                    }
                }
            }
        }

        return count;
    }

    /** A project file that loads as an empty project. */
    juce::File writeEmptyProject (const juce::File& file)
    {
        juce::FileOutputStream out (file);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
        return file;
    }
}

TEST (NewUser, TheFirstStartTakesJackCentresItsWindowAndEveryBoxOfTheFirstStepsReadsAndGoesAgain)
{
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();

    AppDriver app;
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());

    // ALSA offers a device as well, as on a machine with a sound card; no "AudioMidiSettings.xml", no
    // known plug-ins and no window state: a first start.
    ASSERT_TRUE (app.getHome().getChildFile (".asoundrc").replaceWithText ("pcm.!default {\n    type null\n}\n"));
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });

    const auto show = writeEmptyProject (app.getHome().getChildFile ("Show.rack2"));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("AppBar")) << app.getProgramOutput();

    // A JACK server answers: the program plays through it, as a client named after the program.
    JackTestClient tester;
    ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 2, 0, 0 })) << tester.getError();
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, false).contains (programJackPort ("in_1")); }, 20000))
        << "the program opened no JACK device\n" << tester.getPortNames (false, false).joinIntoString (", ")
        << "\n" << app.getProgramOutput();
    EXPECT_EQ (programJackClient, juce::String ("Velmora")) << "the build names the JACK client: JUCE_JACK_CLIENT_NAME";

    // The first window holds a main component of 80 % of the screen (1920 x 1080), and the app bar's
    // sections show their titles (cut where a section is narrower than its title).
    const auto window = app.getScreenshot ({}, "MainWindow");
    const auto bar = app.getScreenshot ("AppBar", "MainWindow");
    EXPECT_EQ (bar.getWidth(), 1536);
    EXPECT_LT (window.getWidth(), 1920);
    EXPECT_LT (window.getHeight(), 1080);

    for (const auto* section : { "processing-section", "buffer-section", "dropouts-section" })
    {
        const auto shot = app.getScreenshot (section);
        ASSERT_TRUE (shot.isValid()) << section;
        const auto lastText = rightmostLightPixel (shot, 2, 12);
        EXPECT_GT (lastText, 20) << section << ": no title";
    }

    // "New Project" (without templates) and "Close Project" show the progress box while they close
    // the open project, and take it away again.
    for (const auto* item : { "New Project", "Close Project" })
    {
        ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", show.getFullPathName() } })).ok());
        ASSERT_TRUE (app.waitUntil ([&] { return app.send ("ProjectName")["projectname"].toString() == "Show"; })) << item;
        ASSERT_FALSE (app.isVisible ("ProjectProgressWindow")) << item;

        ASSERT_TRUE (app.invokeMenu ("Project", item).ok()) << item;
        ASSERT_TRUE (app.waitUntil ([&] { return app.send ("ProjectName")["projectname"].toString() == "No Project"; })) << item;
        EXPECT_EQ (app.getText ("ProjectProgressMessage"), "Loading project") << item;
        EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("ProjectProgressWindow"); })) << item << ": the box stays";
    }

    // The performance monitor (Ctrl+P) opens as the empty panel: its thread options stay hidden and it
    // shows no figures of its own (the "Audio Performance" side panel does).
    ASSERT_TRUE (app.pressKey ("ctrl + p").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return isWindowOpen (app, "Performance Monitor"); })) << app.getProgramOutput();
    EXPECT_FALSE (app.isVisible ("advancedOptions", "Performance Monitor"));
    const auto monitor = app.getScreenshot ({}, "Performance Monitor");
    ASSERT_GE (monitor.getHeight(), 600);
    const auto panel = monitor.getClippedImage ({ 10, monitor.getHeight() - 590, monitor.getWidth() - 20, 580 });
    EXPECT_EQ (rightmostLightPixel (panel, 0, panel.getHeight()), -1) << "something is drawn on the panel";
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "Performance Monitor" } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! isWindowOpen (app, "Performance Monitor"); }));

    // No plug-in is known yet: the picker opens all the same, with an empty list and an empty recent
    // strip; nothing light is drawn below its selectors and the strip's title, and Escape closes it.
    ASSERT_TRUE (app.invokeMenu ("Plugins", "Add Plugin").ok());
    ASSERT_TRUE (app.waitForComponent ("pluginList", AppDriver::defaultTimeoutMs, "PluginMenu")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("pluginList", "PluginMenu")) << "\"PluginMenu\" closed again by itself";
    const auto picker = app.getScreenshot ("PluginMenu", "PluginMenu");
    ASSERT_TRUE (picker.isValid());
    EXPECT_EQ (rightmostLightPixel (picker, 50, picker.getHeight()), -1) << "something is drawn in the list or the recent strip";
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "PluginMenu" } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! isWindowOpen (app, "PluginMenu"); }));

    // Last, as the chooser stays open: the file names of the open dialog are light on its dark list.
    app.post ("key-press", args ({ { "key", "ctrl + o" } }));
    juce::Image chooser;
    ASSERT_TRUE (app.waitUntil ([&]
    {
        chooser = app.getScreenshot();
        return chooser.isValid() && chooser.getWidth() != window.getWidth();
    })) << "no file chooser came up";
    EXPECT_GT (countLightPixelsOn (chooser, juce::Colour (0xff212125)), 50) << "the file names cannot be read";

    app.end();
}

namespace
{
    /** Pixels of the active snapshot's blue (0xff379bc0) text, allowing for anti-aliasing. */
    int countActiveBluePixels (const juce::Image& image)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getBlue() > 150 && c.getBlue() > c.getRed() + 80)
                    ++count;

        return count;
    }

    /** The program on a JACK server's "system" ports with the gain test plug-in known. */
    /** Whether one of the text's three lowest light rows holds a horizontal run of light pixels as
        long as an underscore; with the bottom of the text cut off only cuts through letters are there. */
    bool hasUnderscoreRun (const juce::Image& image)
    {
        int rowsSeen = 0;

        for (int y = image.getHeight(); --y >= 0 && rowsSeen < 3;)
        {
            int run = 0, longest = 0;

            for (int x = 0; x < image.getWidth(); ++x)
            {
                run = isLight (image.getPixelAt (x, y)) ? run + 1 : 0;
                longest = juce::jmax (longest, run);
            }

            if (longest >= 5)
                return true;

            if (longest > 0)
                ++rowsSeen;
        }

        return false;
    }

    struct NewUserWithPlugin  : public GainProgramOnJack
    {
        NewUserWithPlugin()
        {
            programArguments = { "splash" };
        }

        void SetUp() override
        {
            GainProgramOnJack::SetUp();

            if (! IsSkipped() && ! HasFatalFailure())
                ASSERT_TRUE (app.waitForComponent ("AppBar")) << app.getProgramOutput();
        }

        void TearDown() override
        {
            if (HasFailure())
                std::cerr << app.getProgramOutput() << std::endl;

            app.end();
            GainProgramOnJack::TearDown();
        }

        void command (const char* id)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
        }
    };
}

TEST_F (NewUserWithPlugin, CtrlURunsTheGlobalSnapshotsUpdateTheSelectedPluginsUpdateIsItsCommandAnEditKeepsTheActiveLook)
{
    const auto activeLabel = juce::String ("plugin-snapshot-panel-active-label"), firstRow = juce::String ("plugin-snapshot-row-0");
    constexpr float inputLevel = 0.25f;

    // Selected, its windows open, a first snapshot made: it is the active one, drawn in blue.
    loadGainBetweenFirstPorts (inputLevel);
    ASSERT_FALSE (HasFatalFailure());
    const auto uid = gainUid;
    ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled ("plugin-snapshot-panel-create-button"); }));

    // The routing panel names the hardware channel in full, its underscore within the row.
    ASSERT_TRUE (app.waitForText ("input0", "01 - capture_1")) << app.getText ("input0");
    EXPECT_TRUE (hasUnderscoreRun (app.getScreenshot ("input0"))) << "the underscore of capture_1 is cut off";

    command ("0x100600");
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("plugin-window-powerbutton", "TEST") == 1; }));
    EXPECT_TRUE (app.click ("plugin-snapshot-panel-create-button").ok());
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "New Snapshot"));
    ASSERT_TRUE (app.staysVisible ("OK", "New Snapshot")) << "\"New Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("OK", "New Snapshot").ok());
    ASSERT_TRUE (app.waitForText (activeLabel, "Active: Snapshot 1"));
    ASSERT_TRUE (app.waitForComponent (firstRow));
    EXPECT_TRUE (app.waitUntil ([&] { return countActiveBluePixels (app.getScreenshot (firstRow)) > 20; })) << "the active row is not blue";

    // The plug-in edited as its editor would: the snapshot no longer reads as the active sound.
    const auto setGain = [&] (double value)
    {
        const auto edited = app.send ("PluginParameter", args ({ { "processorId", uid }, { "index", 0 }, { "value", value } }));
        EXPECT_TRUE (edited.ok()) << edited.error;
    };

    // The plug-in edited as its editor would (the program hears of it as it answers): the snapshot that
    // was last made stays the active one, named and blue.
    setGain (0.2);
    EXPECT_EQ (app.getText (activeLabel), "Active: Snapshot 1");
    EXPECT_GT (countActiveBluePixels (app.getScreenshot (firstRow)), 20) << "the edited row no longer looks active";
    EXPECT_TRUE (heardOnFirstOutput (inputLevel * 0.4f));
    EXPECT_EQ (app.getText (activeLabel), "Active: Snapshot 1");

    // The plug-in's own update, from its command, asks first and stores the edit: changed again and
    // recalled by a double click on its row, the snapshot brings the edited gain back.
    command ("0x100800");
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "Update Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", "Update Snapshot")) << "\"Update Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("OK", "Update Snapshot").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! isWindowOpen (app, "Update Snapshot"); }));
    EXPECT_EQ (app.getText (activeLabel), "Active: Snapshot 1");

    setGain (0.6);
    EXPECT_TRUE (heardOnFirstOutput (inputLevel * 1.2f));
    AppDriver::Gesture recall;
    recall.clickCount = 2;
    recall.point = juce::Point<float> (20.0f, 8.0f);
    ASSERT_TRUE (app.mouseGesture (firstRow, recall).ok());
    EXPECT_TRUE (heardOnFirstOutput (inputLevel * 0.4f)) << "the update did not store the edit";
    EXPECT_GT (countActiveBluePixels (app.getScreenshot (firstRow)), 20) << "the recalled row does not look active";

    // A global snapshot of gain 0.4, then Ctrl+U in the main window at gain 0.7: the global snapshot
    // takes the new gain and the plug-in's own snapshot is not asked about, although its update has the
    // same key. Recalled at gain 0.2, the snapshot brings back 0.7.
    command ("0x101200");
    ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "New Global Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("NameBox", "New Global Snapshot")) << "\"New Global Snapshot\" closed again by itself";
    EXPECT_TRUE (app.click ("OK", "New Global Snapshot").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.getText ("global-snapshot-name").isNotEmpty(); }));

    setGain (0.35);
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "ctrl + u" }, { "window-id", "MainWindow" } })).ok());

    // Key commands run in the order of their keys: once Ctrl+P's window is up, Ctrl+U has run.
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "ctrl + p" }, { "window-id", "MainWindow" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return isWindowOpen (app, "Performance Monitor"); }))
        << (isWindowOpen (app, "Update Snapshot") ? "Ctrl+U ran the plug-in's snapshot update, whose question holds the keys"
                                                  : app.getProgramOutput().toStdString());
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "Performance Monitor" } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! isWindowOpen (app, "Performance Monitor"); }));

    setGain (0.1);
    EXPECT_TRUE (heardOnFirstOutput (inputLevel * 0.2f));

    AppDriver::Gesture doubleClick;
    doubleClick.clickCount = 2;
    doubleClick.point = juce::Point<float> (40.0f, 18.0f);
    ASSERT_TRUE (app.mouseGesture ("snapshotTree", doubleClick).ok());
    EXPECT_TRUE (heardOnFirstOutput (inputLevel * 0.7f)) << "Ctrl+U did not update the global snapshot";
    EXPECT_FALSE (isWindowOpen (app, "Update Snapshot")) << "Ctrl+U ran the plug-in's snapshot update";

    // "Remove selected plugin" from the menu removes it after the question.
    ASSERT_TRUE (app.invokeMenu ("Plugins", "Remove selected plugin").ok());
    ASSERT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, "Remove plugin?")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("Yes", "Remove plugin?")) << "\"Remove plugin?\" closed again by itself";
    EXPECT_TRUE (app.click ("Yes", "Remove plugin?").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.send ("PluginCount")["plugincount"].toString() == "0"; }));
}
