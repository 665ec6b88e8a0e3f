// The whole engine on a real audio thread: a private JACK dummy server, the program's data module with
// the device it opens there, and a test client that feeds the device's inputs and records its outputs.

#include "engine/EngineTestProcessor.h"
#include "engine/JackEngineFixture.h"
#include "app/DispatchMessages.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"

using namespace velmora::test;

namespace
{
    constexpr int period = JackTestServer::periodFrames;
    constexpr float inputOneLevel = 0.5f, inputTwoLevel = 0.25f;
}

/** The engine playing on the JACK dummy device, with both device inputs fed a constant level
    (0.5 and 0.25) and both device outputs recorded. */
class AudioEngineJackTest  : public JackEngineFixture
{
protected:
    void SetUp() override
    {
        JackEngineFixture::SetUp();

        if (HasFatalFailure())
            return;

        tester.playAudio (0, constantSignal (inputOneLevel), true);
        tester.playAudio (1, constantSignal (inputTwoLevel), true);
    }

    std::shared_ptr<EngineTestProcessor> addProcessor (int nodeId, EngineTestProcessor::Action action = {})
    {
        auto processor = std::make_shared<EngineTestProcessor> (2, 2, false, std::move (action));
        router().addNode (processor.get(), processor, nodeId);
        return processor;
    }
};

