/*
 * Tests how a snapshot filter stores and announces its flags, and which parts of a processor's
 * captured settings it holds back. The filter keeps its flags in a value tree: global flags, which
 * group names set and count together, and states by processor uid. The first tests edit that tree
 * while a listener counts the snapshot list's change calls; a later one sends it through the
 * stored form and back. The last ones capture a fake plug-in, change it, apply the captured
 * settings through a filter and look at what came back.
 */
#include <gtest/gtest.h>

#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSettingsContainer.h"
#include "processors/SnapshotFilter.h"
#include "processors/StatefulPlugin.h"
#include "processors/TestProcessor.h"
#include "app/BoundedTreeReader.h"
#include "app/SnapshotFilterIDs.h"

using containertest::StatefulPlugin;

namespace
{
    // The processor fixture under a name of its own: the snapshots, lists and plug-ins built here
    // need its data module.
    class SnapshotFilterTest  : public processortest::ProcessorFixture {};

    /** Counts the list's "changed" calls. */
    struct ChangedCounter  : public GlobalSnapshotListener
    {
        void globalSnapshotRemoved (GlobalSnapshot*) override   {}
        // A filter's edits arrive through this general call, so the other callbacks can stay
        // empty.
        void globalSnapshotsChanged() override                  { ++changes; }
        void globalSnapshotsCleared() override                  {}
        void globalSnapshotRecalled (GlobalSnapshot*, int) override {}
        int changes = 0;
    };

    //==============================================================================
    struct GroupCase
    {
        const char* group;
        std::vector<const char*> flagsSet;
        // 0 when no flag of the group is set, 1 for some and 2 for the whole group; a group name
        // the filter does not know gives 0 too.
        int expectedState;
    };

    // googletest finds this by argument-dependent lookup and prints a case with it instead of the
    // struct's raw bytes.
    void PrintTo (const GroupCase& c, std::ostream* os)     { *os << c.group << " " << c.flagsSet.size(); }

    class GroupStates  : public ::testing::TestWithParam<GroupCase> {};

    // The answer depends on the flags of the named group alone. Routing has two: with midiPatch
    // and chainName set, just midiPatch belongs to it, so the state is 1. Controllermaps gives 0
    // although its flag is set, the same answer as for the unknown Elsewhere.
    INSTANTIATE_TEST_SUITE_P (Groups, GroupStates, ::testing::Values (
        GroupCase { "SignalChains", {}, 0 },
        GroupCase { "SignalChains", { "chainName" }, 1 },
        GroupCase { "SignalChains", { "chainName", "chainOrder", "chainSettings" }, 2 },
        GroupCase { "MIDI", { "midiModifers", "midiFilter" }, 1 },
        GroupCase { "MIDI", { "midiModifers", "midiFilter", "midiKeyZone" }, 2 },
        GroupCase { "Routing", { "audioPatch", "midiPatch" }, 2 },
        GroupCase { "Routing", { "midiPatch", "chainName" }, 1 },
        GroupCase { "Controllermaps", { "controllerMap" }, 0 },
        GroupCase { "Elsewhere", { "chainName" }, 0 }));

    TEST_P (GroupStates, CountTheGroupsFlagsThatAreSet)
    {
        SnapshotFilter filter;
        for (auto* flag : GetParam().flagsSet)
            filter.setGlobalFilterFlag (flag, 1);

        EXPECT_EQ (filter.getGroupState (GetParam().group), GetParam().expectedState);
    }

    TEST_F (SnapshotFilterTest, GroupsSetAndClearTheirFlagsTogether)
    {
        SnapshotFilter filter;
        // A state other than zero sets the flags; its size does not matter.
        filter.setGroupFiltered ("MIDI", 5);
        EXPECT_EQ (filter.getGroupState ("MIDI"), 2);
        EXPECT_TRUE (filter.isFlagSet (SnapshotFilterIDs::midiKeyZone));
        EXPECT_FALSE (filter.isFlagSet (SnapshotFilterIDs::midiMute)) << "not in the group";

        filter.setGroupFiltered ("Controllermaps", 1);
        EXPECT_TRUE (filter.isFlagSet (SnapshotFilterIDs::controllerMap));

        filter.setGroupFiltered ("MIDI", 0);
        EXPECT_EQ (filter.getGroupState ("MIDI"), 0);
        EXPECT_TRUE ((bool) filter.getFilterTree().getChildWithName ("GlobalFilter").hasProperty ("midiFilter"))
            << "a cleared flag is stored as false";
    }

