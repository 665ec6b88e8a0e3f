#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "cues/CueListManager.h"
#include "cues/AddCue.h"
#include "cues/AudioCue.h"
#include "controllers/GlobalOscController.h"
#include "app/DispatchMessages.h"
#include "app/ProjectFixture.h"
#include "support/LoopbackPorts.h"

#include <set>

using velmora::test::addCue;

namespace
{
    struct CueListTest  : public ::testing::Test
    {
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
        EXPECT_TRUE (c.fired->isCurrentCue() && c.fired->isInRun());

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

// The audio stop and fade cue editors offer a list's audio cues, flat and depth first; the stop cue's
// also the groups, each before its members.
TEST_F (CueListTest, TheAudioCueTreeListsAudioCuesAndOnRequestGroups)
{
    auto& list = *manager.addCueList();
    auto* first = new AudioCue();
    list.insertCue (first, 0, false);
    addCue (list, "2");
    auto* group = addGroup (list, "3");
    group->setCueName ("Scene");
    auto* nested = new AudioCue();
    nested->setCueName ("Rain");
    group->insertCue (nested, 0, false);

    const auto describe = [] (const juce::ValueTree& tree)
    {
        juce::StringArray rows;

        for (const auto& child : tree)
            rows.add (child.getType().toString() + " " + child["Name"].toString() + " " + child["Id"].toString()
                      + (child.hasProperty ("IsGroup") ? " group" : ""));

        return rows.joinIntoString (", ");
    };

    const auto row = [] (const Cue* cue, const juce::String& name, bool isGroup = false)
    {
        return "ChildCue " + name + " " + juce::String ((juce::int64) cue->getUid()) + (isGroup ? " group" : "");
    };

    juce::ValueTree audioOnly ("Cues"), withGroups ("Cues");
    list.getAudioCueTree (false, audioOnly);
    list.getAudioCueTree (true, withGroups);

    EXPECT_EQ (describe (audioOnly), row (first, "Audio Cue") + ", " + row (nested, "Rain"));
    EXPECT_EQ (describe (withGroups), row (first, "Audio Cue") + ", " + row (group, "Scene", true) + ", " + row (nested, "Rain"));
}

// The list views poll the rows: a group asks every member, using each one's owed refresh; a list
// never asks for itself. Dropped cues go into no cue, actions into groups but not onto a list.
TEST_F (CueListTest, RepaintPollsAndDropRules)
{
    auto& list = *manager.addCueList();
    auto* group = addGroup (list, "1");
    auto* a = addCue (*group, "1.1");
    auto* b = addCue (*group, "1.2");

    const auto pollAway = [&]
    {
        for (int i = 0; i < 10; ++i)
            for (auto* cue : { (Cue*) a, (Cue*) b, (Cue*) group })
                cue->needsRepaint();
    };

    list.setNextCue (nullptr);
    pollAway();

    b->setNextMark (true);      // the next cue asks on every poll, and its group with it
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (group->needsRepaint());

    b->setNextMark (false);     // each change of the mark owes one refresh
    EXPECT_TRUE (group->needsRepaint());
    EXPECT_FALSE (group->needsRepaint());

    a->setNextMark (true);
    a->setNextMark (false);     // a and b each owe one: one poll of the group uses both
    b->setNextMark (true);
    b->setNextMark (false);
    EXPECT_TRUE (group->needsRepaint());
    EXPECT_FALSE (a->needsRepaint());
    EXPECT_FALSE (b->needsRepaint());

    b->setNextMark (true);
    EXPECT_FALSE (list.needsRepaint());
    b->setNextMark (false);

    for (const Cue* cue : { (Cue*) a, (Cue*) group, (Cue*) &list })
        EXPECT_FALSE (cue->acceptsDroppedCues());

    EXPECT_TRUE (group->acceptsActions());
    EXPECT_FALSE (list.acceptsActions());
}

// A group reads its members into their places in the tree, beside the members it has; each member's
// type number comes from its element.
TEST_F (CueListTest, MembersAreReadIntoTheirPlacesWithTheirTypeNumbers)
{
    auto& list = *manager.addCueList();
    auto* group = addGroup (list, "1");
    auto* kept = addCue (*group, "kept");

    const auto tree = juce::ValueTree::fromXml (R"(
        <VMCue CueTypeId="16" CueNumber="1">
          <CueGroupSubItems>
            <VMCue CueTypeId="0" CueNumber="a"/>
            <VMCue CueTypeId="77" CueNumber="b"/>
          </CueGroupSubItems>
        </VMCue>)");
    group->readFromValueTree (tree, true);

    ASSERT_EQ (group->getNumChildren(), 3);
    EXPECT_EQ (group->getChild (0)->getCueNumber(), "a");
    EXPECT_EQ (group->getChild (1)->getCueNumber(), "b");
    EXPECT_EQ (group->getChild (2), kept);
    EXPECT_EQ (group->getChild (1)->getTypeId(), 77) << "a type without a class keeps its number";

    Cue plain (0);
    plain.readFromValueTree (juce::ValueTree::fromXml (R"(<VMCue CueTypeId="25"/>)"));
    EXPECT_EQ (plain.getTypeId(), 25);
    plain.readFromValueTree (juce::ValueTree::fromXml (R"(<VMCue CueNumber="3"/>)"));
    EXPECT_EQ (plain.getTypeId(), 25) << "a missing type number keeps the present one";
}

// Whether every property and child of the expected tree is in the actual one with the same value,
// children in the same order: what a save must keep of a file, whatever it adds of its own.
static bool keepsEverythingOf (const juce::ValueTree& actual, const juce::ValueTree& expected, juce::String& where)
{
    if (! actual.hasType (expected.getType()))
    {
        where = "type " + expected.getType().toString();
        return false;
    }

    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto name = expected.getPropertyName (i);

        if (actual[name].toString() != expected[name].toString())
        {
            where = expected.getType().toString() + "." + name.toString() + ": " + actual[name].toString();
            return false;
        }
    }

