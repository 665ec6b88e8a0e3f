#include "engine/EngineTestProcessor.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "engine/AudioCore.h"

#include <gtest/gtest.h>

using namespace velmora::test;
using AudioEngine::Router;

/** An audio core of its own beside the data module's, without a device. */
class AudioCoreTest  : public ::testing::Test
{
protected:
    DataModule::Ptr dataModule { new DataModule() };
    AudioCore core { *dataModule };
    GraphProcessor& transport { core.getGraphProcessor() };
    AudioEngine::ProcessingGraph& graph { core.getProcessingGraph() };
};

TEST_F (AudioCoreTest, IsBuiltMutedAndSuspendedWithTheHardwareNodes)
{
    EXPECT_TRUE (transport.engineMuted.load());
    EXPECT_TRUE (graph.isSuspended());
    EXPECT_EQ (transport.getCurrentProcessor(), &graph);
    EXPECT_EQ (graph.getPlayHead(), &transport);
    EXPECT_EQ (core.getCurrentAudioDevice(), nullptr);

    auto& nodes = core.getRouter().getNodes();
    ASSERT_EQ (nodes.size(), 2);
    EXPECT_EQ (nodes[0]->nodeId, Router::hardwareInputNodeId);
    EXPECT_EQ (nodes[1]->nodeId, Router::hardwareOutputNodeId);
}

TEST_F (AudioCoreTest, StartsAndStopsTheEngine)
{
    core.startAudioEngine();
    EXPECT_FALSE (transport.engineMuted.load());
    EXPECT_FALSE (graph.isSuspended());

    core.stopAudioEngine();
    EXPECT_TRUE (transport.engineMuted.load());
    EXPECT_TRUE (graph.isSuspended());
}

TEST_F (AudioCoreTest, FollowsDeviceChangesOnlyWhileTheEngineRuns)
{
    auto processor = std::make_shared<EngineTestProcessor> (2, 2);
    core.getRouter().addNode (processor.get(), processor, 100001);
    core.getRouter().setHardwareChannelCounts (4, 6);

    // A change while stopped updates the hardware nodes but leaves the graph suspended and unprepared.
    core.sendChangeMessage();
    dispatchMessages();
    EXPECT_EQ (core.getRouter().getHardwareInput()->getTotalNumOutputChannels(), 0) << "no device: no channels";
    EXPECT_EQ (core.getRouter().getHardwareOutput()->getTotalNumInputChannels(), 0);
    EXPECT_TRUE (graph.isSuspended());
    EXPECT_EQ (processor->preparedRate.load(), 0.0);

    // Running without a device, the graph is prepared with the stand-in rate and resumed.
    core.startAudioEngine();
    core.sendChangeMessage();
    dispatchMessages();
    EXPECT_EQ (processor->preparedRate.load(), 48000.0);
    EXPECT_FALSE (graph.isSuspended());
}

TEST_F (AudioCoreTest, CannotSetABufferSizeWithoutADevice)
{
    EXPECT_FALSE (core.setBufferSize (256));
}
