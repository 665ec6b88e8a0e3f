/*
 * Edits chains built by ChainRig, through the chain's own methods and the processor manager, and
 * checks what has to follow: plug-in order, channel layouts, ids, isolation, delay and latency.
 * Where sound matters, a constant level or an impulse is run through the edited chain. The
 * settings test needs no chain: it writes a ChainSettingsContainer to a value tree, reads it back,
 * and then reads older spellings of the same data. The last test hooks into a plug-in's
 * preparation to see which block size it gets and whether the chain is locked at that moment.
 */
#include <gtest/gtest.h>

#include "ChainRig.h"

#include "processors/ChainManager.h"
#include "processors/ChainSettingsContainer.h"

namespace processortest
{
    class ChainEditingTest  : public ProcessorFixture
    {
    protected:
        static std::vector<juce::uint32> idsOf (const ProcessorChain& chain)    { return ChainRig::idsOf (chain); }
    };

    // Inserting at an index; below 0 or beyond the end appends. Every plug-in after the first takes
    // the chain's main output as its main input, so the former first one changes layout.
    TEST_F (ChainEditingTest, AddingInsertsAtTheIndexAndRelaysTheLayouts)
    {
        // The numbers in order tell when a plug-in was added, 2 being the one inserted at index.
        // Index 0 therefore gives 2, 0, 1.
        struct Case { int index; std::vector<int> order; };

        for (const auto& [index, order] : { Case { 2, { 0, 1, 2 } }, Case { -1, { 0, 1, 2 } }, Case { 99, { 0, 1, 2 } },
                                            Case { 0, { 2, 0, 1 } }, Case { 1, { 0, 2, 1 } } })
        {
            // One channel in and two out, so the first place in the chain can be told from the
            // later ones by its main input count.
            ChainRig rig (getDataModule(), 1, 2);
            std::vector<std::shared_ptr<PluginContainer>> plugins { rig.add ({}), rig.add ({}) };
            plugins.push_back (rig.add ({}, index));

            std::vector<juce::uint32> expected;

            for (auto i : order)
                expected.push_back (plugins[(size_t) i]->getUid());

            EXPECT_EQ (idsOf (*rig.chain), expected) << index;

            const auto& inChain = rig.chain->getProcessors();
            // With index 0 the plug-in that was first moves to second place and has to go from 1
            // main input channel to 2.
            EXPECT_EQ (inChain.getFirst()->mainInputChannels.load(), 1) << index;

            for (int i = 1; i < inChain.size(); ++i)
                EXPECT_EQ (inChain[i]->mainInputChannels.load(), 2) << index << " plug-in " << i;

            // Checked after the insertion, so neither the new plug-in nor the ones it displaced
            // may be left suspended or without their chain.
            for (auto& plugin : plugins)
            {
                EXPECT_EQ (plugin->getParentChain(), rig.chain.get());
                EXPECT_EQ (plugin->getChainId(), rig.chain->getUid());
                EXPECT_FALSE (plugin->isSuspended());
            }

            // Adding a plug-in that is already there changes nothing.
            rig.chain->addProcessor (plugins.front(), 0);
            // In the index 0 case the first-added plug-in stands second, so treating the repeated
            // call as a move to 0 would give a different order.
            EXPECT_EQ (idsOf (*rig.chain), expected);
        }
    }

    TEST_F (ChainEditingTest, MovingReordersAndOutOfRangeMeansLast)
    {
        ChainRig rig (getDataModule());
        auto a = rig.add ({}), b = rig.add ({}), c = rig.add ({});
        const auto A = a->getUid(), B = b->getUid(), C = c->getUid();

        struct Step { int index; std::shared_ptr<PluginContainer> plugin; std::vector<juce::uint32> order; };

        // The steps build on one another, each starting from the order the one before left. Index
        // 99 takes A, B, C to B, C, A; then -5 sends B to the end, giving C, A, B. The last step
        // puts A where it already is and must change nothing.
        for (const auto& [index, plugin, order] : { Step { 0, c, { C, A, B } }, Step { 2, c, { A, B, C } },
                                                    Step { 99, a, { B, C, A } }, Step { -5, b, { C, A, B } },
                                                    Step { 1, a, { C, A, B } } })
        {
            rig.chain->moveProcessor (index, plugin, false);
            EXPECT_EQ (idsOf (*rig.chain), order) << index;
        }

        // These plug-ins pass the signal at its level, so 0.5 must still come out as 0.5 whatever
        // their order.
        expectConstant (rig.run (0.5f, 0.5f, 2), 0.5f, 0.5f, "after the moves");
    }

