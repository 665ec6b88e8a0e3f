#include <gtest/gtest.h>

#include "processors/ContainerTestKit.h"
#include "processors/DummyPlugin.h"
#include "processors/MidiProperties.h"
#include "processors/PluginSnapshotList.h"
#include "processors/PluginTypeManager.h"
#include "scanner/ScanTestHome.h"
#include "app/DataModule.h"
#include "controllers/ControllerTransformOptions.h"

using namespace containertest;

namespace
{
    // The result runScanner() must give for each format. It is compared with a std::optional<int>,
    // so a run that yields no value at all also counts as a failure.
    constexpr int formatScanned = 100;
    // The crossfade test has the resulting 8 fade blocks built into its figures (7/8, 1/8), so
    // another block size needs new expected values there. With 128, fade and latency take 8 * 128
    // + 100 = 1124 samples, and the settling time is 20 * 128 = 2560.
    constexpr int blockSize = 128;

    // A block size of 128 makes the state and mute fades last 8 blocks; 20 blocks are well past them
    // and past the test gain's 100 samples of latency.
    constexpr int blocksToSettle = 20;

    // Start of the in-tree plug-ins' LV2 identifiers; appending the plug-in name gives the full
    // URI that findType() looks for.
    const juce::String testUri ("http://velmora.invalid/test-plugins/");

    /**
        One private HOME for the whole suite: the in-tree test plug-ins are installed there, every
        format is scanned into its "Plugins.xml" by the scanner executable, and one type manager reads
        the list, as the program does after a scan.
    */
    class PluginHosting  : public ::testing::Test
    {
    protected:
        // GoogleTest calls this once for each fixture class, also for the derived RealPlugins and
        // StatePaths, so each of them starts with a new home, a new scan and a new type manager.
        static void SetUpTestSuite()
        {
            home = std::make_unique<ScanTestHome>();

            // Installing has to come before the scan below, or these types would be absent from
            // the list. There is no in-tree VST build here, so the VST cases depend on plug-ins
            // installed on the system.
            for (auto* name : { "VelmoraTestGain", "VelmoraTestMono", "VelmoraTestNoteLevel" })
                for (auto* format : { "VST3", "LV2" })
                    home->installTestPlugin (name, format);

            // The results are only collected here; ScannedTypesOfEveryFormatAreKnownAndInstalled
            // checks them.
            for (auto* format : { "LV2", "VST", "VST3" })
                scanResults.push_back (home->runScanner (format));

            dataModule = new DataModule();
            typeManager = std::make_unique<PluginTypeManager> (*dataModule);
            // Reads what the scanner runs above have written, so it must stay after them.
            typeManager->loadPluginList();
        }

        static void TearDownTestSuite()
        {
            // Reverse order of creation: the type manager was built on a reference to the data
            // module and goes first, and the home directory goes last.
            typeManager.reset();
            dataModule = nullptr;
            home.reset();
        }

        // Matches the end of the identifier, because a VST or VST3 entry is a file path whose
        // folder differs by machine, while an LV2 entry is a URI. The first match wins. Without a
        // match the test is marked as failed but runs on with an empty description.
        static juce::PluginDescription findType (const juce::String& format, const juce::String& fileOrIdentifier)
        {
            for (const auto& type : typeManager->getKnownPlugins().getTypes())
                if (type.pluginFormatName == format && type.fileOrIdentifier.endsWith (fileOrIdentifier))
                    return type;

            ADD_FAILURE() << "not in the known list: " << format << " " << fileOrIdentifier;
            return {};
        }

        /** A prepared container of a known type, as the processor manager creates it. */
        static std::shared_ptr<PluginContainer> create (const juce::PluginDescription& type)
        {
            juce::String error;
            auto instance = typeManager->createPluginInstance (type, sampleRate, blockSize, error);

            // The ASSERT macros cannot be used in a function that returns a value, so this records
            // the failure and returns null. Callers have to stop with ASSERT_NE before they touch
            // the container.
            if (instance == nullptr)
            {
                ADD_FAILURE() << type.name << ": " << error;
                return {};
            }

            auto container = std::make_shared<PluginContainer> (*dataModule, std::move (instance));
            container->prepareToPlay (sampleRate, blockSize);
            return container;
        }

