/*
 * Drives the API controller against a data module from the router fixture: looking up and renaming
 * processors, firing cues, recalling global snapshots and setting the sample rate. The tests
 * change state through the controller and then read it back from the processors, cue lists,
 * snapshot list or audio core it acts on. Many also pass unknown ids or numbers and check what
 * stays unchanged. Listeners are locals of their tests, so those registered are taken off again
 * before they go out of scope.
 */
#include <gtest/gtest.h>

#include "app/ApiController.h"
#include "app/DispatchMessages.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/RouterFixture.h"
#include "processors/GlobalSnapshotList.h"

using namespace velmora::test;

namespace
{
    // Counts the two kinds of call separately, since a rename is expected to cause one of each.
    struct NameListener  : public vmProcessorListener
    {
        void processorChanged (VmProcessorBase*) override       { ++changed; }
        void processorNameChanged (VmProcessorBase*) override   { ++named; }
        int changed = 0, named = 0;
    };

    struct ApiControllerTest  : public RouterFixture
    {
        ApiController api { dataModule };
    };
}

TEST_F (ApiControllerTest, FindsProcessorsByIdAndPluginsOnlyInThePluginList)
{
    auto a = addProcessor (100001);
    auto b = addProcessor (100002);

    EXPECT_EQ (api.getProcessorById (100002), b);
    EXPECT_EQ (api.getProcessorById (100003), nullptr);
    EXPECT_EQ (api.getPluginById (100001), nullptr) << "listed as a processor, not as a hosted plug-in";
}

// Adding the same listener twice holds it once, and null or an unknown id is ignored on adding and
// removing alike.
TEST_F (ApiControllerTest, RenamesAndTellsTheListenersOnce)
{
    auto a = addProcessor (100001);
    NameListener listener;

    api.addProcessorListener (100001, &listener);
    api.addProcessorListener (100001, &listener);
    api.addProcessorListener (100001, nullptr);
    api.addProcessorListener (555, &listener);

    api.renameProcessor (100001, "Reverb");
    EXPECT_EQ (a->getName(), "Reverb");
    EXPECT_EQ (listener.named, 1) << "added twice, held once";

    api.renameProcessor (555, "Nothing");
    // Still one from the first rename: renaming an unknown id tells nobody.
    EXPECT_EQ (listener.changed, 1);

    api.removeProcessorListener (555, &listener);
    api.removeProcessorListener (100001, nullptr);
    // The two removals above matched nothing, so the listener is still held and its count goes
    // from 1 to 2.
    api.renameProcessor (100001, "Delay");
    EXPECT_EQ (listener.named, 2);

    api.removeProcessorListener (100001, &listener);
    // Removing a listener that is already gone must be harmless.
    api.removeProcessorListener (100001, &listener);
    api.renameProcessor (100001, "Chorus");
    EXPECT_EQ (listener.named, 2);
}

// The second listener shows that a removal in the middle of a round of calls does not make the
// others miss theirs.
TEST_F (ApiControllerTest, AListenerMayRemoveItselfDuringACall)
{
    auto a = addProcessor (100001);

    struct SelfRemover  : public NameListener
    {
        explicit SelfRemover (ApiController& c) : api (c) {}
        // Counts the call before removing itself, so the first rename brings the count to 1 and
        // the second no longer reaches it.
        void processorChanged (VmProcessorBase* p) override
        {
            NameListener::processorChanged (p);
            api.removeProcessorListener (p->getUid(), this);
        }
        ApiController& api;
    };

    SelfRemover remover (api);
    NameListener other;
    api.addProcessorListener (100001, &other);
    api.addProcessorListener (100001, &remover);

    api.renameProcessor (100001, "One");
    api.renameProcessor (100001, "Two");

    EXPECT_EQ (remover.changed, 1);
    EXPECT_EQ (other.changed, 2);
    EXPECT_EQ (other.named, 2);
    api.removeProcessorListener (100001, &other);
}

// An id counts as used if a listed processor has it or if a router node does, the fixed hardware
// output node included.
TEST_F (ApiControllerTest, KnowsWhichIdsAreInUse)
{
    addProcessor (100001);
    // Goes into the router only and not into the processor list, so that just the node can make
    // its id count as used.
    auto unlisted = std::make_shared<StubProcessor> (*dataModule, 100002);
    router.addNode (unlisted.get(), unlisted, 100002);

    EXPECT_TRUE (api.isIdInUse (100001));
    EXPECT_TRUE (api.isIdInUse (100002)) << "a router node";
    EXPECT_TRUE (api.isIdInUse (AudioEngine::Router::hardwareOutputNodeId));
    EXPECT_FALSE (api.isIdInUse (100003));
}

//==============================================================================
namespace
{
    // Three lists with cues "1", "2" and "3" each, so getChild (0) is cue "1" and getChild (2) is
    // cue "3". The second and third list share the number "B" to show which one is chosen.
    struct CueFiring  : public ApiControllerTest
    {
        CueFiring()
        {
            first = manager.addCueList();
            second = manager.addCueList();
            third = manager.addCueList();
            first->setListNumber ("A");
            second->setListNumber ("B");
            third->setListNumber ("B");

            for (auto* list : { first, second, third })
                for (auto number : { "1", "2", "3" })
                {
                    auto* cue = new Cue (0);
                    cue->setCueNumber (number);
                    // Inserting at the current number of children appends, which keeps the cues in
                    // numeric order.
                    list->insertCue (cue, list->getNumChildren(), false);
                }
        }

        CueListManager& manager { dataModule->getCueListManager() };
        CueList* first = nullptr;
        CueList* second = nullptr;
        CueList* third = nullptr;
    };
}

