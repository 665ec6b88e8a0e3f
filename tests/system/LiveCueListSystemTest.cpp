/*
 * Drives the running program through its cue list view and checks that adding a list also selects
 * it in the chooser. Each test gets its own program, started in SetUp and ended in TearDown. The
 * steps build on each other, from an empty chooser to two lists.
 */
#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace
{
    /** The real program, from an empty project, on the road of an operator who sets up cue lists in
        the centre view "Cue List". */
    struct LiveCueListSystemTest  : public ::testing::Test
    {
        AppDriver app;

        void SetUp() override
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForComponent ("cueListModeButton")) << app.getProgramOutput();
        }

        void TearDown() override
        {
            // GoogleTest runs this even after a failed ASSERT in SetUp, so a program that is not
            // running skips the quit.
            if (app.isRunning() && app.quit().ok())
            {
                // The question may not come; after 3000 ms without it the exit is awaited anyway.
                if (app.waitForComponent ("No", 3000, "Save Project?"))
                    app.click ("No", "Save Project?");

                app.waitForExit (AppDriver::exitTimeoutMs);
            }

            app.kill();
        }
    };
}

TEST_F (LiveCueListSystemTest, ThePlusButtonAddsListsAndTheChooserShowsTheLastAdded)
{
    ASSERT_TRUE (app.click ("cueListModeButton").ok());
    ASSERT_TRUE (app.waitForComponent ("comboList")) << "the view shows";
    EXPECT_EQ (app.getText ("comboList"), juce::String()) << "no lists yet";
    EXPECT_FALSE (app.isVisible ("cueUi")) << "no list to show";

    ASSERT_TRUE (app.click ("addButton").ok());
    // Waiting for the first name keeps the two additions apart.
    EXPECT_TRUE (app.waitForText ("comboList", "Cue List 1"));
    ASSERT_TRUE (app.click ("addButton").ok());
    EXPECT_TRUE (app.waitForText ("comboList", "Cue List 2")) << "the second list is shown";
    EXPECT_TRUE (app.isVisible ("cueUi"));
}
