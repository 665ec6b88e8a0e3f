/*
 * Checks the processing graph at three levels: the static defaults for threads, the settings it
 * reads and writes when it is built, and the sound and MIDI it produces. The settings fixture
 * creates its data module only on request, so that a test can store values first. The block
 * fixture closes the audio device and plays blocks by hand: a test edits the router, calls
 * dispatchMessages() so that the edit reaches the graph, then calls play(), which passes one
 * buffer through processBlock() and returns it as the output.
 */
#include "engine/EngineTestProcessor.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "engine/ProcessorInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace velmora::test;
using AudioEngine::ProcessingGraph;
using AudioEngine::Router;

TEST (ProcessingGraphDefaults, ThreadCountFollowsTheActiveCores)
{
    // The pairs fit the core count minus two, held between 1 and 5: 6 cores give 4 threads, 2
    // cores still give 1, and 16 cores stop at 5.
    const std::pair<int, int> coresToThreads[] = { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 6, 4 }, { 7, 5 }, { 16, 5 } };

    for (auto [cores, threads] : coresToThreads)
        EXPECT_EQ (ProcessingGraph::getDefaultNumberOfThreads (cores), threads) << cores << " cores";
}

TEST (ProcessingGraphDefaults, ThreadModeAndPoolFollowTheProcessorAndTheSetting)
{
    // The vendor must match as a whole: "AppleX" already falls back to "realtime".
    EXPECT_EQ (ProcessingGraph::getDefaultThreadMode ("Apple"), "applesilicon");
    EXPECT_EQ (ProcessingGraph::getDefaultThreadMode ("AppleX"), "realtime");
    EXPECT_EQ (ProcessingGraph::getDefaultThreadMode (ProcessorInfo::getVendor()), "realtime");
    EXPECT_FALSE (ProcessorInfo::getVendor().isEmpty());
    EXPECT_GE (ProcessorInfo::getNumActiveCores(), 1);

    using Strategy = graph::ThreadPoolStrategy;
    // Names are matched with their case, so "Hybrid" counts as unknown. Unknown and empty names
    // end at realTime instead of failing.
    const std::pair<const char*, Strategy> modes[] = { { "hybrid", Strategy::hybrid }, { "semaphore", Strategy::semaphore },
                                                       { "realtime", Strategy::realTime }, { "Hybrid", Strategy::realTime },
                                                       { "bogus", Strategy::realTime }, { "", Strategy::realTime } };

    for (auto [mode, strategy] : modes)
        EXPECT_EQ (ProcessingGraph::getThreadPoolStrategy (mode), strategy) << mode;
}

//==============================================================================
/** "settings.xml" of the private test home as the program's settings, filled with the given values. */
class ProcessingGraphSettings  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture owns the settings object, while appSettings is only a plain global pointer
        // to it. It has to be set before buildGraph(), because the graph takes its mode and thread
        // count from there.
        settingsFile = openSettingsFile();
        appSettings = settingsFile.get();
    }

    void TearDown() override
    {
        // The order matters: the data module is released while appSettings still points to the
        // settings, and the pointer is cleared before the fixture destroys the object behind it.
        // Deleting the file keeps a stored mode from reaching the next test, which may rely on a
        // missing one.
        dataModule = nullptr;
        appSettings = nullptr;
        settingsFile->getFile().deleteFile();
    }

    // Call this after storing the values a test needs, since they are read while the module is
    // built. The returned reference is valid only as long as dataModule holds the module.
    ProcessingGraph& buildGraph()
    {
        dataModule = new DataModule();
        return dataModule->getAudioCore().getProcessingGraph();
    }

    std::unique_ptr<SettingsFile> settingsFile;
    DataModule::Ptr dataModule;
};

TEST_F (ProcessingGraphSettings, AMissingThreadModeIsWrittenBackWithTheDefault)
{
    auto& graph = buildGraph();

    EXPECT_EQ (appSettings->getValue (SettingsKeys::graphThreadMode), "realtime");
    // Reads the file on disk and not the settings object, so a value that was only set in memory
    // would not pass.
    EXPECT_TRUE (settingsFile->getFile().loadFileAsString().contains ("GraphThreadMode")) << "saved at once";
    EXPECT_EQ (graph.getNumberOfThreads(), ProcessingGraph::getDefaultNumberOfThreads (ProcessorInfo::getNumActiveCores()));
    EXPECT_FALSE (appSettings->containsKey ("NumberOfThreads")) << "only the mode is written back";
}