// A go fires the next cue, or the first if none is marked, and then marks the one after it. The
// first call therefore fires cue "1" and marks "2", the second fires "2" and marks "3".
TEST_F (CueFiring, AnEmptyNumberIsAGoOnTheArmedList)
{
    api.fireCue ("");
    EXPECT_EQ (first->getCurrentCue(), first->getChild (0)) << "no next cue: the first cue";
    EXPECT_EQ (first->getNextCue(), first->getChild (1)) << "and the mark moves on";

    api.fireCue ("");
    EXPECT_EQ (first->getCurrentCue(), first->getChild (1));
    EXPECT_EQ (first->getNextCue(), first->getChild (2));
}

TEST_F (CueFiring, ANumberFiresThatCueWithoutMovingTheMark)
{
    // The mark is set by hand on cue "1", so that a move caused by firing cue "3" would show.
    first->setNextCue (first->getChild (0));
    api.fireCue ("3");
    EXPECT_EQ (first->getCurrentCue(), first->getChild (2));
    EXPECT_EQ (first->getNextCue(), first->getChild (0));

    api.fireCue ("9");
    EXPECT_EQ (first->getCurrentCue(), first->getChild (2)) << "an unknown number does nothing";
    EXPECT_EQ (first->getNextCue(), first->getChild (0));

    // Disarming the first list leaves no list for a go to act on, so its current cue stays at "3".
    manager.setListArmed (first, false);
    api.fireCue ("");
    EXPECT_EQ (first->getCurrentCue(), first->getChild (2)) << "without an armed list nothing happens";
}

TEST_F (CueFiring, InAListTheFirstListWithTheNumberIsUsedAndAnUnknownCueIsAGo)
{
    api.fireCueInList ("B", "2");
    EXPECT_EQ (second->getCurrentCue(), second->getChild (1));
    // Firing by number leaves the mark alone, and none was set before, so there is still no next
    // cue.
    EXPECT_EQ (second->getNextCue(), nullptr);
    EXPECT_EQ (third->getCurrentCue(), nullptr);

    // An unknown cue number within a known list falls back to a go. With no cue marked it fires
    // cue "1" and marks "2", although "2" was the current cue.
    api.fireCueInList ("B", "9");
    EXPECT_EQ (second->getCurrentCue(), second->getChild (0));
    EXPECT_EQ (second->getNextCue(), second->getChild (1));

    api.fireCueInList ("b", "1");
    api.fireCueInList ("C", "1");
    EXPECT_EQ (first->getCurrentCue(), nullptr);
    EXPECT_EQ (second->getCurrentCue(), second->getChild (0)) << "list numbers match exactly";
}

// Tries both ways in: a plain go, and a cue number that the list does not have. Neither may leave
// a current or an active cue behind.
TEST_F (ApiControllerTest, AGoOnAnEmptyListDoesNothing)
{
    auto& manager = dataModule->getCueListManager();
    auto* list = manager.addCueList();
    list->setListNumber ("1");

    api.fireCue ("");
    api.fireCueInList ("1", "1");
    EXPECT_EQ (list->getCurrentCue(), nullptr);
    EXPECT_EQ (manager.getActiveCue(), nullptr);
}

//==============================================================================
namespace
{
    // Notes each recall with its snapshot and index, and counts the change calls.
    struct RecallRecorder  : public GlobalSnapshotListener
    {
        void globalSnapshotRemoved (GlobalSnapshot*) override {}
        void globalSnapshotsChanged() override                         { ++changed; }
        void globalSnapshotsCleared() override {}
        void globalSnapshotRecalled (GlobalSnapshot* s, int index) override  { recalled.add ({ s, index }); }

        int changed = 0;
        juce::Array<std::pair<GlobalSnapshot*, int>> recalled;
    };
}

TEST_F (ApiControllerTest, RecallsGlobalSnapshotsById)
{
    api.recallGlobalSnapshotById (1234) ;   // no list yet: nothing

    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
    auto& list = *dataModule->getGlobalSnapshotList();
    juce::String nameA ("A"), nameB ("B");
    auto* a = list.addNewSnapshot (nameA);
    auto* b = list.addNewSnapshot (nameB);
    // The snapshot added last is the active one, so recalling the first is a real change of state.
    ASSERT_EQ (list.getActiveSnapshot(), b);

    // Registered only after both snapshots were added, so the counts below come from the recall
    // alone.
    RecallRecorder recorder;
    list.addGlobalSnapshotListener (&recorder);

    api.recallGlobalSnapshotById (a->getId());
    EXPECT_EQ (list.getActiveSnapshot(), a);
    EXPECT_TRUE (a->isActive());
    EXPECT_FALSE (b->isActive());
    ASSERT_EQ (recorder.recalled.size(), 1);
    EXPECT_EQ (recorder.recalled[0], std::make_pair (a, 0));
    EXPECT_EQ (recorder.changed, 1);

    api.recallGlobalSnapshotById (a->getId() ^ b->getId() ^ 1u);
    EXPECT_EQ (recorder.recalled.size(), 1);

    // The list belongs to the data module and outlives this local recorder, so the recorder must
    // be taken off before the test returns.
    list.removeGlobalSnapshotListener (&recorder);
}

TEST_F (ApiControllerTest, SettingTheSampleRateWithoutADeviceChangesNothing)
{
    auto& devices = dataModule->getAudioCore();
    // The test makes sense only without an open device, so it stops here if there is one.
    ASSERT_EQ (devices.getCurrentAudioDevice(), nullptr);

    api.setSampleRate (96000.0);

    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
    // The rate must not be kept in the setup either: it stays 0, not 96000.
    EXPECT_EQ (devices.getAudioDeviceSetup().sampleRate, 0.0);
}