    int next = 0;

    for (const auto& child : expected)
    {
        while (next < actual.getNumChildren() && ! actual.getChild (next).hasType (child.getType()))
            ++next;

        if (next == actual.getNumChildren() || ! keepsEverythingOf (actual.getChild (next++), child, where))
        {
            where = expected.getType().toString() + "/" + (where.isEmpty() ? child.getType().toString() : where);
            return false;
        }
    }

    return true;
}

// A "CueLists" section read and written again keeps every value: those the cues and lists own come back
// with their values, and those no class owns (a newer program's options, a type without a class, a
// trigger's unknown fields) come back where they were. An older file's "OscPort" alone is never written.
TEST_F (CueListTest, ASectionRoundTripKeepsEveryValueOfItsCues)
{
    const auto section = juce::ValueTree::fromXml (R"(
        <CueLists>
          <CueList CueName="Main" CueNumber="" CueTypeId="16" CueUid="1765000000" ShowMode="1"
                   CueGroupMode="0" ListNumber="1" ArmedMidi="1" OscActive="1" TriggerSetsNext="1"
                   MidiTriggerDeviceId="4294967295" CuePreWait="0" CuePostWait="0" CueFadeTime="0"
                   OscPort="9100">
            <ListOptions autoFollow="1"/>
            <CueGroupSubItems>
              <VMCue CueName="Intro" CueNumber="1" CueTypeId="31" CueUid="1765000001" CuePreWait="1500"
                     CuePostWait="2000" CueFadeTime="500" DefaultName="Play intro.wav">
                <MidiTrigger channel="1" note="60" active="0"/>
                <OscTrigger active="0" Address="/intro"/>
                <TcTrigger active="0" tc_hours="1" tc_min="2" tc_sec="3" tc_frames="4" tc_framerate="25"/>
              </VMCue>
              <VMCue CueName="Verse" CueNumber="2" CueTypeId="16" CueUid="1765000002" CueGroupMode="1"
                     CuePreWait="250">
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

    const auto written = writeSection();
    juce::String where;

    // Everything but the OSC remote's port of an older file, which the remote's setting keeps now.
    auto expected = section.createCopy();
    expected.getChild (0).removeProperty ("OscPort", nullptr);
    EXPECT_TRUE (keepsEverythingOf (written, expected, where)) << where << "\n" << written.toXmlString();
    EXPECT_FALSE (written.getChild (0).hasProperty ("OscPort")) << written.toXmlString();

    // Reading what was written gives the same tree again.
    CueListManager second (*dataModule);

    for (const auto& child : written)
        second.addCueList()->readFromValueTree (child);

    juce::ValueTree again ("CueLists");

    for (int i = 0; i < second.getNumCueLists(); ++i)
    {
        juce::ValueTree list (CueList::treeType);
        second.getCueList (i)->writeToValueTree (list);
        again.appendChild (list, nullptr);
    }

    EXPECT_TRUE (juce::ValueTree::fromXml (again.toXmlString()).isEquivalentTo (written)) << again.toXmlString();

    // The values a cue and a list own are their present ones, and are typed.
    auto& main = *manager.getCueList (0);
    auto* intro = main.findCueByNumber ("1");
    EXPECT_EQ (intro->getPreWait(), 1500);
    EXPECT_EQ (intro->getPostWait(), 2000);
    EXPECT_EQ (intro->getFadeTime(), 500);
    EXPECT_EQ (intro->getDefaultName(), "Play intro.wav");
    EXPECT_TRUE (main.isShowMode() && main.isArmedMidi() && main.isOscActive() && main.doTriggersSetNext());
    EXPECT_EQ (main.getMidiTriggerDevice(), CueList::noMidiDevice);
    EXPECT_EQ (main.getDefaultName(), "Generic Cue");
    EXPECT_EQ (dataModule->getGlobalOscController().inputPort, 9100) << "an older file's port of the OSC remote";

    main.findCueByNumber ("2.1")->setCueName ("Haze");
    intro->setPreWait (3000);
    const auto renamed = writeSection();
    const auto items = renamed.getChild (0).getChildWithName ("CueGroupSubItems");
    const auto lights = items.getChild (1).getChildWithName ("CueGroupSubItems").getChild (0);
    EXPECT_EQ (lights["CueName"].toString(), "Haze");
    EXPECT_EQ (lights["TimecodeTrigger"].toString(), "01:00:00:00");
    EXPECT_EQ (items.getChild (0)["CuePreWait"].toString(), "3000");
    EXPECT_EQ (items.getChild (0).getNumChildren(), 4) << "one child per trigger and the audio cue's levels, never a second copy";
}

// Every cue that exists has its own id, even when thousands are made within one millisecond, and a
// cue read from a file keeps the id the file gives it.
TEST_F (CueListTest, CueIdsAreUniqueAndReadIdsAreKept)
{
    juce::OwnedArray<Cue> cues;
    std::set<juce::uint32> ids;

    for (int i = 0; i < 5000; ++i)
        ids.insert (cues.add (new Cue (0))->getUid());

    EXPECT_EQ (ids.size(), (size_t) cues.size());

    Cue read (0);
    read.readFromValueTree (juce::ValueTree ("VMCue", { { "CueUid", (juce::int64) 0xfffffffeu } }));
    EXPECT_EQ (read.getUid(), 0xfffffffeu);

    juce::ValueTree written ("VMCue");
    read.writeToValueTree (written);
    EXPECT_EQ ((juce::int64) written["CueUid"], (juce::int64) 0xfffffffeu) << "written as a positive number";
}

// The operator's commands act on the armed list and move the next mark within its group.
TEST_F (CueListTest, CommandsOnTheArmedList)
{
    auto& list = *manager.addCueList();
    juce::Array<Cue*> cues;

    for (auto* number : { "1", "2", "3", "4", "5" })
        cues.add (addCue (list, number));

    auto* group = addGroup (list, "6");
    auto* firstMember = addCue (*group, "6.1");
    auto* lastMember = addCue (*group, "6.2");

    manager.fireNextCue();
    EXPECT_EQ (list.getCurrentCue(), cues[0]) << "without a next cue the first one fires";
    EXPECT_EQ (list.getNextCue(), cues[1]);

    list.fireCue (cues[2], true);
    manager.firePreviousCue();
    EXPECT_EQ (list.getCurrentCue(), cues[1]) << "the cue above the current one fires again";
    EXPECT_EQ (list.getNextCue(), cues[2]);

    list.fireCue (cues[0], true);
    manager.firePreviousCue();
    EXPECT_EQ (list.getCurrentCue(), cues[0]) << "second cue next: the mark moves up, nothing fires";
    EXPECT_EQ (list.getNextCue(), cues[0]);
    manager.firePreviousCue();
    EXPECT_EQ (list.getNextCue(), cues[0]);

    struct Case { Cue* next; void (CueListManager::*command)(); Cue* expected; const char* what; };

    for (auto& c : { Case { cues[2], &CueListManager::stepUp, cues[1], "step up" },
                     Case { cues[2], &CueListManager::stepDown, cues[3], "step down" },
                     Case { firstMember, &CueListManager::stepUp, firstMember, "never leaves a group upwards" },
                     Case { lastMember, &CueListManager::stepDown, lastMember, "never leaves a group downwards" },
                     Case { nullptr, &CueListManager::stepUp, group, "up without a next cue: the last cue" },
                     Case { nullptr, &CueListManager::stepDown, cues[0], "down without a next cue: the first" },
                     Case { cues[4], &CueListManager::goToTop, cues[0], "go to top" } })
    {
        list.setNextCue (c.next);
        (manager.*c.command)();
        EXPECT_EQ (list.getNextCue(), c.expected) << c.what;
    }

    // Without an armed list nothing happens.
    manager.setListArmed (&list, false);
    list.setNextCue (cues[1]);
    manager.fireNextCue();
    manager.goToTop();
    EXPECT_EQ (list.getNextCue(), cues[1]);
    EXPECT_EQ (list.getCurrentCue(), cues[0]);
}

TEST_F (CueListTest, RemovingAListTellsTheListenersFirstThenDisarmsAndDeletesIt)
{
    auto* first = manager.addCueList();
    auto* second = manager.addCueList();
    addCue (*first, "1");
    const auto uid = first->getUid();
    ASSERT_EQ (manager.getArmedList(), first);

    // Each listener checks that the list still exists while it is told.
    struct Witness  : public CueListListener
    {
        Witness (CueListManager& m, juce::Array<juce::String>& o, const char* n) : manager (m), order (o), name (n) {}

        void cueListChanged (int type, int value) override
        {
            if (type == CueListListener::cueListRemoved)
                order.add (name + (manager.getCueListById ((juce::uint32) value) != nullptr ? " saw it" : " too late"));
        }

        CueListManager& manager;
        juce::Array<juce::String>& order;
        juce::String name;
    };

    juce::Array<juce::String> order;
    Witness early (manager, order, "early"), late (manager, order, "late");
    Recorder recorder;
    manager.addCueListListener (&early);
    manager.addCueListListener (&late);
    manager.addCueListListener (&recorder);

    juce::WeakReference<Cue> removed (first);
    velmora::test::dispatchMessages();

    struct ChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++count; }
        int count = 0;
    } changes;

