/*
 * Puts a small rig of two connected chains and one free plug-in into a known state, captures it in
 * a GlobalSnapshot, changes the rig, recalls and checks what came back and what stayed. The filter
 * is mostly altered between capture and recall, since it decides what a recall applies and not
 * what is recorded. Snapshots here are local objects outside any list. Tests that go round a table
 * of cases reset the rig in each pass, and whatever the fixture does not clean up, such as
 * controller maps, a list or an extra plug-in, the test removes itself.
 */
#include <gtest/gtest.h>

#include "ChainRig.h"
#include "TestPluginTypes.h"
#include "TestProcessor.h"
#include "support/TreeNames.h"

#include "app/ProjectIDs.h"
#include "app/SnapshotFilterIDs.h"
#include "controllers/ControllerManager.h"
#include "cues/Cue.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/WorkspaceHost.h"

namespace
{
    using Router = AudioEngine::Router;

    /** Two chains, A feeding B (audio and MIDI), and a free gain plug-in, all removed afterwards. */
    class GlobalSnapshotTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            gainType = processortest::addKnownTestPlugin (getDataModule(), "VelmoraTestGain");

            // Skipping leaves SetUp at once, but TearDown still runs, with the plug-in and both
            // chains null. That is why TearDown tests the plug-in pointer first.
            if (gainType == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins were not built";

            a = processortest::addStereoChain (chains(), "A");
            b = processortest::addStereoChain (chains(), "B");
            plugin = manager().createPlugin (*gainType, 0, nullptr, false);
            ASSERT_NE (plugin, nullptr);

            connectAtoB();
            // Gives each test the same start, stopped at 120 bpm.
            transport().stop();
            transport().setTempo (120.0);
        }

        void TearDown() override
        {
            // The free plug-in belongs to no chain, so it is removed by itself and not left to the
            // removal of the chains.
            if (plugin != nullptr)
                manager().removeProcessor (plugin);

            chains().removeAllChains();
            a.reset();
            b.reset();
            plugin.reset();
        }

        ProcessorManager& manager()         { return getDataModule().getProcessorManager(); }
        ChainManager& chains()              { return manager().getChainManager(); }
        Router& router()                    { return getDataModule().getAudioCore().getRouter(); }
        GraphProcessor& transport()         { return getDataModule().getAudioCore().getGraphProcessor(); }

        // A connection lists source id, source channel, destination id and destination channel.
        // addConnection takes both ids first and then both channels, so the arguments cannot be
        // copied across in order.
        Router::Connection audioAtoB() const   { return { (int) a->getUid(), 0, (int) b->getUid(), 0 }; }
        // MIDI runs through the same router as audio and differs only in having midiChannelIndex
        // as the channel at both ends.
        Router::Connection midiAtoB() const    { return { (int) a->getUid(), Router::midiChannelIndex, (int) b->getUid(), Router::midiChannelIndex }; }

        // Expects both links to be newly made. Tests that may still have one of them remove it
        // before calling this.
        void connectAtoB()
        {
            ASSERT_TRUE (router().addConnection ((int) a->getUid(), (int) b->getUid(), 0, 0, false));
            ASSERT_TRUE (router().addConnection ((int) a->getUid(), (int) b->getUid(), Router::midiChannelIndex,
                                                 Router::midiChannelIndex, false));
        }

        bool isConnected (const Router::Connection& c)  { return router().getConnections().contains (c); }

