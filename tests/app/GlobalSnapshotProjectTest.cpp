/*
 * Runs the program's global snapshots through a real project: adding them, saving and reopening
 * the file, recalling them and filtering what they hold. The fixtures supply the data module, the
 * project manager and the window layer, and the tests reach the snapshot list and the chains
 * through them. The save tests write a project, empty the program and open the file again, so that
 * what they then find was restored from disk. The others work on the live project: the prompt for
 * a name, the view set a recall brings back, and the filter state that new processors get.
 */
#include "AlertAnswerer.h"
#include "ProjectFixture.h"
#include "support/TreeNames.h"

#include "app/ProjectIDs.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/TestPluginTypes.h"

namespace
{
    using velmora::test::ProjectFixture;

    // The accessors go through the data module on each call and keep nothing between calls, so the
    // tests can use them again after the project was emptied or reopened.
    struct GlobalSnapshotProject  : public ProjectFixture
    {
        ChainManager& chains()          { return dataModule->getProcessorManager().getChainManager(); }
        GlobalSnapshotList& list()      { return *dataModule->getGlobalSnapshotList(); }
    };

    using velmora::test::childTypes;

    // The project's last state carries every chain's settings: a reopened project has its chains'
    // delay mode, group and manual delay back, and its transport as it was saved.
    TEST_F (GlobalSnapshotProject, ReopenedProjectGetsChainDelaysAndTransportFromItsLastState)
    {
        auto chain = chains().addChain ("Delayed", false, {}, false, nullptr);
        chain->setDelayMode (ProcessorChain::delayManual);
        chain->setManualDelayMs (10.0f);
        chain->setDelayGroup (2);
        const auto chainId = chain->getUid();
        // From here on only the id is kept: the test must not hold the old chain while the project
        // is emptied, and it finds the restored one by that id.
        chain.reset();

        auto& transport = dataModule->getAudioCore().getGraphProcessor();
        transport.setTempo (97.0);

        // A name that isn't empty adds the snapshot at once, with no prompt; the prompt for an
        // empty one is tested further down.
        juce::String name ("Verse");
        list().addNewSnapshot (name);
        const auto file = save ("LastState");

        const auto root = readTree (file);
        // Two nodes with similar names: this one is the list, with its one snapshot followed by
        // the list's filter and triggers. The next, in the singular, is the project's last state,
        // which the reopened chains and transport come from.
        EXPECT_EQ (childTypes (root.getChildWithName (ProjectIDs::globalSnapshots)),
                   juce::StringArray ({ "GlobalSnapshot", "GlobalSnapshotFilter", "GlobalSnapshotTriggers" }));
        EXPECT_EQ (childTypes (root.getChildWithName (ProjectIDs::globalSnapshot)),
                   juce::StringArray ({ "Workspace", "MidiPatch", "AudioPatch", "TempoAndSync", "Chains", "Plugins",
                                        "GlobalSnapshotFilter" }));

        // The tempo is moved to 120 after the reset, so the 97 expected below can't be a leftover
        // of the value set before saving.
        projects().resetToEmptyProject();
        transport.setTempo (120.0);
        ASSERT_TRUE (openProject (file, false));

        auto restored = chains().getChainById (chainId);
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->getDelayMode(), ProcessorChain::delayManual);
        EXPECT_FLOAT_EQ (restored->getManualDelayMs(), 10.0f);
        EXPECT_EQ (restored->getDelayGroup(), 2);
        EXPECT_DOUBLE_EQ (transport.tempoBpm.load(), 97.0);

