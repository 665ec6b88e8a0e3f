// The chain view's meters in the real program on a private JACK dummy server: a tone that a test
// client plays into a chain's input shows on the chain header's input and output meters.

#include "ProgramOnJack.h"

#include "support/ProgramJackPorts.h"

using namespace velmora::test;

namespace
{
    // The meters' colours: input bar, output bar, background.
    constexpr juce::uint32 inputBar = 0xff25a7fc, outputBar = 0xfffca525, meterBackground = 0xff1f1f1f;

    struct ChainViewMetersProgram  : public ::testing::Test,
                                     public ProgramOnJack
    {
        ~ChainViewMetersProgram() override
        {
            // The test client goes before its server; the program, which may ask about the unsaved
            // project, is ended by the driver.
            tester.close();
        }
    };
}

TEST_F (ChainViewMetersProgram, AToneIntoAChainMovesItsHeadersMeters)
{
    ASSERT_NO_FATAL_FAILURE (startOnJack());

    // A chain fed by the device's first inputs, added with the view's round button.
    ASSERT_NO_FATAL_FAILURE (addChainOnFirstInput ("Tone"));

    // Silence shows no bar.
    auto view = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (view.isValid());
    EXPECT_FALSE (firstHeaderMeterShows (view, firstHeaderInputMeter, inputBar));
    EXPECT_TRUE (firstHeaderMeterShows (view, firstHeaderInputMeter, meterBackground)) << "the input meter is shown";
    EXPECT_TRUE (firstHeaderMeterShows (view, firstHeaderOutputMeter, meterBackground)) << "the output meter is shown";

    juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
    juce::FloatVectorOperations::fill (signal.getWritePointer (0), 0.5f, signal.getNumSamples());
    tester.playAudio (0, signal, true);
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), velmora::test::programJackPort ("in_1")));

    EXPECT_TRUE (app.waitUntil ([&]
    {
        view = app.getScreenshot ("ChainViewComp");
        return view.isValid() && firstHeaderMeterShows (view, firstHeaderInputMeter, inputBar)
                              && firstHeaderMeterShows (view, firstHeaderOutputMeter, outputBar);
    }, 20000)) << app.getProgramOutput();
}
