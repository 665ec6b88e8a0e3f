#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "cues/AddCue.h"
#include "cues/CueListManager.h"
#include "cues/CueMidiTrigger.h"
#include "cues/CueOscTrigger.h"
#include "cues/CueTCTrigger.h"

using namespace velmora::test;

namespace
{
    struct CueMoveTest  : public ::testing::Test
    {
        static juce::Array<CueTrigger*> triggersOf (Cue& cue)
        {
            return { &cue.getMidiTrigger(), &cue.getOscTrigger(), &cue.getTimecodeTrigger() };
        }

        static void activateAll (Cue& cue)
        {
            cue.getOscTrigger().setAddress ("/go");

            for (auto* trigger : triggersOf (cue))
                trigger->setActive (true);
        }

        juce::String numbers (const CueGroup& group) const
        {
            juce::StringArray result;

            for (int i = 0; i < group.getNumChildren(); ++i)
                result.add (group.getChild (i)->getCueNumber());

            return result.joinIntoString (" ");
        }

        DataModule::Ptr dataModule { new DataModule() };
        CueListManager& manager { dataModule->getCueListManager() };
        CueList& first { *manager.addCueList() };
        CueList& second { *manager.addCueList() };
    };
}

// A cue moved into another list takes its triggers, and those of the cues nested in it, along: the
// old list keeps none (deleting the cue later would leave it a dangling trigger), the new one has all.
TEST_F (CueMoveTest, MovingIntoAnotherListMovesEveryTrigger)
{
    auto* group = new CueGroup();
    first.insertCue (group, 0, false);
    auto* nested = addCue (*group, "1.1");
    activateAll (*group);
    activateAll (*nested);

    second.moveCueHere (group, 0);
    ASSERT_EQ (group->getParent(), &second);
    EXPECT_EQ (second.indexOf (group), 0);

    for (auto* cue : { (Cue*) group, nested })
    {
        for (auto* trigger : triggersOf (*cue))
        {
            EXPECT_FALSE (first.hasTrigger (trigger)) << "left behind in the old list, kind " << trigger->getKind();
            EXPECT_TRUE (second.hasTrigger (trigger)) << "not registered with the new list, kind " << trigger->getKind();
            EXPECT_TRUE (trigger->isActive());
        }
    }

    second.removeCue (group, true);
    first.handleOscAddress ("/go");   // would reach the deleted cue's trigger
    EXPECT_EQ (first.getNumRunningCues(), 0);
}

// Within one list the triggers stay registered, and a copy inserted anywhere registers all three.
TEST_F (CueMoveTest, MovesWithinAListKeepTriggersAndCopiesRegisterAllThree)
{
    auto* cue = addCue (first, "1");
    addCue (first, "2");
    activateAll (*cue);

    first.moveCueHere (cue, 2);
    EXPECT_EQ (first.indexOf (cue), 1);

    for (auto* trigger : triggersOf (*cue))
        EXPECT_TRUE (first.hasTrigger (trigger)) << trigger->getKind();

    std::unique_ptr<Cue> copy (cue->clone());
    auto* inserted = copy.release();
    second.insertCue (inserted, 0, true);

    for (auto* trigger : triggersOf (*inserted))
    {
        EXPECT_TRUE (second.hasTrigger (trigger)) << "copy, kind " << trigger->getKind();
        EXPECT_FALSE (first.hasTrigger (trigger));
    }
}

// The index is used as it is given: it counts the group's members once the moved cue has left, so a
// cue moved down within its group lands one row below the point it was dropped on. Cues moved one by
// one, last first, to the same index.
TEST_F (CueMoveTest, TheIndexCountsTheMembersOnceTheCueHasLeft)
{
    struct Case { const char* what; std::vector<int> moved; int index; const char* order; };

    const Case cases[] =
    {
        { "one cue down",               { 0 },       3,  "1 2 3 0 4" },
        { "one cue up",                 { 3 },       1,  "0 3 1 2 4" },
        { "two from above",             { 0, 1 },    4,  "2 3 4 1 0" },
        { "from both sides",            { 1, 4 },    2,  "0 4 1 2 3" },
        { "to the end",                 { 0, 2 },    5,  "1 3 4 2 0" },
        { "appended by a negative",     { 1 },       -1, "0 2 3 4 1" },
        { "onto its own place",         { 2 },       2,  "0 1 2 3 4" },
        { "just below its own place",   { 2 },       3,  "0 1 3 2 4" },
    };

    for (const auto& c : cases)
    {
        while (first.getNumChildren() > 0)
            first.removeCue (first.getChild (0), true);

        juce::Array<Cue*> cues;

        for (int i = 0; i < 5; ++i)
            cues.add (addCue (first, juce::String (i)));

        for (auto it = c.moved.rbegin(); it != c.moved.rend(); ++it)
            first.moveCueHere (cues[*it], c.index);

        EXPECT_EQ (numbers (first), c.order) << c.what;
    }
}
