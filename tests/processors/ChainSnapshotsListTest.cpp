/*
 * Exercises the snapshot list of a chain: capture, recall, update, the tree form, and how
 * snapshots travel in chain sections, copies and chain files. The fixture builds chains whose
 * plug-ins hold one test value in their parameters and their state chunk. A typical test captures
 * with addSnapshot, overwrites the values with setValue, recalls, and reads back with valueOf or
 * chunkValueOf. Stored states find their plug-ins by uid, so addPlugin gives each container a new
 * one before it enters the chain.
 */
#include <gtest/gtest.h>

#include "processors/ChainManager.h"
#include "processors/ChainSnapshot.h"
#include "processors/ChainSnapshotsList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/StatefulPlugin.h"
#include "processors/TestPluginTypes.h"
#include "processors/TestProcessor.h"
#include "app/UniqueId.h"

using containertest::StatefulPlugin;

namespace
{
    class ChainSnapshotsListTest  : public processortest::ProcessorFixture
    {
    protected:
        void TearDown() override
        {
            chains().removeAllChains();
        }

        ChainManager& chains()     { return getDataModule().getProcessorManager().getChainManager(); }

        /** A chain of plug-ins with two parameters each, at the given values. */
        std::shared_ptr<ProcessorChain> makeChain (const juce::String& name, std::initializer_list<float> values)
        {
            auto chain = chains().addChain (name, false, {}, false, nullptr);

            // One plug-in per value, in the order given; an empty list makes a chain without
            // plug-ins, which serves as the target when snapshots are read in.
            for (auto value : values)
                addPlugin (*chain, value);

            return chain;
        }

        std::shared_ptr<PluginContainer> addPlugin (ProcessorChain& chain, float value)
        {
            auto plugin = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<StatefulPlugin> (2));
            plugin->setUid (createUniqueId());
            chain.addProcessor (plugin, -1);
            setValue (*plugin, value);
            return plugin;
        }

        // Writes the value to all parameters and, for a StatefulPlugin, to its state chunk as the
        // raw bytes of the float, so a test can check both ways of restoring. Other plug-ins get
        // the parameters only.
        static void setValue (PluginContainer& plugin, float value)
        {
            for (auto* parameter : plugin.getHostedInstance()->getParameters())
                parameter->setValue (value);

            // The block copies the bytes, so pointing it at the by-value argument is fine.
            if (auto* stateful = dynamic_cast<StatefulPlugin*> (plugin.getHostedInstance()))
                stateful->state = juce::MemoryBlock (&value, sizeof (value));
        }

        // The first parameter stands for the rest, because setValue gives them the same value. The
        // plug-in needs at least one.
        static float valueOf (PluginContainer& plugin)
        {
            return plugin.getHostedInstance()->getParameters()[0]->getValue();
        }

        // Needs a hosted StatefulPlugin, as the reference cast throws for another type. A chunk
        // that is not exactly one float gives -1, which lies outside the parameter range of 0 to 1
        // and so cannot pass for a restored value.
        static float chunkValueOf (PluginContainer& plugin)
        {
            const auto& state = dynamic_cast<StatefulPlugin&> (*plugin.getHostedInstance()).state;
            return state.getSize() == sizeof (float) ? *static_cast<const float*> (state.getData()) : -1.0f;
        }

        static std::vector<float> valuesOf (const ProcessorChain& chain)
        {
            std::vector<float> values;

            for (const auto& plugin : chain.getProcessors())
                values.push_back (valueOf (*plugin));

            return values;
        }

        // The chain hands its list out under a more general type. Casting by reference makes a
        // wrong type throw here instead of yielding a null pointer for the tests to trip over.
        static ChainSnapshotsList& listOf (ProcessorChain& chain)
        {
            return dynamic_cast<ChainSnapshotsList&> (chain.getSnapshotList());
        }