        // Unlike create(), this leaves the container unprepared: the caller restores an element
        // and applies a layout first, then calls prepareToPlay() itself before processing.
        static std::shared_ptr<PluginContainer> createPlaceholder (const juce::PluginDescription& type)
        {
            auto container = std::make_shared<PluginContainer> (*dataModule, std::make_unique<DummyPlugin> (type));
            container->setMissingPluginFlag (1);
            return container;
        }

        static juce::PluginDescription testGainVst3()   { return findType ("VST3", "VelmoraTestGain.vst3"); }

        static inline std::unique_ptr<ScanTestHome> home;
        // Filled by each set-up and not emptied by the tear-down, so it also holds the results of
        // fixture classes that ran earlier in the same process.
        static inline std::vector<std::optional<int>> scanResults;
        static inline DataModule::Ptr dataModule;
        static inline std::unique_ptr<PluginTypeManager> typeManager;
    };

    // The absolute peak over all channels, so a negative signal counts as much as a positive one.
    float maxAbs (const juce::AudioBuffer<float>& buffer)
    {
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }

    //==============================================================================
    TEST_F (PluginHosting, ScannedTypesOfEveryFormatAreKnownAndInstalled)
    {
        for (auto& result : scanResults)
            EXPECT_EQ (result, formatScanned);

        const std::vector<std::pair<juce::String, juce::String>> installed { { "VST3", "VelmoraTestGain.vst3" },
                                                                              { "LV2", testUri + "VelmoraTestGain" },
                                                                              { "LV2", "urn:dragonfly:room" },
                                                                              { "VST", "DragonflyRoomReverb-vst.so" },
                                                                              { "VST", "3BandEQ-vst.so" } };

        // Covers each format at least once. The VST3 and LV2 entries are the interesting ones for
        // doesPluginStillExist(), since a plain test for an existing file would reject them.
        for (const auto& [format, id] : installed)
        {
            SCOPED_TRACE (id);
            const auto type = findType (format, id);
            EXPECT_TRUE (typeManager->doesPluginStillExist (type))
                << "VST3 bundles are folders and LV2 plug-ins URIs: neither is a missing file";
        }
    }

    // Debian's plug-ins and the in-tree ones, created from the known list, process audio, and a fresh
    // instance of the same type restored from the "Plugin" element ends with the same state.
    struct RealPluginCase
    {
        const char* format;
        // A juce::String rather than a char pointer, because one case builds its identifier from
        // testUri at run time.
        juce::String fileOrIdentifier;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
    // struct. Without it a failing case would be printed as raw bytes.
    void PrintTo (const RealPluginCase& c, std::ostream* os)    { *os << c.format << " " << c.fileOrIdentifier; }

    class RealPlugins  : public PluginHosting,
                         public ::testing::WithParamInterface<RealPluginCase> {};

    // Each RealPlugins test runs once per entry: three tests with six plug-ins make 18 runs.
    INSTANTIATE_TEST_SUITE_P (Installed, RealPlugins, ::testing::Values (
        RealPluginCase { "LV2", "urn:dragonfly:room" },
        RealPluginCase { "LV2", "http://distrho.sf.net/plugins/3BandEQ" },
        RealPluginCase { "VST", "DragonflyRoomReverb-vst.so" },
        RealPluginCase { "VST", "3BandEQ-vst.so" },
        RealPluginCase { "VST3", "VelmoraTestGain.vst3" },
        RealPluginCase { "LV2", testUri + "VelmoraTestGain" }));