TEST_F (ProcessingGraphSettings, AStoredModeAndThreadCountAreKept)
{
    // An unknown mode is a good probe: it would play as realTime, yet the stored text must not be
    // replaced by the default.
    appSettings->setValue (SettingsKeys::graphThreadMode, "bogus");
    appSettings->setValue ("NumberOfThreads", 2);
    auto& graph = buildGraph();

    EXPECT_EQ (appSettings->getValue (SettingsKeys::graphThreadMode), "bogus");
    EXPECT_EQ (graph.getNumberOfThreads(), 2);

    // Changing the count at run time also updates the stored setting, unlike the derived default,
    // which is never written by building the graph.
    graph.setNumberOfThreads (3);
    EXPECT_EQ (graph.getNumberOfThreads(), 3);
    EXPECT_EQ (appSettings->getIntValue ("NumberOfThreads"), 3);

    // Zero is a valid count and is not raised to the minimum of 1 that the default keeps to.
    graph.setNumberOfThreads (0);
    EXPECT_EQ (graph.getNumberOfThreads(), 0) << "the audio thread then works alone";
}

//==============================================================================
/** The graph of a data module without a device, played block by block from the test itself. */
class ProcessingGraphBlocks  : public ::testing::Test
{
protected:
    static constexpr int blockSize = 128;

    void SetUp() override
    {
        // With the device closed, the blocks come from play() alone. The channel counts are set
        // before prepareToPlay() so that the graph is prepared for two inputs and two outputs.
        core.closeAudioDevice();
        dispatchMessages();
        router.setHardwareChannelCounts (2, 2);
        graph.prepareToPlay (48000.0, blockSize);
        ASSERT_FALSE (graph.isSuspended());
    }

    // The router receives the shared pointer too, so the processor lives on when a test ignores
    // the returned one. An empty action leaves the processor without any special behaviour.
    std::shared_ptr<EngineTestProcessor> addProcessor (int nodeId, int ins, int outs, bool midi = false,
                                                       EngineTestProcessor::Action action = {})
    {
        auto processor = std::make_shared<EngineTestProcessor> (ins, outs, midi, std::move (action));
        router.addNode (processor.get(), processor, nodeId);
        return processor;
    }

    void connect (int source, int sourceChannel, int dest, int destChannel)
    {
        // The argument order changes here: this helper takes node and channel in pairs, while the
        // router takes both nodes first and then both channels. A failed assertion leaves only
        // this helper, and the test itself runs on.
        ASSERT_TRUE (router.addConnection (source, dest, sourceChannel, destChannel, false));
    }

    /** One device block with the given input levels on its two channels; returns the two outputs. */
    juce::AudioBuffer<float> play (float inputOne = 0.0f, float inputTwo = 0.0f)
    {
        // The same buffer carries the input in and the output back, as with a real device.
        // Whatever the graph does not overwrite or clear would therefore be heard as input.
        juce::AudioBuffer<float> device (2, blockSize);
        juce::FloatVectorOperations::fill (device.getWritePointer (0), inputOne, blockSize);
        juce::FloatVectorOperations::fill (device.getWritePointer (1), inputTwo, blockSize);
        juce::MidiBuffer midi;
        graph.processBlock (device, midi);
        return device;
    }

    static float level (const juce::AudioBuffer<float>& buffer, int channel)
    {
        // Takes the last sample, index 127, to stand for the whole block. That works because the
        // tests use levels that are constant over a block.
        return buffer.getSample (channel, blockSize - 1);
    }

    // The order of these members matters: they are initialised from top to bottom, and each
    // reference is fetched through one declared above it.
    DataModule::Ptr dataModule { new DataModule() };
    AudioCore& core { dataModule->getAudioCore() };
    Router& router { core.getRouter() };
    ProcessingGraph& graph { core.getProcessingGraph() };
};

