// The cues that act on the program around the audio: cue list control, comments, workspaces, view
// sets and controller maps.

#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerMap.h"
#include "cues/AddCue.h"
#include "cues/CommentCue.h"
#include "cues/ControllerMapCue.h"
#include "cues/CueControlCue.h"
#include "cues/CueListManager.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/WorkspaceHost.h"

using namespace velmora::test;

namespace
{
    struct ListControlCueTest  : public ::testing::Test
    {
        ListControlCueTest()
        {
            one = addCue (target, "1");
            group = new CueGroup();
            target.insertCue (group, target.getNumChildren(), false);
            inGroup = addCue (*group, "2.1");
            three = addCue (target, "3");
        }

        ~ListControlCueTest() override
        {
            manager.clear();
        }

        /** A control cue on the target list, performed once; it must be done at once. */
        void perform (int action, Cue* targetCue, juce::uint32 listId = 0)
        {
            CueControlCue cue;
            cue.externalListId = listId != 0 ? listId : target.getUid();
            cue.setControlAction (action);
            cue.setTargetCueId (targetCue != nullptr ? targetCue->getUid() : 0);
            EXPECT_TRUE (cue.perform (manager, *dataModule));
        }

        DataModule::Ptr dataModule { new DataModule() };
        CueListManager& manager { dataModule->getCueListManager() };
        CueList& own { *manager.addCueList() };
        CueList& target { *manager.addCueList() };
        Cue* one = nullptr;
        CueGroup* group = nullptr;
        Cue* inGroup = nullptr;
        Cue* three = nullptr;
    };

    /** Records what the cues ask of the window side. */
    struct RecordingHost  : public WorkspaceHost
    {
        void captureWorkspace (juce::ValueTree&) override                 {}
        void recallWorkspace (const juce::ValueTree&, bool) override      {}
        void recallViewSetById (int id) override                          { calls.add ("view set " + juce::String (id)); }
        void recallUserWorkspace (juce::uint32 id) override               { calls.add ("workspace " + juce::String (id)); }
        juce::StringArray calls;
    };
}

//==============================================================================
// "Go Next" on a list without a next cue makes its first cue next and fires it, moving the mark on;
// on an empty list it does nothing.
TEST_F (ListControlCueTest, GoNextFiresTheFirstCueWhenNoneIsNext)
{
    target.setNextCue (nullptr);
    perform (CueControlCue::goNextAction, nullptr);

    EXPECT_EQ (target.getCurrentCue(), one);
    EXPECT_NE (target.getNextCue(), one);
    EXPECT_EQ (own.getCurrentCue(), nullptr);

    auto& empty = *manager.addCueList();
    perform (CueControlCue::goNextAction, nullptr, empty.getUid());
    EXPECT_EQ (empty.getCurrentCue(), nullptr);
    EXPECT_EQ (empty.getNextCue(), nullptr);
}

// Only the list's own cues are targets: a cue inside one of its groups is never fired or marked, and
// id 0 (or a cue that is gone) clears the next mark.
TEST_F (ListControlCueTest, FireAndSetNextFindOnlyTopLevelCues)
{
    perform (CueControlCue::fireCueAction, inGroup);
    EXPECT_EQ (target.getCurrentCue(), nullptr);

    perform (CueControlCue::fireCueAction, three);
    EXPECT_EQ (target.getCurrentCue(), three);

    perform (CueControlCue::setNextCueAction, one);
    EXPECT_EQ (target.getNextCue(), one);

    perform (CueControlCue::setNextCueAction, inGroup);
    EXPECT_EQ (target.getNextCue(), nullptr);

    target.setNextCue (one);
    perform (CueControlCue::setNextCueAction, nullptr);
    EXPECT_EQ (target.getNextCue(), nullptr);
}

// "Arm List" arms the target; a list id that no list has, and an action outside the table, change
// nothing.
TEST_F (ListControlCueTest, ArmListAndUnknownTargets)
{
    ASSERT_EQ (manager.getArmedList(), &own);
    target.setNextCue (one);

    perform (CueControlCue::goNextAction, nullptr, 12345);
    perform (7, three);
    EXPECT_EQ (manager.getArmedList(), &own);
    EXPECT_EQ (target.getCurrentCue(), nullptr);
    EXPECT_EQ (target.getNextCue(), one);

    perform (CueControlCue::armListAction, nullptr);
    EXPECT_EQ (manager.getArmedList(), &target);
}

