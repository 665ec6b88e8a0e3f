#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "ProgramWithTestGain.h"
#include "ScreenshotPixels.h"
#include "app/ProjectIDs.h"

using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::countPixels;

namespace
{
    /** The program with the gain test plug-in known, its navigator panel open on the right. */
    struct NavigatorPanel  : public velmora::test::ProgramWithTestGain
    {
        void SetUp() override
        {
            ProgramWithTestGain::SetUp();

            if (! IsSkipped() && ! HasFatalFailure())
                ASSERT_TRUE (app.waitForComponent ("navigator-list")) << app.getProgramOutput();
        }

        int rowCount()      { return app.countComponents ("navigator-item-power-button"); }

        /** The list as it shows with the pointer elsewhere, so that every row shows its squares. */
        juce::Image listWithoutHover()
        {
            EXPECT_TRUE (app.hover ("addPluginButton").ok());
            return app.getScreenshot ("navigator-list");
        }

        /** Adds a chain through the list's own menu and the chain settings dialog. */
        void addChainFromTheListMenu()
        {
            const auto rowsBefore = rowCount();
            AppDriver::Gesture rightClick;
            rightClick.button = "right";
            rightClick.point = juce::Point<float> (60.0f, 150.0f);
            ASSERT_TRUE (app.mouseGesture ("navigator-list", rightClick).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.choosePopupItem ("Add New Chain").ok(); }));
            ASSERT_TRUE (app.waitForComponent ("ok-button"));
            ASSERT_TRUE (app.click ("ok-button").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return rowCount() == rowsBefore + 1; })) << app.getProgramOutput();
        }

        juce::File saveAsTemplate (const juce::String& name)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100017" } })).ok());
            EXPECT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, "New Template"));
            EXPECT_TRUE (app.setText ("nameEditor", name, "New Template").ok());
            EXPECT_TRUE (app.click ("btnSave", "New Template").ok());

            const auto file = app.appSupportFile ("Templates/" + name + ".RACK2");
            EXPECT_TRUE (app.waitUntil ([&] { return file.existsAsFile() && file.getSize() > 0; }));
            return file;
        }
    };
}

TEST_F (NavigatorPanel, RowButtonsSwitchTheirPluginAndChainRowsReorderTheChainView)
{
    const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
    const auto uid = loaded.data["id"].toString();
    ASSERT_TRUE (app.waitUntil ([&] { return rowCount() == 1; }));

    // Processing is on: the row's first square is green while the pointer is elsewhere.
    const juce::Colour green (0xff99eb3f);
    EXPECT_GT (countPixels (listWithoutHover(), green), 20);
    EXPECT_FALSE (app.isVisible ("navigator-item-power-button")) << "shown only under the pointer";

    // The power button shows only under the pointer; the kit moves there first, as a user does.
    ASSERT_TRUE (app.click ("navigator-item-power-button").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return countPixels (listWithoutHover(), green) == 0; })) << "processing is off";

    // Switched back from elsewhere, the square follows.
    const auto on = app.send ("ProcessingState", args ({ { "processorId", uid }, { "command", "enabled" }, { "value", "true" } }));
    ASSERT_TRUE (on.ok());
    EXPECT_TRUE (app.waitUntil ([&] { return countPixels (listWithoutHover(), green) > 20; }));

    // The eye opens and closes the plug-in's window.
    ASSERT_TRUE (app.click ("navigator-item-view-button").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.isVisible ({}, "TEST"); })) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("navigator-item-view-button").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ({}, "TEST"); }));

    // Two chains, below the plug-in's row: drag the second onto the upper half of the first row.
    addChainFromTheListMenu();
    addChainFromTheListMenu();

    AppDriver::Gesture drag;
    drag.point = juce::Point<float> (100.0f, 80.0f);
    for (auto y : { 70.0f, 40.0f, 20.0f, 6.0f })
        drag.path.add ({ 100.0f, y });
    drag.releaseComponentId = "navigator-list";
    drag.releasePoint = juce::Point<float> (100.0f, 6.0f);
    ASSERT_TRUE (app.mouseGesture ("navigator-list", drag).ok());

    const auto file = saveAsTemplate ("Reordered");
    juce::FileInputStream in (file);
    ASSERT_TRUE (in.openedOk());
    const auto root = juce::ValueTree::readFromStream (in);
    const auto chains = root.getChildWithName (ProjectIDs::chains);
    ASSERT_EQ (chains.getNumChildren(), 2);
    EXPECT_EQ ((int) chains.getChild (0)["ChainViewOrder"], 1) << "the chain made first is second now";
    EXPECT_EQ ((int) chains.getChild (1)["ChainViewOrder"], 0);

    const auto openness = root.getChildWithName (ProjectIDs::windowManager)["navigatorOpenness"].toString();
    // The framework's default XML text: its declaration, and every line ended by CR LF.
    EXPECT_TRUE (openness.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OPEN") && openness.contains ("scrollPos")
                 && openness.endsWith ("\r\n") && ! openness.replace ("\r\n", {}).containsAnyOf ("\r\n")) << openness;

    // The same project with the plug-in in the chain that is now second, and no stored openness:
    // loading it opens that chain's row for its plug-in.
    auto withPlugin = root.createCopy();
    auto plugin = withPlugin.getChildWithName (ProjectIDs::plugins).getChild (0);
    withPlugin.getChildWithName (ProjectIDs::plugins).removeChild (plugin, nullptr);
    withPlugin.getChildWithName (ProjectIDs::chains).getChild (0).getChildWithName ("ChainPlugins").appendChild (plugin, nullptr);
    withPlugin.getChildWithName (ProjectIDs::windowManager).removeProperty ("navigatorOpenness", nullptr);

    const auto project = app.getHome().getChildFile ("WithPlugin.rack2");
    {
        juce::FileOutputStream out (project);
        ASSERT_TRUE (out.openedOk());
        withPlugin.writeToStream (out);
    }

    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return rowCount() == 3; })) << "two chain rows and the plug-in's, open";

    // The user closes that chain's row (the second row) and saves; reopened, the row stays closed.
    AppDriver::Gesture doubleClick;
    doubleClick.clickCount = 2;
    doubleClick.point = juce::Point<float> (100.0f, 48.0f);
    ASSERT_TRUE (app.mouseGesture ("navigator-list", doubleClick).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return rowCount() == 2; }));

    const auto closed = saveAsTemplate ("Closed");

    // From three rows, so that two rows can only come from the restored openness.
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return rowCount() == 3; }));
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", closed.getFullPathName() } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return rowCount() == 2; })) << "closed half a second after the load";
}
