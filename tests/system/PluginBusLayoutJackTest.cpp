// A plug-in read from a project without its bus layout (an older or damaged file) in the real program,
// playing on a private JACK dummy server: the container and the gain test plug-in (inputs always as
// many as outputs) hold one layout, and opening and closing the plug-in's bus window keeps the
// program playing.

#include "ChainViewProjects.h"
#include "GainProgramOnJack.h"
#include "PopupChoices.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    using PluginBusLayoutJack = GainProgramOnJack;

    /** A project of one free gain test plug-in whose element has no "bussesLayout". */
    bool writeProjectWithoutBusLayout (const juce::File& file)
    {
        if (! ChainViewProjects::write (file, { { "Rack", juce::Colours::red, 1 } }, JackTestServer::periodFrames))
            return false;

        juce::FileInputStream in (file);
        auto project = in.openedOk() ? juce::ValueTree::readFromStream (in) : juce::ValueTree();
        auto chains = project.getChildWithName (ProjectIDs::chains);
        auto gain = chains.getChild (0).getChildWithName (ProjectIDs::chainPlugins).getChild (0).createCopy();

        if (! gain.isValid() || ! gain.getChildWithName (ProjectIDs::bussesLayout).isValid())
            return false;

        gain.removeChild (gain.getChildWithName (ProjectIDs::bussesLayout), nullptr);
        chains.removeAllChildren (nullptr);
        project.getChildWithName (ProjectIDs::plugins).appendChild (gain, nullptr);

        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && (project.writeToStream (out), out.flush(), out.getStatus().wasOk());
    }

    /** The rows of one side of the "Audio" panel, up to the widest bus. */
    int countRows (AppDriver& app, const juce::String& side)
    {
        int rows = 0;

        while (rows < 128 && app.countComponents (side + juce::String (rows)) > 0)
            ++rows;

        return rows;
    }
}

TEST_F (PluginBusLayoutJack, APluginReadWithoutALayoutKeepsOneLayoutAndPlaysOnAfterItsBusWindow)
{
    const auto project = app.getHome().getChildFile ("Old.rack2");
    ASSERT_TRUE (writeProjectWithoutBusLayout (project));

    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();
    ASSERT_TRUE (app.waitUntil ([&] { return app.send ("PluginCount").data["plugincount"].toString() == "1"; })) << app.getProgramOutput();

    // Select Next Plugin: the "Audio" panel shows the plug-in, one row per channel of each side.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("busConfigButton"); })) << app.getProgramOutput();
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("input0") > 0; })) << app.getProgramOutput();

    const auto inputs = countRows (app, "input"), outputs = countRows (app, "output");
    EXPECT_GT (inputs, 0);
    EXPECT_EQ (inputs, outputs) << "the plug-in has as many inputs as outputs";

    // The bus window opens and closes with Escape, pressed until the call-out box takes it (it ignores
    // one in its first moments); the program goes on playing the plug-in.
    const auto escapeUntilClosed = [&]
    {
        if (app.countComponents ("infoLabel") == 0)
            return true;

        app.pressKey ("escape");
        return false;
    };

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (app.click ("busConfigButton").ok()) << round;
        ASSERT_TRUE (app.waitForComponent ("infoLabel")) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("infoLabel")) << "the call-out closed again by itself";
        EXPECT_EQ (app.countComponents ("channelCombo"), 2);
        ASSERT_TRUE (app.waitUntil (escapeUntilClosed)) << app.getProgramOutput();

        // Many blocks of the resumed plug-in.
        EXPECT_TRUE (tester.waitForCycles (200)) << round;
        ASSERT_TRUE (app.isRunning()) << "the program died after the bus window closed\n" << app.getProgramOutput();
        ASSERT_TRUE (app.send ("get-component-count").ok()) << app.getProgramOutput();
    }

    EXPECT_EQ (countRows (app, "input"), inputs);
    EXPECT_EQ (countRows (app, "output"), outputs);
}

namespace
{
    /** Opens the row's menu and picks the entry. */
    void chooseFromRow (AppDriver& app, const juce::String& row, const juce::String& entry)
    {
        ASSERT_TRUE (app.mouseGesture (row, {}).ok()) << row;
        ASSERT_TRUE (chooseFromMenu (app, entry)) << row;
    }
}

// One program start serves the bus window of a free plug-in: its button closes the plug-in's editor
// window first, and a bus made narrower there drops the connections of the channels that went.
TEST_F (PluginBusLayoutJack, TheBusButtonClosesThePluginsWindowAndANarrowerBusDropsItsConnections)
{
    const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("busConfigButton") && app.countComponents ("output1") > 0; })) << app.getProgramOutput();

    // Both outputs go to the device's outputs of the same number.
    for (auto [row, port] : { std::pair { "output0", "playback_1" }, std::pair { "output1", "playback_2" } })
    {
        ASSERT_NO_FATAL_FAILURE (chooseFromRow (app, row, port));
        ASSERT_TRUE (app.waitUntil ([&, r = row, p = port] { return app.getText (r).contains (p); })) << row << ": " << app.getText (row);
    }

    // The plug-in's windows open; the bus button closes them and opens the bus window.
    const auto windowIsOpen = [&] { return app.countComponents ("plugin-window-powerbutton", "TEST") > 0; };
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100600" } })).ok());
    ASSERT_TRUE (app.waitUntil (windowIsOpen)) << app.getProgramOutput();

    ASSERT_TRUE (app.click ("busConfigButton").ok());
    ASSERT_TRUE (app.waitForComponent ("infoLabel")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("infoLabel")) << "the call-out closed again by itself";
    EXPECT_TRUE (app.waitUntil ([&] { return ! windowIsOpen(); })) << "the plug-in's window stayed open under its bus window";

    // Mono: the second channel's row and its connection go; back to stereo, the row is there again,
    // unconnected.
    ASSERT_TRUE (app.click ("channelCombo").ok());
    ASSERT_TRUE (chooseFromMenu (app, "Mono")) << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("output1") == 0; })) << "the second output's row stayed";
    EXPECT_TRUE (app.getText ("output0").contains ("playback_1")) << app.getText ("output0");

    ASSERT_TRUE (app.click ("channelCombo").ok());
    ASSERT_TRUE (chooseFromMenu (app, "Stereo")) << app.getProgramOutput();
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("output1") > 0; })) << "the second output's row did not come back";
    EXPECT_FALSE (app.getText ("output1").contains ("playback_2")) << "the connection of the channel that went is still there";
    EXPECT_TRUE (app.getText ("output0").contains ("playback_1")) << app.getText ("output0");
}