    TEST_F (ChainEditingTest, StepsThroughPluginIds)
    {
        ChainRig rig (getDataModule());
        // In an empty chain there is nothing to step to, and both directions answer 0.
        EXPECT_EQ (rig.chain->getNextProcessorId (0), 0u);
        EXPECT_EQ (rig.chain->getPreviousProcessorId (0), 0u);

        const auto A = rig.add ({})->getUid(), B = rig.add ({})->getUid(), C = rig.add ({})->getUid();

        struct Case { juce::uint32 id, next, previous; };

        // Id 0 means no plug-in: next then starts at the first and previous at the last. Next
        // wraps from C to A, but previous stops with 0 at A. An id the chain does not know is
        // answered as if it were the first plug-in's, with B after it and 0 before it.
        for (const auto& [id, next, previous] : { Case { 0, A, C }, Case { A, B, 0 }, Case { B, C, A },
                                                  Case { C, A, B }, Case { 12345, B, 0 } })
        {
            EXPECT_EQ (rig.chain->getNextProcessorId (id), next) << id;
            EXPECT_EQ (rig.chain->getPreviousProcessorId (id), previous) << id;
        }
    }

    // Removing the only plug-in wider than a mono chain narrows the work buffer and the delay line.
    TEST_F (ChainEditingTest, RemovingTheWidestPluginNarrowsTheChain)
    {
        // The chain itself is mono, so the second work channel can come only from the two-channel
        // plug-in added below.
        ChainRig rig (getDataModule(), 1, 1);
        rig.add ({ 1.0f, 1 });
        auto wide = rig.add ({ 1.0f, 2, 0, false, true });
        EXPECT_EQ (rig.chain->getNumWorkChannels(), 2);

        getDataModule().getProcessorManager().removeProcessor (wide);
        EXPECT_EQ (rig.chain->getNumWorkChannels(), 1);
        EXPECT_EQ (rig.chain->getNumProcessors(), 1);
        // The removed container still names its former chain as parent, so a parent pointer does
        // not prove that a plug-in is in the chain.
        EXPECT_EQ (wide->getParentChain(), rig.chain.get());

        // The narrowed chain still has to process: the impulse arrives at sample 0, at full level
        // and without delay.
        EXPECT_EQ (ChainRig::processImpulse (*rig.chain, 1, 512, 0).getSample (0, 0), 1.0f);
    }

    TEST_F (ChainEditingTest, IsolateAllReachesEveryPluginAndTheChain)
    {
        ChainRig rig (getDataModule());
        auto a = rig.add ({}), b = rig.add ({});

        // The second pass starts from the state the first one left, so it proves that the flag is
        // cleared again and was not merely unset from the start.
        for (const auto isolate : { true, false })
        {
            rig.chain->setIsolateAll (isolate);
            EXPECT_EQ (a->isIsolated(), isolate);
            EXPECT_EQ (b->isIsolated(), isolate);
            EXPECT_EQ (rig.chain->isIsolated(), isolate);
        }
    }