    TEST_P (RealPlugins, ProcessAudioAndRestoreTheirStateFromTheElement)
    {
        const auto type = findType (GetParam().format, GetParam().fileOrIdentifier);
        auto container = create (type);
        ASSERT_NE (container, nullptr);

        EXPECT_EQ (container->getTypeId(), type.createIdentifierString());
        EXPECT_EQ (container->getName(), type.descriptiveName);

        // An impulse train through the plug-in: the output must carry signal and stay finite.
        float outputPeak = 0.0f;

        // One block of 0.5 is followed by three silent ones. The peak is gathered over all 40
        // blocks because output may come late: the in-tree gain, for example, delays by 100
        // samples.
        for (int block = 0; block < 40; ++block)
        {
            auto output = processConstant (*container, block % 4 == 0 ? 0.5f : 0.0f, blockSize);
            outputPeak = juce::jmax (outputPeak, maxAbs (output));

            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (ch, i)));
        }

        EXPECT_GT (outputPeak, 0.001f);
        EXPECT_TRUE (container->hasProcessedBlock.load());
        // The last non-zero input goes in with block 36, and blocks 37 to 39 are silent. The
        // in-tree gain has played out its 100 delayed samples in block 37, so the level has to
        // outlast its signal by two blocks.
        EXPECT_GT (container->getOutputLevel (0), 0.0f);

        // Move every parameter away from its default, then restore a fresh instance from the element.
        const auto& parameters = container->getHostedInstance()->getParameters();
        ASSERT_GT (parameters.size(), 0);

