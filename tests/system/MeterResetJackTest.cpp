// "Reset all level meters" in the real program on a private JACK dummy server, with plug-ins loaded: a
// chain driven past full scale keeps its clip boxes lit after the sound has gone until the command
// clears them.

#include "ui/views/ProgramOnJack.h"
#include "SystemTestPlugins.h"

using namespace velmora::test;

namespace
{
    constexpr juce::uint32 clipBoxColour = 0xffff097a, inputBarColour = 0xff25a7fc;

    struct MeterResetOnJack  : public ::testing::Test,
                               public ProgramOnJack
    {
        ~MeterResetOnJack() override
        {
            // The test client goes before its server; the program is ended by the driver.
            tester.close();
        }

        void playLevel (float level)
        {
            juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
            juce::FloatVectorOperations::fill (signal.getWritePointer (0), level, signal.getNumSamples());
            tester.playAudio (0, signal, true);
        }
    };
}

TEST_F (MeterResetOnJack, ResetAllLevelMetersClearsTheClipBoxesThatOutlastTheSound)
{
    if (! storeKnownTestPlugin (app.appSupportFile ("Plugins.xml"), "VelmoraTestGain"))
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    ASSERT_NO_FATAL_FAILURE (startOnJack());

    // A chain fed by the device's first input, and a plug-in beside it.
    ASSERT_NO_FATAL_FAILURE (addChainOnFirstInput ("Loud"));

    const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;

    // Past full scale: both meters light their clip boxes.
    playLevel (1.5f);
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), programJackPort ("in_1")));

    juce::Image view;
    const auto clipped = [&] (bool expected)
    {
        return app.waitUntil ([&]
        {
            view = app.getScreenshot ("ChainViewComp");
            return view.isValid() && firstHeaderMeterShows (view, firstHeaderInputMeter, clipBoxColour) == expected
                                  && firstHeaderMeterShows (view, firstHeaderOutputMeter, clipBoxColour) == expected;
        }, 20000);
    };

    ASSERT_TRUE (clipped (true)) << app.getProgramOutput();

    // Silence: the bars fall away, the clip boxes stay.
    playLevel (0.0f);
    ASSERT_TRUE (app.waitUntil ([&]
    {
        view = app.getScreenshot ("ChainViewComp");
        return view.isValid() && ! firstHeaderMeterShows (view, firstHeaderInputMeter, inputBarColour);
    }, 20000)) << "the input bar did not fall";
    EXPECT_TRUE (firstHeaderMeterShows (view, firstHeaderInputMeter, clipBoxColour));
    EXPECT_TRUE (firstHeaderMeterShows (view, firstHeaderOutputMeter, clipBoxColour));

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x101600" } })).ok());
    EXPECT_TRUE (clipped (false)) << "the clip boxes are still lit";
}
