#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "cues/CueListManager.h"

namespace
{
    struct CueListTest  : public ::testing::Test
    {
        Cue* addCue (CueGroup& group, const juce::String& number)
        {
            auto* cue = new Cue (0);
            cue->setCueNumber (number);
            group.insertCue (cue, group.getNumChildren(), false);
            return cue;
        }

        CueGroup* addGroup (CueGroup& group, const juce::String& number, bool stepMode = false)
        {
            auto* child = new CueGroup();
            child->setCueNumber (number);
            child->setStepMode (stepMode);
            group.insertCue (child, group.getNumChildren(), false);
            return child;
        }

        DataModule::Ptr dataModule { new DataModule() };
        CueListManager& manager { dataModule->getCueListManager() };
    };

    struct Recorder  : public CueListListener
    {
        void cueListChanged (int type, int value) override  { changes.add ({ type, value }); }
        juce::Array<std::pair<int, int>> changes;
    };
}

TEST_F (CueListTest, TheFirstListIsArmedAndNamed)
{
    auto* first = manager.addCueList();
    auto* second = manager.addCueList();

    EXPECT_EQ (first->getCueName(), "Cue List 1");
    EXPECT_EQ (second->getCueName(), "Cue List 2");
    EXPECT_EQ (manager.getArmedList(), first);

    manager.setListArmed (second, true);
    EXPECT_FALSE (first->isArmed());
    EXPECT_TRUE (second->isArmed());

    manager.setListArmed (first, false);
    EXPECT_EQ (manager.getArmedList(), second) << "disarming another list changes nothing";

    manager.setListArmed (second, false);
    EXPECT_EQ (manager.getArmedList(), nullptr);
}

TEST_F (CueListTest, NextCueRules)
{
    // 1, group 2 (2.1, 2.2), 3, step group 4 (4.1, group 4.2 (4.2.1)), step group 5 (5.1), group 6 (6.1)
    auto& list = *manager.addCueList();
    auto* c1 = addCue (list, "1");
    auto* g2 = addGroup (list, "2");
    addCue (*g2, "2.1");
    auto* c22 = addCue (*g2, "2.2");
    auto* c3 = addCue (list, "3");
    auto* g4 = addGroup (list, "4", true);
    addCue (*g4, "4.1");
    auto* g42 = addGroup (*g4, "4.2");
    addCue (*g42, "4.2.1");
    auto* g5 = addGroup (list, "5", true);
    addCue (*g5, "5.1");
    auto* g6 = addGroup (list, "6");
    auto* c61 = addCue (*g6, "6.1");

    struct Case { Cue* fired; Cue* next; const char* what; };

    for (auto& c : { Case { c1, g2, "a following group is next, not its first member" },
                     Case { c22, c3, "after a group's last member comes the group's sibling" },
                     Case { g2, c3, "a group not in step mode counts as one item" },
                     Case { g4, g42, "step mode: the first nested group" },
                     Case { g5, nullptr, "step mode without a nested group" },
                     Case { c61, nullptr, "the last member of the last group" },
                     Case { g6, nullptr, "the last cue of the list" } })
    {
        list.fireCue (c.fired, true);
        EXPECT_EQ (list.getNextCue(), c.next) << c.what;
        EXPECT_EQ (list.getCurrentCue(), c.fired);
        EXPECT_TRUE (c.fired->isCurrentCue() && c.fired->isRunning());

        if (c.next != nullptr)
            EXPECT_TRUE (c.next->isNextCue());
    }
}

TEST_F (CueListTest, GoWithoutAdvanceKeepsTheNextMarkAndListenersHearEveryGo)
{
    auto& list = *manager.addCueList();
    auto* c1 = addCue (list, "1");
    auto* c2 = addCue (list, "2");
    Recorder recorder;
    manager.addCueListListener (&recorder);

    list.setNextCue (c1);
    list.fireCue (c1, false);
    EXPECT_EQ (list.getNextCue(), c1);
    EXPECT_TRUE (c1->isNextCue());

    list.fireCue (c2, false);
    EXPECT_FALSE (c1->isCurrentCue());
    EXPECT_EQ (manager.getActiveCue(), c2);

    list.fireCue (nullptr, true);
    EXPECT_EQ (list.getCurrentCue(), c2);

    using Change = std::pair<int, int>;
    EXPECT_EQ (recorder.changes, juce::Array<Change> ({ Change { CueListListener::nextCueChanged, 0 },
                                                        Change { CueListListener::cueFired, (int) c1->getUid() },
                                                        Change { CueListListener::cueFired, (int) c2->getUid() } }));
    manager.removeCueListListener (&recorder);
}

