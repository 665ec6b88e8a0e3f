/*
 * Drives a GlobalSnapshotList through its public calls and checks both what it holds afterwards
 * and what it told its listener. The listener turns callbacks into short texts, and a test acts,
 * takes the joined text and so compares order, arguments and absence of calls in one step. Taking
 * empties the log, so a check covers only what happened since the last one. Later tests send the
 * list through a value tree and back, feed it MIDI messages while the message loop is pumped, and
 * replace or remove plug-ins it has entries for.
 */
#include <gtest/gtest.h>

#include "TestPluginTypes.h"
#include "TestProcessor.h"
#include "app/DispatchMessages.h"
#include "support/TreeNames.h"

#include "app/ProjectIDs.h"
#include "app/SnapshotFilterIDs.h"
#include "processors/ChainManager.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"

#include <thread>

namespace
{
    /** Notes every call of the list, in order. */
    struct EventLog  : public GlobalSnapshotListener
    {
        // The name is copied into the text during the call, so the log can still be read once the
        // snapshot is gone.
        void globalSnapshotAdded (GlobalSnapshot* s) override          { add ("added " + s->getName()); }
        void globalSnapshotRemoved (GlobalSnapshot* s) override        { add ("removed " + s->getName()); }
        void globalSnapshotsChanged() override                         { add ("changed"); }
        void globalSnapshotsCleared() override                         { add ("cleared"); }
        // The MIDI test waits for exactly this text, "recalled Marker 1" for the snapshot at index
        // 1, so a change of format here must be made there too.
        void globalSnapshotRecalled (GlobalSnapshot* s, int index) override  { add ("recalled " + s->getName() + " " + juce::String (index)); }
        void globalSnapshotMoved() override                            { add ("moved"); }
        void globalSnapshotRenamed (int, int index, const juce::String& name) override  { add ("renamed " + juce::String (index) + " " + name); }
        void globalSnapshotUpdated (int) override                      { add ("updated"); }

        void add (const juce::String& event)   { events.add (event); }

        /** The events since the last call, without the "changed" ones when asked. */
        juce::String take (bool withChanged = true)
        {
            // Hidden "changed" events are thrown away as well, not kept for the next call, because
            // the whole log is emptied below.
            juce::StringArray shown;

            for (const auto& e : events)
                if (withChanged || e != "changed")
                    shown.add (e);

            // Several tests call take() just for this, to drop the events of their preparation
            // before the step they check.
            events.clear();
            return shown.joinIntoString (", ");
        }

        // Open to the tests so that a wait can look for an event without emptying the log, as
        // take() would.
        juce::StringArray events;
    };

    class GlobalSnapshotListTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override                  { list.addGlobalSnapshotListener (&log); }
        // The log is declared after the list and is therefore destroyed first. Taking it off here
        // keeps the list from holding a pointer to a dead listener while it is itself destroyed.
        void TearDown() override               { list.removeGlobalSnapshotListener (&log); }

        // Returns the list's own snapshot. The pointer is good only until that snapshot is removed
        // or the list is cleared.
        GlobalSnapshot* add (const juce::String& name)
        {
            auto text = name;
            return list.addNewSnapshot (text);
        }

        // Reads the names from the list in its present order, so removing and moving can be
        // checked against plain text.
        juce::StringArray names() const
        {
            juce::StringArray result;

            for (int i = 0; i < list.getNumSnapshots(); ++i)
                result.add (list.getSnapshot (i)->getName());

            return result;
        }

