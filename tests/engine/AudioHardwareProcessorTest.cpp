#include "engine/RouterFixture.h"
#include "app/DispatchMessages.h"

using namespace velmora::test;

TEST_F (RouterFixture, HardwareProcessorsAreNamedAndCarryNoMidi)
{
    auto& input = *router.getHardwareInput();
    auto& output = *router.getHardwareOutput();

    EXPECT_EQ (input.getName(), "Audio Inputs");
    EXPECT_EQ (output.getName(), "Audio Outputs");
    EXPECT_EQ (input.getHardwareType(), AudioEngine::AudioHardwareProcessor::hardwareInput);
    EXPECT_EQ (output.getIOType(), AudioEngine::AudioGraphIOProcessor::audioOutput);

    for (auto* p : { &input, &output })
        EXPECT_FALSE (p->acceptsMidi() || p->producesMidi());
}

TEST_F (RouterFixture, HardwareProcessorsAnnounceNewChannelCounts)
{
    ChangeCounter changes (*router.getHardwareOutput());

    router.setHardwareChannelCounts (2, 6);
    EXPECT_EQ (changes.take(), 1);

    router.setHardwareChannelCounts (4, 6);
    EXPECT_EQ (changes.take(), 0) << "the output side did not change";
}

TEST_F (RouterFixture, TheHardwareInputCopiesTheDeviceChannelsBothHave)
{
    router.setHardwareChannelCounts (3, 2);
    auto& input = *router.getHardwareInput();

    juce::AudioBuffer<float> device (2, 16), node (3, 16);
    juce::MidiBuffer midi;
    device.clear();
    device.setSample (0, 5, 0.5f);
    device.setSample (1, 7, -0.25f);
    node.clear();
    node.setSample (2, 0, 1.0f);

    input.processBlock (node, midi);
    EXPECT_EQ (node.getSample (0, 5), 0.0f) << "no device buffer yet: nothing happens";

    input.setDeviceBuffer (&device);
    input.processBlock (node, midi);
    EXPECT_EQ (node.getSample (0, 5), 0.5f);
    EXPECT_EQ (node.getSample (1, 7), -0.25f);
    EXPECT_EQ (node.getSample (2, 0), 1.0f) << "a channel the device lacks is left alone";

    device.clear();
    input.processBlock (node, midi);
    EXPECT_EQ (node.getMagnitude (0, 0, 16), 0.0f) << "a cleared device buffer clears the node";
    EXPECT_EQ (node.getMagnitude (1, 0, 16), 0.0f);

    juce::AudioBuffer<float> outputNode (2, 16);
    outputNode.clear();
    router.getHardwareOutput()->setDeviceBuffer (&device);
    device.setSample (0, 0, 1.0f);
    router.getHardwareOutput()->processBlock (outputNode, midi);
    EXPECT_EQ (outputNode.getMagnitude (0, 16), 0.0f) << "the output side does nothing here";
}