    // An owned filter tells its snapshot list's listeners of every edit: a group edit once per flag and
    // once more. The list's default filter and working copies have no owner and tell nobody.
    TEST_F (SnapshotFilterTest, EditsOfAnOwnedFilterNotifyTheSnapshotListsListeners)
    {
        // The counter is declared after the list and so is destroyed before it, which is why it
        // has to be removed at the end of the test.
        GlobalSnapshotList list (getDataModule());
        ChangedCounter counter;
        list.addGlobalSnapshotListener (&counter);

        // Held by pointer so that it can be deleted further down while the filter that names it as
        // owner lives on.
        auto snapshot = std::make_unique<GlobalSnapshot> (getDataModule(), &list);
        SnapshotFilter owned (snapshot.get());
        EXPECT_EQ (counter.changes, 0) << "building is no edit";

        owned.setGroupFiltered ("Routing", 0);
        // Routing has two flags: two calls for them and one for the group make 3, although neither
        // flag was set before.
        EXPECT_EQ (counter.changes, 3);

        owned.setProcessorFilterState (7, 1);
        owned.setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
        owned.setFilterTree (SnapshotFilter().getFilterTree());
        owned.setGroupFiltered ("Unknown", 1);
        // The four edits add one call each: 3 + 4 = 7. The unknown group has no flags to set and
        // still makes its closing call.
        EXPECT_EQ (counter.changes, 7);

        SnapshotFilter unowned;
        unowned.setGroupFiltered ("Routing", 1);
        unowned.setProcessorFilterState (7, 1);
        EXPECT_EQ (counter.changes, 7);

        snapshot.reset();
        // The filter outlives its owner here, so it must not try to reach the list through the
        // deleted snapshot.
        owned.setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 0);
        EXPECT_EQ (counter.changes, 7) << "a deleted owner is no owner";