    manager.addChangeListener (&changes);
    manager.removeCueList (first);

    EXPECT_EQ (recorder.changes, (juce::Array<std::pair<int, int>> { { CueListListener::cueListRemoved, (int) uid } }));
    EXPECT_EQ (order, juce::StringArray ({ "late saw it", "early saw it" }).strings) << "the last registered is told first";
    EXPECT_EQ (removed.get(), nullptr) << "the list is deleted";
    EXPECT_EQ (manager.getNumCueLists(), 1);
    EXPECT_EQ (manager.getCueList (0), second);
    EXPECT_EQ (manager.getArmedList(), nullptr) << "the removed list was the armed one";
    EXPECT_TRUE (manager.isEngineRunning());
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return changes.count > 0; }, 5000));

    // A list that is not the manager's (already gone) changes nothing and tells no one.
    recorder.changes.clear();
    manager.setListArmed (second, true);
    manager.removeCueList (nullptr);
    EXPECT_TRUE (recorder.changes.isEmpty());
    EXPECT_EQ (manager.getArmedList(), second);

    // Removing a list that is not armed keeps the armed one.
    auto* third = manager.addCueList();
    manager.removeCueList (third);
    EXPECT_EQ (manager.getArmedList(), second);

    manager.removeChangeListener (&changes);
    manager.removeCueListListener (&recorder);
    manager.removeCueListListener (&late);
    manager.removeCueListListener (&early);
}

