// The chain settings dialog in the real program on a private JACK dummy server of twelve inputs and
// outputs: new chains added through it, several at once, are patched channel after channel.

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "ProgramWithTestGain.h"
#include "SettingsXml.h"
#include "support/ProgramJackPorts.h"
#include "support/WaitForProgramOnServer.h"
#include "PopupChoices.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    constexpr int chainSettingsDialogNumChannels = 12;
    const juce::String dialog ("Chain Settings");

    /** The level fed into the device input with that index (from 0). */
    float levelOfInput (int index)      { return 0.05f * (float) (index + 1); }
}

TEST (ChainSettingsDialog, AddsSeveralChainsPatchedFromTheFirstChannelsChosen)
{
    JackTestServer server ({ JackTestServer::sampleRate, JackTestServer::periodFrames, chainSettingsDialogNumChannels, chainSettingsDialogNumChannels });
    ASSERT_TRUE (server.start()) << server.getError();

    // The test client is there before the program, whose start is awaited by the server's cycles.
    JackTestClient tester;
    ASSERT_TRUE (tester.open (server.getName(), "tester", { chainSettingsDialogNumChannels, chainSettingsDialogNumChannels, 0, 0 })) << tester.getError();

    AppDriver app;
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"), chainSettingsDialogNumChannels, chainSettingsDialogNumChannels);
    ASSERT_TRUE (app.start()) << app.getError() << app.getProgramOutput();

    ASSERT_TRUE (waitForProgramOnServer (server, tester, app, "in_" + juce::String (chainSettingsDialogNumChannels)));

    for (int i = 0; i < chainSettingsDialogNumChannels; ++i)
    {
        juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
        juce::FloatVectorOperations::fill (signal.getWritePointer (0), levelOfInput (i), signal.getNumSamples());
        tester.playAudio (i, signal, true);
        // The program may still be setting the device's channels up when its ports first show.
        ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.connect (tester.getAudioOutputName (i), velmora::test::programJackPort ("in_" + juce::String (i + 1)))
                                                         && tester.connect (velmora::test::programJackPort ("out_" + juce::String (i + 1)), tester.getAudioInputName (i)); },
                                              20000)) << "input or output " << i + 1 << " of the program cannot be connected";
    }

    // "Add New Chain" of the navigator list's menu opens the dialog for new chains.
    ASSERT_TRUE (app.waitForComponent ("navigator-list")) << app.getProgramOutput();
    AppDriver::Gesture rightClick;
    rightClick.button = "right";
    rightClick.point = juce::Point<float> (60.0f, 150.0f);
    ASSERT_TRUE (app.mouseGesture ("navigator-list", rightClick).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Add New Chain"));
    ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("nameEditor", dialog)) << dialog << " closed again by itself";
    EXPECT_EQ (app.getText ("labelInput", dialog), "Not Selected");
    ASSERT_TRUE (app.setText ("nameEditor", "Keys", dialog).ok());
    ASSERT_TRUE (app.setSliderValue ("chain-count-slider", 4.0, dialog).ok());

    // Hardware input and output 3 (the device's third ports) for the first chain.
    for (const auto& [label, item] : { std::pair { "labelInput", "capture_3" }, std::pair { "labelOutput", "playback_3" } })
    {
        ASSERT_TRUE (app.click (label, dialog).ok());
        ASSERT_TRUE (chooseFromMenu (app, item)) << label;
        // The label shows the channel's user label, and the device's channels carry none.
        EXPECT_TRUE (app.waitForText (label, "", AppDriver::defaultTimeoutMs, dialog)) << app.getText (label, dialog);
    }

    ASSERT_TRUE (app.click ("ok-button", dialog).ok());

    // Chain k carries inputs 3 + 2k and 4 + 2k to the outputs of the same numbers; the outer outputs
    // stay silent.
    juce::StringArray lastHeard;
    auto heardAsPatched = [&]
    {
        tester.recordFor (0.3);
        lastHeard.clear();
        bool asPatched = true;

        for (int i = 0; i < chainSettingsDialogNumChannels; ++i)
        {
            const auto expected = i >= 2 && i < 10 ? levelOfInput (i) : 0.0f;
            const auto level = tester.getLastPeriodLevel (i);

            if (! level)
                return false;

            lastHeard.add (juce::String (level->first, 3));

            if (! level->isSteadyAt (expected))
                asPatched = false;
        }

        return asPatched;
    };

    EXPECT_TRUE (JackTestClient::waitFor (heardAsPatched, 30000))
        << "the outputs last carried " << lastHeard.joinIntoString (" ") << "\n" << app.getProgramOutput();

    // The test client goes before its server; the program, which may ask about the unsaved project,
    // is ended by the driver.
    tester.close();
}
