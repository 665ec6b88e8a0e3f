#include <gtest/gtest.h>

#include "ChainRig.h"
#include "FakePluginFormat.h"
#include "StatefulPlugin.h"
#include "TestPluginTypes.h"

#include "app/DispatchMessages.h"
#include "app/ProjectIDs.h"
#include "app/ProjectLoadLogger.h"
#include "engine/AudioCore.h"
#include "engine/ProcessingGraph.h"
#include "processors/ChainManager.h"
#include "processors/ChainSettingsContainer.h"
#include "processors/SnapshotFilter.h"

#include <atomic>
#include <thread>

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
    // settings and placeholders; a missing plug-in is listed by the logger with its chain's name. The
    // delay mode and group are left to the recall of the project's last state, which follows.
    TEST_F (ChainPersistenceTest, ChainsSectionRoundTripKeepsIdsWithPresentAndMissingPlugins)
    {
        auto first = chains().addChain ("First", false, {}, false, nullptr);
        first->setDelayGroup (3);
        first->setDelayMode (ProcessorChain::delayAutomatic);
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
        const auto firstId = first->getUid();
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
        EXPECT_EQ (restored->getDelayMode(), ProcessorChain::delayOff);
        EXPECT_FALSE (restored->isDelayActive());
        EXPECT_FLOAT_EQ (restored->getManualDelayMs(), 2.0f);
        EXPECT_EQ (restored->getDelaySamples(), 0);
        EXPECT_EQ (restored->getLatencySamples(), 200) << "two gain plug-ins, no delay";

        auto restoredFirst = chains().getChainById (firstId);
        ASSERT_NE (restoredFirst, nullptr);
        EXPECT_EQ (restoredFirst->getDelayMode(), ProcessorChain::delayOff);
        EXPECT_EQ (restoredFirst->getDelayGroup(), 0);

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

    // The restored chain plays: two gain plug-ins of 100 samples latency delay an impulse by 200
    // samples at 48 kHz, and once its settings are recalled as a project's last state recalls them,
    // the manual delay of 2 ms adds 96 more.
    TEST_F (ChainPersistenceTest, RestoredChainProcessesThroughItsRealPlugins)
    {
        auto chain = makeMixedChain ("Live");
        ASSERT_NE (chain, nullptr);

        juce::ValueTree element (ProjectIDs::chain);
        chain->writeToValueTree (element);
        ChainSettingsContainer lastState;
        lastState.captureFromProcessor (*chain);
        chains().removeAllChains();

        auto restored = chains().addChain ("tmp", true, element, true, nullptr);
        restored->prepareToPlay (48000.0, 512);

        // The first block ramps the restored gains in from unity; the impulse goes through the second.
        ChainRig::processImpulse (*restored, 2, 512, 0);

        for (const auto [recalled, expectedDelay] : { std::pair { false, 200 }, std::pair { true, 296 } })
        {
            if (recalled)
                lastState.applyWithFilter (*restored, SnapshotFilter());

            const auto block = ChainRig::processImpulse (*restored, 2, 512, 0);

            EXPECT_FLOAT_EQ (block.getSample (0, expectedDelay), 0.5f) << recalled;
            EXPECT_FLOAT_EQ (block.getMagnitude (0, 0, expectedDelay), 0.0f) << recalled;
            EXPECT_EQ (restored->getLatencySamples(), expectedDelay) << recalled;
        }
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

    /** What the device's player does for every block, on a thread of its own: the processing graph's
        block under its callback lock, counted. */
    struct GraphPlayer
    {
        explicit GraphPlayer (AudioEngine::ProcessingGraph& g) : graph (g) {}
        ~GraphPlayer()  { running = false; thread.join(); }

        /** Waits until the player has played a few more blocks; false when it has not after ten
            seconds (the time limit only ends a test that would otherwise wait for ever). */
        bool playsOn() const
        {
            const auto target = blocks.load() + 3;
            const auto giveUp = juce::Time::getMillisecondCounter() + 10000;

            while (blocks.load() < target && juce::Time::getMillisecondCounter() < giveUp)
                std::this_thread::yield();

            return blocks.load() >= target;
        }

        AudioEngine::ProcessingGraph& graph;
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };

        std::thread thread { [this]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;

            while (running.load())
            {
                {
                    const juce::ScopedLock lock (graph.getCallbackLock());
                    graph.processBlock (buffer, midi);
                }

                blocks += 1;
                std::this_thread::yield();
            }
        } };
    };

    // Copying a chain never holds up the audio, and the audio never plays a half-made copy. While the
    // copy's plug-ins are made, each of them only once the audio thread has played further blocks,
    // blocks keep running through the graph's callback lock; a MIDI message queued for the copy as it
    // is made stays queued, since the graph meets the copy only once it is whole, and the copy takes it
    // in once the message loop has run.
    TEST_F (ChainPersistenceTest, DuplicatingAChainLetsBlocksRunButNeverPlaysTheHalfMadeCopy)
    {
        auto chain = makeMixedChain ("Bass");
        ASSERT_NE (chain, nullptr);

        auto& graph = getDataModule().getAudioCore().getProcessingGraph();

        struct SlowToCreate  : public ProcessorAddRemoveListener
        {
            explicit SlowToCreate (GraphPlayer& p) : player (p) {}

            void processorAdded (std::shared_ptr<VmProcessorBase> processor) override
            {
                auto* plugin = dynamic_cast<PluginContainer*> (processor.get());
                auto* copy = plugin != nullptr ? plugin->getParentChain() : nullptr;

                if (copy != nullptr && ! queued)
                    queued = copy->getAuxMidiFifo().push (juce::MidiMessage::noteOn (1, 60, 0.5f));

                if (player.playsOn())
                    ++madeWhileBlocksRan;
                else
                    ++madeWhileAudioStood;

                if (copy == nullptr || copy->getAuxMidiFifo().getNumWaiting() != 1)
                    ++copyPlayedHalfMade;
            }

            bool queued = false;
            GraphPlayer& player;
            int madeWhileBlocksRan = 0, madeWhileAudioStood = 0, copyPlayedHalfMade = 0;
        };

        std::shared_ptr<ProcessorChain> copy;

        {
            GraphPlayer player (graph);
            SlowToCreate slow (player);
            manager().addListener (&slow);
            copy = chains().duplicateChain (*chain);
            manager().removeListener (&slow);

            ASSERT_NE (copy, nullptr);
            EXPECT_EQ (copy->getNumProcessors(), 3);
            EXPECT_EQ (slow.madeWhileBlocksRan, 3);
            EXPECT_EQ (slow.madeWhileAudioStood, 0);
            EXPECT_EQ (slow.copyPlayedHalfMade, 0);
            EXPECT_EQ (copy->getAuxMidiFifo().getNumWaiting(), 1) << "played before the message loop ran";

            // The check above would see a copy played: once the graph is rebuilt, it is.
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return copy->getAuxMidiFifo().getNumWaiting() == 0; }, 20000));
        }
    }

    /** The order in which the processor manager makes and removes plug-ins. */
    struct AddRemoveRecorder  : public ProcessorAddRemoveListener
    {
        void processorAdded (std::shared_ptr<VmProcessorBase> p) override   { events.add ("+" + juce::String (p->getUid())); }
        void processorRemoved (VmProcessorBase& p) override                 { events.add ("-" + juce::String (p.getUid())); }

        juce::StringArray events;
    };

    // A chain file replaces a chain's plug-ins and settings but not its id, name or view position; its
    // plug-ins are made before the chain's own are removed.
    TEST_F (ChainPersistenceTest, ChainFilesLoadIntoAnExistingChain)
    {
        auto source = makeMixedChain ("Source");
        ASSERT_NE (source, nullptr);
        auto target = chains().addChain ("Target", false, {}, false, nullptr);
        const auto old = ChainRig::makePlugin (getDataModule(), {});
        target->addProcessor (old, -1);

        const juce::TemporaryFile file (".chain");
        ASSERT_TRUE (ChainManager::saveChainToFile (*source, file.getFile()));
        const auto text = file.getFile().loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
        EXPECT_TRUE (text.contains ("<VelmoraChain ChainViewOrder=\"0\">\r\n  <ChainSettings"));

        AddRemoveRecorder recorder;
        manager().addListener (&recorder);
        const auto targetId = target->getUid();
        const auto loaded = ChainManager::loadChainFromFile (*target, file.getFile());
        manager().removeListener (&recorder);

        ASSERT_TRUE (loaded);
        EXPECT_EQ (target->getUid(), targetId);
        EXPECT_EQ (target->getName(), "Target");
        EXPECT_EQ (target->getViewOrder(), 1);
        ASSERT_EQ (target->getNumProcessors(), 3);
        EXPECT_NE (target->getProcessors()[0]->getUid(), source->getProcessors()[0]->getUid());
        EXPECT_FLOAT_EQ (target->getManualDelayMs(), 2.0f);

        ASSERT_EQ (recorder.events.size(), 4) << recorder.events.joinIntoString (" ");
        EXPECT_EQ (recorder.events[3], "-" + juce::String (old->getUid())) << recorder.events.joinIntoString (" ");
    }

    // A file that holds no chain (no chain settings under its root, whatever the root is called) or is
    // damaged leaves the chain as it was.
    TEST_F (ChainPersistenceTest, AWrongOrBrokenChainFileChangesNothing)
    {
        auto target = chains().addChain ("Target", false, {}, false, nullptr);
        target->addProcessor (ChainRig::makePlugin (getDataModule(), {}), -1);
        const auto before = idsOf (*target);
        const auto numPlugins = manager().getPlugins().size();

        // Nested far deeper than any chain: the parser would run out of stack.
        const auto deep = "<VelmoraChain><ChainSettings/>" + juce::String::repeatedString ("<a>", 40000)
                        + juce::String::repeatedString ("</a>", 40000) + "</VelmoraChain>";

        for (const auto& text : juce::StringArray { "not xml at all",
                                                    "<VelmoraProjectFile/>",
                                                    "<VelmoraProjectFile><ChainPlugins/></VelmoraProjectFile>",
                                                    "<VelmoraChain/>",
                                                    "<VelmoraChain><ChainSettings><ProcessorOrder/></ChainSettings>",
                                                    deep })
        {
            const juce::TemporaryFile file (".chain");
            ASSERT_TRUE (file.getFile().replaceWithText (text));

            const auto shown = text.substring (0, 80);
            EXPECT_FALSE (ChainManager::loadChainFromFile (*target, file.getFile())) << shown;
            EXPECT_EQ (idsOf (*target), before) << shown;
            EXPECT_EQ (manager().getPlugins().size(), numPlugins) << shown;
        }

        EXPECT_FALSE (ChainManager::loadChainFromFile (*target, juce::File ("/nowhere/missing.chain")));
        EXPECT_EQ (idsOf (*target), before);
    }

    // A chain file is read whatever its root element is called: a chain section saved under another
    // name (a project's "Chain") loads as one saved by the chain menu.
    TEST_F (ChainPersistenceTest, AChainFileIsReadWhateverItsRootIsCalled)
    {
        auto source = makeMixedChain ("Source");
        ASSERT_NE (source, nullptr);
        const juce::TemporaryFile saved (".chain");
        ASSERT_TRUE (ChainManager::saveChainToFile (*source, saved.getFile()));
        const auto text = saved.getFile().loadFileAsString();

        for (const auto* root : { "VelmoraChain", "Chain", "SomethingElse" })
        {
            const juce::TemporaryFile file (".chain");
            ASSERT_TRUE (file.getFile().replaceWithText (text.replace ("VelmoraChain", root)));

            auto target = chains().addChain ("Target", false, {}, false, nullptr);
            target->addProcessor (ChainRig::makePlugin (getDataModule(), {}), -1);

            ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile())) << root;
            ASSERT_EQ (target->getNumProcessors(), 3) << root;
            EXPECT_EQ (target->getProcessors()[0]->getTypeId(), source->getProcessors()[0]->getTypeId()) << root;
            EXPECT_FLOAT_EQ (target->getProcessors()[0]->getOutputGain(), 0.5f) << root;
            EXPECT_FLOAT_EQ (target->getManualDelayMs(), 2.0f) << root;
            EXPECT_EQ (target->getName(), "Target") << root;
            chains().removeChain (target);
        }
    }

    // A chain file whose snapshots hold over a million parameter values (100 snapshots of a chain of
    // five instruments of 2,081 parameters each) loads into another chain, each snapshot with its values.
    TEST_F (ChainPersistenceTest, AChainFileWithOverAMillionSnapshotValuesLoads)
    {
        const auto instrument = addKnownTestPlugin (getDataModule(), "VelmoraTestNoteLevel");
        ASSERT_NE (instrument, nullptr) << "The in-tree test plug-ins are not built in " << getTestPluginsFolder().getFullPathName();

        auto source = addStereoChain (chains(), "Keys");

        for (int i = 0; i < 5; ++i)
            source->addProcessor (manager().createPlugin (*instrument, 0, source.get(), false), -1);

        auto parameterOf = [] (ProcessorChain& chain) -> juce::AudioProcessorParameter&
        {
            return *chain.getProcessors()[4]->getHostedInstance()->getParameters()[0];
        };

        ASSERT_GT (source->getProcessors()[0]->getHostedInstance()->getParameters().size(), 2000);
        constexpr int numSnapshots = 100;

        for (int i = 0; i < numSnapshots; ++i)
        {
            parameterOf (*source).setValue ((float) i / numSnapshots);
            juce::String name ("Song " + juce::String (i).paddedLeft ('0', 3));
            source->getSnapshotList().addNewSnapshot (name);
        }

        const juce::TemporaryFile file (".chain");
        ASSERT_TRUE (ChainManager::saveChainToFile (*source, file.getFile()));

        auto target = chains().addChain ("Target", false, {}, false, nullptr);
        ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile()));
        ASSERT_EQ (target->getNumProcessors(), 5);
        ASSERT_EQ (target->getSnapshotList().getSnapshots().size(), numSnapshots);

        for (const auto index : { 0, 37, numSnapshots - 1 })
        {
            target->getSnapshotList().recallSnapshot (index);
            EXPECT_NEAR (parameterOf (*target).getValue(), (float) index / numSnapshots, 1.0e-6f) << index;
        }
    }

    // A chain file larger than a per-user file may be (the state chunk of a sampler in each of the
    // chain's snapshots) loads into another chain with every snapshot's chunk.
    TEST_F (ChainPersistenceTest, AChainFileLargerThanSixtyFourMegabytesLoads)
    {
        const auto type = containertest::FakePluginFormat::addTo (getDataModule(), [] { return std::make_unique<containertest::StatefulPlugin> (2); });
        auto source = addStereoChain (chains(), "Sampler");
        source->addProcessor (manager().createPlugin (type, 0, source.get(), false), -1);
        auto stateOf = [] (ProcessorChain& chain) -> juce::MemoryBlock&
        {
            return dynamic_cast<containertest::StatefulPlugin&> (*chain.getProcessors()[0]->getHostedInstance()).state;
        };

        constexpr int numSnapshots = 40;
        juce::Random random (7);

        for (int i = 0; i < numSnapshots; ++i)
        {
            auto& state = stateOf (*source);
            state.setSize (1500000);
            random.fillBitsRandomly (state.getData(), state.getSize());
            juce::String name ("Song " + juce::String (i).paddedLeft ('0', 3));
            source->getSnapshotList().addNewSnapshot (name);
        }

        const auto lastState = stateOf (*source);
        const juce::TemporaryFile file (".chain");
        ASSERT_TRUE (ChainManager::saveChainToFile (*source, file.getFile()));
        ASSERT_GT (file.getFile().getSize(), 64 * 1024 * 1024);

        auto target = chains().addChain ("Target", false, {}, false, nullptr);
        ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile()));
        ASSERT_EQ (target->getNumProcessors(), 1);
        ASSERT_EQ (target->getSnapshotList().getSnapshots().size(), numSnapshots);

        stateOf (*target).reset();
        target->getSnapshotList().recallSnapshot (numSnapshots - 1);
        EXPECT_TRUE (stateOf (*target) == lastState);
    }

    // A stored chain's plug-ins are each added to the chain, and so prepared, before the next one is
    // made: a plug-in that crashes as it is prepared is then the last step the load log names.
    TEST_F (ChainPersistenceTest, EachStoredPluginIsInTheChainBeforeTheNextIsMade)
    {
        auto chain = makeMixedChain ("Bass");
        ASSERT_NE (chain, nullptr);
        juce::ValueTree element (ProjectIDs::chain);
        chain->writeToValueTree (element);
        chains().removeAllChains();
        chain.reset();

        struct InChainCounter  : public ProcessorAddRemoveListener
        {
            void processorAdded (std::shared_ptr<VmProcessorBase> processor) override
            {
                if (auto* plugin = dynamic_cast<PluginContainer*> (processor.get()))
                    alreadyInChain.push_back (plugin->getParentChain() != nullptr ? plugin->getParentChain()->getNumProcessors() : -1);
            }

            std::vector<int> alreadyInChain;
        };

        for (const auto restore : { true, false })
        {
            InChainCounter counter;
            manager().addListener (&counter);
            auto restored = chains().addChain ("tmp", true, element, restore, nullptr);
            manager().removeListener (&counter);

            ASSERT_NE (restored, nullptr);
            EXPECT_EQ (counter.alreadyInChain, (std::vector<int> { 0, 1, 2 })) << restore;
            ASSERT_EQ (restored->getNumProcessors(), 3) << restore;

            for (const auto& plugin : restored->getProcessors())
                EXPECT_TRUE (plugin->getSampleRate() > 0.0 && ! plugin->isSuspended()) << restore;

            chains().removeAllChains();
        }
    }

    // A chain's snapshots name its plug-ins by uid. A copy of the chain and a chain file loaded into
    // another chain have plug-ins with new uids, and their snapshots recall those.
    TEST_F (ChainPersistenceTest, SnapshotsOfACopyAndOfALoadedChainFileRecallTheirOwnPlugins)
    {
        auto chain = makeMixedChain ("Bass");
        ASSERT_NE (chain, nullptr);

        auto parameterOf = [] (ProcessorChain& c, int index) -> juce::AudioProcessorParameter&
        {
            return *c.getProcessors()[index]->getHostedInstance()->getParameters()[0];
        };

        parameterOf (*chain, 0).setValue (0.2f);
        parameterOf (*chain, 2).setValue (0.7f);
        juce::String name ("Verse");
        chain->getSnapshotList().addNewSnapshot (name);

        auto copy = chains().duplicateChain (*chain);
        ASSERT_NE (copy, nullptr);

        const juce::TemporaryFile file (".chain");
        ASSERT_TRUE (ChainManager::saveChainToFile (*chain, file.getFile()));
        auto loaded = chains().addChain ("Loaded", false, {}, false, nullptr);
        ASSERT_TRUE (ChainManager::loadChainFromFile (*loaded, file.getFile()));

        for (auto* target : { copy.get(), loaded.get() })
        {
            ASSERT_EQ (target->getNumProcessors(), 3) << target->getName();
            ASSERT_EQ (target->getSnapshotList().getSnapshots().size(), 1) << target->getName();

            parameterOf (*target, 0).setValue (0.9f);
            parameterOf (*target, 2).setValue (0.9f);
            target->getSnapshotList().recallSnapshot (0);

            EXPECT_NEAR (parameterOf (*target, 0).getValue(), 0.2f, 1.0e-6f) << target->getName();
            EXPECT_NEAR (parameterOf (*target, 2).getValue(), 0.7f, 1.0e-6f) << target->getName();
        }

        // The source's own plug-ins are left alone by the copies' recalls.
        parameterOf (*chain, 0).setValue (0.4f);
        copy->getSnapshotList().recallSnapshot (0);
        EXPECT_NEAR (parameterOf (*chain, 0).getValue(), 0.4f, 1.0e-6f);
    }

    // Chain files and projects may ask for any channel count: each is held to the widest bus, and the
    // rest of the chain is read as stored.
    TEST_F (ChainPersistenceTest, HugeChannelCountsInChainFilesAndProjectsAreHeldToTheWidestBus)
    {
        auto source = makeMixedChain ("Source");
        ASSERT_NE (source, nullptr);

        juce::ValueTree element ("VelmoraChain");
        source->writeToValueTree (element);
        auto settings = element.getChildWithName (ProjectIDs::chainSettings);
        ASSERT_TRUE (settings.isValid());

        struct Case { const char* property; int count; int inputs; int outputs; };
        const Case cases[] =
        {
            { "ChainIOcount",      100000,     64, 64 },
            { "ChainIOcount",      1024,       64, 64 },
            { "ChainIOcount",      65,         64, 64 },
            { "ChainIOcount",      64,         64, 64 },
            { "ChainIOcount",      6,          6,  6 },
        };

        for (const auto& c : cases)
        {
            auto copy = element.createCopy();
            auto copySettings = copy.getChildWithName (ProjectIDs::chainSettings);
            copySettings.setProperty (c.property, c.count, nullptr);

            // As a chain file loaded into a chain.
            const juce::TemporaryFile file (".chain");
            ASSERT_TRUE (file.getFile().replaceWithText (copy.toXmlString()));
            auto target = chains().addChain ("Target", false, {}, false, nullptr);
            ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile())) << c.count;
            EXPECT_EQ (target->getMainBusNumInputChannels(), c.inputs) << c.count;
            EXPECT_EQ (target->getMainBusNumOutputChannels(), c.outputs) << c.count;
            EXPECT_LE (target->getWorkBufferChannels(), VmProcessorBase::maxBusChannels + 2) << c.count;
            EXPECT_EQ (target->getNumProcessors(), 3) << c.count;
            EXPECT_FLOAT_EQ (target->getManualDelayMs(), 2.0f) << c.count;

            // As a project's chain section.
            auto restored = chains().addChain ("tmp", true, copy, false, nullptr);
            ASSERT_NE (restored, nullptr);
            EXPECT_EQ (restored->getMainBusNumInputChannels(), c.inputs) << c.count;
            EXPECT_EQ (restored->getNumProcessors(), 3) << c.count;

            chains().removeChain (target);
            chains().removeChain (restored);
        }

        // The separate input and output counts of older files, and the side-chain and aux counts.
        auto separate = element.createCopy();
        auto separateSettings = separate.getChildWithName (ProjectIDs::chainSettings);

        for (auto property : { "ChainIOcount", "ChainMainInputBusConfig", "ChainMainOutputBusConfig" })
            separateSettings.removeProperty (property, nullptr);

        separateSettings.setProperty (ProjectIDs::chainInputCount, 500000, nullptr)
                        .setProperty (ProjectIDs::chainOutputCount, 3, nullptr)
                        .setProperty (ProjectIDs::sideChainCount, 70000, nullptr)
                        .setProperty (ProjectIDs::auxCount, 2000, nullptr);

        auto restored = chains().addChain ("tmp", true, separate, false, nullptr);
        ASSERT_NE (restored, nullptr);
        const auto layout = restored->getBusesLayout();
        ASSERT_EQ (layout.inputBuses.size(), 2);
        ASSERT_EQ (layout.outputBuses.size(), 2);
        EXPECT_EQ (layout.inputBuses[0].size(), 64);
        EXPECT_EQ (layout.outputBuses[0].size(), 3);
        EXPECT_EQ (layout.inputBuses[1].size(), 64);
        EXPECT_EQ (layout.outputBuses[1].size(), 64);
        EXPECT_EQ (restored->getNumProcessors(), 3);

        // A count of 0, or below, gives a main bus without channels and no second bus; the chain still
        // loads whole and runs.
        separateSettings.setProperty (ProjectIDs::chainInputCount, 0, nullptr)
                        .setProperty (ProjectIDs::chainOutputCount, -3, nullptr)
                        .setProperty (ProjectIDs::sideChainCount, 0, nullptr)
                        .setProperty (ProjectIDs::auxCount, -1, nullptr);

        auto empty = chains().addChain ("tmp", true, separate, false, nullptr);
        ASSERT_NE (empty, nullptr);
        const auto emptyLayout = empty->getBusesLayout();
        ASSERT_EQ (emptyLayout.inputBuses.size(), 1);
        ASSERT_EQ (emptyLayout.outputBuses.size(), 1);
        EXPECT_EQ (emptyLayout.inputBuses[0].size(), 0);
        EXPECT_EQ (emptyLayout.outputBuses[0].size(), 0);
        EXPECT_EQ (empty->getNumProcessors(), 3);

        empty->prepareToPlay (48000.0, 512);
        ChainRig::processImpulse (*empty, 2, 512, 0);
    }

    // A chain file states the gains of the chain and of its plug-ins as text, which reads "nan" and
    // "inf" as numbers too: those, and numbers beyond a float, give unity gain, so a file never hands
    // the audio a gain that is no number. Other gains stay as stored, beyond the knobs' 0 to 4 too.
    TEST_F (ChainPersistenceTest, GainsInAChainFileThatAreNoNumberReadAsUnity)
    {
        auto source = makeMixedChain ("Source");
        ASSERT_NE (source, nullptr);

        juce::ValueTree element ("VelmoraChain");
        source->writeToValueTree (element);

        std::vector<juce::ValueTree> states;

        for (auto holder : { element.getChildWithName (ProjectIDs::chainSettings),
                             element.getChildWithName (ProjectIDs::chainPlugins).getChild (0) })
            states.push_back (holder.getChildWithName ("ProcessorSettingsContainer").getChildWithName (ProjectIDs::processorState));

        for (auto& state : states)
            ASSERT_TRUE (state.isValid()) << element.toXmlString();

        struct Case { const char* stored; float gain; };
        const Case cases[] = { { "nan", 1.0f }, { "inf", 1.0f }, { "-inf", 1.0f }, { "1e300", 1.0f },
                               { "-1e300", 1.0f }, { "6", 6.0f }, { "2.5", 2.5f }, { "0", 0.0f }, { "4", 4.0f } };

        for (const auto& c : cases)
        {
            for (auto& state : states)
                state.setProperty (ProjectIDs::inputGain, c.stored, nullptr)
                     .setProperty (ProjectIDs::outputGain, c.stored, nullptr);

            const juce::TemporaryFile file (".chain");
            ASSERT_TRUE (file.getFile().replaceWithText (element.toXmlString()));
            auto target = chains().addChain ("Target", false, {}, false, nullptr);
            ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile())) << c.stored;
            ASSERT_EQ (target->getNumProcessors(), 3) << c.stored;

            for (auto* processor : { (VmProcessorBase*) target.get(), (VmProcessorBase*) target->getProcessors()[0].get() })
            {
                EXPECT_EQ (processor->getInputGain(), c.gain) << c.stored << " " << processor->getName();
                EXPECT_EQ (processor->getOutputGain(), c.gain) << c.stored << " " << processor->getName();
            }

            chains().removeChain (target);
        }
    }

    // A chain file's snapshots state their plug-ins' parameter values as text, which reads "nan" and
    // "inf" as numbers too. A recall gives every parameter a value of its 0 to 1 range.
    TEST_F (ChainPersistenceTest, SnapshotParameterValuesInAChainFileAreHeldToTheParameterRange)
    {
        auto source = makeMixedChain ("Source");
        ASSERT_NE (source, nullptr);
        juce::String snapshotName ("Verse");
        source->getSnapshotList().addNewSnapshot (snapshotName);

        juce::ValueTree element ("VelmoraChain");
        source->writeToValueTree (element);

        std::function<void (juce::ValueTree, const juce::var&)> setFirstValues = [&] (juce::ValueTree tree, const juce::var& value)
        {
            if (tree.hasType ("parameters") && tree.hasProperty ("P0"))
                tree.setProperty ("P0", value, nullptr);

            for (auto child : tree)
                setFirstValues (child, value);
        };

        struct Case { const char* stored; float low, high; };
        const Case cases[] = { { "nan", 0.0f, 1.0f }, { "inf", 1.0f, 1.0f }, { "-inf", 0.0f, 0.0f }, { "5", 1.0f, 1.0f },
                               { "-1", 0.0f, 0.0f }, { "0.25", 0.25f, 0.25f } };

        for (const auto& c : cases)
        {
            setFirstValues (element, c.stored);
            ASSERT_TRUE (element.toXmlString().contains ("P0=\"" + juce::String (c.stored) + "\"")) << element.toXmlString();

            const juce::TemporaryFile file (".chain");
            ASSERT_TRUE (file.getFile().replaceWithText (element.toXmlString()));
            auto target = chains().addChain ("Target", false, {}, false, nullptr);
            ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile())) << c.stored;
            ASSERT_EQ (target->getSnapshotList().getSnapshots().size(), 1) << c.stored;

            auto& parameter = *target->getProcessors()[0]->getHostedInstance()->getParameters()[0];
            parameter.setValue (0.5f);
            target->getSnapshotList().recallSnapshot (0);

            const auto value = parameter.getValue();
            EXPECT_TRUE (value >= c.low && value <= c.high) << c.stored << " gave " << value;

            chains().removeChain (target);
        }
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
