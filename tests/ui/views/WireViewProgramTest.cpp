// The real program on a private JACK dummy server of two inputs and two outputs, with the gain test
// plug-in: its wire view connects the hardware through the plug-in by dragging from pin to pin, which
// then carries audio; a wire dragged off its pin onto the empty canvas takes the connection away; box
// positions of a loaded project are shown and saved again.

#include "app/ProjectFixture.h"
#include "app/ProjectIDs.h"
#include "system/SystemTestPlugins.h"
#include "ui/views/ProgramOnJack.h"
#include "support/ProgramJackPorts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace velmora::test;

namespace
{
    constexpr int viewportTop = 24;
    constexpr juce::uint32 boxFill = 0xFFAFAFAF, background = 0xFF1C1C20, audioWire = 0xFF65D7E7;

    juce::uint32 pixelOf (AppDriver& app, const juce::String& componentId, juce::Point<int> p)
    {
        const auto image = app.getScreenshot (componentId, "MainWindow");
        return image.isValid() && image.getBounds().contains (p) ? image.getPixelAt (p.x, p.y).getARGB() : 0u;
    }

    bool waitForPixel (AppDriver& app, const juce::String& componentId, juce::Point<int> p, juce::uint32 argb)
    {
        return app.waitUntil ([&] { return pixelOf (app, componentId, p) == argb; });
    }

    /** A point of the canvas (at the given zoom) as the wire view's screenshot shows it. */
    juce::Point<int> onView (juce::Point<int> canvasPoint, float scale)
    {
        return { juce::roundToInt ((float) canvasPoint.x * scale), viewportTop + juce::roundToInt ((float) canvasPoint.y * scale) };
    }

    bool exists (AppDriver& app, const juce::String& componentId)
    {
        return app.countComponents (componentId, "MainWindow") > 0;
    }

    juce::String wireId (int source, int sourceChannel, int dest, int destChannel)
    {
        return "wire-" + juce::String (source) + "-" + juce::String (sourceChannel) + "-" + juce::String (dest) + "-" + juce::String (destChannel);
    }

    juce::String pinId (int node, bool isInput, int channel)
    {
        return "wire-pin-" + juce::String (node) + (isInput ? "-in-" : "-out-") + juce::String (channel);
    }

    /** Presses on one component and releases on another, moving in steps with the button down. */
    AppDriver::Reply dragTo (AppDriver& app, const juce::String& from, const juce::String& to, std::optional<juce::Point<float>> releasePoint = {})
    {
        AppDriver::Gesture drag;
        drag.path = { juce::Point<float> (2.0f, 2.0f), juce::Point<float> (6.0f, 6.0f) };
        drag.releaseComponentId = to;
        drag.releaseWindowId = "MainWindow";
        drag.releasePoint = releasePoint;
        return app.mouseGesture (from, drag, "MainWindow");
    }

    struct WireViewProgram  : public ProjectFixture,
                              public ProgramOnJack
    {
        void showWireView()
        {
            ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x101004" } })).ok());
            ASSERT_TRUE (app.waitForComponent ("GraphView", AppDriver::defaultTimeoutMs, "MainWindow")) << app.getProgramOutput();
        }

        /** The loudest sample that reached the tester's first input in a short recording. */
        float heardLevel()
        {
            tester.recordFor (0.2);
            const auto recorded = tester.getRecordedAudio (0);
            return recorded.getNumSamples() > 0 ? recorded.getMagnitude (0, 0, recorded.getNumSamples()) : 0.0f;
        }

        bool quitAndWait()
        {
            return app.quit().ok() && app.waitForExit (AppDriver::exitTimeoutMs) == std::optional<int> (0);
        }

    };
}

