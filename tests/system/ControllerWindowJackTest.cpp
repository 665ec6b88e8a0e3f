// The controller window in the real program on a private JACK dummy server, the user's road from a new
// MIDI fader to a moving plug-in parameter: the window opens by its command, a MIDI controller is added
// through the add button's menu and its dialog, a fader is added and learned from the test client's
// CC 7, mapping mode maps it to the gain test plug-in's "Gain", and the fader then sets the level the
// test client hears from the program. Then an OSC controller from the same window learns a fader from
// a sender on the loopback address.

#include "GainProgramOnJack.h"
#include "MapTreeRows.h"
#include "ScreenshotPixels.h"
#include "PopupChoices.h"

#include <juce_osc/juce_osc.h>

using namespace velmora::test;

namespace
{
    constexpr float inputLevel = 0.25f;

    // What the "New OSC Controller" dialog offers as the input port.
    constexpr int oscInputPort = 8000;

    bool portIsFree (int port)
    {
        juce::DatagramSocket probe;
        return probe.bindToPort (port, "127.0.0.1");
    }

    /** The program on JACK with a MIDI sender that is up before it starts, so that the program's new
        project has an input device on the sender's port. */
    struct ControllerWindowJack  : public GainProgramOnJack
    {
        JackTestClient midi;

        void serverStarted() override
        {
            ASSERT_TRUE (midi.open (server.getName(), "fader", { 0, 0, 0, 1 })) << midi.getError();
        }

        void TearDown() override
        {
            midi.close();
            GainProgramOnJack::TearDown();
        }
    };
}

