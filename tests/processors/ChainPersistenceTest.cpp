#include <gtest/gtest.h>

#include "ChainRig.h"
#include "TestPluginTypes.h"

#include "app/ProjectIDs.h"
#include "app/ProjectLoadLogger.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"

namespace processortest
{
    class ChainPersistenceTest  : public ProcessorFixture
    {
    protected:
        ChainManager& chains()                      { return getDataModule().getProcessorManager().getChainManager(); }
        ProcessorManager& manager()                 { return getDataModule().getProcessorManager(); }
        AudioEngine::Router& router()               { return getDataModule().getAudioCore().getRouter(); }

        void TearDown() override
        {
            chains().removeAllChains();
        }

        static juce::PluginDescription missingType()
        {
            juce::PluginDescription type;
            type.pluginFormatName = "VST3";
            type.name = type.descriptiveName = "Gone";
            type.fileOrIdentifier = "/nowhere/Gone.vst3";
            return type;
        }

        /** A stereo chain of a gain plug-in (output gain 0.5), a missing one and another gain plug-in. */
        std::shared_ptr<ProcessorChain> makeMixedChain (const juce::String& name)
        {
            auto gain = addKnownTestPlugin (getDataModule(), "VelmoraTestGain");

            if (gain == nullptr)
            {
                ADD_FAILURE() << "The in-tree test plug-ins are not built in " << getTestPluginsFolder().getFullPathName();
                return {};
            }

            auto chain = chains().addChain (name, false, {}, false, nullptr);

            ProcessorChain::ChainSettings settings;
            settings.name = name;
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
            settings.delayMode = ProcessorChain::delayManual;
            settings.manualDelayMs = 2.0f;
            chain->applyChainSettings (settings, false, false);

            for (const auto& type : { *gain, missingType(), *gain })
                chain->addProcessor (manager().createPlugin (type, 0, chain.get(), true), -1);

            chain->getProcessors().getFirst()->setOutputGain (0.5f, false);
            return chain;
        }

        static std::vector<juce::uint32> idsOf (const ProcessorChain& chain)    { return ChainRig::idsOf (chain); }
    };

    // A project's "Chains" section read back: the same chain and plug-in ids, order, view position,
    // settings and placeholders; a missing plug-in is listed by the logger with its chain's name.
    TEST_F (ChainPersistenceTest, ChainsSectionRoundTripKeepsIdsWithPresentAndMissingPlugins)
    {
        auto first = chains().addChain ("First", false, {}, false, nullptr);
        auto chain = makeMixedChain ("Bass");
        ASSERT_NE (chain, nullptr);

        juce::ValueTree section (ProjectIDs::chains);

        for (const auto& each : chains().getChains())
        {
            juce::ValueTree element (ProjectIDs::chain);
            static_cast<ProcessorChain&> (*each).writeToValueTree (element);
            section.appendChild (element, nullptr);
        }

        const auto chainId = chain->getUid();
        const auto pluginIds = idsOf (*chain);
        chains().removeAllChains();
        chain.reset();
        first.reset();
        ASSERT_TRUE (manager().getPlugins().isEmpty());

        ProjectLoadLogger logger;

        for (const auto& element : section)
            chains().addChain ("tmp", true, element, true, &logger);

        ASSERT_EQ (chains().getChains().size(), 2);
        auto restored = chains().getChainById (chainId);
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->getName(), "Bass");
        EXPECT_EQ (restored->getViewOrder(), 1);
        EXPECT_EQ (idsOf (*restored), pluginIds);
        EXPECT_NE (router().getNodeForId ((int) chainId), nullptr);
        EXPECT_EQ (restored->getMainBusNumInputChannels(), 2);
        EXPECT_EQ (restored->getDelayMode(), ProcessorChain::delayOff) << "mode and group come with the project's last state";
        EXPECT_FLOAT_EQ (restored->getManualDelayMs(), 2.0f);

