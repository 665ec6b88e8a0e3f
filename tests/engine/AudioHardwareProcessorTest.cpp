/*
 * Checks the two processors that stand for the device's inputs and outputs in the router's graph:
 * their identity, change messages, channel names, descriptions and the copying of audio. The
 * fixture supplies the router and its data module, and each test first sets the channel counts,
 * through the router or through virtual channels of the audio core, and then asks the processors.
 * Audio is tested without a device: a plain buffer is handed over with setDeviceBuffer and
 * processBlock is called directly.
 */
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
    // Listens to the output side alone, so the counter tells a change of outputs from a change of
    // inputs.
    ChangeCounter changes (*router.getHardwareOutput());

    router.setHardwareChannelCounts (2, 6);
    EXPECT_EQ (changes.take(), 1);

    // Only the inputs go from 2 to 4 while the outputs stay at 6, and the zero also relies on
    // take() having reset the count of the first call.
    router.setHardwareChannelCounts (4, 6);
    EXPECT_EQ (changes.take(), 0) << "the output side did not change";
}

TEST_F (RouterFixture, TheHardwareInputCopiesTheDeviceChannelsBothHave)
{
    // Three node channels against a device buffer of two, so channel 2 has no source and its
    // marker sample of 1.0 must survive the copy.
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

    // Cleared in place without another setDeviceBuffer: the processor keeps reading the same
    // buffer, so that buffer must outlive its use. The old 0.5 has to vanish, which shows that the
    // copy replaces samples and does not add to them.
    device.clear();
    input.processBlock (node, midi);
    EXPECT_EQ (node.getMagnitude (0, 0, 16), 0.0f) << "a cleared device buffer clears the node";
    EXPECT_EQ (node.getMagnitude (1, 0, 16), 0.0f);

    juce::AudioBuffer<float> outputNode (2, 16);
    outputNode.clear();
    router.getHardwareOutput()->setDeviceBuffer (&device);
    // A sample that would show up in the node if the output side copied as the input side does.
    device.setSample (0, 0, 1.0f);
    router.getHardwareOutput()->processBlock (outputNode, midi);
    EXPECT_EQ (outputNode.getMagnitude (0, 16), 0.0f) << "the output side does nothing here";
}

TEST_F (RouterFixture, HardwareProcessorsNameTheirChannelsAsTheAudioCoreLists)
{
    // Without a device, virtual channels are the only hardware channels.
    auto& core = dataModule->getAudioCore();
    core.addVirtualInput();
    core.addVirtualInput();
    core.addVirtualOutput();
    // Labels are indexed from zero, so this renames the second input, which would otherwise carry
    // a numbered virtual name.
    core.inputLabels.set (1, "Vox");
    core.updateChannelNames();

    auto& input = *router.getHardwareInput();
    auto& output = *router.getHardwareOutput();

    EXPECT_EQ (input.getHardwareInputName (0), "Virtual 1");
    EXPECT_EQ (input.getHardwareInputName (1), "Vox");
    EXPECT_EQ (input.getHardwareInputName (2), "") << "past the list";
    EXPECT_EQ (output.getHardwareOutputName (0), "Virtual 1");
    EXPECT_EQ (output.getHardwareOutputName (1), "");

    // Asked on the other side, a channel is only its index.
    EXPECT_EQ (output.getHardwareInputName (1), "1");
    EXPECT_EQ (input.getHardwareOutputName (7), "7");
}

TEST_F (RouterFixture, HardwareProcessorsDescribeThemselvesAsInternalDevices)
{
    auto& core = dataModule->getAudioCore();

    // Three inputs against one output, so that swapped counts cannot pass.
    for (int i = 0; i < 3; ++i)
        core.addVirtualInput();

    core.addVirtualOutput();

    struct Case
    {
        AudioEngine::AudioHardwareProcessor& processor;
        const char* name;
        int numInputs, numOutputs;
    };

    // Counts are seen from the graph: the device's three inputs are outputs of the input
    // processor, and its one output is an input of the output processor.
    const Case cases[] = { { *router.getHardwareInput(), "Audio Inputs", 0, 3 },
                           { *router.getHardwareOutput(), "Audio Outputs", 1, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::PluginDescription description;
        c.processor.fillInPluginDescription (description);

        EXPECT_EQ (description.name, c.name);
        // The identifier follows from the name alone, so renaming a processor would change it.
        EXPECT_EQ (description.uniqueId, juce::String (c.name).hashCode());
        EXPECT_EQ (description.deprecatedUid, description.uniqueId);
        EXPECT_EQ (description.category, "I/O devices");
        EXPECT_EQ (description.pluginFormatName, "Internal");
        EXPECT_EQ (description.manufacturerName, "Tarnwick");
        EXPECT_EQ (description.version, "1.0");
        EXPECT_FALSE (description.isInstrument);
        EXPECT_EQ (description.numInputChannels, c.numInputs);
        EXPECT_EQ (description.numOutputChannels, c.numOutputs);
    }
}
