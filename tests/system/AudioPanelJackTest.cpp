// The "Audio" panel in the real program on a private JACK dummy server: the gain test plug-in is
// patched from hardware inputs to a hardware output through its rows' menus, and the test client
// hears what the routing says.

#include "GainProgramOnJack.h"
#include "support/XDesktop.h"
#include "PopupChoices.h"

using namespace velmora::test;

namespace
{
    constexpr float firstLevel = 0.25f, secondLevel = 0.5f;
    using AudioPanelJack = GainProgramOnJack;
}

TEST_F (AudioPanelJack, RowMenusPatchThePluginAndTheClientHearsIt)
{
    const float levels[] = { firstLevel, secondLevel };

    for (int i = 0; i < numChannels; ++i)
    {
        juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
        juce::FloatVectorOperations::fill (signal.getWritePointer (0), levels[i], signal.getNumSamples());
        tester.playAudio (i, signal, true);
        ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.connect (tester.getAudioOutputName (i), velmora::test::programJackPort ("in_" + juce::String (i + 1)))
                                                         && tester.connect (velmora::test::programJackPort ("out_" + juce::String (i + 1)), tester.getAudioInputName (i)); },
                                              20000)) << "input or output " << i + 1 << " of the program cannot be connected";
    }

    const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100805" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("busConfigButton"); })) << app.getProgramOutput();

    // Shift is the X server's key, held while the entry is chosen, as a user holds it.
    XDesktop desktop;
    ASSERT_TRUE (desktop.open (app.getDisplay())) << "no XTEST on " << app.getDisplay();

    /** Opens the row's menu and picks the entry, with Shift held when asked, until the row reads the text. */
    auto choose = [&] (const juce::String& row, const juce::String& entry, bool shift, const juce::String& text)
    {
        chooseHoldingKeys (app, desktop, row, shift ? juce::StringArray { "Shift_L" } : juce::StringArray(), entry, text);
    };


    // Hardware input 1 into the plug-in's first input, its first output to hardware output 1, its
    // second side unconnected; whatever a new plug-in was given before is replaced.
    choose ("input0", "capture_1", false, "01 - capture_1");
    choose ("input1", "Not Connected", false, "02 - Not Connected");
    choose ("output0", "playback_1", false, "01 - playback_1");
    choose ("output1", "Not Connected", false, "02 - Not Connected");
    EXPECT_TRUE (heardOnFirstOutput (firstLevel));

    // Shift held at the choice adds the second input: both are summed.
    choose ("input0", "capture_2", true, "01 - Summed from 2 sources");
    EXPECT_TRUE (heardOnFirstOutput (firstLevel + secondLevel));

    // With two sources a plain choice toggles: the second goes again.
    choose ("input0", "capture_2", false, "01 - capture_1");
    EXPECT_TRUE (heardOnFirstOutput (firstLevel));

    // The input gain at one half halves what is heard.
    ASSERT_TRUE (app.setSliderValue ("inputGainSlider", 0.5).ok());
    EXPECT_TRUE (heardOnFirstOutput (firstLevel * 0.5f));
}
