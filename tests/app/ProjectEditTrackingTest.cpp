#include "AwaitTimers.h"
#include "ProjectFixture.h"
#include "../processors/TestPluginTypes.h"

#include "app/AutoSave.h"
#include "app/ProcessorEditWatcher.h"
#include "app/ProjectIDs.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

#include <thread>

using velmora::test::deliverPendingMessages;
using velmora::test::ProjectFixture;

namespace
{
    /** A saved project of a free in-tree gain plug-in, a chain holding another, and a cue list with a
        cue and a group holding a cue. */
    struct ProjectEditTracking  : public ProjectFixture
    {
        void SetUp() override
        {
            gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

            if (gainType == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins are not built in "
                             << processortest::getTestPluginsFolder().getFullPathName();

            freeGainId = processors().createPlugin (*gainType, 0, nullptr, false)->getUid();

            auto chain = processors().getChainManager().addChain ("Vocals", false, {}, false, nullptr);
            chain->addProcessor (processors().createPlugin (*gainType, 0, chain.get(), false), -1);

            auto* list = cues().addCueList();
            list->insertCue (new Cue (plainCueType), 0, false);
            auto* group = new CueGroup();
            list->insertCue (group, 1, false);
            group->insertCue (new Cue (plainCueType), 0, false);

            file = save ("Edits");
        }

        ProcessorManager& processors()    { return dataModule->getProcessorManager(); }
        CueListManager& cues()            { return dataModule->getCueListManager(); }

        /** Opens the saved project, which leaves it unchanged. */
        void reopen()
        {
            ASSERT_TRUE (openProject (file, false));
            ASSERT_TRUE (deliverPendingMessages());
            ASSERT_FALSE (project().changed);
        }

        /** The free plug-in, which a load restores with its id. */
        PluginContainer& freeGain()
        {
            auto plugin = processors().getPluginById (freeGainId);
            jassert (plugin != nullptr);
            return *plugin;
        }

        ProcessorChain& chain()             { return static_cast<ProcessorChain&> (*processors().getChainManager().getChains().getFirst()); }
        VmProcessorBase& chainPlugin()      { return *chain().getProcessors().getFirst(); }
        CueList& cueList()                  { return *cues().getCueList (0); }

        static void setFirstParameter (PluginContainer& plugin, float value)
        {
            plugin.getHostedInstance()->getParameters().getFirst()->setValueNotifyingHost (value);
        }

        /** Runs the message loop until the project counts as changed, or for a generous while. */
        bool becomesChanged()
        {
            return velmora::test::dispatchMessagesUntil ([this] { return project().changed; }, 20000);
        }

        /** Runs the message loop past the moment a pending plug-in report would be handed on: the
            watcher looks for reports every pendingEditPollMs. */
        bool staysUnchanged()
        {
            EXPECT_TRUE (velmora::test::awaitTimersDueWithin (pendingEditPollMs));
            EXPECT_TRUE (deliverPendingMessages());
            return ! project().changed;
        }

        static constexpr int pendingEditPollMs = 200;

        static constexpr int plainCueType = 1;
        std::unique_ptr<juce::PluginDescription> gainType;
        juce::uint32 freeGainId = 0;
        juce::File file;
    };
}

TEST_F (ProjectEditTracking, EveryEditOfAProcessorAPlugInOrACueListMarksTheLoadedProjectChanged)
{
    struct Edit { const char* what; std::function<void()> edit; };
    const Edit edits[] = {
        { "output gain",            [this] { freeGain().setOutputGain (0.5f, false); } },
        { "input gain of a chain",  [this] { chain().setInputGain (2.0f, false); } },
        { "bypass",                 [this] { chainPlugin().setBypassed (true, false); } },
        { "audio mute",             [this] { freeGain().setAudioMuted (true, false); } },
        { "MIDI mute",              [this] { freeGain().setMidiMuted (true, false, false); } },
        { "processing off",         [this] { freeGain().setProcessingEnabled (false, false); } },
        { "plug-in name",           [this] { freeGain().setName ("Lead", true); } },
        { "chain name",             [this] { chain().setName ("Drums", true); } },
        { "plug-in parameter",      [this] { setFirstParameter (freeGain(), 0.9f); } },
        { "plug-in parameter off the message thread",
                                    [this] { auto& p = freeGain(); std::thread ([&p] { setFirstParameter (p, 0.1f); }).join(); } },
        { "cue added to a list",    [this] { cueList().insertCue (new Cue (plainCueType), 0, false); } },
        { "cue added to a group",   [this] { static_cast<CueGroup*> (cueList().getChild (1))->insertCue (new Cue (plainCueType), 1, false); } },
        { "cue renamed",            [this] { cueList().getChild (0)->setCueName ("Intro"); } },
        { "cue in a group renumbered", [this] { static_cast<CueGroup*> (cueList().getChild (1))->getChild (0)->setCueNumber ("7"); } },
        { "cue list renamed",       [this] { cueList().setCueName ("Act 2"); } },
        { "OSC destination added",  [this] { cues().addOscDestination ("127.0.0.1", 9000, 5, "Lights"); } },
    };

    for (auto& e : edits)
    {
        reopen();
        e.edit();
        EXPECT_TRUE (becomesChanged()) << e.what;
    }
}

TEST_F (ProjectEditTracking, RunningCuesAndThePlugInReportsOfALoadAreNoEdits)
{
    reopen();

    // A GO moves the next and current marks of the cues: the show runs, the project is the same.
    cueList().fireCue (cueList().getFirstCue(), true);
    EXPECT_TRUE (staysUnchanged()) << "a fired cue";

    // A plug-in that reports from another thread while its restored project finishes loading.
    struct ReportWhenLoaded  : public ProjectFileListener
    {
        void projectLoaded (Project*) override  { report(); }
        std::function<void()> report;
    };

    ReportWhenLoaded listener;
    listener.report = [this] { auto& gain = freeGain(); std::thread ([&gain] { setFirstParameter (gain, 0.3f); }).join(); };
    projects().addProjectFileListener (&listener);
    reopen();
    projects().removeProjectFileListener (&listener);
    EXPECT_TRUE (staysUnchanged()) << "a report made by the load";
}

TEST_F (ProjectEditTracking, AProcessorTakenOutOfTheProjectIsNoLongerFollowed)
{
    reopen();
    auto gain = processors().getProcessorById (freeGain().getUid());
    auto plugin = std::static_pointer_cast<PluginContainer> (gain);

    processors().removeProcessor (gain);
    ASSERT_TRUE (becomesChanged()) << "the removal is an edit";

    projects().resetToEmptyProject();
    ASSERT_TRUE (deliverPendingMessages());
    ASSERT_FALSE (project().changed);

    // Still alive through this test's pointer, but no part of the project any more.
    plugin->setOutputGain (0.25f, false);
    setFirstParameter (*plugin, 0.6f);
    std::thread ([&plugin] { setFirstParameter (*plugin, 0.7f); }).join();
    EXPECT_TRUE (staysUnchanged());
}

TEST_F (ProjectEditTracking, ALoadOfChainsAndPlugInsLeavesTheProjectUnchangedButARoutingEditAfterItCounts)
{
    auto& router = dataModule->getAudioCore().getRouter();

    // Views that follow a load re-check the routing, at once or a round of the message loop later;
    // what that posts in turn (the router's coalesced rebuild) arrives after the load has ended.
    struct RecheckRouting  : public ProjectFileListener
    {
        void projectLoaded (Project*) override  { recheck(); }
        std::function<void()> recheck;
    };

    struct Recheck { const char* what; std::function<void()> recheck; };
    const Recheck rechecks[] = {
        { "no recheck",                     [] {} },
        { "a recheck at once",              [&router] { router.removeInvalidConnections(); } },
        { "a recheck a round later",        [&router] { juce::MessageManager::callAsync ([&router] { router.removeInvalidConnections(); }); } },
    };

    // Opened over an empty project, the load alone makes the routing change whose rebuild follows it;
    // opened over itself, that rebuild was already waiting for the reset's changes.
    struct Before { const char* what; bool emptyFirst; };
    const Before befores[] = { { "over an empty project", true }, { "over the same project", false } };

    for (auto& before : befores)
    {
        for (auto& r : rechecks)
        {
            SCOPED_TRACE (juce::String (before.what) + ", " + r.what);

            if (before.emptyFirst)
            {
                projects().resetToEmptyProject();
                velmora::test::dispatchMessages();
            }

            RecheckRouting listener;
            listener.recheck = r.recheck;
            projects().addProjectFileListener (&listener);
            reopen();
            projects().removeProjectFileListener (&listener);

            velmora::test::dispatchMessages();
            ASSERT_FALSE (router.isStructureChangePending());
            EXPECT_TRUE (staysUnchanged());

            // The user's routing edit right after that, disconnecting the free plug-in's input, counts.
            ASSERT_TRUE (router.addConnection (0, (int) freeGainId, 0, 0, true));
            EXPECT_TRUE (becomesChanged());
        }
    }
}

// The stored global snapshots' entries are not written again for every decision while they stay as
// they are: each change of them is still a change of the project, found after a decision that did
// not find it, and a recall that leaves them as stored is none.
TEST_F (ProjectEditTracking, AStoredSnapshotsEntriesChangeTheProjectAfterEveryDecision)
{
    juce::String name ("Verse");
    dataModule->getGlobalSnapshotList()->addNewSnapshot (name);
    file = save ("Edits");

    auto snapshot = [this] { return dataModule->getGlobalSnapshotList()->getSnapshot (0); };

    // Each changes the entries alone: the snapshot's own id, name, time, patches and filter stay.
    struct Edit { const char* what; std::function<void()> edit; };
    const Edit edits[] = {
        { "a plug-in's entries dropped",     [&] { snapshot()->removeProcessorEntries (freeGainId); } },
        { "a chain's entries dropped",       [&] { snapshot()->removeProcessorEntries (chain().getUid()); } },
        { "read back without its plug-ins",  [&]
          {
              juce::ValueTree record (ProjectIDs::globalSnapshot);
              snapshot()->writeToValueTree (record);
              record.removeChild (record.getChildWithName (ProjectIDs::plugins), nullptr);
              snapshot()->readFromValueTree (record);
          } },
    };

    for (auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        reopen();
        ASSERT_FALSE (projects().hasUnsavedChanges());

        e.edit();
        EXPECT_TRUE (projects().hasUnsavedChanges());
    }

    reopen();
    ASSERT_FALSE (projects().hasUnsavedChanges());
    snapshot()->recall();
    EXPECT_FALSE (projects().hasUnsavedChanges()) << "a recall of what the plug-ins already hold";
}

// A plug-in's reports from another thread wake the watcher, which hands the first on at once and
// those that keep coming at its timer's pace; a tick that finds none stops the timer until the
// next report.
TEST_F (ProjectEditTracking, TheEditWatcherWakesOnAReportFromAnotherThreadAndSleepsWhenTheyStop)
{
    int edits = 0;
    ProcessorEditWatcher watcher ([&edits] { ++edits; });
    watcher.watch (freeGain());
    const auto reportOffMessageThread = [this] (float value) { auto& gain = freeGain(); std::thread ([&gain, value] { setFirstParameter (gain, value); }).join(); };

    ASSERT_TRUE (velmora::test::awaitTimersDueWithin (pendingEditPollMs));
    EXPECT_FALSE (watcher.isPacing());
    EXPECT_EQ (edits, 0);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        const auto before = edits;
        reportOffMessageThread (0.2f + 0.1f * (float) round);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return edits > before; }, 20000));
        EXPECT_EQ (edits, before + 1);

        // Reported again: one more edit, and the timer stops once the reports have ended.
        reportOffMessageThread (0.5f + 0.1f * (float) round);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! watcher.isPacing(); }, 20000));
        EXPECT_EQ (edits, before + 2);
    }

    watcher.unwatch (freeGain());
}

