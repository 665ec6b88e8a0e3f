// A plug-in read from a project without its bus layout (an older or damaged file) in the real program,
// playing on a private JACK dummy server: the container and the gain test plug-in (inputs always as
// many as outputs) hold one layout, and opening and closing the plug-in's bus window keeps the
// program playing.

#include "ChainViewProjects.h"
#include "GainProgramOnJack.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    using PluginBusLayoutJack = GainProgramOnJack;

    /** A project of one free gain test plug-in whose element has no "bussesLayout". */
    bool writeProjectWithoutBusLayout (const juce::File& file)
    {
        if (! ChainViewProjects::write (file, { { "Rack", juce::Colours::red, 1 } }))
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

    // The bus window opens and closes with Escape; the program goes on playing the plug-in.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (app.click ("busConfigButton").ok()) << round;
        ASSERT_TRUE (app.waitForComponent ("infoLabel")) << app.getProgramOutput();
        EXPECT_EQ (app.countComponents ("channelCombo"), 2);
        ASSERT_TRUE (app.pressKey ("escape").ok()) << round;
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("infoLabel") == 0; })) << app.getProgramOutput();

        // Many blocks of the resumed plug-in.
        EXPECT_TRUE (tester.waitForCycles (200)) << round;
        ASSERT_TRUE (app.isRunning()) << "the program died after the bus window closed\n" << app.getProgramOutput();
        ASSERT_TRUE (app.send ("get-component-count").ok()) << app.getProgramOutput();
    }

    EXPECT_EQ (countRows (app, "input"), inputs);
    EXPECT_EQ (countRows (app, "output"), outputs);
}