        // The new value is at least 0.25 away from the default: a default of 0.5 goes to 0.75, one
        // of 1.0 goes to 0.25. A restore that does nothing can therefore not pass by leaving the
        // defaults in place.
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.25f : 0.75f);

        container->setUid (424242);
        container->setName ("Stage left", false);
        container->setInputGain (0.5f, false);
        // Written after all changes, so the element carries the parameters as well as the
        // container's own uid, name and input gain.
        const auto element = writeElement (*container);

        // A second instance that starts from its defaults; whatever matches below can only have
        // come from the element.
        auto restored = create (type);
        ASSERT_NE (restored, nullptr);
        restoreElement (*restored, element);

        EXPECT_EQ (restored->getUid(), 424242u);
        EXPECT_EQ (restored->getName(), "Stage left");
        EXPECT_FLOAT_EQ (restored->getInputGain(), 0.5f);

        const auto& restoredParameters = restored->getHostedInstance()->getParameters();
        // Has to be an ASSERT, since the loop below indexes both lists with the same i.
        ASSERT_EQ (restoredParameters.size(), parameters.size());

        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_NEAR (restoredParameters[i]->getValue(), parameters[i]->getValue(), 1.0e-4f)
                << parameters[i]->getName (40);
    }

    // A plug-in that cannot be created on this machine comes back as a placeholder that passes audio
    // and writes back exactly the type, name and state it was read with.
    TEST_P (RealPlugins, APlaceholderWritesBackTheElementItWasReadWith)
    {
        const auto type = findType (GetParam().format, GetParam().fileOrIdentifier);
        auto real = create (type);
        ASSERT_NE (real, nullptr);

        // Moves the real plug-in's parameters to one common value before the save, so the stored
        // chunk is not simply the state of a new instance.
        for (auto* parameter : real->getHostedInstance()->getParameters())
            parameter->setValueNotifyingHost (0.3f);

        const auto saved = writeElement (*real);
        // Guards the chunk comparison further down: two empty chunks would be equal and prove
        // nothing.
        ASSERT_GT (getStoredChunk (saved).getSize(), 0u);

        auto placeholder = createPlaceholder (type);
        restoreElement (*placeholder, saved);
        // No audio and no layout change come between reading and writing, so any difference from
        // the saved element arises in the placeholder's own round trip.
        const auto written = writeElement (*placeholder);

        for (auto* property : { "pluginTypeId", "pluginTypeName", "pluginUid" })
            EXPECT_EQ (written[property], saved[property]) << property;

        EXPECT_EQ (getStoredChunk (written), getStoredChunk (saved));
        EXPECT_EQ (placeholder->getTypeId(), real->getTypeId());

        // The project loader applies the saved layout; the placeholder takes any.
        auto layout = placeholder->getBusesLayout();
        layout.inputBuses.set (0, juce::AudioChannelSet::stereo());
        layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
        placeholder->applyBusesLayout (layout);
        // Must follow applyBusesLayout(), so that the container is prepared for the stereo layout
        // it is about to process.
        placeholder->prepareToPlay (sampleRate, blockSize);
        const auto output = processConstant (*placeholder, 0.25f, blockSize);
        // Taken from the very first block: a placeholder gets no settling blocks here and must
        // already pass its input at unity gain.
        EXPECT_FLOAT_EQ (output.getSample (0, blockSize - 1), 0.25f);
    }

    // The snapshot panel's path on a real plug-in: take a snapshot, change the plug-in, recall it at
    // once and step by step, save it to a file and load that into another instance of the type.
    TEST_P (RealPlugins, SnapshotsComeBackAndTravelInFilesToAnotherInstance)
    {
        const auto type = findType (GetParam().format, GetParam().fileOrIdentifier);
        auto container = create (type);
        ASSERT_NE (container, nullptr);

        const auto& parameters = container->getHostedInstance()->getParameters();
        ASSERT_GT (parameters.size(), 0);

        // Reads from the hosted instance rather than from the container, so the comparison shows
        // what really reached the plug-in.
        auto valuesOf = [] (PluginContainer& plugin)
        {
            std::vector<float> values;
            for (auto* parameter : plugin.getHostedInstance()->getParameters())
                values.push_back (parameter->getValue());
            return values;
        };

        // ASSERT_EQ needs a function returning void and leaves only this lambda. A size mismatch
        // skips the element loop, but the calling test goes on.
        auto expectValues = [] (const std::vector<float>& actual, const std::vector<float>& expected)
        {
            ASSERT_EQ (actual.size(), expected.size());
            for (size_t i = 0; i < actual.size(); ++i)
                EXPECT_NEAR (actual[i], expected[i], 1.0e-4f) << "parameter " << i;
        };

        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.25f : 0.75f);

        auto& list = container->getSnapshotList();
        juce::String name ("Stage");
        list.addNewSnapshot (name);
        // The reference for all later comparisons. Values and state are read right after the
        // snapshot, before anything else moves the parameters.
        const auto taken = valuesOf (*container);
        juce::MemoryBlock takenState;
        container->getStateInformation (takenState);

        // Shifts each value by at least 0.4 and across the middle: 0.75 goes to 0.1, 0.25 goes to
        // 0.9. Parameters with two positions are thus asked to switch too.
        auto moveAway = [&parameters]
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.1f : 0.9f);
        };

        moveAway();
        list.recallSnapshot (0);
        expectValues (valuesOf (*container), taken);
        EXPECT_EQ (list.getActiveSnapshot(), list.getSnapshots()[0]);

        // A fade of ten steps from the changed values.
        moveAway();
        auto* snapshot = list.getSnapshots()[0];
        juce::Array<float> steps;
        // Signed tenth of the remaining distance, in the plug-in's parameter order. A value stored
        // as 0.75 and moved to 0.1 gets +0.065 per step; one stored as 0.25 and moved to 0.9 gets
        // -0.065.
        for (int i = 0; i < parameters.size(); ++i)
            steps.add ((snapshot->getParameterValue (i) - parameters[i]->getValue()) / 10.0f);

        // One call more than the ten steps need. The extra one must leave a parameter on its
        // target: simply adding again would carry 0.75 on to 0.815 and fail the comparison below.
        for (int step = 0; step < 11; ++step)
            snapshot->applyParameterValues (*container, steps);

        expectValues (valuesOf (*container), taken);

        // The file is deleted when this object goes out of scope, so it has to live until the
        // other instance has loaded it.
        const juce::TemporaryFile file (".snp2");
        // Writing to a file is reached through the concrete list type, hence the cast. As a
        // reference cast it throws std::bad_cast if the container holds another kind of list.
        ASSERT_TRUE (dynamic_cast<PluginSnapshotList&> (list).writeSnapshotToFile (0, file.getFile()).wasOk());

        auto other = create (type);
        ASSERT_NE (other, nullptr);
        auto& otherList = other->getSnapshotList();
        otherList.loadSnapshotFromFile (file.getFile());
        ASSERT_EQ (otherList.getSnapshots().size(), 1);
        // The id travels in the file, so the loaded snapshot counts as the same one and not as a
        // new one.
        EXPECT_EQ (otherList.getSnapshots()[0]->uId, snapshot->uId);

        otherList.recallSnapshot (0);
        expectValues (valuesOf (*other), taken);

        juce::MemoryBlock otherState;
        other->getStateInformation (otherState);
        // Compares size and bytes, which is stricter than the parameter check above: recalling
        // must rebuild the complete state, not just values within a tolerance.
        EXPECT_EQ (otherState, takenState);
    }

    TEST_F (PluginHosting, AnAudioUnitTypeIsNotInstalledAndFailsToCreate)
    {
        auto type = testGainVst3();
        // Only the format name changes; the file path still points to the installed VST3 bundle.
        // Both refusals below must therefore come from the format and not from a missing file.
        type.pluginFormatName = "AudioUnit";

        EXPECT_FALSE (typeManager->doesPluginStillExist (type));

        juce::String error;
        EXPECT_EQ (typeManager->createPluginInstance (type, sampleRate, blockSize, error), nullptr);
        EXPECT_EQ (error, "No compatible plug-in format exists for this plug-in");
    }

    //==============================================================================
    // The in-tree gain: out = in delayed by 100 samples times "gain", negated while "invert" is on.
    // With gain 2 and invert on, a constant 0.5 gives -1 through the plug-in and 0.5 around it.
    struct StatePathCase
    {
        const char* name;
        // Runs after gain and invert are set on the plug-in and before the first block, so the
        // settling blocks cover any fade it starts.
        std::function<void (PluginContainer&)> setUp;
        float expectedOutput;
    };

    void PrintTo (const StatePathCase& c, std::ostream* os)     { *os << c.name; }

    class StatePaths  : public PluginHosting,
                        public ::testing::WithParamInterface<StatePathCase> {};

    // Input is a constant 0.5. Through the plug-in that is 0.5 * 2 * -1 = -1, and the container's
    // gains multiply it: an input gain of 0.5 gives -0.5, an output gain of 0.25 gives -0.25.
    // Disabled and bypassed pass the dry 0.5, while suspended gives silence instead of the dry
    // signal.
    INSTANTIATE_TEST_SUITE_P (GainPlugin, StatePaths, ::testing::Values (
        StatePathCase { "Enabled", [] (PluginContainer&) {}, -1.0f },
        StatePathCase { "Disabled", [] (PluginContainer& c) { c.setProcessingEnabled (false, false); }, 0.5f },
        StatePathCase { "Bypassed", [] (PluginContainer& c) { c.setBypassed (true, false); }, 0.5f },
        StatePathCase { "DisabledWithGains", [] (PluginContainer& c) { c.setProcessingEnabled (false, false);
                                                                       // Both container gains still apply around a disabled
                                                                       // plug-in: 0.5 * 0.5 * 3 = 0.75.
                                                                       c.setInputGain (0.5f, false);
                                                                       c.setOutputGain (3.0f, false); }, 0.75f },
        StatePathCase { "Suspended", [] (PluginContainer& c) { c.setProcessingSuspended (true); }, 0.0f },
        StatePathCase { "InputGain", [] (PluginContainer& c) { c.setInputGain (0.5f, false); }, -0.5f },
        StatePathCase { "OutputGain", [] (PluginContainer& c) { c.setOutputGain (0.25f, false); }, -0.25f },
        StatePathCase { "Muted", [] (PluginContainer& c) { c.setAudioMuted (true, false); }, 0.0f },
        StatePathCase { "MutedWhileDisabled", [] (PluginContainer& c) { c.setProcessingEnabled (false, false);
                                                                        c.setAudioMuted (true, false); }, 0.0f },
        StatePathCase { "FixGainBug", [] (PluginContainer& c) { c.fixGainBug = true;
                                                                // With the flag set, the input gain counts twice on
                                                                // the way through the plug-in: 0.5 * 0.5 * 0.5 * 2 *
                                                                // -1 = -0.25, against -0.5 in the InputGain case.
                                                                c.setInputGain (0.5f, false); }, -0.25f },
        StatePathCase { "FixGainBugBypassed", [] (PluginContainer& c) { c.fixGainBug = true;
                                                                        // Around the plug-in the gain counts once even with
                                                                        // the flag set: 0.5 * 0.5 = 0.25.
                                                                        c.setInputGain (0.5f, false);
                                                                        c.setBypassed (true, false); }, 0.25f },
        StatePathCase { "ResumedAfterSuspension", [] (PluginContainer& c) { c.setProcessingSuspended (true);
                                                                            c.setProcessingSuspended (false); }, -1.0f }));

    TEST_P (StatePaths, SettleOnTheExactlyKnownOutput)
    {
        auto container = create (testGainVst3());
        ASSERT_NE (container, nullptr);
        auto& parameters = container->getHostedInstance()->getParameters();
        parameters[0]->setValue (1.0f);   // gain 2
        parameters[1]->setValue (1.0f);   // invert

        GetParam().setUp (*container);

        juce::AudioBuffer<float> output;

        // Each pass overwrites the buffer, so only the last block is checked, when fades and
        // latency are over and all samples must be equal.
        for (int block = 0; block < blocksToSettle; ++block)
            output = processConstant (*container, 0.5f, blockSize);

        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (output.getSample (ch, i), GetParam().expectedOutput, 1.0e-6f) << "channel " << ch << ", sample " << i;
    }

    TEST_F (PluginHosting, DisablingARunningPluginCrossfadesItsOutputIntoTheDryInput)
    {
        auto container = create (testGainVst3());
        ASSERT_NE (container, nullptr);
        container->getHostedInstance()->getParameters()[1]->setValue (1.0f);   // invert: -0.5 through the plug-in

        // Fills the plug-in's 100 samples of delay and ends any starting fade, so the wet side is
        // a steady -0.5 when the crossfade begins.
        for (int block = 0; block < blocksToSettle; ++block)
            processConstant (*container, 0.5f, blockSize);

        container->setProcessingEnabled (false, false);
        ASSERT_TRUE (container->getStateFade().isRunning());
        ASSERT_EQ (container->getStateFade().getNumBlocks(), 8);

        // First of 8 blocks: the plug-in's -0.5 ramps from 1 to (7/8)^2, the dry 0.5 from 0 to 1/8.
        const auto output = processConstant (*container, 0.5f, blockSize);

        // Both ramps are linear within the block. At sample 64, t is 0.5, wet is 0.8828 and dry is
        // 0.0625, so the output is -0.4414 + 0.03125 = -0.4102.
        for (int i = 0; i < blockSize; i += 16)
        {
            const auto t = (float) i / blockSize;
            const auto wet = 1.0f + t * (0.765625f - 1.0f);
            const auto dry = t * 0.125f;
            EXPECT_NEAR (output.getSample (0, i), -0.5f * wet + 0.5f * dry, 1.0e-5f) << "sample " << i;
        }

        // Starts at 1 because the first fade block has been processed above; these seven finish
        // the eight.
        for (int block = 1; block < 8; ++block)
            processConstant (*container, 0.5f, blockSize);

        EXPECT_FALSE (container->getStateFade().isRunning());
        EXPECT_FLOAT_EQ (processConstant (*container, 0.5f, blockSize).getSample (1, 0), 0.5f);
    }

    TEST_F (PluginHosting, MuteSilencesTheOutputWhileTheMetersStillShowTheSignal)
    {
        auto container = create (testGainVst3());
        ASSERT_NE (container, nullptr);
        container->setAudioMuted (true, false);

        for (int block = 0; block < blocksToSettle; ++block)
            processConstant (*container, 0.5f, blockSize);

        // Exactly zero, not merely quiet: once its fade is over, the mute must leave nothing
        // behind.
        EXPECT_EQ (maxAbs (processConstant (*container, 0.5f, blockSize)), 0.0f);
        // 0.5 is what the plug-in delivers at its default gain, so the level has to be taken ahead
        // of the mute.
        EXPECT_NEAR (container->getOutputLevel (0), 0.5f, 0.01f);
    }

    TEST_F (PluginHosting, TakesOverTheLatencyAndExposesTheParameters)
    {
        auto container = create (testGainVst3());
        ASSERT_NE (container, nullptr);

        EXPECT_EQ (container->getLatencySamples(), 100);
        // 100 samples at 48 kHz last 2.08 ms, shown with one decimal.
        EXPECT_EQ (container->getInfoText(), "Velmora Test Gain by Velmora Te. (VST3)  Latency: 2.1ms");

        const auto numPluginParameters = container->getHostedInstance()->getParameters().size();
        EXPECT_EQ (container->getControllableParameters().size(), numPluginParameters);
        EXPECT_EQ (container->getParameterShortName (0), "Gain");

        ControllerTransformOptions options;
        // Options left at their defaults must hand the controller value on unchanged, which the
        // next line reads back.
        EXPECT_TRUE (container->setParameterFromController (0, options, nullptr, 0.25f));
        EXPECT_FLOAT_EQ (container->getParameterValue (0), 0.25f);
        // The plug-in can only be asked for the text of its current value, so this comparison
        // relies on the parameter having just been set to 0.25.
        EXPECT_EQ (container->getParameterText (0, 0.25f), container->getHostedInstance()->getParameters()[0]->getCurrentValueAsText());
    }

    TEST_F (PluginHosting, MidiThruReplacesThePluginsMidiOutputByTheFilteredInput)
    {
        auto container = create (findType ("VST3", "VelmoraTestNoteLevel.vst3"));
        ASSERT_NE (container, nullptr);
        container->getMidiProperties().setMidiThru (true);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 10);
        // The buffer goes in as input and comes back holding the MIDI output, which is why it is
        // examined after the call. The audio input is silent, so any signal comes from the note.
        const auto output = processConstant (*container, 0.0f, blockSize, midi);

        EXPECT_FLOAT_EQ (output.getSample (0, blockSize - 1), 1.0f) << "the instrument plays the note";
        // An ASSERT, because begin() may only be dereferenced when there is an event. Exactly one
        // means the input note stands alone, with nothing from the plug-in beside it.
        ASSERT_EQ (midi.getNumEvents(), 1);
        const auto event = *midi.begin();
        EXPECT_TRUE (event.getMessage().isNoteOn());
        EXPECT_EQ (event.samplePosition, 10);
    }

    //==============================================================================
    TEST_F (PluginHosting, AMonoPluginKeepsItsLayoutWhenAStereoOneIsAsked)
    {
        auto container = create (findType ("VST3", "VelmoraTestMono.vst3"));
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (container->mainInputChannels.load(), 1);
        EXPECT_EQ (container->mainOutputChannels.load(), 1);

        auto layout = container->getBusesLayout();
        layout.inputBuses.set (0, juce::AudioChannelSet::stereo());
        layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
        // The layout is passed by reference and rewritten to what the plug-in accepted. That is
        // why the caller's own copy is checked for mono below.
        container->applyBusesLayout (layout);

        EXPECT_EQ (layout.getMainInputChannelSet(), juce::AudioChannelSet::mono());
        EXPECT_EQ (container->getTotalNumOutputChannels(), 1);
    }

    TEST_F (PluginHosting, AStereoPluginFollowsAMonoLayoutAndWritesIt)
    {
        auto container = create (testGainVst3());
        ASSERT_NE (container, nullptr);

        // As the chain and the project loader do: a VST3 plug-in changes its layout only while inactive.
        container->setProcessingSuspended (true);
        auto layout = container->getBusesLayout();
        layout.inputBuses.set (0, juce::AudioChannelSet::mono());
        layout.outputBuses.set (0, juce::AudioChannelSet::mono());
        container->applyBusesLayout (layout);
        // Processing resumes only once the new layout is in place; the checks below then read it
        // from the instance, the container and the written element.
        container->setProcessingSuspended (false);

        EXPECT_EQ (container->getHostedInstance()->getTotalNumInputChannels(), 1);
        EXPECT_EQ (container->mainOutputChannels.load(), 1);

        const auto buses = writeElement (*container).getChildWithName (ProjectIDs::bussesLayout);
        const auto input = buses.getChildWithName (ProjectIDs::inputBusses).getChild (0);
        EXPECT_EQ ((int) input[ProjectIDs::channelCount], 1);
        EXPECT_EQ ((int) input["index"], 0);
        // JUCE describes a mono set by its single centre speaker, hence "C".
        EXPECT_EQ (input[ProjectIDs::busLayoutName].toString(), "C");
    }
}