        list.removeGlobalSnapshotListener (&counter);
    }

    TEST_F (SnapshotFilterTest, WithoutAGlobalPartFlagsAreNotSetButStillNotify)
    {
        GlobalSnapshotList list (getDataModule());
        ChangedCounter counter;
        list.addGlobalSnapshotListener (&counter);
        GlobalSnapshot snapshot (getDataModule(), &list);

        SnapshotFilter filter (&snapshot);
        // This tree lacks the GlobalFilter child that holds the flags. Setting a flag does not
        // create it, so nothing is stored; the new tree and the flag still make one call each, 2
        // in all.
        filter.setFilterTree (juce::ValueTree ("SnapshotFilter"));
        filter.setGlobalFilterFlag (SnapshotFilterIDs::audioMute, 1);

        EXPECT_FALSE (filter.isFlagSet (SnapshotFilterIDs::audioMute));
        EXPECT_EQ (filter.getFilterTree().getNumChildren(), 0);
        EXPECT_EQ (counter.changes, 2);
        list.removeGlobalSnapshotListener (&counter);
    }

    TEST_F (SnapshotFilterTest, AStoredFilterKeepsItsNameFlagsAndProcessorStates)
    {
        SnapshotFilter filter;
        filter.name = "Keep routing";
        filter.setGroupFiltered ("Routing", 1);
        // The uid is above 2147483647, the largest signed 32-bit value, so handling it as an int
        // on the way would change it. The state 2 is stored as true and therefore reads back as 1.
        filter.setProcessorFilterState (4000000000u, 2);

        juce::ValueTree parent ("GlobalSnapshotFilter");
        // Another child is there first, to show that the filter is written in front of it, at
        // index 0.
        parent.appendChild (juce::ValueTree ("Other"), nullptr);
        filter.writeToValueTree (parent);
        EXPECT_EQ (parent["name"].toString(), "Keep routing");
        EXPECT_EQ (parent.getChild (0).getType().toString(), "SnapshotFilter");
        EXPECT_TRUE ((bool) parent.getChild (0).getChildWithName ("PluginFilter")["4000000000"]);

        // Through the binary form of projects, read as the program reads them.
        juce::MemoryOutputStream stream;
        parent.writeToStream (stream);
        const auto stored = BoundedTreeReader::read (stream.getData(), stream.getDataSize(), "GlobalSnapshotFilter");
        ASSERT_EQ (stored.status, BoundedTreeReader::ok) << stored.problem;

        SnapshotFilter read;
        read.readFromValueTree (stored.tree);
        EXPECT_EQ (read.name, "Keep routing");
        EXPECT_EQ (read.getGroupState ("Routing"), 2);
        EXPECT_EQ (SnapshotFilter::getProcessorFilterState (read.getFilterTree(), 4000000000u), 1);

        // A stored element without a name is "Filter"; one whose only child is another tree makes that
        // the filter tree, which filters nothing.
        juce::ValueTree foreign ("GlobalSnapshotFilter");
        foreign.appendChild (juce::ValueTree ("Something"), nullptr);
        // Read into the same object, so the name of the earlier read has to give way to the
        // default.
        read.readFromValueTree (foreign);
        EXPECT_EQ (read.name, "Filter");
        EXPECT_EQ (read.getFilterTree().getType().toString(), "Something");
        EXPECT_EQ (read.getGroupState ("Routing"), 0);
        EXPECT_EQ (SnapshotFilter::getProcessorFilterState (read.getFilterTree(), 4000000000u), 0);

        read.readFromValueTree ({});
        EXPECT_EQ (read.name, "Filter") << "an invalid element changes nothing";
    }

    //==============================================================================
    // A global snapshot's recall of one plug-in: the plug-in's state unless "pluginSettings" is set,
    // its chunk unless "pluginProgramChunk" is set, and the processor settings the filter passes.
    struct FilteredApplyCase
    {
        const char* name;
        std::vector<juce::Identifier> flags;
        bool valuesApplied, chunkLoaded, gainApplied;
    };

    void PrintTo (const FilteredApplyCase& c, std::ostream* os)     { *os << c.name; }

    // Takes the data module from the fixture and the case from the parameter interface;
    // TestWithParam would bring in a second testing::Test base.
    class FilteredApply  : public SnapshotFilterTest, public ::testing::WithParamInterface<FilteredApplyCase> {};

    // pluginSettings holds back both the parameter values and the chunk, pluginProgramChunk just
    // the chunk. The gain belongs to the processor's settings, so it comes back in both cases.
    INSTANTIATE_TEST_SUITE_P (Flags, FilteredApply, ::testing::Values (
        FilteredApplyCase { "Everything", {}, true, true, true },
        FilteredApplyCase { "WithoutChunk", { SnapshotFilterIDs::pluginProgramChunk }, true, false, true },
        FilteredApplyCase { "WithoutPluginSettings", { SnapshotFilterIDs::pluginSettings }, false, false, true },
        FilteredApplyCase { "WithoutGain", { SnapshotFilterIDs::pluginGain }, true, true, false }));

    TEST_P (FilteredApply, RecallsWhatTheFilterLetsThrough)
    {
        auto plugin = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<StatefulPlugin> (2));
        auto& hosted = *dynamic_cast<StatefulPlugin*> (plugin->getHostedInstance());
        const auto& parameters = hosted.getParameters();

        // The fake's setStateInformation() replaces the chunk and leaves the parameters alone, so
        // recalled values and a loaded chunk can be told apart.
        hosted.state = juce::MemoryBlock ("stored", 6);
        parameters[0]->setValue (0.25f);
        plugin->setInputGain (0.5f, false);
        // An isolated plug-in keeps its state when settings are applied, so isolate has to be off
        // for the state to be recalled.
        plugin->setIsolated (false, false);

        PluginSettingsContainer settings;
        settings.captureFromProcessor (*plugin);

        // Chunk, parameter and gain all move away from their captured values, so that what is
        // recalled differs from what is left alone.
        hosted.state = juce::MemoryBlock ("now", 3);
        parameters[0]->setValue (0.75f);
        plugin->setInputGain (1.0f, false);
        // Loads are counted from here, so any made before the apply do not matter.
        const auto loads = hosted.loads;

        SnapshotFilter filter;
        for (const auto& flag : GetParam().flags)
            filter.setGlobalFilterFlag (flag, 1);

        settings.applyWithFilter (*plugin, filter);

        EXPECT_FLOAT_EQ (parameters[0]->getValue(), GetParam().valuesApplied ? 0.25f : 0.75f);
        EXPECT_EQ (hosted.loads - loads, GetParam().chunkLoaded ? 1 : 0);
        EXPECT_EQ (hosted.state, GetParam().chunkLoaded ? juce::MemoryBlock ("stored", 6) : juce::MemoryBlock ("now", 3));
        EXPECT_FLOAT_EQ (plugin->getInputGain(), GetParam().gainApplied ? 0.5f : 1.0f);
    }

    TEST_F (SnapshotFilterTest, AFilteredApplyLeavesIsolateAloneAndAnIsolatedPluginsState)
    {
        auto plugin = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<StatefulPlugin> (1));
        const auto& parameters = plugin->getHostedInstance()->getParameters();
        parameters[0]->setValue (0.25f);

        PluginSettingsContainer settings;
        settings.captureFromProcessor (*plugin);

        parameters[0]->setValue (0.75f);
        plugin->setIsolated (true, false);
        // The empty filter holds nothing back and the captured settings have isolate off and the
        // parameter at 0.25. The plug-in still stays isolated and at 0.75, so it is the isolate
        // state that protects it, not a flag.
        settings.applyWithFilter (*plugin, SnapshotFilter());

        EXPECT_TRUE (plugin->isIsolated());
        EXPECT_FLOAT_EQ (parameters[0]->getValue(), 0.75f);
    }
}
