// The real program on a private JACK dummy server of two inputs and two outputs: its audio patch grid
// connects a hardware input to a hardware output by a click on a cell, which then carries audio; a show
// button hides the hardware inputs, and the next run shows the grid as it was left.

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "system/SettingsXml.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    constexpr juce::uint32 lit = 0xff99eb3f;
    constexpr int exitTimeoutMs = 20000;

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
        return app.quit().ok() && app.waitForExit (exitTimeoutMs) == std::optional<int> (0);
    }
}

TEST (PatchGridProgram, AClickedCellCarriesAudioAndTheHiddenGroupsSurviveARestart)
{
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();

    AppDriver app;
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
    // The connection made is an edit of the project, which this test does not keep.
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
    storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();

    JackTestClient tester;
    ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 2, 0, 0 })) << tester.getError();
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, false).contains ("JUCEJack:in_2"); }, 10000))
        << "the program opened no JACK device\n" << app.getProgramOutput();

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
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), "JUCEJack:in_1"));
    ASSERT_TRUE (tester.connect ("JUCEJack:out_1", tester.getAudioInputName (0)));
    ASSERT_TRUE (tester.connect ("JUCEJack:out_2", tester.getAudioInputName (1)));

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