TEST_F (ProcessingGraphBlocks, ProcessorsWorkInPlaceAndTheMasterSumsWhatReachesTheOutput)
{
    // The gain is applied to the buffer the processor is given, which holds its input and is then
    // read as its output. The levels are sums of powers of two, so floats hold them exactly and
    // the checks can use plain equality.
    auto doubler = addProcessor (100001, 1, 1, false, [] (auto& buffer, auto&) { buffer.applyGain (2.0f); });
    connect (Router::hardwareInputNodeId, 0, 100001, 0);
    connect (100001, 0, Router::hardwareOutputNodeId, 1);
    connect (Router::hardwareInputNodeId, 1, Router::hardwareOutputNodeId, 1);
    dispatchMessages();

    const auto out = play (0.25f, 0.125f);
    EXPECT_EQ (level (out, 0), 0.0f) << "the device input that nothing routes is not heard";
    EXPECT_EQ (level (out, 1), 0.625f) << "2 x 0.25 from the processor plus 0.125 straight from input 2";
    EXPECT_EQ (doubler->numBlocks, 1);
}

TEST_F (ProcessingGraphBlocks, ANodeBufferIsAsWideAsTheProcessorsWidestSide)
{
    // Each entry holds inputs, outputs and the expected buffer width, which is the larger of the
    // two: 3 in and 5 out give 5, 8 in and 2 out give 8.
    const std::tuple<int, int, int> widths[] = { { 3, 5, 5 }, { 8, 2, 8 }, { 0, 0, 0 } };
    std::vector<std::shared_ptr<EngineTestProcessor>> processors;

    // Ids follow from the number of processors already stored: 100001, 100002 and 100003. None of
    // them is connected, so they must be processed without any route.
    for (auto [ins, outs, width] : widths)
        processors.push_back (addProcessor (100001 + (int) processors.size(), ins, outs, true));

    dispatchMessages();
    play();

    for (size_t i = 0; i < processors.size(); ++i)
        EXPECT_EQ (processors[i]->lastNumChannels, std::get<2> (widths[i])) << "processor " << i;
}

TEST_F (ProcessingGraphBlocks, MidiReachesTheNextProcessorAtTheStartOfTheSameBlock)
{
    addProcessor (100001, 0, 0, true, [] (auto&, juce::MidiBuffer& midi)
    {
        // The note is placed at sample 100 of 128 but must arrive at position 0. The time within
        // the block is not kept from one node to the next.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    });

    std::vector<int> positions;
    auto receiver = addProcessor (100002, 2, 2, true, [&positions] (auto&, juce::MidiBuffer& midi)
    {
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                positions.push_back (event.samplePosition);
    });

    connect (100001, Router::midiChannelIndex, 100002, Router::midiChannelIndex);
    dispatchMessages();
    play();

    EXPECT_EQ (positions, std::vector<int> ({ 0 }));
}

TEST_F (ProcessingGraphBlocks, SystemExclusiveMessagesPassWholeFromProcessorToProcessor)
{
    // A short dump and one longer than a byte can count, from two sources merged by a third processor
    // that passes its MIDI on untouched, so that the messages cross three nodes and one merge.
    auto makeSysEx = [] (int numDataBytes, juce::uint8 fill)
    {
        // Data bytes of a system exclusive message must stay below 0x80, as both fill values do.
        // The framework adds a start and an end byte, so 18 data bytes give 20 and 298 give 300,
        // which is more than the 255 a byte can hold.
        std::vector<juce::uint8> data ((size_t) numDataBytes, fill);
        return juce::MidiMessage::createSysExMessage (data.data(), numDataBytes);
    };

    const auto shortDump = makeSysEx (18, 0x11);
    const auto longDump = makeSysEx (298, 0x22);
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    addProcessor (100001, 0, 0, true, [&] (auto&, juce::MidiBuffer& midi)
    {
        midi.addEvent (note, 5);
        midi.addEvent (shortDump, 10);
    });

    addProcessor (100002, 0, 0, true, [&] (auto&, juce::MidiBuffer& midi) { midi.addEvent (longDump, 0); });
    addProcessor (100003, 0, 0, true);

    std::vector<std::vector<juce::uint8>> received;
    addProcessor (100004, 0, 0, true, [&received] (auto&, juce::MidiBuffer& midi)
    {
        // Copies the bytes, because the event only points into the MIDI buffer of the current
        // block.
        for (const auto event : midi)
            received.emplace_back (event.data, event.data + event.numBytes);
    });

    connect (100001, Router::midiChannelIndex, 100003, Router::midiChannelIndex);
    connect (100002, Router::midiChannelIndex, 100003, Router::midiChannelIndex);
    connect (100003, Router::midiChannelIndex, 100004, Router::midiChannelIndex);
    dispatchMessages();
    play();

    auto bytesOf = [] (const juce::MidiMessage& m)
    {
        return std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize());
    };

    std::vector<std::vector<juce::uint8>> expected { bytesOf (note), bytesOf (shortDump), bytesOf (longDump) };
    // The order in which merged messages arrive is not part of this test, so both lists are
    // sorted. A lost, doubled or shortened message still makes them differ.
    std::sort (received.begin(), received.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (received, expected);
}

TEST_F (ProcessingGraphBlocks, AnInputThatLostChannelsAddsNothingOnThem)
{
    // Fills however many channels it is given, so the same action serves the stereo and the later
    // mono layout.
    auto source = addProcessor (100001, 0, 2, false, [] (auto& buffer, auto&)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, buffer.getNumSamples());
    });
    connect (100001, 0, Router::hardwareOutputNodeId, 0);
    connect (100001, 1, Router::hardwareOutputNodeId, 1);
    dispatchMessages();
    ASSERT_EQ (level (play(), 1), 0.5f);

    // The processor becomes mono; the graph only learns it when it is prepared again.
    juce::AudioProcessor::BusesLayout mono;
    // The layout has one entry per bus, so the input bus is listed as disabled and not left out.
    mono.inputBuses.add (juce::AudioChannelSet::disabled());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (source->setBusesLayout (mono));
    graph.prepareToPlay (44100.0, blockSize);

    // The test removes no connection, so the one from channel 1 now refers to a channel the source
    // no longer has. It must add silence, not leftovers from the earlier 0.5.
    const auto out = play();
    EXPECT_EQ (level (out, 0), 0.5f);
    EXPECT_EQ (level (out, 1), 0.0f);
}