        const auto& plugins = restored->getProcessors();
        EXPECT_EQ (plugins[0]->getMissingPluginFlag(), 0);
        EXPECT_EQ (plugins[1]->getMissingPluginFlag(), 1);
        EXPECT_EQ (plugins[2]->getMissingPluginFlag(), 0);
        EXPECT_FLOAT_EQ (plugins[0]->getOutputGain(), 0.5f);
        EXPECT_EQ (plugins[0]->getLatencySamples(), 100);

        const auto missing = logger.getMissingPlugins();
        ASSERT_EQ (missing.size(), 1);
        EXPECT_EQ (missing[0].chainName, "Bass");
        EXPECT_EQ (missing[0].pluginUid, pluginIds[1]);

        // A second element with a stored id that a chain already has is skipped.
        EXPECT_EQ (chains().addChain ("tmp", true, section.getChild (1), true, nullptr), nullptr);
        EXPECT_EQ (chains().getChains().size(), 2);
    }

    // The restored chain plays: two gain plug-ins of 100 samples latency delay an impulse by 200.
    TEST_F (ChainPersistenceTest, RestoredChainProcessesThroughItsRealPlugins)
    {
        auto chain = makeMixedChain ("Live");
        ASSERT_NE (chain, nullptr);

        juce::ValueTree element (ProjectIDs::chain);
        chain->writeToValueTree (element);
        chains().removeAllChains();

        auto restored = chains().addChain ("tmp", true, element, true, nullptr);
        restored->prepareToPlay (48000.0, 512);

        // The first block ramps the restored gains in from unity; the impulse goes through the second.
        ChainRig::processImpulse (*restored, 2, 512, 0);
        const auto block = ChainRig::processImpulse (*restored, 2, 512, 0);

        EXPECT_FLOAT_EQ (block.getSample (0, 200), 0.5f);
        EXPECT_FLOAT_EQ (block.getMagnitude (0, 0, 200), 0.0f);
        EXPECT_EQ (restored->getLatencySamples(), 200);
    }

    // Duplicating a chain: named with "Copy", new ids for the chain and its plug-ins, placed last.
    TEST_F (ChainPersistenceTest, DuplicatedChainGetsNewIdsAndTheSameContent)
    {
        auto chain = makeMixedChain ("Bass");
        ASSERT_NE (chain, nullptr);
        chains().addChain ("Other", false, {}, false, nullptr);

        auto copy = chains().duplicateChain (*chain);
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getName(), "BassCopy");
        EXPECT_NE (copy->getUid(), chain->getUid());
        EXPECT_EQ (copy->getViewOrder(), 2);
        ASSERT_EQ (copy->getNumProcessors(), 3);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NE (copy->getProcessors()[i]->getUid(), chain->getProcessors()[i]->getUid());
            EXPECT_EQ (copy->getProcessors()[i]->getTypeId(), chain->getProcessors()[i]->getTypeId());
            EXPECT_EQ (copy->getProcessors()[i]->getParentChain(), copy.get());
        }

        EXPECT_FLOAT_EQ (copy->getProcessors()[0]->getOutputGain(), 0.5f);
        EXPECT_EQ (manager().getPlugins().size(), 6);
    }

    // A chain file replaces a chain's plug-ins and settings but not its id, name or view position; a
    // file without plug-ins empties it; a file that is not XML changes nothing.
    TEST_F (ChainPersistenceTest, ChainFilesLoadIntoAnExistingChain)
    {
        auto source = makeMixedChain ("Source");
        ASSERT_NE (source, nullptr);
        auto target = chains().addChain ("Target", false, {}, false, nullptr);
        target->addProcessor (ChainRig::makePlugin (getDataModule(), {}), -1);

        const juce::TemporaryFile file (".chain");
        ASSERT_TRUE (ChainManager::saveChainToFile (*source, file.getFile()));
        const auto text = file.getFile().loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
        EXPECT_TRUE (text.contains ("<VelmoraChain ChainViewOrder=\"0\">\r\n  <ChainSettings"));

        const auto targetId = target->getUid();
        ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile()));
        EXPECT_EQ (target->getUid(), targetId);
        EXPECT_EQ (target->getName(), "Target");
        EXPECT_EQ (target->getViewOrder(), 1);
        ASSERT_EQ (target->getNumProcessors(), 3);
        EXPECT_NE (target->getProcessors()[0]->getUid(), source->getProcessors()[0]->getUid());
        EXPECT_FLOAT_EQ (target->getManualDelayMs(), 2.0f);

        const juce::TemporaryFile project (".xml");
        project.getFile().replaceWithText ("<VelmoraProjectFile/>");
        ASSERT_TRUE (ChainManager::loadChainFromFile (*target, project.getFile()));
        EXPECT_EQ (target->getNumProcessors(), 0);

        target->addProcessor (ChainRig::makePlugin (getDataModule(), {}), -1);
        project.getFile().replaceWithText ("not xml at all");
        EXPECT_FALSE (ChainManager::loadChainFromFile (*target, project.getFile()));
        EXPECT_EQ (target->getNumProcessors(), 1);
    }

    //==============================================================================
    TEST_F (ChainPersistenceTest, ViewOrderClosesGapsAndNextChainWraps)
    {
        auto a = chains().addChain ("A", false, {}, false, nullptr);
        EXPECT_EQ (chains().getNextChainId (a->getUid()), a->getUid());

        auto b = chains().addChain ("B", false, {}, false, nullptr);
        auto c = chains().addChain ("C", false, {}, false, nullptr);

        EXPECT_EQ (chains().getNextChainId (a->getUid()), b->getUid());
        EXPECT_EQ (chains().getNextChainId (c->getUid()), a->getUid());
        EXPECT_EQ (chains().getNextChainId (4242), 0u);

        const auto numProcessors = manager().getProcessors().size();
        chains().removeChain (b);
        EXPECT_EQ (c->getViewOrder(), 1);
        EXPECT_EQ (chains().getNextChainId (a->getUid()), c->getUid());
        EXPECT_EQ (manager().getProcessors().size(), numProcessors - 1);
        EXPECT_EQ (router().getNodeForId ((int) b->getUid()), nullptr);
    }

    // New chains from the settings dialog: numbered names and patches one after the other.
    TEST_F (ChainPersistenceTest, NewChainsAreNamedAndPatchedOneAfterTheOther)
    {
        router().setHardwareChannelCounts (8, 8);

        struct Case { int count, firstInput, inputs, outputs; juce::StringArray names; int connectionsPerChain; };

        const Case cases[] =
        {
            { 3, 0, 2, 2, { "Keys 1", "Keys 2", "Keys 3" }, 2 },
            { 2, -1, 2, 2, { "Keys 1", "Keys 2" }, 0 },
            { 1, 0, 1, 2, { "Keys" }, 1 },
        };

        for (const auto& c : cases)
        {
            ProcessorChain::ChainSettings settings;
            settings.name = "Keys";
            settings.numChains = c.count;
            settings.inputNodeId = AudioEngine::Router::hardwareInputNodeId;
            settings.firstInputChannel = c.firstInput;
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outputs));

            chains().addNewChains (settings);
            ASSERT_EQ (chains().getChains().size(), c.count);

            for (int i = 0; i < c.count; ++i)
            {
                const auto& chain = chains().getChains()[i];
                EXPECT_EQ (chain->getName(), c.names[i]);

                juce::Array<int> sources;

                for (const auto& connection : router().getConnections())
                    if (connection.destNodeId == (int) chain->getUid())
                        sources.add (connection.sourceChannel);

                sources.sort();
                ASSERT_EQ (sources.size(), c.connectionsPerChain) << c.names[i];

                for (int k = 0; k < sources.size(); ++k)
                    EXPECT_EQ (sources[k], i * c.inputs + k) << c.names[i];
            }

            chains().removeAllChains();
        }

        router().setHardwareChannelCounts (0, 0);
    }
}
