// The "MIDI" side panel of the running program, driven through its end-to-end test connection: the
// choosers' menus with and without Ctrl, the sections and the "Midi Filter Editor" dialog closed with
// "Ok" and with Escape. One program start serves all checks.

#include "ProgramWithTestGain.h"
#include "support/XDesktop.h"
#include "PopupChoices.h"

using velmora::test::AppDriver;
using velmora::test::args;

namespace
{

    void clickWithKeys (AppDriver& app, const juce::String& componentId, juce::StringArray keys = {})
    {
        AppDriver::Gesture click;
        click.modifiers = keys;
        EXPECT_TRUE (app.mouseGesture (componentId, click).ok()) << componentId;
    }

    void choose (AppDriver& app, const juce::String& item)
    {
        EXPECT_TRUE (velmora::test::chooseFromMenu (app, item));
    }

    using MidiPanel = velmora::test::ProgramWithTestGain;
}

TEST_F (MidiPanel, ChoosersSectionsAndTheFilterDialogWorkInTheProgram)
{
    const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();

    // The panel starts rolled up; its header's roll-up button opens it.
    AppDriver::Gesture rollDown;
    rollDown.point = juce::Point<float> (13.0f, 11.0f);
    ASSERT_TRUE (app.mouseGesture ("MIDI", rollDown, "MainWindow").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("midiInputLabel"); })) << app.getProgramOutput();
    EXPECT_FALSE (app.isEnabled ("midiInputLabel")) << "nothing selected";

    // "Select Next Plugin": the gain plug-in takes no MIDI of its own and makes none.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
    ASSERT_TRUE (app.waitForText ("midiInputLabel", "Not supported")) << app.getText ("midiInputLabel");
    EXPECT_EQ (app.getText ("midiOutputLabel"), "Not supported");
    EXPECT_FALSE (app.isEnabled ("midiInputLabel"));
    EXPECT_FALSE (app.isEnabled ("midiOutputLabel"));
    EXPECT_EQ (app.getText ("ChLabel"), "All");

    // Channels: Ctrl held at the choice on the empty list gives that channel alone, Shift held at the
    // next adds one; "All" empties the list again. The keys are the X server's, held as a user holds them.
    velmora::test::XDesktop desktop;
    ASSERT_TRUE (desktop.open (app.getDisplay())) << "no XTEST on " << app.getDisplay();
    velmora::test::chooseHoldingKeys (app, desktop, "ChLabel", { "Control_L" }, "5", "5");
    velmora::test::chooseHoldingKeys (app, desktop, "ChLabel", { "Shift_L" }, "9", "5 9 ");
    clickWithKeys (app, "ChLabel");
    choose (app, "All");
    EXPECT_TRUE (app.waitForText ("ChLabel", "All"));

    // Modifiers: the channel change menu.
    EXPECT_EQ (app.getText ("channelChangeLabel"), "--");
    clickWithKeys (app, "channelChangeLabel");
    choose (app, "10");
    EXPECT_TRUE (app.waitForText ("channelChangeLabel", "10"));

    // The filter dialog: a rule added and the dialog left with Escape leaves the section as it was.
    const juce::String dialog ("Midi Filter Editor");
    EXPECT_EQ (app.getText ("filterContent"), "Filter is empty");
    ASSERT_TRUE (app.click ("editFilterButton").ok());
    ASSERT_TRUE (app.waitForComponent ("AddButton", AppDriver::defaultTimeoutMs, dialog));
    ASSERT_TRUE (app.staysVisible ("AddButton", dialog)) << dialog << " closed again by itself";
    EXPECT_FALSE (app.isEnabled ("RemoveButton", dialog));
    EXPECT_TRUE (app.click ("AddButton", dialog).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.isEnabled ("RemoveButton", dialog); }));
    EXPECT_TRUE (app.pressKey ("escape", "AddButton").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("AddButton", dialog); }));
    EXPECT_EQ (app.getText ("filterContent"), "Filter is empty");

    // "Ok" refreshes the section.
    ASSERT_TRUE (app.click ("editFilterButton").ok());
    ASSERT_TRUE (app.waitForComponent ("okButton", AppDriver::defaultTimeoutMs, dialog));
    ASSERT_TRUE (app.staysVisible ("okButton", dialog)) << dialog << " closed again by itself";
    EXPECT_TRUE (app.click ("okButton", dialog).ok());
    EXPECT_TRUE (app.waitForText ("filterContent", "Filter has 1 Items"));

    // A chain, added from the navigator's menu, routes its own MIDI.
    AppDriver::Gesture rightClick;
    rightClick.button = "right";
    rightClick.point = juce::Point<float> (60.0f, 150.0f);
    ASSERT_TRUE (app.mouseGesture ("navigator-list", rightClick).ok());
    choose (app, "Add New Chain");
    ASSERT_TRUE (app.waitForComponent ("ok-button"));
    ASSERT_TRUE (app.staysVisible ("ok-button")) << "the dialog closed again by itself";
    ASSERT_TRUE (app.click ("ok-button").ok());

    // Its row in the navigator selects it; the rows' order is the navigator's business, so try each.
    for (auto y : { 10.0f, 30.0f, 50.0f, 70.0f })
    {
        AppDriver::Gesture click;
        click.point = juce::Point<float> (100.0f, y);
        ASSERT_TRUE (app.mouseGesture ("navigator-list", click).ok());

        if (app.waitForText ("midiInputLabel", "Not Connected", 3000))
            break;
    }

    ASSERT_EQ (app.getText ("midiInputLabel"), "Not Connected");
    EXPECT_EQ (app.getText ("midiOutputLabel"), "Not Connected");
    EXPECT_TRUE (app.isEnabled ("midiInputLabel"));
    EXPECT_TRUE (app.isEnabled ("midiOutputLabel"));
    EXPECT_EQ (app.getText ("filterContent"), "Filter is empty") << "the chain's own filter";

    // Ctrl-click on Mute mutes the chain: the button turns pink.
    auto pinkPixels = [&]
    {
        const auto image = app.getScreenshot ("midiMuteButton");
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() > 60)
                    ++count;

        return count;
    };

    EXPECT_EQ (pinkPixels(), 0);
    clickWithKeys (app, "midiMuteButton", { "ctrl" });
    EXPECT_TRUE (app.waitUntil ([&] { return pinkPixels() > 100; }));

    // The added plug-in changed the project: the quit asks to save it first.
    EXPECT_TRUE (app.quit().ok());

    if (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?"))
        EXPECT_TRUE (app.click ("No", "Save Project?").ok());

    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}