        ASSERT_EQ (list().getNumSnapshots(), 1);
        EXPECT_EQ (list().getSnapshot (0)->getName(), "Verse");
        EXPECT_EQ (list().getActiveSnapshot(), nullptr) << "a reopened project has no active snapshot";
    }

    // A show whose global snapshots hold over a million parameter values (100 snapshots of five
    // instruments of 2,081 parameters each) opens again, each snapshot with its own values.
    TEST_F (GlobalSnapshotProject, AProjectWhoseSnapshotsHoldOverAMillionParameterValuesOpensAgain)
    {
        const auto instrument = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestNoteLevel");
        ASSERT_NE (instrument, nullptr) << "the in-tree test plug-ins were not built";

        auto& processors = dataModule->getProcessorManager();
        std::vector<juce::uint32> uids;

        for (int i = 0; i < 5; ++i)
            uids.push_back (processors.createPlugin (*instrument, 0, nullptr, false)->getUid());

        // Looks the plug-in up by its id on each call, since reopening the project replaces the
        // instances; a parameter reference taken before the reset would dangle. The ids are
        // expected to survive the reopening.
        auto parameterOf = [&processors] (juce::uint32 uid, int index) -> juce::AudioProcessorParameter&
        {
            return *processors.getPluginById (uid)->getHostedInstance()->getParameters()[index];
        };

        const auto numParameters = processors.getPluginById (uids[0])->getHostedInstance()->getParameters().size();
        // Keeps the test at its size: five instruments of more than 2,000 parameters in 100
        // snapshots make over 1,000,000 values.
        ASSERT_GT (numParameters, 2000);

        constexpr int numSnapshots = 100;

        for (int i = 0; i < numSnapshots; ++i)
        {
            // Set before the snapshot is added, which captures the value as it is then: snapshot
            // 37 holds 0.37, for example.
            parameterOf (uids[4], 0).setValue ((float) i / numSnapshots);
            juce::String name ("Scene " + juce::String (i));
            ASSERT_NE (list().addNewSnapshot (name), nullptr);
        }

        const auto file = save ("ManyValues");
        projects().resetToEmptyProject();
        ASSERT_TRUE (processors.getPlugins().isEmpty());

        ASSERT_TRUE (openProject (file, false));
        ASSERT_EQ (list().getNumSnapshots(), numSnapshots);
        ASSERT_EQ (processors.getPlugins().size(), 5);

        // The first, one in between and the last. Each expected value differs from the one
        // recalled before it (0, then 0.37, then 0.99), so a recall that did nothing would show.
        for (const auto index : { 0, 37, numSnapshots - 1 })
        {
            list().recallSnapshot (list().getSnapshot (index));
            EXPECT_NEAR (parameterOf (uids[4], 0).getValue(), (float) index / numSnapshots, 1.0e-6f) << index;
        }
    }

    // An empty name proposes "Snapshot " and the count before adding; cancelling adds nothing.
    TEST_F (GlobalSnapshotProject, NewSnapshotNamePromptProposesTheCount)
    {
        // Both rounds share one project. From an empty list, "OK" is offered "Snapshot 0" and adds
        // it; "Cancel" is then offered "Snapshot 1" and the count stays at 1.
        for (const auto answer : { "OK", "Cancel" })
        {
            velmora::test::AlertAnswerer answerer ({ answer });
            juce::String proposed;
            // Reads the proposed name while the box is still open, before the button is pressed.
            answerer.beforeAnswer = [&proposed] (juce::AlertWindow& box) { proposed = box.getTextEditorContents ("NameBox"); };

            const auto before = list().getNumSnapshots();
            juce::String name;
            EXPECT_EQ (list().addNewSnapshot (name), nullptr) << "the snapshot follows the answer";
            ASSERT_TRUE (answerer.awaitAnswers (1));

            EXPECT_EQ (answerer.titles, juce::StringArray ({ "New Global Snapshot" }));
            EXPECT_EQ (proposed, "Snapshot " + juce::String (before));

            const auto added = juce::String (answer) == "OK";
            ASSERT_EQ (list().getNumSnapshots(), before + (added ? 1 : 0));

            if (added)
            {
                // The new snapshot goes to the end of the list, so its index is the old count, and
                // it becomes the active one.
                EXPECT_EQ (list().getActiveSnapshot(), list().getSnapshot (before));
                EXPECT_EQ (list().getActiveSnapshot()->getName(), proposed);
            }
        }
    }
}

