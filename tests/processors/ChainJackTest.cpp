// A chain of two real plug-ins (the in-tree VST3 gain plug-in) playing live audio in the whole engine,
// on a private JACK dummy server, fed and recorded by a test client.

#include "ChainRig.h"
#include "TestPluginTypes.h"

#include "app/DispatchMessages.h"
#include "engine/JackEngineFixture.h"
#include "processors/ChainManager.h"

using namespace velmora::test;

namespace
{
    constexpr int period = JackTestServer::periodFrames;
}

class ChainJackTest  : public JackEngineFixture {};

// The first plug-in inverts, the second runs under an output gain of 0.5: device inputs 0.5 and 0.25
// come out as -0.25 and -0.125, which only the plug-ins' own processing can give.
TEST_F (ChainJackTest, ChainOfTwoRealPluginsProcessesLiveAudio)
{
    // The hardware nodes take the device's channel counts once the device's change message arrives.
    ASSERT_TRUE (deliverPendingMessages());

    auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    ASSERT_NE (type, nullptr) << "The in-tree test plug-ins are not built in "
                              << processortest::getTestPluginsFolder().getFullPathName();

    auto& processors = dataModule->getProcessorManager();
    processortest::ChainRig rig (*dataModule, 2, 2, period);
    auto& chain = rig.chain;

    auto inverter = processors.createPlugin (*type, 0, chain.get(), false);
    auto gain = processors.createPlugin (*type, 0, chain.get(), false);
    ASSERT_NE (inverter, nullptr);
    ASSERT_NE (gain, nullptr);
    chain->addProcessor (inverter, -1);
    chain->addProcessor (gain, -1);

    for (auto* parameter : inverter->getHostedInstance()->getParameters())
        if (parameter->getName (32) == "Invert")
            parameter->setValueNotifyingHost (1.0f);

    gain->setOutputGain (0.5f, false);
    EXPECT_EQ (chain->getLatencySamples(), 200);

    const auto chainId = (int) chain->getUid();

    for (int channel = 0; channel < 2; ++channel)
    {
        ASSERT_TRUE (router().addConnection (Router::hardwareInputNodeId, chainId, channel, channel, false));
        ASSERT_TRUE (router().addConnection (chainId, Router::hardwareOutputNodeId, channel, channel, true));
    }

    tester.playAudio (0, constantSignal (0.5f), true);
    tester.playAudio (1, constantSignal (0.25f), true);
    waitForNewGraph();

    const auto [left, right] = recordOutputs (1.0);
    EXPECT_TRUE (holdsLevel (left, left.getNumSamples() / 2, -0.25f));
    EXPECT_TRUE (holdsLevel (right, right.getNumSamples() / 2, -0.125f));

    // Removing a plug-in while the engine plays leaves the other one working.
    processors.removeProcessor (inverter);
    inverter.reset();
    waitForNewGraph();

    const auto [leftAfter, rightAfter] = recordOutputs (1.0);
    EXPECT_TRUE (holdsLevel (leftAfter, leftAfter.getNumSamples() / 2, 0.25f));
    EXPECT_TRUE (holdsLevel (rightAfter, rightAfter.getNumSamples() / 2, 0.125f));
}
