/*
 * Exercises an audio core built on a real data module: its initial state and nodes, starting and
 * stopping, its reaction to device changes, and the device setup it loads from settings. Every
 * test gets a fresh core through the fixture, which starts with no open device. Tests that need
 * hardware register a counted device type first, then select it by name or let stored settings
 * name it. Device changes are posted as change messages, so nothing is checked until the message
 * queue has been dispatched. The transport's mute flag and the graph's suspension show together
 * whether the engine runs.
 */
#include "engine/EngineTestProcessor.h"
#include "engine/CountedDeviceType.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/SettingsFile.h"
#include "engine/AudioCore.h"

#include <gtest/gtest.h>

using namespace velmora::test;
using AudioEngine::Router;

/** An audio core of its own beside the data module's, without a device. */
class AudioCoreTest  : public ::testing::Test
{
protected:
    // Declaration order matters here: the core takes the data module by reference, and the two
    // references below are taken from the core, so each member must follow the one it uses.
    DataModule::Ptr dataModule { new DataModule() };
    AudioCore core { *dataModule };
    GraphProcessor& transport { core.getGraphProcessor() };
    AudioEngine::ProcessingGraph& graph { core.getProcessingGraph() };
};

TEST_F (AudioCoreTest, IsBuiltMutedAndSuspendedWithTheHardwareAndEngineNodes)
{
    EXPECT_TRUE (transport.engineMuted.load());
    EXPECT_TRUE (graph.isSuspended());
    EXPECT_EQ (transport.getCurrentProcessor(), &graph);
    EXPECT_EQ (graph.getPlayHead(), &transport);
    EXPECT_EQ (core.getCurrentAudioDevice(), nullptr);

    auto& router = core.getRouter();
    // Two hardware nodes and the three engine nodes listed below make five. The assertion ends the
    // test on a mismatch, before the nodes are indexed.
    ASSERT_EQ (router.getNodes().size(), 5);
    EXPECT_EQ (router.getNodes()[0]->nodeId, Router::hardwareInputNodeId);
    EXPECT_EQ (router.getNodes()[1]->nodeId, Router::hardwareOutputNodeId);

    struct EngineNode { int id; juce::AudioProcessor* processor; const char* name; int numIns, numOuts; };
    const EngineNode engineNodes[] = {
        { Router::audioCueEngineNodeId, &core.getAudioCueEngine(), "Audio Cues", 0, 16 },
        { Router::listenBusNodeId,      &core.getListenProcessor(), "Listen Bus", 2, 2 },
        { Router::timecodeReaderNodeId, &core.getLtcReader(),       "Timecode",   1, 0 },
    };

    for (const auto& expected : engineNodes)
    {
        auto* node = router.getNodeForId (expected.id);
        ASSERT_NE (node, nullptr) << expected.name;
        // Compares addresses: the node must hold the very object that the core's getter returns,
        // not another of the same kind.
        EXPECT_EQ (node->processor.get(), expected.processor);
        EXPECT_EQ (node->processor->getName(), expected.name);
        EXPECT_EQ (node->processor->getTotalNumInputChannels(), expected.numIns) << expected.name;
        EXPECT_EQ (node->processor->getTotalNumOutputChannels(), expected.numOuts) << expected.name;
        EXPECT_EQ (dynamic_cast<VmProcessorBase*> (node->processor.get())->getUid(), (juce::uint32) expected.id);
    }

    EXPECT_EQ (core.getAudioCueEngine().getColour(), juce::Colour (0xff62ccca));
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
    // Non-zero counts beforehand make the zeros expected below meaningful: they can only come from
    // the device change having been handled.
    core.getRouter().setHardwareChannelCounts (4, 6);

    // A change while stopped updates the hardware nodes but leaves the graph suspended and unprepared.
    core.sendChangeMessage();
    // The change message is only posted, so the core reacts while this call delivers it.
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

TEST_F (AudioCoreTest, ADeviceThatLostItsServerWhileClosingIsAwaitedAndNothingIsPreparedAtNoRate)
{
    auto processor = std::make_shared<EngineTestProcessor> (2, 2);
    core.getRouter().addNode (processor.get(), processor, 100001);
    core.addAudioDeviceType (std::make_unique<CountedDeviceType>());
    core.setCurrentAudioDeviceType ("Counted", true);
    ASSERT_NE (core.getCurrentAudioDevice(), nullptr);

    core.startAudioEngine();
    core.sendChangeMessage();
    dispatchMessages();
    // Establishes a known good rate first, so that a later preparation at a different rate would
    // show as a change from 48000.
    ASSERT_EQ (processor->preparedRate.load(), 48000.0);

    auto* device = dynamic_cast<CountedDevice*> (core.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    // Set before the message is sent, so the core already finds the server gone when it handles
    // the change.
    device->serverLost = true;
    core.sendChangeMessage();
    dispatchMessages();

    EXPECT_EQ (processor->preparedRate.load(), 48000.0) << "the graph was prepared at the format of a device with no server";
    EXPECT_TRUE (core.isWaitingForDevice());
    EXPECT_TRUE (core.deviceNotice.toString().contains ("has stopped")) << core.deviceNotice.toString();
    core.stopAudioEngine();
}

TEST_F (AudioCoreTest, CannotSetABufferSizeWithoutADevice)
{
    EXPECT_FALSE (core.setBufferSize (256));
}

TEST_F (AudioCoreTest, WithSlaveSampleRateTheStoredDeviceOpensAtItsOwnRateAtStartUp)
{
    // The stored setup asks for 96000 Hz; the device runs at 48000 Hz of its own accord.
    const auto settingsFile = getAppSupportFile ("AudioMidiSettings.xml");
    juce::XmlElement settings ("AudioMidiSettings");
    auto* stored = settings.createNewChildElement ("AudioDeviceState")->createNewChildElement ("DEVICESETUP");
    stored->setAttribute ("deviceType", "Counted");
    stored->setAttribute ("audioOutputDeviceName", "counted");
    stored->setAttribute ("audioInputDeviceName", "counted");
    stored->setAttribute ("audioDeviceRate", 96000.0);
    // The temporary properties file saves its pending change as it is destroyed at the end of this
    // statement, so the setup is on disk before the core loads it.
    juce::PropertiesFile (settingsFile, getSettingsFileOptions()).setValue ("AudioMidiSettings", &settings);

    auto type = std::make_unique<CountedDeviceType>();
    // Both rates are offered, so 96000 Hz is available and only the slave setting decides between
    // them.
    type->sampleRates = { 48000.0, 96000.0 };
    core.addAudioDeviceType (std::move (type));

    auto programSettings = openSettingsFile();
    // The global only borrows the pointer; the local programSettings keeps ownership and must
    // outlive its use.
    appSettings = programSettings.get();

    // With slaving on, the stored 96000 is passed over and the device stays at 48000; with it off,
    // the stored 96000 is applied.
    for (auto [slave, expectedRate] : { std::pair (true, 48000.0), std::pair (false, 96000.0) })
    {
        appSettings->setValue ("SlaveSampleRate", slave);
        core.loadAudioMidiSettings();

        // No assertion that returns early: the global settings pointer must be reset below.
        auto* device = core.getCurrentAudioDevice();
        EXPECT_NE (device, nullptr) << slave;
        // A missing device yields 0.0, which matches neither expected rate, so the check fails
        // without dereferencing null.
        EXPECT_EQ (device != nullptr ? device->getCurrentSampleRate() : 0.0, expectedRate) << slave;
        // Closes the device so that the next pass has to open it again under the other setting.
        core.closeAudioDevice();
    }

    // Cleared while programSettings is still alive, so that the global never points to a destroyed
    // object after this test.
    appSettings = nullptr;
    programSettings->getFile().deleteFile();
    settingsFile.deleteFile();
}
