// The real program on a private JACK dummy server of two inputs and two outputs: its audio patch grid
// connects a hardware input to a hardware output by a click on a cell, which then carries audio; a show
// button hides the hardware inputs, and the next run shows the grid as it was left.

#include "app/ProjectFixture.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "system/SystemTestPlugins.h"
#include "ui/views/ProgramOnJack.h"
#include "support/ProgramJackPorts.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    constexpr juce::uint32 lit = 0xff99eb3f;

    juce::uint32 pixelOf (AppDriver& app, const juce::String& componentId, int x, int y)
    {
        const auto image = app.getScreenshot (componentId, "MainWindow");
        return image.isValid() && x < image.getWidth() && y < image.getHeight() ? image.getPixelAt (x, y).getARGB() : 0u;
    }

    bool waitForPixel (AppDriver& app, const juce::String& componentId, int x, int y, juce::uint32 argb)
    {
        return app.waitUntil ([&] { return pixelOf (app, componentId, x, y) == argb; });
    }

    /** Shows the grid through its view command; false when this build has no such command yet. */
    bool showPatchGrid (AppDriver& app)
    {
        auto* args = new juce::DynamicObject();
        args->setProperty ("cmd", "0x101003");
        app.send ("ApplicationCommand", juce::var (args));
        return app.waitForComponent ("PatchGridView", 5000, "MainWindow");
    }

    bool quitAndWait (AppDriver& app)
    {
        return app.quit().ok() && app.waitForExit (AppDriver::exitTimeoutMs) == std::optional<int> (0);
    }

    /** The program on JACK. The project is a model of this process's own, saved as a file for the program
        to load. */
    struct PatchGridProgram  : public ProjectFixture,
                               public ProgramOnJack
    {
        std::shared_ptr<ProcessorChain> addStereoChain (const juce::String& name)
        {
            auto chain = dataModule->getProcessorManager().getChainManager().addChain (name, false, {}, false, nullptr);
            ProcessorChain::ChainSettings settings;
            settings.name = name;
            settings.colour = juce::Colour (0xff8844aa);
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
            chain->applyChainSettings (settings, false, false);
            return chain;
        }
    };

    juce::Point<float> centreOf (int column, int row)
    {
        return { 25.0f * (float) column + 12.0f, 25.0f * (float) row + 12.0f };
    }
}

TEST_F (PatchGridProgram, AClickedCellCarriesAudioAndTheHiddenGroupsSurviveARestart)
{
    ASSERT_NO_FATAL_FAILURE (startOnJack());

    if (! showPatchGrid (app))
        GTEST_SKIP() << "this build has no command that shows the patch grid";

    // With no settings every group shows: no button is toggled (its untoggled background at a corner).
    for (auto* button : { "showHwInputsButton", "showHwOutputsButton", "showChainInputsButton",
                          "showChainOutputsButton", "showAudiocueOutputsButton" })
        EXPECT_EQ (pixelOf (app, button, 3, 3), 0xff5a5a62u) << button;

    // Hardware input 1 to hardware output 1: row 0, column 0.
    AppDriver::Gesture click;
    click.point = juce::Point<float> (12.0f, 12.0f);
    auto reply = app.mouseGesture ("patchGridCells", click, "MainWindow");
    ASSERT_TRUE (reply.ok()) << reply.error;
    ASSERT_TRUE (waitForPixel (app, "patchGridCells", 12, 12, lit)) << juce::String::toHexString ((int) pixelOf (app, "patchGridCells", 12, 12));

    juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
    juce::FloatVectorOperations::fill (signal.getWritePointer (0), 0.5f, signal.getNumSamples());
    tester.playAudio (0, signal, true);
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), velmora::test::programJackPort ("in_1")));
    ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_1"), tester.getAudioInputName (0)));
    ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_2"), tester.getAudioInputName (1)));

    EXPECT_TRUE (JackTestClient::waitFor ([&]
    {
        tester.recordFor (0.2);
        const auto first = tester.getRecordedAudio (0);
        return first.getNumSamples() > 0 && first.getMagnitude (0, 0, first.getNumSamples()) > 0.4f;
    }, 10000)) << "the connected output stays silent";

    const auto second = tester.getRecordedAudio (1);
    EXPECT_EQ (second.getMagnitude (0, 0, second.getNumSamples()), 0.0f) << "the unconnected output carries audio";

    // Hidden hardware inputs: the button is toggled and the lit row is gone (row 0 is now an audio-cue
    // channel).
    ASSERT_TRUE (app.click ("showHwInputsButton", "MainWindow").ok());
    EXPECT_TRUE (waitForPixel (app, "showHwInputsButton", 3, 3, 0xff3b3b3bu));
    EXPECT_TRUE (app.waitUntil ([&] { return pixelOf (app, "patchGridCells", 12, 12) != lit; }));

    tester.close();
    ASSERT_TRUE (quitAndWait (app)) << app.getProgramOutput();
    EXPECT_EQ (SettingsXml::get (app.appSupportFile ("settings.xml"), "PatchGridShowHWI"), juce::String ("0"));
    EXPECT_EQ (SettingsXml::get (app.appSupportFile ("settings.xml"), "PatchGridShowHWO"), juce::String ("1"));

    // The next run shows the grid as it was left.
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
    ASSERT_TRUE (showPatchGrid (app));
    EXPECT_TRUE (waitForPixel (app, "showHwInputsButton", 3, 3, 0xff3b3b3bu));
    EXPECT_EQ (pixelOf (app, "showHwOutputsButton", 3, 3), 0xff5a5a62u);
    ASSERT_TRUE (quitAndWait (app)) << app.getProgramOutput();
}