TEST_F (AudioEngineJackTest, FollowsTheDeviceItOpened)
{
    ASSERT_TRUE (deliverPendingMessages());

    EXPECT_EQ (router().getHardwareInput()->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (router().getHardwareOutput()->getTotalNumInputChannels(), 2);
    EXPECT_EQ (core().getGraphProcessor().sampleRate.load(), (double) JackTestServer::sampleRate);
    EXPECT_FALSE (core().getProcessingGraph().isSuspended());
    EXPECT_FALSE (core().getGraphProcessor().engineMuted.load());
}

TEST_F (AudioEngineJackTest, IsSilentUntilTheFirstGraphAndThenRoutesFromTheFirstBlockAfterTheRebuild)
{
    // The router's first update, which builds the first graph, has not been delivered yet, while the
    // framework already hands the device input to the graph in the output buffer.
    auto [beforeOne, beforeTwo] = recordOutputs (0.3);
    EXPECT_TRUE (isSilent (beforeOne));
    EXPECT_TRUE (isSilent (beforeTwo));

    // The first graph (still without a connection) and the device's channel counts.
    waitForNewGraph();
    ASSERT_TRUE (router().addConnection (Router::hardwareInputNodeId, Router::hardwareOutputNodeId, 0, 1, false));

    // Recorded from some cycles before the rebuild to some cycles after it, counted in server cycles.
    tester.startRecording();
    ASSERT_TRUE (tester.waitForCycles (20));
    ASSERT_TRUE (deliverPendingMessages());
    const auto recordedByRebuild = tester.getRecordedAudio (1).getNumSamples();
    ASSERT_TRUE (tester.waitForCycles (30));
    tester.stopRecording();

    const auto outOne = tester.getRecordedAudio (0);
    const auto outTwo = tester.getRecordedAudio (1);
    const auto start = firstSoundAt (outTwo);

    ASSERT_GT (start, 0) << "the second output never sounded, or sounded before the rebuild";
    EXPECT_EQ (start % period, 0) << "sound began inside a block";
    EXPECT_LE (start, recordedByRebuild + 3 * period) << "sound began later than the block after the rebuild";
    EXPECT_TRUE (holdsLevel (outTwo, start, inputOneLevel)) << "the first input did not come out whole";
    EXPECT_TRUE (isSilent (outOne)) << "nothing is routed to the first output";
}

TEST_F (AudioEngineJackTest, ProcessesAProcessorWhoseOutputsGoNowhereEveryBlock)
{
    ASSERT_TRUE (deliverPendingMessages());
    auto connected = addProcessor (100001);
    auto unconnected = addProcessor (100002);
    router().addConnection (Router::hardwareInputNodeId, 100001, 0, 0, false);
    router().addConnection (100001, Router::hardwareOutputNodeId, 0, 0, false);
    waitForNewGraph();

    ASSERT_TRUE (JackTestClient::waitFor ([&] { return connected->numBlocks >= 50; }, 20000)) << "the graph stopped";
    const int first = connected->numBlocks, second = unconnected->numBlocks;

    EXPECT_NEAR (second, first, 1);
}

TEST_F (AudioEngineJackTest, AMutedEngineIsSilentAndPlaysAgainFromTheNextGraph)
{
    waitForNewGraph();
    router().addConnection (Router::hardwareInputNodeId, Router::hardwareOutputNodeId, 0, 0, false);
    waitForNewGraph();
    auto running = recordOutputs (0.2).first;
    ASSERT_TRUE (holdsLevel (running, 0, inputOneLevel));

    auto& transport = core().getGraphProcessor();
    transport.play();
    core().stopAudioEngine();
    const auto mutedFrom = transport.samplePosition.load();
    auto [mutedOne, mutedTwo] = recordOutputs (0.3);

    EXPECT_TRUE (isSilent (mutedOne));
    EXPECT_TRUE (isSilent (mutedTwo));
    EXPECT_TRUE (core().getProcessingGraph().isSuspended());
    EXPECT_GT (transport.samplePosition.load() - mutedFrom, 10 * period) << "a playing transport moves on while muted";
    EXPECT_EQ (transport.samplePosition.load() % period, 0);

    // Muting cleared the graph: starting again plays silence until the router asks for a new one.
    core().startAudioEngine();
    EXPECT_TRUE (isSilent (recordOutputs (0.2).first));

    router().addConnection (Router::hardwareInputNodeId, Router::hardwareOutputNodeId, 1, 1, false);
    waitForNewGraph();
    auto [againOne, againTwo] = recordOutputs (0.2);
    EXPECT_TRUE (holdsLevel (againOne, 0, inputOneLevel));
    EXPECT_TRUE (holdsLevel (againTwo, 0, inputTwoLevel));
}

TEST_F (AudioEngineJackTest, AProcessorHoldingTheAudioThreadStallsTheEngineForGood)
{
    ASSERT_TRUE (deliverPendingMessages());
    // Shared with the processor, which the audio thread keeps calling until the data module goes.
    struct Stall
    {
        std::atomic<bool> hold { false };
        std::atomic<double> heldSinceMs { 0.0 };
        juce::WaitableEvent release { true };
    };

    auto stall = std::make_shared<Stall>();

    addProcessor (100001, [stall] (juce::AudioBuffer<float>&, juce::MidiBuffer&)
    {
        if (stall->hold.exchange (false))
        {
            stall->heldSinceMs = juce::Time::getMillisecondCounterHiRes();
            stall->release.wait (20000);
        }
    });
    ASSERT_TRUE (deliverPendingMessages());

    // The server gives up on clients that stay inside a cycle for 2 s: the tester takes no part here.
    tester.close();

    auto& graph = core().getProcessingGraph();
    LogCapture log;
    stall->hold = true;
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return stall->heldSinceMs.load() > 0.0; }, 5000));

    while (juce::Time::getMillisecondCounterHiRes() < stall->heldSinceMs.load() + 2500.0)
        juce::Thread::sleep (1);

    router().addConnection (Router::hardwareInputNodeId, Router::hardwareOutputNodeId, 0, 0, false);
    ASSERT_TRUE (deliverPendingMessages());

    EXPECT_EQ (log.take(), juce::StringArray ({ "ProcessingGraph: audio thread has been inside the graph for 2.5 s, treating the engine as stalled",
                                                "ProcessingGraph: audio engine stalled, skipping graph rebuild" }));

    // From now on nothing waits for the audio thread: these only log (or, muting, only set the flag).
    graph.rebuildGraph();
    graph.prepareToPlay (48000.0, period);
    graph.clearGraph();
    core().stopAudioEngine();

    EXPECT_EQ (log.take(), juce::StringArray ({ "ProcessingGraph: audio engine stalled, skipping graph rebuild",
                                                "ProcessingGraph: audio engine stalled, skipping prepareToPlay",
                                                "ProcessingGraph: audio engine stalled, skipping clearNode" }));
    EXPECT_TRUE (core().getGraphProcessor().engineMuted.load());
    EXPECT_FALSE (graph.isSuspended()) << "suspending would have waited for the audio thread";

    stall->release.signal();
    EXPECT_TRUE (graph.isStalled()) << "a stall is never forgotten";
}