    // Settings that differ only in the manual delay change the delay and the latency and nothing else.
    TEST_F (ChainEditingTest, ApplyingOnlyChangesTouchesOnlyWhatChanged)
    {
        ChainRig rig (getDataModule());
        // The 10 is the plug-in's own latency, which the chain's latency below contains besides
        // the manual delay.
        rig.add ({ 1.0f, 2, 10 });

        rig.applySettings ([] (auto& s) { s.delayMode = ProcessorChain::delayManual; s.manualDelayMs = 1.0f; });
        // One millisecond is 48 samples at the 48 kHz the rig runs at.
        ASSERT_EQ (rig.chain->getDelaySamples(), 48);

        // Counts the notices by kind, so that a needless channel or name notice is told apart from
        // the general change notice.
        struct Counter  : public vmProcessorListener
        {
            void processorChanged (VmProcessorBase*) override           { ++changes; }
            void processorChannelsChanged (VmProcessorBase*) override   { ++channelChanges; }
            void processorNameChanged (VmProcessorBase*) override       { ++nameChanges; }
            int changes = 0, channelChanges = 0, nameChanges = 0;
        } counter;

        // Listening starts after the first settings were applied, so the counts belong to the
        // second change alone. The counter is a local object and has to be taken off the chain
        // before it goes out of scope.
        rig.chain->addListener (&counter);
        rig.applySettings ([] (auto& s) { s.manualDelayMs = 2.0f; });
        rig.chain->removeListener (&counter);

        EXPECT_EQ (rig.chain->getDelaySamples(), 96);
        // The 2 ms delay gives 96 samples, and the plug-in adds its 10.
        EXPECT_EQ (rig.chain->getLatencySamples(), 106);
        EXPECT_EQ (counter.channelChanges, 0);
        EXPECT_EQ (counter.nameChanges, 0);
        // How many general notices come is left open; the views just need at least one.
        EXPECT_GT (counter.changes, 0);
    }

    //==============================================================================
    // The tree form of the chain's settings: counts, configurations and the older forms.
    TEST_F (ChainEditingTest, ChainSettingsTreeFormReadsBackAndReadsOlderForms)
    {
        using Set = juce::AudioChannelSet;

        // The two stereo inputs stand for the main input and a side chain. The second input bus
        // therefore yields the side chain count of 2 below, while the lack of a second output bus
        // yields an aux count of 0.
        ChainSettingsContainer written;
        written.settings.busLayout.inputBuses = { Set::stereo(), Set::stereo() };
        written.settings.busLayout.outputBuses = { Set::stereo() };
        written.settings.colour = juce::Colour (0xff808080);
        written.settings.delayMode = ProcessorChain::delayAutomatic;
        written.settings.delayGroup = 3;
        written.settings.manualDelayMs = 12.5f;
        written.settings.muteAffectsInput = true;
        written.processorOrder.add ({ 123456, "VST3-Gain-1-2" });

        juce::ValueTree element ("ChainSettings");
        written.writeToValueTree (element);

        EXPECT_EQ ((int) element["ChainInputCount"], 2);
        EXPECT_EQ ((int) element["ChainOutputCount"], 2);
        EXPECT_EQ ((int) element["SideChainCount"], 2);
        EXPECT_EQ ((int) element["AuxCount"], 0);
        // The colour is written as bare hex digits; the prefixed spellings are covered at the end
        // of this test.
        EXPECT_EQ (element["ChainColour"].toString(), "ff808080");

        // A fresh container, so what is compared can come from the tree alone.
        ChainSettingsContainer read;
        read.readFromValueTree (element);
        EXPECT_EQ (read.settings.busLayout, written.settings.busLayout);
        EXPECT_EQ (read.settings.colour, written.settings.colour);
        EXPECT_EQ (read.settings.delayMode, ProcessorChain::delayAutomatic);
        EXPECT_EQ (read.settings.delayGroup, 3);
        EXPECT_FLOAT_EQ (read.settings.manualDelayMs, 12.5f);
        EXPECT_TRUE (read.settings.muteAffectsInput);
        ASSERT_EQ (read.processorOrder.size(), 1);
        EXPECT_EQ (read.processorOrder[0].uid, 123456u);
        EXPECT_EQ (read.processorOrder[0].typeId, "VST3-Gain-1-2");

        struct OlderForm { const char* xml; juce::Array<Set> inputs, outputs; };

        // In the first form ChainIOcount decides alone: 4 gives one quadraphonic bus each way,
        // despite the other two counts. In the second the side chain and aux counts are absent,
        // which reads as a mono second bus on both sides. In the third the main input comes from
        // its channel labels, and the output, with nothing given for it, becomes a single bus
        // without channels.
        const OlderForm forms[] =
        {
            { "<ChainSettings ChainIOcount=\"4\" ChainInputCount=\"2\" SideChainCount=\"2\"/>",
              { Set::quadraphonic() }, { Set::quadraphonic() } },
            { "<ChainSettings ChainInputCount=\"2\" ChainOutputCount=\"2\"/>",
              { Set::stereo(), Set::mono() }, { Set::stereo(), Set::mono() } },
            { "<ChainSettings ChainMainInputBusConfig=\"L R\" SideChainCount=\"0\" AuxCount=\"0\"/>",
              { Set::stereo() }, { Set() } },
        };

        for (const auto& form : forms)
        {
            ChainSettingsContainer older;
            older.readFromValueTree (juce::ValueTree::fromXml (form.xml));
            EXPECT_EQ (older.settings.busLayout.inputBuses, form.inputs) << form.xml;
            EXPECT_EQ (older.settings.busLayout.outputBuses, form.outputs) << form.xml;
        }

        // Both prefixes must lead to the same colour as the bare digits.
        for (const auto* colour : { "#ff808080", "0xff808080" })
        {
            ChainSettingsContainer prefixed;
            prefixed.readFromValueTree (juce::ValueTree ("ChainSettings").setProperty ("ChainColour", colour, nullptr));
            EXPECT_EQ (prefixed.settings.colour, juce::Colour (0xff808080)) << colour;
        }
    }
}