namespace
{
    struct GlobalSnapshotWindows  : public velmora::test::ProjectWithWindowsFixture
    {
        GlobalSnapshotList& list()      { return *dataModule->getGlobalSnapshotList(); }
    };

    // With the main component, a snapshot stores the current view set and a recall brings it back,
    // through the workspace or alone; with both flags set the view set stays.
    TEST_F (GlobalSnapshotWindows, RecallBringsBackTheStoredViewSet)
    {
        // The new view set becomes the current one, at index 1, and is what the snapshot stores.
        windows().addNewViewSet (true);
        const auto storedId = windows().getCurrentViewSet()->getId();

        juce::String name ("Two");
        auto* snapshot = list().addNewSnapshot (name);
        EXPECT_EQ ((int) snapshot->getWorkspaceRecord()["storedViewSetId"], storedId);
        EXPECT_TRUE (snapshot->getWorkspaceRecord().hasProperty ("WorkspaceId"));

        struct Case { bool workspace, viewSet, recalled; };

        // A set flag leaves that part out of the recall. With only "workspace" set the view set
        // still returns on its own; with both set the recall leaves index 0 current.
        for (const auto& c : { Case { false, false, true }, Case { true, false, true }, Case { true, true, false } })
        {
            snapshot->getFilter().setGlobalFilterFlag ("workspace", c.workspace);
            snapshot->getFilter().setGlobalFilterFlag ("viewSet", c.viewSet);
            // Leaves the stored view set before each recall, so no case passes on the result of
            // the one before.
            windows().recallViewSet (0);
            list().recallSnapshot (snapshot);
            EXPECT_EQ (windows().getCurrentViewSetIndex(), c.recalled ? 1 : 0) << c.workspace << c.viewSet;
        }
    }
}

namespace
{
    // New chains and plug-ins of the user get their filter state in every snapshot from the setting
    // "defaultGsFilterState": left out with "Filtered", their chain's state with "Chain", else nothing.
    TEST_F (GlobalSnapshotProject, NewProcessorsTakeTheDefaultFilterState)
    {
        auto gain = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

        if (gain == nullptr)
            GTEST_SKIP() << "the in-tree test plug-ins were not built";

        auto& processors = dataModule->getProcessorManager();
        auto chain = chains().addChain ("Left out", false, {}, false, nullptr);
        juce::String name ("S");
        auto* snapshot = list().addNewSnapshot (name);
        // State 1 leaves this chain out of the snapshot. It is the state that a plug-in created in
        // the chain takes over under "Chain".
        snapshot->getFilter().setProcessorFilterState (chain->getUid(), 1);

        const auto stateOf = [snapshot] (juce::uint32 uid)
        {
            return SnapshotFilter::getProcessorFilterState (snapshot->getFilter().getFilterTree(), uid);
        };

        struct Case { const char* setting; int chainState, chainedPluginState, freePluginState; };

        // Under "Chain" only the plug-in inside the left-out chain gets 1; the new chain and the
        // free plug-in have no chain to follow and stay at 0.
        for (const auto& c : { Case { "UnFiltered", 0, 0, 0 }, Case { "Filtered", 1, 1, 1 }, Case { "Chain", 0, 1, 0 } })
        {
            SCOPED_TRACE (c.setting);
            appSettings->setValue ("defaultGsFilterState", c.setting);

            ProcessorChain::ChainSettings settings;
            settings.name = "New";
            settings.numChains = 1;
            chains().addNewChains (settings);
            const auto newChain = chains().getChains().getLast()->getUid();

            auto chained = processors.createPlugin (*gain, 0, chain.get(), false);
            auto free = processors.createPlugin (*gain, 0, nullptr, false);

            EXPECT_EQ (stateOf (newChain), c.chainState);
            EXPECT_EQ (stateOf (chained->getUid()), c.chainedPluginState);
            EXPECT_EQ (stateOf (free->getUid()), c.freePluginState);

            processors.removeProcessor (free);
        }
    }
}