TEST_F (CueListTest, InsertingRenumbersAfterTheGroup)
{
    auto& list = *manager.addCueList();
    auto* numbered = addGroup (list, "4");
    auto* unnumbered = addGroup (list, "");

    auto insert = [] (CueGroup& group, const juce::String& number, int index)
    {
        auto* cue = new Cue (0);
        cue->setCueNumber (number);
        group.insertCue (cue, index, true);
        return cue->getCueNumber();
    };

    EXPECT_EQ (insert (*numbered, "7", 2), "4.2");
    EXPECT_EQ (insert (*numbered, "", 0), "");
    EXPECT_EQ (insert (*unnumbered, "7", 2), "2");
}

TEST_F (CueListTest, FindByNumberIsDepthFirstAndAnEmptyNumberFindsNothing)
{
    auto& list = *manager.addCueList();
    addCue (list, "");
    auto* group = addGroup (list, "2");
    auto* nested = addCue (*group, "3");
    auto* later = addCue (list, "3");

    EXPECT_EQ (list.findCueByNumber ("3"), nested);
    EXPECT_EQ (list.findCueByNumber ("2"), group);
    EXPECT_EQ (list.findCueByNumber (""), nullptr);
    EXPECT_EQ (list.findCueByNumber ("9"), nullptr);
    EXPECT_NE (later, nullptr);
}

// A "CueLists" section read and written again is the same tree: the values that no cue type owns yet
// (waits, fades, triggers, a list's options) come back with those it owns, each where it was.
TEST_F (CueListTest, ASectionRoundTripKeepsEveryValueOfItsCues)
{
    const auto section = juce::ValueTree::fromXml (R"(
        <CueLists>
          <CueList CueName="Main" CueNumber="" CueTypeId="16" CueUid="1765000000" ShowMode="1"
                   CueGroupMode="0" ListNumber="1">
            <ListOptions autoFollow="1"/>
            <CueGroupSubItems>
              <VMCue CueName="Intro" CueNumber="1" CueTypeId="31" CueUid="1765000001" CuePreWait="1.5"
                     CuePostWait="2.0" CueFadeTime="0.5" DefaultName="0">
                <MidiTrigger channel="1" note="60"/>
              </VMCue>
              <VMCue CueName="Verse" CueNumber="2" CueTypeId="16" CueUid="1765000002" CueGroupMode="1"
                     CuePreWait="0.25">
                <CueGroupSubItems>
                  <VMCue CueName="Lights" CueNumber="2.1" CueTypeId="5" CueUid="1765000003"
                         TimecodeTrigger="01:00:00:00"/>
                </CueGroupSubItems>
                <Notes text="slow"/>
              </VMCue>
            </CueGroupSubItems>
          </CueList>
          <CueList CueName="Empty" CueNumber="" CueTypeId="16" CueUid="1765000004" CueGroupMode="0"
                   ListNumber="2" ShowMode="0"/>
        </CueLists>)");
    ASSERT_EQ (section.getNumChildren(), 2);

    for (const auto& child : section)
        manager.addCueList()->readFromValueTree (child);

    auto writeSection = [this]
    {
        juce::ValueTree written ("CueLists");

        for (int i = 0; i < manager.getNumCueLists(); ++i)
        {
            juce::ValueTree list (CueList::treeType);
            manager.getCueList (i)->writeToValueTree (list);
            written.appendChild (list, nullptr);
        }

        // Through the XML text, as every value read from a file is.
        return juce::ValueTree::fromXml (written.toXmlString());
    };

    auto expected = section.createCopy();
    expected.getChild (1).appendChild (juce::ValueTree ("CueGroupSubItems"), nullptr);
    const auto written = writeSection();
    EXPECT_TRUE (written.isEquivalentTo (expected)) << written.toXmlString();

    // The values a cue owns are its present ones.
    manager.getCueList (0)->findCueByNumber ("2.1")->setCueName ("Haze");
    const auto renamed = writeSection();
    const auto lights = renamed.getChild (0).getChildWithName ("CueGroupSubItems").getChild (1)
                                .getChildWithName ("CueGroupSubItems").getChild (0);
    EXPECT_EQ (lights["CueName"].toString(), "Haze");
    EXPECT_EQ (lights["TimecodeTrigger"].toString(), "01:00:00:00");
}