TEST_F (AudioEngineJackTest, LateBlocksWithoutARouteLetNothingOfTheInputOut)
{
    // A processor that overloads every block (two periods long), with nothing routed to the outputs:
    // the server reads the outputs of blocks that are still being played, and of blocks it skips.
    dispatchMessages();
    addProcessor (100001, [] (juce::AudioBuffer<float>&, juce::MidiBuffer&)
    {
        juce::Thread::sleep (2 * period * 1000 / JackTestServer::sampleRate + 1);
    });
    router().addConnection (Router::hardwareInputNodeId, 100001, 0, 0, false);
    dispatchMessages();

    for (const auto numThreads : { 0, 4 })
    {
        core().getProcessingGraph().setNumberOfThreads (numThreads);
        auto [outOne, outTwo] = recordOutputs (0.5);

        EXPECT_TRUE (isSilent (outOne)) << numThreads << " workers: " << outOne.getNumSamples() << " samples, peak " << outOne.getMagnitude (0, 0, outOne.getNumSamples());
        EXPECT_TRUE (isSilent (outTwo)) << numThreads << " workers: " << outTwo.getNumSamples() << " samples, peak " << outTwo.getMagnitude (0, 0, outTwo.getNumSamples());
    }
}

TEST_F (AudioEngineJackTest, WritesTheChosenDeviceBackAtTearDown)
{
    ASSERT_TRUE (getAppSupportFile ("AudioMidiSettings.xml").deleteFile());
    dataModule = nullptr;

    auto setup = readStoredDeviceSetup (getAppSupportFile ("AudioMidiSettings.xml"));
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "system");
}

TEST_F (AudioEngineJackTest, WithoutAStoredSetupOpensTheDefaultDevice)
{
    tester.close();
    dataModule = nullptr;
    getAppSupportFile ("AudioMidiSettings.xml").deleteFile();

    dataModule = new DataModule();
    EXPECT_NE (core().getCurrentAudioDevice(), nullptr);
}

// Another JACK client that connects or disconnects a port of the device makes the framework count that
// channel active or not. The project keeps the channels as the user chose them: a save writes the same
// device section, and nothing asks to save.
TEST_F (AudioEngineJackTest, AnotherClientsConnectionsAreNoEditOfTheProject)
{
    const auto activeInputs = [this] { return core().getCurrentAudioDevice()->getActiveInputChannels(); };

    // The user's choice: input 1 only. The device opens again with that port alone connected.
    core().setInputChannelActive (1, false);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return activeInputs() == juce::BigInteger (1); }, 10000)) << activeInputs().toString (2);

    auto& projects = dataModule->getProjectManager();
    projects.resetToEmptyProject();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! projects.isBusy() && ! projects.getProject().changed; }, 30000));
    dispatchMessages();
    ASSERT_FALSE (projects.hasUnsavedChanges());

    const auto file = juce::File::createTempFile ("rack2");
    const auto savedDeviceSection = [&]
    {
        EXPECT_TRUE (projects.writeProjectFile (file, false, false, false));
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).getChildWithName (ProjectIDs::audioMidiHardware).toXmlString();
    };

    const auto before = savedDeviceSection();
    ASSERT_TRUE (before.contains ("AudioInputs")) << before;

    // Connected from outside to input 2, then the user's input 1 disconnected from outside.
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (1), programJackPort ("in_2")));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return activeInputs() == juce::BigInteger (3); }, 10000)) << activeInputs().toString (2);
    dispatchMessages();
    EXPECT_EQ (savedDeviceSection(), before);
    EXPECT_FALSE (projects.hasUnsavedChanges());

    ASSERT_TRUE (tester.disconnect ("system:capture_1", programJackPort ("in_1")));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return activeInputs() == juce::BigInteger (2); }, 10000)) << activeInputs().toString (2);
    dispatchMessages();
    EXPECT_EQ (savedDeviceSection(), before);
    EXPECT_FALSE (projects.hasUnsavedChanges());

    file.deleteFile();
}