namespace
{
    struct CueListsInProjects  : public velmora::test::ProjectFixture
    {
        /** Every cue list of a project tree (each shares its node with the tree). */
        static juce::Array<juce::ValueTree> listsOf (const juce::ValueTree& node)
        {
            juce::Array<juce::ValueTree> lists;

            if (node.hasType (CueList::treeType))
                lists.add (node);

            for (const auto& child : node)
                lists.addArray (listsOf (child));

            return lists;
        }
    };
}

// A new list has no default name yet. An older file's OSC port of a listening list goes into the OSC
// remote's setting when the file is opened and is never written again, so a port set afterwards is the
// one the saved file opens with.
TEST_F (CueListsInProjects, AnOlderListsOscPortIsNeverSavedAgain)
{
    auto& remote = dataModule->getGlobalOscController();
    auto* list = dataModule->getCueListManager().addCueList();
    EXPECT_EQ (list->getDefaultName(), "");

    const auto file = save ("Older");
    auto project = readTree (file);
    auto lists = listsOf (project);
    ASSERT_EQ (lists.size(), 1);
    EXPECT_EQ (lists[0]["DefaultName"].toString(), "") << "a new list's";

    // The list written as an older program wrote it.
    const auto olderPort = velmora::test::LoopbackPorts::freeUdp();
    lists.getReference (0).setProperty ("OscActive", true, nullptr);
    lists.getReference (0).setProperty ("OscPort", olderPort, nullptr);
    {
        ASSERT_TRUE (file.deleteFile());
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        project.writeToStream (out);
    }

    ASSERT_TRUE (openProject (file, false));
    EXPECT_EQ (remote.inputPort, olderPort);

    const auto saved = save ("Saved");
    lists = listsOf (readTree (saved));
    ASSERT_EQ (lists.size(), 1);
    EXPECT_FALSE (lists[0].hasProperty ("OscPort")) << readTree (saved).toXmlString();
    EXPECT_EQ (lists[0]["DefaultName"].toString(), "Generic Cue") << "a list read from a file";

    const auto usersPort = velmora::test::LoopbackPorts::freeUdp();
    remote.setInputPort (usersPort);
    ASSERT_TRUE (openProject (save ("Resaved"), false));
    EXPECT_EQ (remote.inputPort, usersPort) << "the older file's port came back";

    remote.setEnabled (false);
}