namespace processortest
{
    // A plug-in in a chain runs inside the chain's blocks: whenever it is prepared (added, resumed as a
    // project load does, attached again after its instance changed) it gets the chain's block size,
    // not the device's, and the chain's processing is kept out meanwhile.
    TEST_F (ChainEditingTest, PluginsArePreparedForTheChainUnderItsLock)
    {
        constexpr int chainBlockSize = 1024;   // the no-device block size is 512
        ChainRig rig (getDataModule(), 2, 2, chainBlockSize);

        struct Preparation { double sampleRate; int blockSize; bool chainLocked; };
        std::vector<Preparation> preparations;

        // The plug-in is made but not yet added, so the hook below is in place before the chain
        // prepares it for the first time.
        auto plugin = ChainRig::makePlugin (getDataModule(), { 0.5f, 2, 30 });
        ChainRig::instanceOf (*plugin).onPrepared = [&] (double sampleRate, int blockSize)
        {
            // The audio thread only try-locks: ask from another thread, as it would.
            auto lockedElsewhere = false;
            // The join makes the result ready before it is read. A probe that does get the lock
            // gives it back on the thread that took it, or the chain would stay locked for good.
            std::thread ([&] { lockedElsewhere = ! rig.chain->getChainLock().try_lock();
                               if (! lockedElsewhere) rig.chain->getChainLock().unlock(); }).join();
            preparations.push_back ({ sampleRate, blockSize, lockedElsewhere });
        };

        auto expectPreparedForChain = [&] (const char* step)
        {
            // Without this check a step that prepared nothing would pass, as the loop below would
            // have nothing to compare.
            ASSERT_FALSE (preparations.empty()) << step;

            for (const auto& p : preparations)
            {
                EXPECT_EQ (p.blockSize, chainBlockSize) << step;
                EXPECT_DOUBLE_EQ (p.sampleRate, ChainRig::sampleRate) << step;
                EXPECT_TRUE (p.chainLocked) << step;
            }

            // Emptied so that the next step is judged by its own preparations and can't pass on
            // those of an earlier one.
            preparations.clear();
        };

        rig.chain->addProcessor (plugin, -1);
        expectPreparedForChain ("added");

        plugin->setProcessingSuspended (true);
        plugin->setProcessingSuspended (false);
        expectPreparedForChain ("resumed");
        // The plug-in's gain of 0.5 shows that it really processes again; a chain that skipped it
        // would give 1.0.
        expectConstant (rig.run (1.0f, 1.0f, 1), 0.5f, 0.5f, "after resuming");

        // Attaching a second time must not count the plug-in twice: the latency stays at its 30
        // samples and the gain at 0.5.
        plugin->attachPluginInstance();
        expectPreparedForChain ("attached again");
        EXPECT_EQ (rig.chain->getLatencySamples(), 30);
        expectConstant (rig.run (1.0f, 1.0f, 1), 0.5f, 0.5f, "after attaching");
    }
}