        static void addSnapshot (ProcessorChain& chain, juce::String name)
        {
            chain.getSnapshotList().addNewSnapshot (name);
        }
    };

    // A recall finds each plug-in by its uid: a moved plug-in gets its own state back, a plug-in added
    // after the capture and the order of the chain stay as they are, a removed one's state is ignored.
    TEST_F (ChainSnapshotsListTest, RecallRestoresEveryPluginByUidAndLeavesTheRestAlone)
    {
        auto chain = makeChain ("Keys", { 0.1f, 0.2f, 0.3f });
        // A copy of the list, so the indices below keep meaning the captured order while the chain
        // itself is rearranged.
        const auto plugins = chain->getProcessors();
        addSnapshot (*chain, "Verse");

        const auto* snapshot = dynamic_cast<ChainSnapshot*> (listOf (*chain).getSnapshots()[0]);
        ASSERT_NE (snapshot, nullptr);
        // An ASSERT, because the loop below indexes three entries.
        ASSERT_EQ (snapshot->getPluginSnapshots().size(), 3);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (snapshot->getPluginSnapshots()[i]->snapshotIdTag, plugins[i]->getUid());

        // 0.9 is none of the captured values, so a restored plug-in differs from an untouched one.
        for (const auto& plugin : plugins)
            setValue (*plugin, 0.9f);

        // Each plug-in's own list had an active snapshot; a chain recall is none of its members.
        juce::String ownName ("Own");
        plugins[0]->getSnapshotList().addNewSnapshot (ownName);

        // The order goes from 0, 1, 2 to 1, 2, 0, and after adding and removing it is 2, 0, added.
        // A recall by position would now give plug-in 2 the value 0.1 and plug-in 0 the value 0.2;
        // the checks expect 0.3 and 0.1.
        chain->moveProcessor (2, plugins[0], false);
        const auto added = addPlugin (*chain, 0.7f);
        chain->removeProcessor (plugins[1]);
        // Taken after the rearranging, since a recall must keep this order and not return to the
        // captured one.
        const auto order = chain->getProcessors();

        listOf (*chain).recallSnapshot (0);

        EXPECT_EQ (chain->getProcessors(), order);
        EXPECT_FLOAT_EQ (valueOf (*plugins[0]), 0.1f);
        // The chunk has to come back along with the parameters.
        EXPECT_FLOAT_EQ (chunkValueOf (*plugins[0]), 0.1f);
        EXPECT_FLOAT_EQ (valueOf (*plugins[2]), 0.3f);
        EXPECT_FLOAT_EQ (valueOf (*added), 0.7f);
        // The removed plug-in is still reachable through the copied list, and its 0.9 shows that
        // the recall did not touch it.
        EXPECT_FLOAT_EQ (valueOf (*plugins[1]), 0.9f);
        EXPECT_EQ (plugins[0]->getSnapshotList().getActiveSnapshot(), nullptr);
        EXPECT_EQ (listOf (*chain).getActiveSnapshot(), listOf (*chain).getSnapshots()[0]);
    }

    // Updating captures the chain as it is now: states of plug-ins gone since are dropped.
    TEST_F (ChainSnapshotsListTest, UpdatingReplacesTheHeldStates)
    {
        auto chain = makeChain ("Keys", { 0.1f, 0.2f });
        addSnapshot (*chain, "A");
        // Removes the plug-in with 0.1; the one with 0.2 moves up to index 0 and is set to 0.6 on
        // the next line.
        chain->removeProcessor (chain->getProcessors()[0]);
        setValue (*chain->getProcessors()[0], 0.6f);

        listOf (*chain).updateSnapshot (0, true);

        const auto* snapshot = dynamic_cast<ChainSnapshot*> (listOf (*chain).getSnapshots()[0]);
        // One state instead of two: the update replaced the captured set and did not merge into
        // it.
        ASSERT_EQ (snapshot->getPluginSnapshots().size(), 1);
        // Index 1 is the second of the two parameters, so the check covers more than the first
        // value.
        EXPECT_FLOAT_EQ (snapshot->getPluginSnapshots()[0]->getParameterValue (1), 0.6f);
        EXPECT_EQ (snapshot->updateTime, 0);
    }

    // The tree form: a "ChainSnapshot" of type "chain" whose one "PluginSnapshot" child holds the
    // plug-in states; a list reads back in its stored order with the stored ids, duplicates included.
    TEST_F (ChainSnapshotsListTest, TreeFormKeepsStatesOrderAndIds)
    {
        // The smallest case first: a chain without plug-ins still writes the "PluginSnapshot"
        // child, just with no states in it.
        auto empty = makeChain ("Empty", {});
        addSnapshot (*empty, "Nothing");
        const auto emptyTree = listOf (*empty).writeToValueTree();
        ASSERT_EQ (emptyTree.getNumChildren(), 1);
        const auto emptySnapshot = emptyTree.getChild (0);
        EXPECT_EQ (emptySnapshot.getType().toString(), "ChainSnapshot");
        EXPECT_EQ (emptySnapshot["pluginTypeId"].toString(), "chain");
        EXPECT_EQ ((int) emptySnapshot["loadedPreset"], 0);
        ASSERT_EQ (emptySnapshot.getNumChildren(), 1);
        EXPECT_EQ (emptySnapshot.getChild (0).getType().toString(), "PluginSnapshot");
        EXPECT_EQ (emptySnapshot.getChild (0).getNumChildren(), 0);

        auto chain = makeChain ("Keys", { 0.25f, 0.5f });
        // Added as "B", "A" but expected in the tree as "A", "B": adding sorts by name. The test
        // needs this to tell a sorted list from one read in stored order.
        addSnapshot (*chain, "B");
        addSnapshot (*chain, "A");
        auto tree = listOf (*chain).writeToValueTree();
        EXPECT_EQ (tree.getType().toString(), "ChainSnapshotList");
        EXPECT_EQ (tree.getChild (0)["name"].toString(), "A");
        EXPECT_EQ (tree.getChild (0).getChild (0).getNumChildren(), 2);

        // Read in the stored order, not sorted; a stranger child is skipped, a repeated id is kept.
        tree.moveChild (0, 1, nullptr);
        tree.appendChild (juce::ValueTree ("Stranger"), nullptr);
        // The tree now holds B, A, Stranger, B, which must read as B, A, B. The copy is needed
        // because a ValueTree node can have only one parent.
        tree.appendChild (tree.getChild (0).createCopy(), nullptr);

        auto other = makeChain ("Other", {});
        // Reading replaces the content: with "Old" kept there would be four snapshots instead of
        // three.
        addSnapshot (*other, "Old");
        listOf (*other).readFromValueTree (tree, true);

        const auto& read = listOf (*other).getSnapshots();
        ASSERT_EQ (read.size(), 3);
        EXPECT_EQ (read[0]->name, "B");
        EXPECT_EQ (read[1]->name, "A");
        // The id goes through a 64-bit integer because the upper half of the unsigned 32-bit range
        // does not fit a signed int; 4000000000, for instance, survives this way.
        EXPECT_EQ (read[0]->uId, (juce::uint32) (juce::int64) tree.getChild (0)["uId"]);
        EXPECT_EQ (read[2]->uId, read[0]->uId);
        EXPECT_EQ (listOf (*other).getActiveSnapshot(), nullptr);
        EXPECT_EQ (dynamic_cast<ChainSnapshot*> (read[1])->getPluginSnapshots().size(), 2);

        // An invalid tree is ignored and does not count as an empty list, so the three snapshots
        // stay.
        listOf (*other).readFromValueTree ({}, true);
        EXPECT_EQ (listOf (*other).getSnapshots().size(), 3);
    }

    // A chain's stored section carries its snapshots after its plug-ins; a project's chain comes back
    // with them and they recall its plug-ins, whose ids it keeps. A copy and a chain file carry them too.
    TEST_F (ChainSnapshotsListTest, ChainSectionsAndChainFilesCarryTheSnapshots)
    {
        // Reading a section back has to create the plug-ins again, so this test takes a known
        // plug-in type instead of handing ready-made StatefulPlugin objects to the containers.
        const auto gain = processortest::addKnownTestPlugin (getDataModule(), "VelmoraTestGain");
        ASSERT_NE (gain, nullptr) << "The in-tree test plug-ins are not built";

        auto& processorManager = getDataModule().getProcessorManager();
        auto chain = makeChain ("Keys", {});

        for (auto value : { 0.25f, 0.75f })
        {
            auto plugin = processorManager.createPlugin (*gain, 0, chain.get(), true);
            ASSERT_NE (plugin, nullptr);
            chain->addProcessor (plugin, -1);
            setValue (*plugin, value);
        }

        // Captured while the plug-ins stand at 0.25 and 0.75, the values the recall further down
        // must bring back.
        addSnapshot (*chain, "Verse");

        juce::ValueTree section ("Chain");
        chain->writeToValueTree (section);
        ASSERT_EQ (section.getNumChildren(), 3);
        EXPECT_EQ (section.getChild (0).getType().toString(), "ChainSettings");
        EXPECT_EQ (section.getChild (1).getType().toString(), "ChainPlugins");
        EXPECT_EQ (section.getChild (2).getType().toString(), "ChainSnapshotList");

        // Copied out now, because the snapshot is gone once the chains are removed. The chain
        // restored below can then draw on the section alone.
        const auto snapshotId = listOf (*chain).getSnapshots()[0]->uId;
        chains().removeAllChains();

        auto restored = chains().addChain ("tmp", true, section, true, nullptr);
        ASSERT_NE (restored, nullptr);
        ASSERT_EQ (restored->getNumProcessors(), 2);
        ASSERT_EQ (listOf (*restored).getSnapshots().size(), 1);
        EXPECT_EQ (listOf (*restored).getSnapshots()[0]->uId, snapshotId);

        // 0.5 differs from both captured values, so the checks after the recall cannot pass by
        // accident.
        for (const auto& plugin : restored->getProcessors())
            setValue (*plugin, 0.5f);

        // This works only if the restored plug-ins kept the uids that the snapshot's states are
        // tagged with; with new uids no state would find its plug-in and the values would stay at
        // 0.5.
        listOf (*restored).recallSnapshot (0);
        // The values have passed through a real plug-in, so a small deviation is allowed: 0.25005
        // would pass, 0.2502 would not.
        EXPECT_NEAR (valueOf (*restored->getProcessors()[0]), 0.25f, 1.0e-4f);
        EXPECT_NEAR (valueOf (*restored->getProcessors()[1]), 0.75f, 1.0e-4f);

        // A copy of the chain has the same snapshots, under the same ids.
        auto copy = chains().duplicateChain (*restored);
        ASSERT_EQ (listOf (*copy).getSnapshots().size(), 1);
        EXPECT_EQ (listOf (*copy).getSnapshots()[0]->uId, snapshotId);

        // A chain file: the same section under "VelmoraChain", with CR LF line ends.
        const juce::TemporaryFile file (".chain");
        ASSERT_TRUE (ChainManager::saveChainToFile (*restored, file.getFile()));
        // The raw text is compared, since parsing the XML would lose the line ends. The string
        // below pins the CR LF, the indentation and the place of the snapshots right after the
        // plug-ins.
        const auto text = file.getFile().loadFileAsString();
        EXPECT_TRUE (text.contains ("</ChainPlugins>\r\n  <ChainSnapshotList>\r\n    <ChainSnapshot name=\"Verse\"")) << text;

        auto target = makeChain ("Target", {});
        // Loading must replace this snapshot: the checks want a single entry named "Verse", not
        // two.
        addSnapshot (*target, "Own");
        ASSERT_TRUE (ChainManager::loadChainFromFile (*target, file.getFile()));
        ASSERT_EQ (listOf (*target).getSnapshots().size(), 1);
        EXPECT_EQ (listOf (*target).getSnapshots()[0]->name, "Verse");
    }

    // Chain snapshots stay with their chain: nothing is pasted, saved or loaded.
    TEST_F (ChainSnapshotsListTest, ChainSnapshotsAreNeitherPastedNorFiled)
    {
        // Both chains have a plug-in and the source has a valid snapshot, so the paste is not
        // refused for lack of content.
        auto source = makeChain ("Source", { 0.1f });
        auto target = makeChain ("Target", { 0.2f });
        addSnapshot (*source, "A");

        listOf (*target).pasteSnapshot (listOf (*source).getSnapshots()[0]);
        EXPECT_TRUE (listOf (*target).getSnapshots().isEmpty());

        const juce::TemporaryFile file (".snp2");
        // Well-formed XML with the element name of the tree form, so the list stays empty although
        // the file exists and can be parsed.
        ASSERT_TRUE (file.getFile().replaceWithText ("<ChainSnapshot name=\"X\"/>"));
        listOf (*target).loadSnapshotFromFile (file.getFile());
        EXPECT_TRUE (listOf (*target).getSnapshots().isEmpty());
    }
}
