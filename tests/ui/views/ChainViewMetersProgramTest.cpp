// The chain view's meters in the real program on a private JACK dummy server: a tone that a test
// client plays into a chain's input shows on the chain header's input and output meters.

#include "ProgramOnJack.h"

#include "ui/panels/LevelMeter.h"
#include "support/ProgramJackPorts.h"

using namespace velmora::test;

namespace
{
    // The header of the first row, in the chain view's coordinates, and its meters' places in it.
    const juce::Point<int> firstHeader (5, 5);
    const juce::Rectangle<int> inputMeterArea (1, 54, 24, 55), outputMeterArea (105, 54, 24, 55);

    /** Whether any pixel of the area (in the header's coordinates) has the colour. */
    bool showsColour (const juce::Image& view, juce::Rectangle<int> area, juce::uint32 colour)
    {
        area += firstHeader;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (view.getPixelAt (x, y).getARGB() == colour)
                    return true;

        return false;
    }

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
    const juce::String dialog ("Chain Settings");
    ASSERT_TRUE (app.waitForComponent ("add-new-chain-button")) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("add-new-chain-button").ok());
    ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
    ASSERT_TRUE (app.setText ("nameEditor", "Tone", dialog).ok());
    ASSERT_TRUE (app.click ("labelInput", dialog).ok());
    const auto chosen = app.choosePopupItem ("capture_1");
    ASSERT_TRUE (chosen.ok()) << chosen.error;
    ASSERT_TRUE (app.waitForText ("labelInput", "capture_1", AppDriver::defaultTimeoutMs, dialog));
    ASSERT_TRUE (app.click ("ok-button", dialog).ok());
    ASSERT_TRUE (app.waitForComponent ("add-plugin-button-Tone-1")) << app.getProgramOutput();

    // Silence shows no bar.
    auto view = app.getScreenshot ("ChainViewComp");
    ASSERT_TRUE (view.isValid());
    EXPECT_FALSE (showsColour (view, inputMeterArea, LevelMeter::inputColour));
    EXPECT_TRUE (showsColour (view, inputMeterArea, LevelMeter::backgroundColour)) << "the input meter is shown";
    EXPECT_TRUE (showsColour (view, outputMeterArea, LevelMeter::backgroundColour)) << "the output meter is shown";

    juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
    juce::FloatVectorOperations::fill (signal.getWritePointer (0), 0.5f, signal.getNumSamples());
    tester.playAudio (0, signal, true);
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), velmora::test::programJackPort ("in_1")));

    EXPECT_TRUE (app.waitUntil ([&]
    {
        view = app.getScreenshot ("ChainViewComp");
        return view.isValid() && showsColour (view, inputMeterArea, LevelMeter::inputColour)
                              && showsColour (view, outputMeterArea, LevelMeter::outputColour);
    }, 20000)) << app.getProgramOutput();
}