        std::unique_ptr<juce::PluginDescription> gainType;
        std::shared_ptr<ProcessorChain> a, b;
        std::shared_ptr<PluginContainer> plugin;
    };

    using velmora::test::childTypes;
    using velmora::test::propertyNames;

    // Writes into a new node each time, so two results can be compared without sharing data.
    juce::ValueTree written (const GlobalSnapshot& snapshot)
    {
        juce::ValueTree tree (ProjectIDs::globalSnapshot);
        snapshot.writeToValueTree (tree);
        return tree;
    }

    // The element in its stored order, read back into a fresh snapshot and written again unchanged; ids
    // above the signed range survive.
    TEST_F (GlobalSnapshotTest, ElementKeepsItsOrderAndRoundTrips)
    {
        GlobalSnapshot snapshot (getDataModule(), nullptr);
        snapshot.setName ("Verse");
        snapshot.update();

        auto tree = written (snapshot);
        EXPECT_EQ (propertyNames (tree), juce::StringArray ({ "GSid", "GSname", "GSupdateTime", "ControllerMapId" }));
        EXPECT_EQ (childTypes (tree), juce::StringArray ({ "Workspace", "MidiPatch", "AudioPatch", "TempoAndSync",
                                                           "Chains", "Plugins", "GlobalSnapshotFilter" }));
        // Both chains are recorded under "Chains" in the order they were added, A first, while the
        // plug-in has its entry under "Plugins".
        EXPECT_EQ (tree.getChildWithName ("Chains").getNumChildren(), 2);
        EXPECT_EQ ((juce::int64) tree.getChildWithName ("Chains").getChild (0)["ChainId"], (juce::int64) a->getUid());
        EXPECT_EQ ((juce::int64) tree.getChildWithName ("Plugins").getChild (0)["PluginId"], (juce::int64) plugin->getUid());
        EXPECT_EQ (propertyNames (tree.getChildWithName ("TempoAndSync")),
                   juce::StringArray ({ "Tempo", "Playing", "MidiClockActive", "TimeSigNum", "TimeSigDenum" }));

        // Lies between the largest signed 32-bit value, 2147483647, and the largest unsigned one,
        // 4294967295, so any signed step on the way would turn it negative.
        tree.setProperty ("GSid", (juce::int64) 4000000000LL, nullptr);

        GlobalSnapshot copy (getDataModule(), nullptr);
        copy.readFromValueTree (tree);
        EXPECT_EQ (copy.getId(), 4000000000u);
        EXPECT_EQ (copy.getName(), "Verse");

        // The comparison includes GSupdateTime, so reading has to keep the stored time and must
        // not stamp a new one.
        const auto again = written (copy);
        EXPECT_TRUE (again.isEquivalentTo (tree)) << again.toXmlString() << "\n---\n" << tree.toXmlString();

        // An invalid node changes nothing.
        copy.readFromValueTree ({});
        // Compared with the full element and not only the name, so that a partial reset would show
        // as well.
        EXPECT_TRUE (written (copy).isEquivalentTo (tree));
    }

    // Every category comes back unless its flag keeps it out; the others are recalled all the same.
    TEST_F (GlobalSnapshotTest, RecallFollowsEveryFilterFlag)
    {
        // The booleans say what is expected to come back: true for the captured value, false for
        // the changed one.
        struct Case { const char* flag; bool gain, bypass, chainName, audio, midi, tempo; };

        // The first row has no flag and brings everything back. Each row after it turns exactly
        // one column to false, so a flag that also held back some other category would fail its
        // row.
        const Case cases[] = {
            { nullptr,            true,  true,  true,  true,  true,  true  },
            { "pluginGain",       false, true,  true,  true,  true,  true  },
            { "bypassProcessing", true,  false, true,  true,  true,  true  },
            { "chainName",        true,  true,  false, true,  true,  true  },
            { "audioPatch",       true,  true,  true,  false, true,  true  },
            { "midiPatch",        true,  true,  true,  true,  false, true  },
            { "tempoSync",        true,  true,  true,  true,  true,  false },
        };

        for (const auto& c : cases)
        {
            const juce::String shown (c.flag != nullptr ? c.flag : "no flag");
            SCOPED_TRACE (shown);

            // The pass before leaves changed values and perhaps a missing link behind, so every
            // category is set again here.
            plugin->setOutputGain (0.5f, false);
            plugin->setBypassed (false, false);
            a->setName ("A", false);
            // Which links exist depends on the last flag: after "midiPatch" the audio link is back
            // but the MIDI one is not. Removing both lets connectAtoB() add both.
            router().removeConnection (audioAtoB(), false);
            router().removeConnection (midiAtoB(), false);
            connectAtoB();
            transport().setTempo (100.0);

            GlobalSnapshot snapshot (getDataModule(), nullptr);
            snapshot.update();

            // Set after update(), so the snapshot holds all categories and the flag is tested on
            // the recall alone.
            if (c.flag != nullptr)
                snapshot.getFilter().setGlobalFilterFlag (c.flag, 1);

            // Every value now differs from the captured one, so nothing can look recalled just
            // because it never changed.
            plugin->setOutputGain (2.0f, false);
            plugin->setBypassed (true, false);
            a->setName ("Changed", false);
            router().removeConnection (audioAtoB(), false);
            router().removeConnection (midiAtoB(), false);
            transport().setTempo (140.0);

            snapshot.recall();

            EXPECT_FLOAT_EQ (plugin->getOutputGain(), c.gain ? 0.5f : 2.0f);
            // The captured state is not bypassed and the changed one is, so the expected value is
            // the opposite of "comes back".
            EXPECT_EQ (plugin->isBypassed(), ! c.bypass);
            EXPECT_EQ (a->getName(), c.chainName ? "A" : "Changed");
            EXPECT_EQ (isConnected (audioAtoB()), c.audio);
            EXPECT_EQ (isConnected (midiAtoB()), c.midi);
            EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), c.tempo ? 100.0 : 140.0);
        }
    }

    // A processor the filter leaves out (any state but 0, not only one in the low byte), or one that is
    // isolated, keeps its settings and its connections; a processor with no entry keeps its settings.
    TEST_F (GlobalSnapshotTest, LeftOutAndIsolatedProcessorsKeepSettingsAndConnections)
    {
        struct Case { const char* name; bool isolate; int filterState; };

        // 256 has a low byte of 0. If the state were narrowed to eight bits it would read as "let
        // through", and the third case would fail.
        for (const auto& c : { Case { "isolated", true, 0 },
                               Case { "left out by the filter's state 1", false, 1 },
                               Case { "left out by the filter's state 256", false, 256 } })
        {
            SCOPED_TRACE (c.name);

            plugin->setOutputGain (0.5f, false);
            b->setOutputGain (0.5f, false);
            GlobalSnapshot snapshot (getDataModule(), nullptr);
            snapshot.update();

            plugin->setOutputGain (2.0f, false);
            b->setOutputGain (2.0f, false);
            router().removeConnection (audioAtoB(), false);
            // Made after the capture, so the snapshot knows nothing of it. A recall that replaced
            // B's outputs would take it away.
            const Router::Connection bToPlugin { (int) b->getUid(), 0, (int) plugin->getUid(), 0 };
            ASSERT_TRUE (router().addConnection (bToPlugin.sourceNodeId, bToPlugin.destNodeId, 0, 0, false));

            // Both ways leave out the plug-in and B but not A, so A's outputs are still recalled.
            if (c.isolate)
            {
                plugin->setIsolated (true, false);
                b->setIsolated (true, false);
            }
            else
            {
                snapshot.getFilter().setProcessorFilterState (plugin->getUid(), c.filterState);
                snapshot.getFilter().setProcessorFilterState (b->getUid(), c.filterState);
            }

            snapshot.recall();

            EXPECT_FLOAT_EQ (plugin->getOutputGain(), 2.0f);
            EXPECT_FLOAT_EQ (b->getOutputGain(), 2.0f);
            EXPECT_TRUE (isConnected (bToPlugin)) << "B's outputs are not replaced";
            // A takes part in the recall, but the link ends in B, which does not, so the recorded
            // audio connection is not made again.
            EXPECT_FALSE (isConnected (audioAtoB())) << "A's recorded output adds nothing into B";
            // This link was in place all along and has to survive although A's outputs are
            // recalled, again because it ends in B.
            EXPECT_TRUE (isConnected (midiAtoB()));

            plugin->setIsolated (false, false);
            b->setIsolated (false, false);
            // Undoes the pass: the extra link goes, and the surviving MIDI link is removed too,
            // since connectAtoB() expects to add both.
            router().removeConnection (bToPlugin, false);
            router().removeConnection (midiAtoB(), false);
            connectAtoB();
        }
    }

    // Without a stored transport, clock following goes off and the transport stops; tempo and time
    // signature stay as they are.
    TEST_F (GlobalSnapshotTest, WithoutTempoAndSyncTheTransportStops)
    {
        transport().setActive (true);
        transport().play();
        // 133 and 7 differ from the 120 set in SetUp and the 4 put back at the end, so a recall
        // that fell back on defaults would be noticed.
        transport().setTempo (133.0);
        transport().setTimeSignatureNumerator (7);

        GlobalSnapshot snapshot (getDataModule(), nullptr);
        // An element with nothing but an id, and so without a "TempoAndSync" child.
        snapshot.readFromValueTree (juce::ValueTree (ProjectIDs::globalSnapshot, { { ProjectIDs::gsId, 5 } }));
        snapshot.recall();

        EXPECT_FALSE (transport().active.load());
        EXPECT_FALSE (transport().playing.load());
        EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), 133.0);
        EXPECT_EQ (transport().timeSigNumerator.load(), 7);
        // TearDown does not touch the time signature, so the test restores it.
        transport().setTimeSignatureNumerator (4);
    }

    // The stored map is made active again unless the flag keeps the present one; a stored map deleted
    // since leaves no map active.
    TEST_F (GlobalSnapshotTest, ControllerMapComesBackUnlessFiltered)
    {
        auto& controllers = getDataModule().getControllerManager();
        auto* first = controllers.addMap();
        auto* second = controllers.addMap();
        controllers.setActiveMap (first);

        GlobalSnapshot snapshot (getDataModule(), nullptr);
        snapshot.update();
        // The snapshot keeps the id of the map and not the map itself, which is what lets the map
        // be deleted later on.
        EXPECT_EQ (snapshot.getControllerMapId(), (int) first->getMapId());

        controllers.setActiveMap (second);
        snapshot.recall();
        EXPECT_EQ (controllers.getActiveMap(), first);

        snapshot.getFilter().setGlobalFilterFlag (SnapshotFilterIDs::controllerMap, 1);
        controllers.setActiveMap (second);
        snapshot.recall();
        EXPECT_EQ (controllers.getActiveMap(), second) << "the flag keeps the map";

        // The stored map deleted since the capture: no map is active.
        snapshot.getFilter().setGlobalFilterFlag (SnapshotFilterIDs::controllerMap, 0);
        // There is no new capture here, so the snapshot still holds the first map's id from the
        // start of the test. Making the second map active before the recall shows that the missing
        // map clears the active one and does not just leave it.
        controllers.setActiveMap (first);
        ASSERT_TRUE (controllers.removeMap (first));
        controllers.setActiveMap (second);
        snapshot.recall();
        EXPECT_EQ (controllers.getActiveMap(), nullptr);

        // The fixture cleans up processors only, so the maps are removed here.
        controllers.removeAllMapsAndControllers();
    }

    // A removed chain's entry is skipped by a recall and dropped by the next capture; removing entries
    // by uid drops both kinds.
    TEST_F (GlobalSnapshotTest, EntriesOfRemovedProcessorsAreSkippedThenDropped)
    {
        GlobalSnapshot snapshot (getDataModule(), nullptr);
        snapshot.update();

        // The uid has to be read before the chain is removed and the pointer reset.
        const auto goneId = b->getUid();
        chains().removeChain (b);
        b.reset();

        EXPECT_TRUE (snapshot.hasEntryFor (goneId));
        // Must pass over the entry without making the chain anew; the entry itself is still there
        // afterwards, until update() builds the entries from what exists.
        snapshot.recall();
        EXPECT_EQ (chains().getChainById (goneId), nullptr);

        snapshot.update();
        EXPECT_FALSE (snapshot.hasEntryFor (goneId));

        // The plug-in still exists, so it is this call and not a capture that drops its entry.
        // Chain A's entry is left alone.
        snapshot.removeProcessorEntries (plugin->getUid());
        EXPECT_FALSE (snapshot.hasEntryFor (plugin->getUid()));
        EXPECT_TRUE (snapshot.hasEntryFor (a->getUid()));
    }

    // The window side: the workspace with or without its view set, the view set alone, or nothing.
    TEST_F (GlobalSnapshotTest, WorkspaceAndViewSetFollowTheirFlags)
    {
        // Stands in for the window side: it records a fixed view set id on capture and notes as
        // text which of the recall functions was called.
        struct Host  : public WorkspaceHost
        {
            void captureWorkspace (juce::ValueTree& record) override   { record.setProperty (ProjectIDs::storedViewSetId, 42, nullptr); }
            void recallWorkspace (const juce::ValueTree&, bool withViewSet) override  { calls.add (withViewSet ? "workspace+viewset" : "workspace"); }
            void recallViewSetById (int id) override                    { calls.add ("viewset " + juce::String (id)); }
            void recallUserWorkspace (juce::uint32) override            {}
            juce::StringArray calls;
        } host;

        // The snapshots below are given only the data module, so they can reach the host only
        // through the list set there.
        getDataModule().setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (getDataModule()));
        getDataModule().getGlobalSnapshotList()->setWorkspaceHost (&host);

        struct Case { bool workspace, viewSet; const char* expected; };

        // Both flags mean "keep out". With only the workspace kept out, the view set is recalled
        // by the id 42 that the capture recorded; with both set, the host is not called.
        for (const auto& c : { Case { false, false, "workspace+viewset" }, Case { false, true, "workspace" },
                               Case { true, false, "viewset 42" }, Case { true, true, "" } })
        {
            GlobalSnapshot snapshot (getDataModule(), nullptr);
            snapshot.update();
            snapshot.getFilter().setGlobalFilterFlag (SnapshotFilterIDs::workspace, c.workspace);
            snapshot.getFilter().setGlobalFilterFlag (SnapshotFilterIDs::viewSet, c.viewSet);
            host.calls.clear();
            snapshot.recall();
            EXPECT_EQ (host.calls.joinIntoString (","), c.expected);
        }

        // The host is a local object, so the list that points to it is dropped before the host
        // goes out of scope.
        getDataModule().setGlobalSnapshotList (nullptr);
    }

    // A snapshot's cue takes over the plug-ins its filter lets through and ends the run of the cue that
    // had them; null lets them go.
    TEST_F (GlobalSnapshotTest, ControllingCueTakesOverAndInterruptsThePrevious)
    {
        auto other = manager().createPlugin (*gainType, 0, nullptr, false);
        GlobalSnapshot snapshot (getDataModule(), nullptr);
        snapshot.update();
        // The state 1 leaves this plug-in out, so it serves as the control beside the fixture's
        // plug-in.
        snapshot.getFilter().setProcessorFilterState (other->getUid(), 1);

        Cue previous (1), next (1);
        // Both plug-ins start under the same cue, so losing just one of them is enough to end its
        // run.
        plugin->setControllingCue (&previous);
        other->setControllingCue (&previous);

        snapshot.setControllingCue (&next);
        EXPECT_EQ (plugin->getControllingCue(), &next);
        EXPECT_EQ (other->getControllingCue(), &previous) << "left out by the filter";
        EXPECT_TRUE (previous.isInterrupted());
        EXPECT_TRUE (previous.isDone());

        // The plug-in is already under this cue. Without a check for the same cue, it would
        // interrupt its own run.
        snapshot.setControllingCue (&next);
        EXPECT_FALSE (next.isInterrupted()) << "taking over from itself";

        // Letting go is not taking over: the plug-in loses its cue, but the cue's run is not
        // interrupted.
        snapshot.setControllingCue (nullptr);
        EXPECT_EQ (plugin->getControllingCue(), nullptr);
        EXPECT_FALSE (next.isInterrupted());

        // It still points to the local cue "previous", so that is cleared before the cue is
        // destroyed. TearDown knows only the fixture's own plug-in, so this one is removed here.
        other->setControllingCue (nullptr);
        manager().removeProcessor (other);
    }
}