// A plug-in's section is hashed as it is written, never built, for every decision: an edit of a
// snapshot stored with a plug-in, in a chain or not, is a change of the project down to one byte, and a
// decision repeated over a project left alone finds none.
TEST_F (ProjectEditTracking, AnEditOfASnapshotStoredWithAPlugInChangesTheProject)
{
    for (auto* plugin : { &freeGain(), static_cast<PluginContainer*> (&chainPlugin()) })
    {
        juce::String name ("Soft");
        plugin->getSnapshotList().addNewSnapshot (name);
    }

    file = save ("Edits");

    auto storedOf = [] (VmProcessorBase& processor)
    {
        auto* snapshot = dynamic_cast<PluginSnapshot*> (dynamic_cast<PluginContainer&> (processor).getSnapshotList().getSnapshots().getFirst());
        jassert (snapshot != nullptr);
        return snapshot;
    };

    struct Edit { const char* what; std::function<void()> edit; };
    const Edit edits[] = {
        { "one byte of its chunk",         [&] { auto* s = storedOf (freeGain()); s->chunkData[0] = (char) (s->chunkData[0] ^ 1); } },
        { "one byte in a chain",           [&] { auto* s = storedOf (chainPlugin()); auto last = s->chunkData.getSize() - 1; s->chunkData[last] = (char) (s->chunkData[last] ^ 0x40); } },
        { "a stored value",                [&] { storedOf (chainPlugin())->parameterValues.set (0, 0.3f); } },
        { "renamed",                       [&] { storedOf (freeGain())->name = "Loud"; } },
        { "removed",                       [&] { freeGain().getSnapshotList().removeSnapshot (0); } },
    };

    for (auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        reopen();
        ASSERT_FALSE (projects().hasUnsavedChanges());
        ASSERT_FALSE (projects().hasUnsavedChanges()) << "a decision repeated";

        e.edit();
        EXPECT_TRUE (projects().hasUnsavedChanges());
    }
}