TEST_F (WireViewProgram, PinDragsRouteAudioThroughAPluginAndBoxPositionsGoThroughTheProjectFile)
{
    // A saved project that places the hardware output box and names a box that does not exist.
    const auto file = save ("Wire positions");
    {
        auto tree = readTree (file);
        ASSERT_TRUE (tree.isValid());
        auto nodes = tree.getOrCreateChildWithName (ProjectIDs::wireView, nullptr).getOrCreateChildWithName ("Nodes", nullptr);
        nodes.removeAllChildren (nullptr);

        for (auto [id, x, y] : { std::tuple { 2, 300, 400 }, std::tuple { 99999, 10, 10 } })
            nodes.appendChild (juce::ValueTree ("WireViewNode", { { "NodeId", id }, { "XPos", x }, { "YPos", y } }), nullptr);

        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        tree.writeToStream (out);
    }

    if (! storeKnownTestPlugin (app.appSupportFile ("Plugins.xml"), "VelmoraTestGain"))
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    ASSERT_NO_FATAL_FAILURE (startOnJack());
    ASSERT_NO_FATAL_FAILURE (showWireView());

    // The frame and the first box as the Parts draw them.
    const auto frame = app.getScreenshot ("WireView", "MainWindow");
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getPixelAt (5 + 90, viewportTop + 5 + 85).getARGB(), boxFill) << "hardware input box";
    EXPECT_EQ (frame.getPixelAt (450, viewportTop + 500).getARGB(), background);
    EXPECT_TRUE (app.isVisible ("Zoom In Button", "MainWindow"));
    EXPECT_TRUE (app.isVisible ("Zoom Out Button", "MainWindow"));

    auto reply = app.send ("LoadPlugin", args ({ { "pluginName", "Velmora Test Gain" } }));
    ASSERT_TRUE (reply.ok()) << reply.error << app.getProgramOutput();
    const auto gain = reply.data["id"].toString().getIntValue();
    ASSERT_TRUE (app.waitForComponent ("wire-node-" + juce::String (gain), AppDriver::defaultTimeoutMs, "MainWindow"));

    // Zoomed out four times the whole column of boxes, the plug-in's at its foot, fits the view.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (app.click ("Zoom Out Button", "MainWindow").ok());

    const auto scale = std::pow (0.9f, 4.0f);
    EXPECT_TRUE (waitForPixel (app, "WireView", onView ({ 5 + 90, 5 + 85 }, scale), boxFill));

    // Hardware input 1 into the plug-in, the plug-in into hardware output 1: audio comes through.
    ASSERT_TRUE (dragTo (app, pinId (1, false, 0), pinId (gain, true, 0)).ok());
    ASSERT_TRUE (dragTo (app, pinId (2, true, 0), pinId (gain, false, 0)).ok()) << "dragged from the input end";
    ASSERT_TRUE (app.waitUntil ([&] { return exists (app, wireId (1, 0, gain, 0)) && exists (app, wireId (gain, 0, 2, 0)); }))
        << app.countComponents ({}, "MainWindow");

    // The wire is drawn in the audio colour, its arrowhead at the middle.
    const auto wireImage = app.getScreenshot (wireId (gain, 0, 2, 0), "MainWindow");
    ASSERT_TRUE (wireImage.isValid());
    EXPECT_EQ (wireImage.getPixelAt (wireImage.getWidth() / 2, wireImage.getHeight() / 2).getARGB(), audioWire);

    juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
    juce::FloatVectorOperations::fill (signal.getWritePointer (0), 0.5f, signal.getNumSamples());
    tester.playAudio (0, signal, true);
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), velmora::test::programJackPort ("in_1")));
    ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_1"), tester.getAudioInputName (0)));
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return heardLevel() > 0.4f; }, 10000)) << "the wired output stays silent";

    // The output wire, grabbed by its middle and dropped on the empty canvas, takes its connection along.
    ASSERT_TRUE (dragTo (app, wireId (gain, 0, 2, 0), "GraphView", juce::Point<float> (450.0f, 450.0f)).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! exists (app, wireId (gain, 0, 2, 0)); }));
    EXPECT_TRUE (exists (app, wireId (1, 0, gain, 0)));
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return heardLevel() < 0.01f; }, 10000)) << "the output still carries audio";

    // The project's positions: the hardware output box moves, the unknown id is skipped.
    tester.close();
    // Saved without a device (512 samples), the project asks to change the server's size: "No" keeps it.
    const auto request = app.post ("LoadProject", args ({ { "projectPath", file.getFullPathName() } }));
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Audio Buffer Size Mismatch")) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("No", "Audio Buffer Size Mismatch").ok());

    auto loaded = app.waitForReply (request);
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    EXPECT_TRUE (waitForPixel (app, "WireView", onView ({ 300 + 90, 400 + 85 }, scale), boxFill));
    EXPECT_FALSE (exists (app, "wire-node-99999"));

    // Saved again, the file lists every box in order with its place. Saving is refused until the load
    // has finished, so the command is repeated until the file shows it.
    ASSERT_TRUE (app.waitUntil ([&]
    {
        return app.send ("ApplicationCommand", args ({ { "cmd", "0x100012" } })).ok()
            && readTree (file).getChildWithName (ProjectIDs::wireView).getChildWithName ("Nodes").getNumChildren() >= 5;
    })) << app.getProgramOutput();

    const auto nodes = readTree (file).getChildWithName (ProjectIDs::wireView).getChildWithName ("Nodes");
    const int order[] = { 1, 2, 160, 159, 158 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ ((int) nodes.getChild (i)["NodeId"], order[i]) << i;

    EXPECT_EQ ((int) nodes.getChild (1)["XPos"], 300);
    EXPECT_EQ ((int) nodes.getChild (1)["YPos"], 400);
    EXPECT_EQ ((int) nodes.getChild (0)["XPos"], 5);

    ASSERT_TRUE (quitAndWait()) << app.getProgramOutput();
}