// A control cue standing in the list it controls: "Go Next" fires the list's next cue.
TEST_F (ListControlCueTest, ControlsItsOwnList)
{
    auto* control = new CueControlCue();
    target.insertCue (control, 0, false);
    control->externalListId = target.getUid();
    target.setNextCue (three);

    EXPECT_TRUE (control->perform (manager, *dataModule));
    EXPECT_EQ (target.getCurrentCue(), three);
}

// Each action names the cue; an action outside the table keeps the name it had.
TEST (CueControlCue, DefaultNameFollowsTheAction)
{
    CueControlCue cue;

    for (const auto& [action, name] : { std::pair { 1, "Fire Cue" }, { 2, "Set Next Cue" }, { 3, "Arm List" },
                                        { 0, "Go Next" }, { 9, "Go Next" } })
    {
        cue.setControlAction (action);
        EXPECT_EQ (cue.getDefaultName(), juce::String (name)) << action;
    }
}

// A new comment has no name until its text is set; the text becomes the name.
TEST (CommentCue, TextIsTheDefaultName)
{
    CommentCue cue;
    EXPECT_EQ (cue.getDefaultName(), "");

    cue.setComment ("House lights down");
    EXPECT_EQ (cue.getDefaultName(), "House lights down");

    cue.updateDefaultName();
    EXPECT_EQ (cue.getDefaultName(), "House lights down");
}

//==============================================================================
// Workspace and view set cues ask the window side for their target by id and are done at once; while
// no user interface has registered one they do nothing. Choosing a target names the cue; choosing none
// keeps the name.
TEST (WindowRecallCues, RecallThroughTheUserInterfaceById)
{
    DataModule::Ptr dataModule { new DataModule() };
    auto& manager = dataModule->getCueListManager();

    WorkspaceCue workspace;
    workspace.setWorkspace (77, "Stage");
    EXPECT_EQ (workspace.getDefaultName(), "Recall Workspace Stage");
    workspace.setWorkspace (0, {});
    EXPECT_EQ (workspace.getDefaultName(), "Recall Workspace Stage");
    workspace.setWorkspace (78, "FOH");

    ViewSetCue viewSet;
    viewSet.setViewSet (5, "Synths");
    EXPECT_EQ (viewSet.getDefaultName(), "Recall View Set: Synths");
    viewSet.updateDefaultName();
    EXPECT_EQ (viewSet.getDefaultName(), "Recall View Set");

    EXPECT_TRUE (workspace.perform (manager, *dataModule));
    EXPECT_TRUE (viewSet.perform (manager, *dataModule));

    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
    EXPECT_TRUE (workspace.perform (manager, *dataModule));

    RecordingHost host;
    dataModule->getGlobalSnapshotList()->setWorkspaceHost (&host);
    EXPECT_TRUE (workspace.perform (manager, *dataModule));
    EXPECT_TRUE (viewSet.perform (manager, *dataModule));
    dataModule->getGlobalSnapshotList()->setWorkspaceHost (nullptr);

    EXPECT_EQ (host.calls, juce::StringArray ({ "workspace 78", "view set 5" }));
}

// A controller map cue activates its map; id 0 connects the active map anew; an id that no map has
// (its map deleted) leaves no map active.
TEST (ControllerMapCue, ActivatesItsMapById)
{
    DataModule::Ptr dataModule { new DataModule() };
    auto& manager = dataModule->getCueListManager();
    auto& controllers = dataModule->getControllerManager();

    struct Counter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++changes; }
        int changes = 0;
    } counter;

    auto* first = controllers.addMap();
    auto* second = controllers.addMap();
    ASSERT_NE (first->getMapId(), second->getMapId());

    ControllerMapCue cue;
    EXPECT_EQ (cue.getDefaultName(), "Change Controller Map");

    cue.setTargetId (second->getMapId());
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_EQ (controllers.getActiveMap(), second);

    controllers.addChangeListener (&counter);
    cue.setTargetId (0);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_EQ (controllers.getActiveMap(), second);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return counter.changes > 0; }, 5000));

    counter.changes = 0;
    cue.setTargetId (second->getMapId() + first->getMapId() + 1);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_EQ (controllers.getActiveMap(), nullptr);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return counter.changes > 0; }, 5000)) << "the editors show no map";

    cue.setTargetId (0);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_EQ (controllers.getActiveMap(), nullptr) << "id 0 with no map active keeps none";
    controllers.removeChangeListener (&counter);
}