TEST_F (PatchGridProgram, ChainsOfALoadedProjectTakeTheirColumnsAndRowsAndAreConnectedByPatchCommandsAndDrags)
{
    addStereoChain ("Drums");
    addStereoChain ("Keys");
    const auto file = save ("Two chains");

    ASSERT_NO_FATAL_FAILURE (startOnJack());

    if (! showPatchGrid (app))
        GTEST_SKIP() << "this build has no command that shows the patch grid";

    // The model was saved without a device (512 samples) and the program runs at the server's period:
    // the load asks to change the size, and "No" keeps the server's.
    const auto request = app.post ("LoadProject", args ({ { "projectPath", file.getFullPathName() } }));
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Audio Buffer Size Mismatch")) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("No", "Audio Buffer Size Mismatch").ok());

    auto loaded = app.waitForReply (request);
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    ASSERT_EQ (loaded.data["project"].toString(), "Two chains");

    // Hardware input 2 (index 1) into the first chain: row 1, column 3 after the two outputs and the
    // timecode column.
    ASSERT_TRUE (app.send ("ChainPatch", args ({ { "type", "hw-input" }, { "chainnr", 0 }, { "sourceCh", 1 } })).ok());
    const auto cell = centreOf (3, 1).toInt();
    EXPECT_TRUE (waitForPixel (app, "patchGridCells", cell.x, cell.y, lit));

    // A click there takes it out, and a second click puts it back.
    AppDriver::Gesture click;
    click.point = centreOf (3, 1);
    ASSERT_TRUE (app.mouseGesture ("patchGridCells", click, "MainWindow").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return pixelOf (app, "patchGridCells", cell.x, cell.y) != lit; }));
    ASSERT_TRUE (app.mouseGesture ("patchGridCells", click, "MainWindow").ok());
    EXPECT_TRUE (waitForPixel (app, "patchGridCells", cell.x, cell.y, lit));

    // A drag of about 85 pixels up and to the left from hardware input 1 at the first chain's left
    // input toggles three cells down the diagonal: into Drums L, Drums R and Keys L.
    AppDriver::Gesture drag;
    drag.point = centreOf (3, 0);
    drag.path = { centreOf (3, 0) + juce::Point<float> (-20.0f, -20.0f), centreOf (3, 0) + juce::Point<float> (-60.0f, -60.0f) };
    ASSERT_TRUE (app.mouseGesture ("patchGridCells", drag, "MainWindow").ok());

    for (auto [column, row] : { std::pair { 3, 0 }, std::pair { 4, 1 }, std::pair { 5, 2 }, std::pair { 3, 1 } })
    {
        const auto p = centreOf (column, row).toInt();
        EXPECT_TRUE (waitForPixel (app, "patchGridCells", p.x, p.y, lit)) << column << ", " << row;
    }

    EXPECT_NE (pixelOf (app, "patchGridCells", centreOf (6, 3).toInt().x, centreOf (6, 3).toInt().y), lit);

    // A double-click on a chain's column opens its rename dialog.
    AppDriver::Gesture doubleClick;
    doubleClick.clickCount = 2;
    doubleClick.point = juce::Point<float> (25.0f * 3 + 12.0f, 60.0f);
    ASSERT_TRUE (app.mouseGesture ("patchGridDestinations", doubleClick, "MainWindow").ok());
    ASSERT_TRUE (app.waitForComponent ("Cancel", AppDriver::defaultTimeoutMs, "Rename Plugin"));
    EXPECT_TRUE (app.click ("Cancel", "Rename Plugin").ok());

    tester.close();
    ASSERT_TRUE (quitAndWait (app)) << app.getProgramOutput();
}
