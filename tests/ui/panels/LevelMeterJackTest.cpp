// Level meters on a real plug-in that plays live audio: a private JACK dummy server, the whole engine,
// and a test client that feeds a sine through a chain holding the in-tree gain plug-in.

#include "MeterTestKit.h"

#include "../../processors/ChainRig.h"
#include "../../processors/TestPluginTypes.h"
#include "../shell/WidgetWindow.h"

#include "app/DispatchMessages.h"
#include "engine/JackEngineFixture.h"
#include "processors/ChainManager.h"
#include "ui/panels/LevelMeter.h"

using namespace velmora::test;

namespace
{
    constexpr int period = JackTestServer::periodFrames;

    /** A loop of whole periods of a 750 Hz sine (64 samples a cycle), so every block holds its peak. */
    juce::AudioBuffer<float> sine (float amplitude)
    {
        juce::AudioBuffer<float> signal (1, period);

        for (int i = 0; i < period; ++i)
            signal.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * i / 64.0 + 0.5 * juce::MathConstants<double>::pi));

        return signal;
    }

    struct LevelMeterJackTest  : public JackEngineFixture
    {
        /** Ticks the meters, as the program's timer does, until the condition holds. */
        bool tickUntil (const std::function<bool()>& condition)
        {
            return dispatchMessagesUntil ([&] { updater.tick(); return condition(); }, 20000);
        }

        metertest::ScopedMeterUpdater updater;
    };
}

TEST_F (LevelMeterJackTest, ASineShowsAtItsLevelAndAClipStaysUntilClicked)
{
    ASSERT_TRUE (deliverPendingMessages());

    auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    ASSERT_NE (type, nullptr) << "The in-tree test plug-ins are not built in "
                              << processortest::getTestPluginsFolder().getFullPathName();

    processortest::ChainRig rig (*dataModule, 2, 2, period);
    auto gain = dataModule->getProcessorManager().createPlugin (*type, 0, rig.chain.get(), false);
    ASSERT_NE (gain, nullptr);
    rig.chain->addProcessor (gain, -1);

    const auto chainId = (int) rig.chain->getUid();

    for (int channel = 0; channel < 2; ++channel)
    {
        ASSERT_TRUE (router().addConnection (Router::hardwareInputNodeId, chainId, channel, channel, false));
        ASSERT_TRUE (router().addConnection (chainId, Router::hardwareOutputNodeId, channel, channel, true));
    }

    LevelMeter meter (false);
    meter.setSource (gain.get());
    widgettest::Window window (meter, { 0, 0, 20, 180 });
    ASSERT_EQ (meter.getNumChannels(), 2);

    tester.playAudio (0, sine (0.5f), true);
    waitForNewGraph();

    // The left bar stands at the 0.5 mark (top 30, drawn from two rows lower); the silent right one is empty.
    ASSERT_TRUE (tickUntil ([&] { return std::abs (meter.getDisplayLevel (0) - 0.5f) < 0.01f; }))
        << meter.getDisplayLevel (0);
    auto image = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 33), juce::Colour (0xfffca525));
    EXPECT_EQ (image.getPixelAt (5, 31), juce::Colour (0xff1f1f1f));
    EXPECT_EQ (image.getPixelAt (15, 155), juce::Colour (0xff1f1f1f));
    EXPECT_FALSE (meter.getClipFlag (0));

    // A peak of 0.99 clips; the box stays after the level is back at 0.5.
    tester.playAudio (0, sine (0.99f), true);
    ASSERT_TRUE (tickUntil ([&] { return meter.getClipFlag (0); }));
    tester.playAudio (0, sine (0.5f), true);
    ASSERT_TRUE (tickUntil ([&] { return std::abs (meter.getDisplayLevel (0) - 0.5f) < 0.01f; }));
    EXPECT_TRUE (meter.getClipFlag (0));
    image = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xffff097a));

    widgettest::click (meter, { 5, 100 });
    ASSERT_TRUE (tickUntil ([&] { return ! meter.getClipFlag (0); }));
    image = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff1f1f1f));

    // The program's timer from here: silence puts it to sleep once the bars are down, and the sine
    // coming back through the plug-in's audio thread wakes it.
    auto& timer = updater.updater;
    timer.setInterval (5);
    timer.start();
    tester.playAudio (0, sine (0.0f), true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! timer.isRefreshing(); }, 20000));
    EXPECT_EQ (meter.getDisplayLevel (0), 0.0f);

    tester.playAudio (0, sine (0.5f), true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return timer.isRefreshing() && meter.getDisplayLevel (0) > 0.4f; }, 20000));
    timer.stop();

    meter.setSource (nullptr);
}
