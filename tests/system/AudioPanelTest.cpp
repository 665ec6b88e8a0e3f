#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "ProgramWithTestGain.h"
#include "PopupChoices.h"

using velmora::test::AppDriver;
using velmora::test::args;

namespace
{
    /** The program with the gain test plug-in loaded as a free plug-in and selected, so that the
        "Audio" panel shows it. */
    struct AudioPanel  : public velmora::test::ProgramWithTestGain
    {
        void SetUp() override
        {
            ProgramWithTestGain::SetUp();

            if (IsSkipped() || HasFatalFailure())
                return;

            const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
            ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();

            // Select Next Plugin.
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("busConfigButton"); })) << app.getProgramOutput();
        }
    };
}

// One start: the panel shows the selected plug-in's gains, a row's menu changes its connection, and
// the bus button opens the bus window in a call-out that closes when the plug-in is removed.
TEST_F (AudioPanel, GainsRoutingRowsAndTheBusWindowWorkInTheProgram)
{
    EXPECT_EQ (app.getText ("labelInputGainValue"), "0.00dB");
    EXPECT_TRUE (app.getText ("input0").startsWith ("01 - ")) << app.getText ("input0");
    EXPECT_EQ (app.countComponents ("input1"), 1);
    EXPECT_EQ (app.countComponents ("output1"), 1);

    ASSERT_TRUE (app.setSliderValue ("inputGainSlider", 0.5).ok());
    EXPECT_TRUE (app.waitForText ("labelInputGainValue", "-6.02dB"));

    AppDriver::Gesture doubleClick;
    doubleClick.clickCount = 2;
    ASSERT_TRUE (app.mouseGesture ("inputGainSlider", doubleClick).ok());
    EXPECT_TRUE (app.waitForText ("labelInputGainValue", "0.00dB")) << app.getText ("labelInputGainValue");

    // A Shift-click on the first input row opens its menu; "Not Connected" leaves it without a source.
    AppDriver::Gesture shiftClick;
    shiftClick.modifiers.add ("shift");
    ASSERT_TRUE (app.mouseGesture ("input0", shiftClick).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Not Connected")) << app.getProgramOutput();
    EXPECT_TRUE (app.waitForText ("input0", "01 - Not Connected")) << app.getText ("input0");

    ASSERT_TRUE (app.click ("busConfigButton").ok());
    ASSERT_TRUE (app.waitForComponent ("infoLabel")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("infoLabel")) << "the call-out closed again by itself";
    EXPECT_EQ (app.getText ("infoLabel"), "Audio processing is disabled while changing I/O-configuration");
    EXPECT_EQ (app.countComponents ("channelCombo"), 2);
    EXPECT_FALSE (app.isEnabled ("addInpBus"));
    EXPECT_FALSE (app.isEnabled ("removeInpBus"));

    // Removing the plug-in while its bus window is open closes the window's call-out.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100701" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.click ("Yes", "Remove plugin?").ok(); })) << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("infoLabel") == 0; })) << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([&] { return app.send ("PluginCount").data["plugincount"].toString() == "0"; }));
    EXPECT_TRUE (app.send ("get-component-count").ok()) << "the program still answers";
}