TEST_F (ProcessingGraphBlocks, ARemovedProcessorLivesUntilTheGraphThatHeldItIsFreed)
{
    // Only a weak pointer is kept. The returned shared pointer ends with this statement, so from
    // here on the lifetime depends on the router and the graph, and holding it would make the
    // final check impossible.
    std::weak_ptr<EngineTestProcessor> removed = addProcessor (100001, 2, 2);
    dispatchMessages();
    play();

    // Removal takes several steps: the router lets go of the node, dispatchMessages() prepares a
    // new graph, the next block switches to it, and clearGraph() finally releases the old one with
    // its processor.
    router.removeNode (100001);
    dispatchMessages();
    EXPECT_FALSE (removed.expired()) << "the playing graph still holds it";

    play();
    EXPECT_FALSE (removed.expired()) << "the replaced graph is freed on the message thread, not here";

    graph.clearGraph();
    EXPECT_TRUE (removed.expired());
}

TEST_F (ProcessingGraphBlocks, IsSilentWhileSuspendedOrWithoutAGraph)
{
    // A direct route from input to output gives 0.5 as a reference, so the zeros below come from
    // the suspension or the cleared graph and not from a missing connection.
    connect (Router::hardwareInputNodeId, 0, Router::hardwareOutputNodeId, 0);
    dispatchMessages();
    ASSERT_EQ (level (play (0.5f), 0), 0.5f);

    graph.suspendProcessing (true);
    EXPECT_EQ (level (play (0.5f), 0), 0.0f);
    // Processing is resumed before the graph is cleared, so that the second silence has only one
    // possible cause.
    graph.suspendProcessing (false);

    graph.clearGraph();
    EXPECT_EQ (level (play (0.5f), 0), 0.0f) << "an emptied player plays nothing, the input included";
}

TEST_F (ProcessingGraphBlocks, DeviceChannelsBeyondTheHardwareOutputStaySilent)
{
    // The framework hands the graph the device input in the output channels; a device output that the
    // hardware output node does not cover (yet) must not pass it on.
    router.setHardwareChannelCounts (2, 1);
    graph.prepareToPlay (48000.0, blockSize);
    // Input 2 goes to output 1, so output 1 must read 0.5 instead of its own input of 0.25.
    // Channel 2 of the buffer came in holding 0.5 and reads 0 only if the graph clears it.
    connect (Router::hardwareInputNodeId, 1, Router::hardwareOutputNodeId, 0);
    dispatchMessages();

    const auto out = play (0.25f, 0.5f);
    EXPECT_EQ (level (out, 0), 0.5f);
    EXPECT_EQ (level (out, 1), 0.0f);
}