namespace
{
    // The gain plug-in takes mono or stereo, always as many inputs as outputs. Asked for other widths
    // while it plays (a project read without its layout is widened; the bus window changes a bus), it
    // keeps a layout it accepts, the container holds that same layout, and blocks run on it.
    TEST_F (PluginHosting, AWidthThePluginRefusesLeavesBothOnTheLayoutThePluginAccepted)
    {
        auto container = create (testGainVst3());
        ASSERT_NE (container, nullptr);
        // A plain pointer into the container, which owns the instance and stays alive for the
        // whole test.
        auto* instance = container->getHostedInstance();

        for (const auto isInput : { true, false })
            EXPECT_EQ (container->getWidestSupportedChannels (0, isInput, VmProcessorBase::maxBusChannels), 2)
                << (isInput ? "input" : "output") << ": the widest the plug-in itself takes";

        // The request (width and side of bus 0) and the channel counts both sides must have
        // afterwards.
        struct Ask { int channels; bool isInput; int inputs, outputs; };
        // The rows run one after another on the same container, so each starts from the layout the
        // previous one left. The last row, for example, has to switch the input bus on again after
        // the row with 0 channels.
        const Ask asks[] =
        {
            { 64, false, 2, 2 },   // what an old project's widening asked of the output
            { 64, true,  2, 2 },
            { 1,  true,  1, 1 },   // the plug-in follows on its other side
            { 3,  false, 2, 2 },   // cut to the widest it supports
            { 1,  false, 1, 1 },
            { 0,  true,  0, 1 },   // the input bus switched off
            { 8,  true,  2, 2 },
        };

        for (const auto& ask : asks)
        {
            const auto what = juce::String (ask.channels) + (ask.isInput ? " in" : " out");
            container->setBusChannelCountByIndex (ask.channels, 0, ask.isInput);

            // The central rule of this test: container and plug-in must agree on the whole layout,
            // since the container's buffers would otherwise not fit what the plug-in expects.
            EXPECT_EQ (container->getBusesLayout(), instance->getBusesLayout()) << what;
            EXPECT_EQ (instance->getMainBusNumInputChannels(), ask.inputs) << what;
            EXPECT_EQ (instance->getMainBusNumOutputChannels(), ask.outputs) << what;
            EXPECT_EQ (container->mainInputChannels.load(), ask.inputs) << what;
            EXPECT_EQ (container->mainOutputChannels.load(), ask.outputs) << what;

            // Released, the plug-in is asked itself whether it holds that layout.
            container->setProcessingSuspended (true);
            EXPECT_TRUE (instance->checkBusesLayoutSupported (instance->getBusesLayout())) << what;
            // Must come before the blocks below, as a suspended container puts out silence.
            container->setProcessingSuspended (false);

            juce::AudioBuffer<float> output;

            for (int block = 0; block < blocksToSettle; ++block)
                output = processConstant (*container, 0.5f, blockSize);

            // Input and output share one buffer, so it is as wide as the wider side: 0 in and 1
            // out still gives one channel.
            ASSERT_EQ (output.getNumChannels(), juce::jmax (ask.inputs, ask.outputs)) << what;

            // Gain and invert are at their defaults here, so 0.5 passes unchanged. With the input
            // bus off there is nothing to amplify, and the output must be silent.
            for (int ch = 0; ch < ask.outputs; ++ch)
                EXPECT_FLOAT_EQ (output.getSample (ch, blockSize - 1), ask.inputs > 0 ? 0.5f : 0.0f) << what << ", channel " << ch;
        }
    }
}