TEST_F (ControllerWindowJack, ANewMidiFaderIsLearnedMappedAndMovesTheGain)
{
    loadGainBetweenFirstPorts (inputLevel);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (heardOnFirstOutput (inputLevel)) << "the plug-in starts at unity gain";

    // The window opens hidden-at-start by its command, with no controller yet.
    EXPECT_FALSE (app.isVisible ("controllersView", "Controllers"));
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100501" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("controllersView", 20000, "Controllers"));
    ASSERT_TRUE (app.staysVisible ("controllersView", "Controllers")) << "\"Controllers\" closed again by itself";
    EXPECT_EQ (app.countComponents ("Button0", "Controllers"), 0);

    // A MIDI controller on every input, from the add button's menu and its dialog.
    ASSERT_TRUE (app.click ("add", "Controllers").ok());
    ASSERT_TRUE (app.waitForComponent ("newMidiController"));
    ASSERT_TRUE (app.click ("newMidiController").ok());
    ASSERT_TRUE (app.waitForComponent ("midi-controller-input", 20000, "New Midi Controller"));
    ASSERT_TRUE (app.staysVisible ("midi-controller-input", "New Midi Controller")) << "\"New Midi Controller\" closed again by itself";
    ASSERT_TRUE (app.mouseGesture ("midi-controller-input", {}, "New Midi Controller").ok());
    ASSERT_TRUE (chooseFromMenu (app, "All input devices"));
    ASSERT_TRUE (app.click ("ok-button", "New Midi Controller").ok());
    ASSERT_TRUE (app.waitForText ("Button0", "New Midi Controller", 20000, "Controllers")) << app.getText ("Button0", "Controllers");

    const auto selected = app.getScreenshot ("Button0", "Controllers");
    EXPECT_GT (countPixels (selected, juce::Colour (0xff99eb3f)), 200) << "the new controller is selected";

    // A fader, learned from CC 7: once learned, each CC 7 shows in its value bar.
    ASSERT_TRUE (app.click ("NewFaderButton", "Controllers").ok());
    ASSERT_TRUE (app.waitForComponent ("Learn", 20000, "Controllers"));
    ASSERT_TRUE (app.mouseGesture ("controlRow", {}, "Controllers").ok());
    EXPECT_TRUE (app.waitForText ("editName", "Fader", 20000, "Controllers")) << "a click on the row edits its control";
    ASSERT_TRUE (app.click ("Learn", "Controllers").ok());

    EXPECT_TRUE (app.waitUntil ([&]
    {
        midi.sendMidi (0, juce::MidiMessage::controllerEvent (1, 7, 100));
        return countPixels (app.getScreenshot ("controlRow", "Controllers"), juce::Colour (0xff379bc0)) > 20;
    }, 30000)) << "the fader never showed a value\n" << app.getProgramOutput();

    // Mapping mode: "Plugins", the plug-in, its "Plugin Parameters" open, then the "Gain" badge.
    ASSERT_TRUE (app.click ("modeButton", "Controllers").ok());
    ASSERT_TRUE (app.waitForText ("controlLabel", "Mapping For Fader", 20000, "Controllers")) << app.getText ("controlLabel", "Controllers");

    // The tree lists the plug-in some time after it shows; each group is pressed until its rows show.
    ASSERT_TRUE (openMapTreeGroup (app, 1, 2));    // "Plugins", then the plug-in
    ASSERT_TRUE (openMapTreeGroup (app, 2, 5));    // its "Processing State", "Plugin Window" and "Plugin Parameters"
    ASSERT_TRUE (openMapTreeGroup (app, 5, 6));    // the parameters

    const auto mapCount = [&] { return (int) app.send ("ControllerMap").data["mapcount"]; };
    EXPECT_TRUE (actOnMapTreeUntil (app, [&] { return pressMapTreeRow (app, 6); }, [&] { return mapCount() == 1; }))    // "Gain"
        << mapCount();
    EXPECT_TRUE (app.waitUntil ([&] { return countPixels (app.getScreenshot ("controlRow", "Controllers"), juce::Colour (0xff99eb3f)) > 50; }))
        << "the row shows no \"Mapped\" badge";

    // The fader now drives the gain: 0 silences, 127 doubles.
    midi.sendMidi (0, juce::MidiMessage::controllerEvent (1, 7, 0));
    EXPECT_TRUE (heardOnFirstOutput (0.0f));
    midi.sendMidi (0, juce::MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_TRUE (heardOnFirstOutput (2.0f * inputLevel));

    // "Close" hides the window; the command brings it back as it was.
    ASSERT_TRUE (app.click ("closeButton", "Controllers").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("controllersView", "Controllers"); }));
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100502" } })).ok());
    EXPECT_TRUE (app.waitForText ("controlLabel", "Mapping For Fader", 20000, "Controllers"));

    // An OSC controller from the same menu, on its dialog's input port, learns a fader from a sender on
    // the loopback address and names it after the address.
    if (! portIsFree (oscInputPort))
    {
        std::cerr << "UDP port " << oscInputPort << " is in use: the OSC controller is not driven" << std::endl;
        return;
    }

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100501" } })).ok());
    ASSERT_TRUE (app.click ("add", "Controllers").ok());
    ASSERT_TRUE (app.waitForComponent ("newOSCcontroller"));
    ASSERT_TRUE (app.click ("newOSCcontroller").ok());
    ASSERT_TRUE (app.waitForComponent ("ok-button", 20000, "New OSC Controller"));
    ASSERT_TRUE (app.staysVisible ("ok-button", "New OSC Controller")) << "\"New OSC Controller\" closed again by itself";
    ASSERT_TRUE (app.click ("ok-button", "New OSC Controller").ok());
    ASSERT_TRUE (app.waitForText ("Button1", "New OSC Controller", 20000, "Controllers")) << app.getText ("Button1", "Controllers");

    ASSERT_TRUE (app.click ("NewFaderButton", "Controllers").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("controlRow", "Controllers"); }));
    ASSERT_TRUE (app.mouseGesture ("controlRow", {}, "Controllers").ok());
    ASSERT_TRUE (app.waitForText ("editName", "Fader", 20000, "Controllers"));
    ASSERT_TRUE (app.click ("Learn", "Controllers").ok());

    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", oscInputPort));

    EXPECT_TRUE (app.waitUntil ([&]
    {
        sender.send ("/stage/volume", 0.7f);
        return countPixels (app.getScreenshot ("controlRow", "Controllers"), juce::Colour (0xff379bc0)) > 20;
    }, 30000)) << "the OSC fader never showed a value\n" << app.getProgramOutput();

    EXPECT_TRUE (app.waitForText ("editName", "volume", 20000, "Controllers")) << app.getText ("editName", "Controllers");
}
