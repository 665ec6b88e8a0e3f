#include <gtest/gtest.h>

#include "ThreadAllocationCounter.h"

#include "processors/ChainRig.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/PluginTypeManager.h"
#include "scanner/ScanTestHome.h"
#include "app/DataModule.h"

using processortest::ChainRig;
using processortest::expectConstant;

namespace
{
    const juce::String realPluginChainTestUri ("http://velmora.invalid/test-plugins/");
    const juce::String gainName ("VelmoraTestGain"), monoName ("VelmoraTestMono");

    /**
        The in-tree test plug-ins installed in a private HOME (VST3 and LV2), and a data module built
        afterwards, whose LV2 format finds them there. The gain passes stereo or mono through unchanged
        (100 samples late); the mono plug-in halves its one channel.
    */
    class RealPluginChains  : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            home = std::make_unique<ScanTestHome>();

            for (auto* name : { "VelmoraTestGain", "VelmoraTestMono" })
                for (auto* format : { "VST3", "LV2" })
                    home->installTestPlugin (name, format);

            dataModule = new DataModule();
        }

        static void TearDownTestSuite()
        {
            dataModule = nullptr;
            home.reset();
        }

        static juce::PluginDescription typeOf (const juce::String& name, const juce::String& format)
        {
            const auto id = format == "LV2" ? realPluginChainTestUri + name
                                            : home->getFolder().getChildFile (".vst3").getChildFile (name + ".vst3").getFullPathName();
            auto& types = dataModule->getPluginTypeManager();

            for (auto* f : types.getFormatManager().getFormats())
            {
                juce::OwnedArray<juce::PluginDescription> found;

                if (f->getName() == format)
                    types.getKnownPlugins().scanAndAddFile (id, true, found, *f);

                if (! found.isEmpty())
                    return *found.getFirst();
            }

            ADD_FAILURE() << "cannot find " << format << " " << name;
            return {};
        }

        /** A plug-in of the type made by the processor manager and appended to the rig's chain. */
        static std::shared_ptr<PluginContainer> append (ChainRig& rig, const juce::String& name, const juce::String& format)
        {
            auto plugin = dataModule->getProcessorManager().createPlugin (typeOf (name, format), 0, rig.chain.get(), false);

            if (plugin != nullptr)
                rig.chain->addProcessor (plugin, -1);

            return plugin;
        }

        static inline std::unique_ptr<ScanTestHome> home;
        static inline DataModule::Ptr dataModule;
    };

    //==============================================================================
    // The chain's mono handling with real plug-ins of both formats: a mono plug-in's output feeds both
    // channels of a wider plug-in after it, or of a mono-input, stereo-output chain when it is last.
    // Otherwise the channels a plug-in lacks pass it as they came, whatever its format's host does with
    // channels beyond a plug-in's own (the VST3 host clears them).
    struct MonoCase
    {
        const char* what;
        int chainInputs;
        std::vector<juce::String> plugins;
        float left, right;
    };

    class MonoHandling  : public RealPluginChains,
                          public ::testing::WithParamInterface<const char*> {};

    INSTANTIATE_TEST_SUITE_P (Formats, MonoHandling, ::testing::Values ("VST3", "LV2"));

    TEST_P (MonoHandling, FollowsTheChainsRulesWithRealPlugins)
    {
        const MonoCase cases[] =
        {
            { "mono then stereo",                     2, { monoName, gainName }, 0.25f, 0.25f },
            { "mono last in a mono-to-stereo chain",  1, { monoName },           0.25f, 0.25f },
            { "mono alone in a stereo chain",         2, { monoName },           0.25f, 0.3f },
            { "stereo then mono",                     2, { gainName, monoName }, 0.25f, 0.3f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ChainRig rig (*dataModule, c.chainInputs, 2);

            for (const auto& name : c.plugins)
            {
                auto plugin = append (rig, name, GetParam());
                ASSERT_NE (plugin, nullptr);
                ASSERT_EQ (plugin->mainOutputChannels.load(), name == monoName ? 1 : 2);
            }

            // Past the gain's latency the output is constant.
            expectConstant (rig.run (0.5f, 0.3f, 4), c.left, c.right, c.what);
        }
    }

    //==============================================================================
    // Nothing on the processing path allocates: a free plug-in, a mono plug-in handed a chain's stereo
    // work buffer, and the chain itself, through the enable and bypass fades of each and their mutes,
    // with MIDI (system exclusive included) queued for each as a MIDI send cue queues it.
    // The plug-ins are the LV2 ones: the VST3 ones allocate in every block inside their own plug-in
    // client (the framework's channel mapping of the plug-in side), which no host can prevent.
    TEST_F (RealPluginChains, ProcessingAllocatesNothingFadesIncluded)
    {
        static void* volatile allocated = nullptr;
        EXPECT_EQ (ThreadAllocationCounter::countAllocations ([] { allocated = std::malloc (64); std::free (allocated); }), 1)
            << "the counter counts";

        constexpr int blockSize = 256;
        constexpr int blocksPerChange = 6;   // the 1024-sample fades take 4 blocks

        juce::String error;
        auto instance = dataModule->getPluginTypeManager().createPluginInstance (typeOf (monoName, "LV2"),
                                                                               ChainRig::sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        auto free = std::make_shared<PluginContainer> (*dataModule, std::move (instance));
        free->prepareToPlay (ChainRig::sampleRate, blockSize);

        ChainRig rig (*dataModule, 2, 2, blockSize);
        auto inChain = append (rig, monoName, "LV2");
        ASSERT_NE (append (rig, gainName, "LV2"), nullptr);
        ASSERT_NE (inChain, nullptr);

        juce::AudioBuffer<float> freeBuffer (1, blockSize), chainBuffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        auto processFree = [&]
        {
            freeBuffer.clear();
            freeBuffer.setSample (0, 0, 0.5f);
            midi.clear();
            free->processBlock (freeBuffer, midi);
        };

        auto processChain = [&]
        {
            chainBuffer.clear();
            chainBuffer.setSample (0, 0, 0.5f);
            chainBuffer.setSample (1, 0, 0.3f);
            midi.clear();
            rig.chain->processBlock (chainBuffer, midi);
        };

        struct Target
        {
            const char* what;
            VmProcessorBase& processor;
            std::function<void()> processBlock;
        };

        const Target targets[] =
        {
            { "a free plug-in",     *free,      processFree },
            { "a plug-in in a chain", *inChain, processChain },
            { "the chain",          *rig.chain, processChain },
        };

        const juce::uint8 sysExBody[] = { 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        const auto longSysEx = juce::MidiMessage::createSysExMessage (sysExBody, (int) sizeof (sysExBody));
        ASSERT_EQ (longSysEx.getRawDataSize(), 12);

        const std::vector<std::function<void (VmProcessorBase&)>> changes =
        {
            [] (VmProcessorBase& p) { p.setProcessingEnabled (false, false); },
            [] (VmProcessorBase& p) { p.setProcessingEnabled (true, false); },
            [] (VmProcessorBase& p) { p.setBypassed (true, false); },
            [] (VmProcessorBase& p) { p.setBypassed (false, false); },
            [] (VmProcessorBase& p) { p.setAudioMuted (true, false); },
            [] (VmProcessorBase& p) { p.setAudioMuted (false, false); },
        };

        for (const auto& target : targets)
        {
            // What the plug-ins set up on their first blocks is theirs; no fade runs meanwhile.
            ThreadAllocationCounter::countAllocations ([&] { target.processBlock(); target.processBlock(); });

            auto allocations = 0;
            auto& queued = target.processor.getAuxMidiFifo();

            for (const auto& change : changes)
            {
                change (target.processor);
                ASSERT_TRUE (target.processor.getStateFade().isRunning() || target.processor.getMuteFade().isRunning())
                    << target.what;

                // What a MIDI send cue queues for the target: a short message and one longer than a
                // queue slot, whose bytes the block must take without a copy of its own.
                ASSERT_TRUE (queued.push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
                ASSERT_TRUE (queued.push (longSysEx));

                allocations += ThreadAllocationCounter::countAllocations ([&]
                {
                    for (int i = 0; i < blocksPerChange; ++i)
                        target.processBlock();
                });

                EXPECT_EQ (queued.getNumWaiting(), 0) << target.what << ": the block drains the queue";
            }

            EXPECT_EQ (allocations, 0) << target.what;
        }
    }
}