        GlobalSnapshotList list { getDataModule() };
        EventLog log;
    };

    // New snapshots copy the default filter, which keeps workspace, patches and chain order out.
    TEST_F (GlobalSnapshotListTest, NewSnapshotsCopyTheDefaultFilterAndBecomeActive)
    {
        // A set flag means "keep out": these four are set from the start, while tempoSync below is
        // not, so a recall with the default filter still brings the tempo back.
        for (const auto& flag : { SnapshotFilterIDs::workspace, SnapshotFilterIDs::audioPatch,
                                  SnapshotFilterIDs::midiPatch, SnapshotFilterIDs::chainOrder })
            EXPECT_TRUE (list.getDefaultFilter().isFlagSet (flag)) << flag.toString();

        EXPECT_FALSE (list.getDefaultFilter().isFlagSet (SnapshotFilterIDs::tempoSync));

        auto* first = add ("One");
        // The order counts: "changed" comes before "added", and one new snapshot gives one of
        // each.
        EXPECT_EQ (log.take(), "changed, added One");
        EXPECT_TRUE (first->getFilter().getFilterTree().isEquivalentTo (list.getDefaultFilter().getFilterTree()));

        auto* second = add ("Two");
        EXPECT_EQ (list.getActiveSnapshot(), second);
        EXPECT_FALSE (first->isActive());
        EXPECT_TRUE (second->isActive());

        // Set after both snapshots have made their copies. The log then shows just the two events
        // of adding "Two", and the second snapshot's own flag stays clear, which proves that the
        // filter was copied and not shared.
        list.getDefaultFilter().setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
        EXPECT_EQ (log.take(), "changed, added Two") << "the default filter belongs to no snapshot";
        EXPECT_FALSE (second->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));

        list.updateActiveSnapshot();
        EXPECT_EQ (log.take(), "updated");

        list.updateSnapshot (first);
        EXPECT_EQ (log.take(), "updated");
        EXPECT_EQ (list.getActiveSnapshot(), second) << "updating another snapshot keeps the active one";
        // A null snapshot is ignored without an event.
        list.updateSnapshot (nullptr);
        EXPECT_EQ (log.take(), "");

        // Clearing gives a single "cleared" and no "removed" for the snapshots in it. The pointers
        // first and second must not be used from here on.
        list.clear();
        EXPECT_EQ (log.take(), "cleared");
        EXPECT_EQ (list.getActiveSnapshot(), nullptr);
        list.updateActiveSnapshot();
        EXPECT_EQ (log.take(), "");
    }

    // Next and previous step through the list without wrapping; with none active both take the first.
    TEST_F (GlobalSnapshotListTest, NextAndPreviousDoNotWrap)
    {
        add ("A");
        add ("B");
        add ("C");

        struct Step { bool next; const char* active; };
        // Adding made "C" active, so this is needed for the first step to start with no active
        // snapshot.
        list.clearActiveSnapshot();

        // From none, previous takes A, and a second previous stays on A. Next goes to B and then
        // C, a further next stays on C, and previous returns to B.
        for (const auto& step : { Step { false, "A" }, Step { false, "A" }, Step { true, "B" }, Step { true, "C" },
                                  Step { true, "C" }, Step { false, "B" } })
        {
            step.next ? list.recallNext() : list.recallPrevious();
            EXPECT_EQ (list.getActiveSnapshot()->getName(), step.active);
        }

        log.take();
        list.clearActiveSnapshot();
        list.recallNext();
        // Clearing the active snapshot and recalling the first give one "changed" between them.
        // The 0 is the index of A.
        EXPECT_EQ (log.take(), "changed, recalled A 0");
        list.recallPrevious();
        EXPECT_EQ (log.take(), "") << "no wrap from the first";

        // With no snapshots there is no first one to fall back on, so both calls must leave the
        // active snapshot null.
        GlobalSnapshotList empty (getDataModule());
        empty.recallNext();
        empty.recallPrevious();
        EXPECT_EQ (empty.getActiveSnapshot(), nullptr);
    }

    // Rename, remove and move, each with its calls; a removed snapshot takes its trigger along.
    TEST_F (GlobalSnapshotListTest, RenameRemoveAndMove)
    {
        auto* a = add ("A");
        auto* b = add ("B");
        auto* c = add ("C");
        log.take();

        juce::String name ("Bee");
        list.renameSnapshot (b, name);
        // The index is the position of the renamed snapshot, here 1 for the second of three.
        EXPECT_EQ (log.take(), "changed, renamed 1 Bee");
        list.renameSnapshot (nullptr, name);
        EXPECT_EQ (log.take(), "");

        list.setMidiTrigger (juce::MidiMessage::noteOn (1, 60, 0.5f), b);
        list.setMidiTrigger (juce::MidiMessage::noteOn (1, 61, 0.5f), c);
        // The second trigger for c replaces its first, note 61, so three calls leave two triggers:
        // one for b and one for c.
        list.setMidiTrigger (juce::MidiMessage::noteOn (1, 62, 0.5f), c);
        EXPECT_EQ (list.getMidiTriggers().size(), 2) << "one trigger per snapshot";

        list.removeSnapshot (b);
        // After the removal the listener also gets a rename for index 1 with the text "Snapshot
        // 2", although the snapshot now at that index is still named C, as the next check shows.
        EXPECT_EQ (log.take(), "removed Bee, renamed 1 Snapshot 2");
        EXPECT_EQ (names(), juce::StringArray ({ "A", "C" }));
        // An assertion and not an expectation, because the next line reads element 0.
        ASSERT_EQ (list.getMidiTriggers().size(), 1);
        EXPECT_EQ (list.getMidiTriggers()[0]->snapshot.get(), c);

        struct Move { GlobalSnapshot* snapshot; int index; std::vector<const char*> order; };

        auto* d = add ("D");
        log.take();

        // Starting from A, C, D: index 99 lies past the end and puts A last, 0 puts it first
        // again, and -1 also means last, which gives A, D, C. The final move asks for the place D
        // already has; the order stays, yet "moved" is still reported.
        for (const auto& m : { Move { a, 99, { "C", "D", "A" } }, Move { a, 0, { "A", "C", "D" } },
                               Move { c, -1, { "A", "D", "C" } }, Move { d, 1, { "A", "D", "C" } } })
        {
            list.moveSnapshot (m.snapshot, m.index);
            EXPECT_EQ (names(), juce::StringArray (m.order.data(), (int) m.order.size()));
            EXPECT_EQ (log.take(), "moved");
        }

        // Removing the active snapshot leaves none active; no neighbour takes its place.
        list.removeSnapshot (list.getActiveSnapshot());
        EXPECT_EQ (list.getActiveSnapshot(), nullptr);
    }

    // The section in its order, the triggers' bytes as a block, read back into an emptied list and
    // written again the same, but for the active snapshot's id, which is written and never read.
    TEST_F (GlobalSnapshotListTest, SectionRoundTripsWithFilterAndTriggers)
    {
        auto* a = add ("A");
        auto* b = add ("B");
        list.setMidiTrigger (juce::MidiMessage::noteOn (2, 60, 0.5f), a);
        list.setMidiTrigger (juce::MidiMessage::controllerEvent (1, 7, 100), b);
        // Makes the default filter differ from a new one, so that the section has something to
        // bring back.
        list.getDefaultFilter().setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);

        juce::ValueTree section (ProjectIDs::globalSnapshots);
        list.writeToValueTree (section);

        EXPECT_EQ (velmora::test::childTypes (section), juce::StringArray ({ "GlobalSnapshot", "GlobalSnapshot", "GlobalSnapshotFilter", "GlobalSnapshotTriggers" }));
        // The snapshot added last is the active one, hence b. Ids are compared as 64-bit values so
        // that a large one does not turn negative.
        EXPECT_EQ ((juce::int64) section["ActiveSnapshot"], (juce::int64) b->getId());

        const auto triggers = section.getChildWithName (ProjectIDs::globalSnapshotTriggers);
        ASSERT_EQ (triggers.getNumChildren(), 2);
        EXPECT_EQ ((juce::int64) triggers.getChild (0)["snapId"], (juce::int64) a->getId());
        // JUCE writes binary properties to XML with this prefix, so finding it shows that the
        // message is stored as a memory block and not as text.
        EXPECT_TRUE (section.toXmlString().contains ("base64:triggerMessage=\""));

        // Copied now, since clear() ends the life of both snapshots.
        const auto ids = std::make_pair (a->getId(), b->getId());
        list.clear();
        // Puts the filter back to a new one, so the tempoSync flag found after reading can only
        // come from the section.
        list.getDefaultFilter().setFilterTree (SnapshotFilter().getFilterTree());
        log.take();
        list.readFromValueTree (section);

        // Each snapshot read is reported as added and then as renamed with its index. The
        // "changed" events are left out of the comparison.
        EXPECT_EQ (log.take (false), "added A, renamed 0 A, added B, renamed 1 B");
        ASSERT_EQ (list.getNumSnapshots(), 2);
        EXPECT_EQ (list.getSnapshot (0)->getId(), ids.first);
        EXPECT_EQ (list.getActiveSnapshot(), nullptr) << "no snapshot is active after reading";
        EXPECT_TRUE (list.getDefaultFilter().isFlagSet (SnapshotFilterIDs::tempoSync));
        ASSERT_EQ (list.getMidiTriggers().size(), 2);
        EXPECT_EQ (list.getMidiTriggers()[1]->snapshot.get(), list.getSnapshot (1));
        EXPECT_TRUE (list.getMidiTriggers()[1]->message.isControllerOfType (7));

        juce::ValueTree again (ProjectIDs::globalSnapshots);
        list.writeToValueTree (again);
        // With no snapshot active the second section has no such property, so it is taken off the
        // first before the two are compared.
        section.removeProperty ("ActiveSnapshot", nullptr);
        EXPECT_TRUE (again.isEquivalentTo (section));
    }

    // Triggers read with an id no snapshot has keep it and recall nothing; duplicate ids bind to the
    // first; a message shorter than two bytes becomes the empty F0 F7.
    TEST_F (GlobalSnapshotListTest, ReadTriggersBindToTheFirstSnapshotWithTheirId)
    {
        auto* a = add ("A");
        juce::ValueTree section (ProjectIDs::globalSnapshots);
        list.writeToValueTree (section);
        // Inserted at 1, right behind the original and ahead of the filter and triggers, so the
        // section keeps its order.
        section.addChild (section.getChild (0).createCopy(), 1, nullptr);   // the same id twice

        // A ValueTree is a handle to shared data, so children appended here land in the section
        // itself. It relies on the list writing this node even when it has no triggers.
        auto triggers = section.getChildWithName (ProjectIDs::globalSnapshotTriggers);
        const auto note = juce::MidiMessage::noteOn (1, 64, 0.5f);
        triggers.appendChild (juce::ValueTree (ProjectIDs::globalSnapshotTrigger, { { "snapId", (juce::int64) a->getId() },
                                                                                  { "triggerMessage", juce::MemoryBlock (note.getRawData(), 3) } }), nullptr);
        // The id is above 2147483647, the largest signed 32-bit value, and belongs to no snapshot.
        // Just one byte of the note is stored, which is too short for a message.
        triggers.appendChild (juce::ValueTree (ProjectIDs::globalSnapshotTrigger, { { "snapId", (juce::int64) 3000000000LL },
                                                                                  { "triggerMessage", juce::MemoryBlock (note.getRawData(), 1) } }), nullptr);
        list.clear();
        list.readFromValueTree (section);

        ASSERT_EQ (list.getNumSnapshots(), 2);
        ASSERT_EQ (list.getMidiTriggers().size(), 2);
        EXPECT_EQ (list.getMidiTriggers()[0]->snapshot.get(), list.getSnapshot (0));
        EXPECT_EQ (list.getMidiTriggers()[1]->snapshot.get(), nullptr);
        // Compared as unsigned: held in a signed 32-bit integer, the same bits would read as
        // -1294967296.
        EXPECT_EQ ((juce::uint32) list.getMidiTriggers()[1]->snapId, 3000000000u);
        EXPECT_EQ (list.getMidiTriggers()[1]->message.getRawDataSize(), 2);

        juce::ValueTree again (ProjectIDs::globalSnapshots);
        list.writeToValueTree (again);
        // The unbound trigger is written with its id as the same positive number, so a project
        // does not lose it by being loaded and saved.
        EXPECT_EQ ((juce::int64) again.getChildWithName (ProjectIDs::globalSnapshotTriggers).getChild (1)["snapId"], 3000000000LL);
    }

    // Messages from the MIDI thread wait in the queue for the trigger timer, which recalls on the message
    // thread; a marker trigger shows that a tick has handled the message under test.
    TEST_F (GlobalSnapshotListTest, MidiTriggersRecallOnTheTimer)
    {
        auto* target = add ("Target");
        auto* marker = add ("Marker");
        // Channel 16 and a program change match none of the triggers or messages in the table, so
        // the marker is recalled only when it is sent on purpose.
        const auto markerMessage = juce::MidiMessage::programChange (16, 9);
        list.setMidiTrigger (markerMessage, marker);

        struct Case { juce::MidiMessage trigger, incoming; bool recalls; const char* what; };

        // A note-on trigger compares channel and note but not velocity. A note-on of velocity 0
        // counts as a note-off, so it misses the first kind of trigger and hits a note-off one.
        // Controllers must match in value too: 100 recalls, 101 does not.
        const Case cases[] = {
            { juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::noteOn (1, 60, 0.9f), true, "note-on, any velocity" },
            { juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), false, "note-on of velocity 0" },
            { juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::noteOn (2, 60, 0.5f), false, "another channel" },
            { juce::MidiMessage::noteOff (1, 60), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), true, "note-off by velocity 0" },
            { juce::MidiMessage::controllerEvent (1, 7, 100), juce::MidiMessage::controllerEvent (1, 7, 100), true, "same controller value" },
            { juce::MidiMessage::controllerEvent (1, 7, 100), juce::MidiMessage::controllerEvent (1, 7, 101), false, "other controller value" },
            { GlobalSnapshotList::GlobalSnapshotMidiTrigger::emptyTriggerMessage(), juce::MidiMessage::noteOn (1, 60, 0.5f), false, "empty trigger" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            list.setMidiTrigger (c.trigger, target);
            list.clearActiveSnapshot();
            log.take();

            // The message under test goes in ahead of the marker. Once the marker has been
            // recalled, the earlier message has been handled as well, so a missing "recalled
            // Target 0" is a real result and not one that is merely late.
            list.handleIncomingMidiMessage (nullptr, c.incoming);
            list.handleIncomingMidiMessage (nullptr, markerMessage);
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return log.events.contains ("recalled Marker 1"); }, 10000));
            EXPECT_EQ (log.take (false), c.recalls ? "recalled Target 0, recalled Marker 1" : "recalled Marker 1");
        }

        // Sent on another thread, as the MIDI thread does.
        list.clearActiveSnapshot();
        log.take();
        // The message thread is blocked in join() meanwhile, so the call has to return without
        // waiting for it. Nothing can be recalled until messages are dispatched on the next line.
        std::thread ([this, markerMessage] { list.handleIncomingMidiMessage (nullptr, markerMessage); }).join();
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return log.events.contains ("recalled Marker 1"); }, 10000));
    }

    // A plug-in replaced from its menu keeps its uid but is a new plug-in: no snapshot holds an entry
    // of the old one for it, so a recall leaves it alone. A removed one loses them too.
    TEST_F (GlobalSnapshotListTest, ReplacingAPluginFromItsMenuDropsItsEntries)
    {
        auto gain = processortest::addKnownTestPlugin (getDataModule(), "VelmoraTestGain");

        if (gain == nullptr)
            GTEST_SKIP() << "the in-tree test plug-ins were not built";

        auto& manager = getDataModule().getProcessorManager();
        auto chain = manager.getChainManager().addChain ("C", false, {}, false, nullptr);
        auto inChain = manager.createPlugin (*gain, 0, chain.get(), false);
        chain->addProcessor (inChain, -1);
        auto free = manager.createPlugin (*gain, 0, nullptr, false);
        // The uids are what the rest of the test works with; the pointers are released below so
        // that the test does not keep the old plug-ins alive through the replacement.
        const auto chainedId = inChain->getUid(), freeId = free->getUid();
        inChain.reset();
        free.reset();

        // Has to come after the plug-ins and the chain exist, because adding captures the
        // processors present at that moment.
        auto* snapshot = add ("S");

        for (const auto uid : { chainedId, freeId })
        {
            // Shows that there is an entry to lose; without this the check after the replacement
            // could pass for the wrong reason.
            ASSERT_TRUE (snapshot->hasEntryFor (uid));
            ASSERT_TRUE (manager.replacePlugin (uid, *gain));
            ASSERT_NE (manager.getPluginById (uid), nullptr);
            EXPECT_FALSE (snapshot->hasEntryFor (uid)) << "dropped by a replace";
        }

        EXPECT_TRUE (snapshot->hasEntryFor (chain->getUid())) << "the chain's own entry stays";

        // Read before the removal, while the chain is certain to be in place.
        const auto chainId = chain->getUid();
        manager.getChainManager().removeChain (chain);
        EXPECT_FALSE (snapshot->hasEntryFor (chainId));
        EXPECT_FALSE (snapshot->hasEntryFor (chainedId));
    }
}