// A quit by a signal leaves no time to ask: whatever differs from the saved project goes into the
// recovery copy, also the edits that no manager or processor announces, such as the snapshots stored
// with a plug-in or a chain, and a project left alone gets none.
TEST_F (ProjectEditTracking, AnEditThatNoOneAnnouncesGoesIntoTheRecoveryCopy)
{
    juce::String stored ("Stored");
    freeGain().getSnapshotList().addNewSnapshot (stored);
    file = save ("Edits");

    struct Edit { const char* what; const char* text; std::function<void()> edit; };
    const Edit edits[] = {
        { "a plug-in's snapshot taken",   "TakenOfPlugin",  [this] { juce::String n ("TakenOfPlugin"); freeGain().getSnapshotList().addNewSnapshot (n); } },
        { "a chain's snapshot taken",     "TakenOfChain",   [this] { juce::String n ("TakenOfChain"); chain().getSnapshotList().addNewSnapshot (n); } },
        { "a plug-in's snapshot renamed", "RenamedStored",  [this] { freeGain().getSnapshotList().renameSnapshot (0, "RenamedStored"); } },
    };

    const auto backupFolder = AutoSave::getBackupFolder (file);

    for (auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        backupFolder.deleteRecursively();
        reopen();

        EXPECT_FALSE (projects().getAutoSave().writeRecoveryCopy()) << "nothing to keep";
        e.edit();
        ASSERT_TRUE (projects().getAutoSave().writeRecoveryCopy());

        const auto numbers = AutoSave::findBackupNumbers (file);
        ASSERT_EQ (numbers.size(), 1);
        EXPECT_TRUE (readTree (AutoSave::getBackupFile (file, numbers[0])).toXmlString().contains (e.text));
    }

    backupFolder.deleteRecursively();
}
