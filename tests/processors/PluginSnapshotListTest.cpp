/*
 * Tests a plug-in's snapshot list through its life: adding, updating, renaming, deleting,
 * recalling, fading, pasting, and saving to and loading from files. Containers hold a
 * StatefulPlugin whose parameters and state block the tests set and read directly, so they can
 * compare plug-in, snapshot and tree. A question to the user does not block: the call returns at
 * once, and its result shows only after the answerer has dealt with the box, so tests await the
 * answer before they look. Change messages likewise arrive only when pending messages are
 * delivered. Rows are plain indices, and several operations sort the list, so the same row may
 * mean another snapshot afterwards.
 */
#include <gtest/gtest.h>

#include "processors/ChangeCounter.h"
#include "processors/DummyPlugin.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/PluginSnapshotList.h"
#include "processors/StatefulPlugin.h"
#include "processors/TestProcessor.h"
#include "app/AlertAnswerer.h"
#include "app/AppGlobals.h"
#include "app/DispatchMessages.h"
#include "app/FileChooserAnswerer.h"
#include "app/SettingsFile.h"
#include "app/TreeStreamBytes.h"
#include "cues/Cue.h"

using containertest::StatefulPlugin;
using processortest::ChangeCounter;
using velmora::test::AlertAnswerer;

namespace
{
    class PluginSnapshotListTest  : public processortest::ProcessorFixture
    {
    protected:
        // The type name decides which plug-ins count as the same kind: snapshots pass freely
        // between two "Fake" ones, while "Other" brings up the wrong-type message or question.
        std::shared_ptr<PluginContainer> makePlugin (int numParameters = 3, const juce::String& typeName = "Fake")
        {
            auto container = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<StatefulPlugin> (numParameters, typeName));
            // The wrong-type question quotes this name, so the expected text further down depends
            // on it.
            container->setName ("Keys", false);
            return container;
        }

        // Works only for containers from makePlugin. The cast gives null for another hosted
        // instance, such as the DummyPlugin of the placeholder test, and the result is
        // dereferenced unchecked.
        static StatefulPlugin& pluginOf (PluginContainer& container)
        {
            return *dynamic_cast<StatefulPlugin*> (container.getHostedInstance());
        }

        static PluginSnapshotList& listOf (PluginContainer& container)
        {
            return *dynamic_cast<PluginSnapshotList*> (&container.getSnapshotList());
        }

        static const juce::Array<juce::AudioProcessorParameter*>& parametersOf (PluginContainer& container)
        {
            return container.getHostedInstance()->getParameters();
        }

        // Sets parameters from index 0 on and leaves the rest alone: { 0.8f } changes just the
        // first. There must not be more values than parameters, as each value is written through
        // the parameter at its index.
        static void setValues (PluginContainer& container, std::initializer_list<float> values)
        {
            int i = 0;
            for (auto value : values)
                parametersOf (container)[i++]->setValue (value);
        }

        static std::vector<float> valuesOf (PluginContainer& container)
        {
            std::vector<float> values;
            for (auto* parameter : parametersOf (container))
                values.push_back (parameter->getValue());
            return values;
        }

        // Keeps the order of the list, which is how the tests below see whether it was sorted.
        static juce::StringArray namesOf (const SnapshotListBase& list)
        {
            juce::StringArray names;
            for (auto* snapshot : list.getSnapshots())
                names.add (snapshot->name);
            return names;
        }

        /** Adds a snapshot without a prompt. */
        static SnapshotBase* add (SnapshotListBase& list, juce::String name)
        {
            // The name is a by-value copy because addNewSnapshot takes a variable it can write to;
            // with an empty one it would ask and fill in its proposal.
            list.addNewSnapshot (name);
            // The new snapshot becomes the active one, which finds it wherever sorting has put it.
            return list.getActiveSnapshot();
        }

        /** Appends snapshots with these names as a project would, without sorting. */
        static void readNames (SnapshotListBase& list, const juce::StringArray& names)
        {
            juce::ValueTree tree ("PluginSnapshotList");
            for (auto& name : names)
            {
                PluginSnapshot snapshot;
                snapshot.name = name;
                // These snapshots have a name but were not captured from a plug-in, so their type
                // id stays empty and they match no processor.
                tree.appendChild (snapshot.writeToValueTree(), nullptr);
            }
            // Reading replaces what the list held, so a test can call this again for a fresh
            // start. With false the snapshots do not take over the ids in the tree.
            list.readFromValueTree (tree, false);
        }

        // Supplies just a unique path: SetUp makes a folder there. TearDown has to remove it with
        // its contents, since deleting a single file or empty folder would not be enough.
        juce::TemporaryFile folder { "snapshots" };

        void SetUp() override       { ASSERT_TRUE (folder.getFile().createDirectory()); }
        void TearDown() override    { folder.getFile().deleteRecursively(); }
    };

    //==============================================================================
    TEST_F (PluginSnapshotListTest, NewSnapshotsProposeTheNextNumberAndStaySortedByNameIgnoringCase)
    {
        auto plugin = makePlugin();
        auto& list = listOf (*plugin);
        // Declared after the plug-in and so destroyed before it, which is why the listener has to
        // be removed at the end: the list would otherwise keep a pointer to a dead counter.
        ChangeCounter changes;
        list.addChangeListener (&changes);

        juce::StringArray proposals;
        {
            AlertAnswerer answerer ({ "OK" });
            // Reads the name box before the button is pressed, when it still holds the proposal
            // the program put there.
            answerer.beforeAnswer = [&proposals] (juce::AlertWindow& box) { proposals.add (box.getTextEditorContents ("NameBox")); };

            for (int i = 0; i < 11; ++i)
            {
                // An empty name is what brings up the prompt. The proposal is written into this
                // variable at once, so it can be checked before the box is answered.
                juce::String name;
                list.addNewSnapshot (name);
                EXPECT_EQ (name, "Snapshot " + juce::String (i + 1));
                // Waiting in each round means that the list already holds i + 1 snapshots when the
                // next name is proposed. The count runs over the whole life of the answerer.
                ASSERT_TRUE (answerer.awaitAnswers (i + 1));
            }

            EXPECT_EQ (answerer.titles[0], "New Snapshot");
        }

        EXPECT_EQ (proposals[0], "Snapshot 1");
        EXPECT_EQ (proposals[10], "Snapshot 11");
        // Sorting goes by characters and not by number, so 10 and 11 come before 2.
        EXPECT_EQ (namesOf (list).joinIntoString (","),
                   "Snapshot 1,Snapshot 10,Snapshot 11,Snapshot 2,Snapshot 3,Snapshot 4,Snapshot 5,Snapshot 6,Snapshot 7,Snapshot 8,Snapshot 9");

        // A given name skips the prompt, is kept as it is and becomes the active snapshot.
        auto* lower = add (list, "snapshot 10b");
        EXPECT_EQ (lower->name, "snapshot 10b");
        // Ignoring case it belongs after "Snapshot 10", whose text it extends, and before
        // "Snapshot 11", because 0 comes before 1. A sort that minds case would put the lower-case
        // name last.
        EXPECT_EQ (list.getSnapshots().indexOf (lower), 2) << namesOf (list).joinIntoString (",");
        // Two spaces are a given name, neither trimmed nor treated as empty. A space sorts before
        // letters, hence row 0.
        EXPECT_EQ (add (list, "  ")->name, "  ");
        EXPECT_EQ (list.getSnapshots().indexOf (list.getActiveSnapshot()), 0);

        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        // At least one and no exact number, since a JUCE change broadcaster may merge several
        // changes into a single message.
        EXPECT_GE (changes.changes, 1);
        list.removeChangeListener (&changes);
    }

    // The list and its active snapshot must be just as they were before the question.
    TEST_F (PluginSnapshotListTest, CancellingTheNamePromptCreatesNothing)
    {
        auto plugin = makePlugin();
        auto& list = listOf (*plugin);
        add (list, "Verse");

        AlertAnswerer answerer ({ "Cancel" });
        juce::String name;
        list.addNewSnapshot (name);
        ASSERT_TRUE (answerer.awaitAnswers (1));

        EXPECT_EQ (answerer.titles, juce::StringArray ("New Snapshot"));
        EXPECT_EQ (list.getSnapshots().size(), 1);
        EXPECT_EQ (list.getActiveSnapshot()->name, "Verse");
    }

    TEST_F (PluginSnapshotListTest, ANewSnapshotCapturesThePluginsStateAndValues)
    {
        auto plugin = makePlugin();
        pluginOf (*plugin).state = juce::MemoryBlock ("verse", 5);
        setValues (*plugin, { 0.1f, 0.2f, 0.3f });

        auto* snapshot = dynamic_cast<PluginSnapshot*> (add (listOf (*plugin), "Verse"));
        ASSERT_NE (snapshot, nullptr);
        EXPECT_EQ (snapshot->chunkData, juce::MemoryBlock ("verse", 5));
        EXPECT_EQ (snapshot->parameterValues, juce::Array<float> ({ 0.1f, 0.2f, 0.3f }));
        // The tag records the uid of the container from which the snapshot was taken.
        EXPECT_EQ (snapshot->snapshotIdTag, plugin->getUid());
    }

    TEST_F (PluginSnapshotListTest, UpdatingCapturesAgainIntoTheSnapshotAndMakesItActive)
    {
        auto plugin = makePlugin();
        auto& list = listOf (*plugin);
        readNames (list, { "a", "b" });
        // The update must write into the existing object, so id and name are expected to outlive
        // the new capture.
        const auto id = list.getSnapshots()[1]->uId;

        setValues (*plugin, { 0.1f, 0.2f, 0.3f });
        pluginOf (*plugin).state = juce::MemoryBlock ("bridge", 6);
        list.updateSnapshot (1, false);
        // No row 9 exists. The call must do nothing and, above all, must not clear the active
        // snapshot set by the update before it.
        list.updateSnapshot (9, false);

        auto* updated = dynamic_cast<PluginSnapshot*> (list.getSnapshots()[1]);
        EXPECT_EQ (list.getActiveSnapshot(), updated);
        EXPECT_EQ (updated->name, "b");
        EXPECT_EQ (updated->uId, id);
        EXPECT_EQ (updated->parameterValues, juce::Array<float> ({ 0.1f, 0.2f, 0.3f }));
        EXPECT_EQ (updated->chunkData, juce::MemoryBlock ("bridge", 6));
        // The capture also stored the plug-in's type, so the snapshot now matches; its neighbour,
        // read from a bare tree, still has an empty type.
        EXPECT_TRUE (updated->matchesProcessor (*plugin));
        EXPECT_FALSE (list.getSnapshots()[0]->matchesProcessor (*plugin)) << "untouched, of no type";
    }

    // With the settings' confirmation on, as by default, an update asks first and makes the snapshot
    // the active one at once: OK captures when the answer comes; Cancel, or a plug-in gone by then,
    // stores nothing, and the snapshot stays active.
    TEST_F (PluginSnapshotListTest, AnAskedUpdateCapturesOnlyOnOkAndIsActiveEitherWay)
    {
        // Installs settings in the global appSettings for one scope. The constructor body runs
        // after the members are built and the destructor body before they go, so the global never
        // points to a half-made or destroyed file.
        struct InstalledSettings
        {
            InstalledSettings()     { appSettings = &file; }
            ~InstalledSettings()    { appSettings = nullptr; }

            juce::TemporaryFile temporary { ".xml" };
            SettingsFile file { temporary.getFile() };
        };

        // The destructor above puts back null and not an earlier value, so there must be nothing
        // installed at this point.
        ASSERT_EQ (appSettings, nullptr);
        const InstalledSettings settings;

        // The stored field is the value expected for parameter 0 after the answer; it is not read
        // when the plug-in is gone.
        struct Case { const char* answer; bool pluginGone; float stored; };

        for (const auto& c : { Case { "Cancel", false, 0.1f }, Case { "OK", false, 0.9f }, Case { "OK", true, 0.0f } })
        {
            SCOPED_TRACE (juce::String (c.answer) + (c.pluginGone ? ", plug-in gone" : ""));
            auto plugin = makePlugin();
            auto& list = listOf (*plugin);
            setValues (*plugin, { 0.1f, 0.2f, 0.3f });
            add (list, "Verse");
            // Adding made the snapshot active. Clearing that lets the check below show that the
            // update call itself activates it, before any answer.
            list.setActiveSnapshot (nullptr);
            // Parameter 0 is 0.1 in the snapshot and 0.9 in the plug-in, so the stored value tells
            // whether a capture took place: Cancel leaves 0.1, OK stores 0.9.
            setValues (*plugin, { 0.9f, 0.2f, 0.3f });

            list.updateSnapshot (0, true);
            EXPECT_EQ (list.getActiveSnapshot(), list.getSnapshots()[0]) << "active before the answer";

            // The question is already open here. Destroying the plug-in now makes the OK arrive
            // for something that no longer exists.
            if (c.pluginGone)
                plugin.reset();

            AlertAnswerer answerer ({ c.answer });
            juce::String question;
            answerer.beforeAnswer = [&question] (juce::AlertWindow& box) { question = velmora::test::messageOf (box); };
            ASSERT_TRUE (answerer.awaitAnswers (1));

            EXPECT_EQ (answerer.titles, juce::StringArray ("Update Snapshot"));
            EXPECT_EQ (question, "Do you want to update Verse?");

            // The list is part of the plug-in, so the reference is dead after the reset and must
            // not be used in that case.
            if (plugin != nullptr)
            {
                EXPECT_FLOAT_EQ (list.getSnapshots()[0]->getParameterValue (0), c.stored);
                EXPECT_EQ (list.getActiveSnapshot(), list.getSnapshots()[0]) << "still active after the answer";
            }
        }
    }

    // Renaming sorts the list afterwards in every case: after OK, after Cancel and for a row that
    // does not exist, and each time the list says it changed.
    TEST_F (PluginSnapshotListTest, RenamingSortsTheListAlsoAfterCancel)
    {
        auto plugin = makePlugin();
        auto& list = listOf (*plugin);

        struct Case { int index; const char* answer; const char* expected; };

        // From b, C, a: renaming row 0 to zz gives a, C, zz; Cancel still sorts to a, b, C; row 7
        // opens no box and sorts as well. C after b shows that case is ignored.
        for (const auto& c : { Case { 0, "OK", "a,C,zz" }, Case { 0, "Cancel", "a,b,C" }, Case { 7, "OK", "a,b,C" } })
        {
            SCOPED_TRACE (juce::String (c.index) + " " + c.answer);
            readNames (list, { "b", "C", "a" });

            ChangeCounter changes;
            list.addChangeListener (&changes);
            AlertAnswerer answerer ({ c.answer });
            // The text is typed in the Cancel case too, so the test also shows that a cancelled
            // name is thrown away.
            answerer.beforeAnswer = [] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText ("zz"); };

            list.renameSnapshot (c.index);
            // The invalid row expects no box at all, hence an empty list of titles and no answer
            // to wait for.
            const auto expectedTitles = c.index == 0 ? juce::StringArray ("Rename Snapshot") : juce::StringArray();
            ASSERT_TRUE (answerer.awaitAnswers (expectedTitles.size()));

            EXPECT_EQ (namesOf (list).joinIntoString (","), c.expected);
            EXPECT_EQ (answerer.titlesAfterNextLook(), expectedTitles);
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            EXPECT_GE (changes.changes, 1);
            // The counter lives for one round only, while the list goes on to the next.
            list.removeChangeListener (&changes);
        }
    }

    TEST_F (PluginSnapshotListTest, DeletingAsksFirstAndOnlyTheDeletedActiveSnapshotLeavesNoneActive)
    {
        auto plugin = makePlugin();
        auto& list = listOf (*plugin);
        // Deliberately unsorted, so a sort would be visible. The active snapshot is "a" in row 1,
        // next to the one to be deleted.
        readNames (list, { "b", "a", "c" });
        auto* active = list.getSnapshots()[1];
        list.setActiveSnapshot (active);

        {
            AlertAnswerer answerer ({ "Cancel" });
            juce::String message;
            answerer.beforeAnswer = [&message] (juce::AlertWindow& box) { message = velmora::test::messageOf (box); };
            list.deleteSnapshot (0);
            ASSERT_TRUE (answerer.awaitAnswers (1));

            EXPECT_EQ (answerer.titles, juce::StringArray ("Delete Plugin Snapshot"));
            EXPECT_EQ (message, "Do you want to delete the Plugin Snapshot b?");
            EXPECT_EQ (namesOf (list).joinIntoString (","), "b,a,c") << "Cancel changes nothing, not even the order";
        }

        // The first answerer has ended with its scope, so the boxes from here on are answered with
        // OK alone.
        AlertAnswerer answerer ({ "OK" });
        list.deleteSnapshot (0);
        ASSERT_TRUE (answerer.awaitAnswers (1));
        EXPECT_EQ (namesOf (list).joinIntoString (","), "a,c");
        EXPECT_EQ (list.getActiveSnapshot(), active) << "another snapshot's deletion keeps the active one";

        // After the sort row 0 is "a", the active snapshot. Its deletion must leave none active
        // instead of moving on to the neighbour.
        list.deleteSnapshot (0);
        // Two, because the answerer counts on from the deletion before.
        ASSERT_TRUE (answerer.awaitAnswers (2));
        EXPECT_EQ (namesOf (list).joinIntoString (","), "c");
        EXPECT_EQ (list.getActiveSnapshot(), nullptr);

        readNames (list, { "y", "x" });
        // Row 5 does not exist, so no question comes up and the count of titles stays at 2, but y,
        // x is still put in order.
        list.deleteSnapshot (5);
        EXPECT_EQ (namesOf (list).joinIntoString (","), "x,y") << "an invalid index still sorts";
        EXPECT_EQ (answerer.titlesAfterNextLook().size(), 2);
    }

    // The questions do not wait: an answer that comes after its snapshot or the whole plug-in is gone
    // touches neither, nor the snapshot that took the gone one's place in the list.
    TEST_F (PluginSnapshotListTest, AnAnswerAfterTheSnapshotOrThePluginIsGoneChangesNothing)
    {
        auto other = makePlugin (3, "Other");
        add (listOf (*other), "Foreign");
        const auto foreign = folder.getFile().getChildFile ("Foreign.snp2");
        // Written once for the last case: a snapshot of type "Other" makes loading into a "Fake"
        // plug-in ask first.
        ASSERT_TRUE (listOf (*other).writeSnapshotToFile (0, foreign).wasOk());

        // Here ask opens the question, and pluginGone chooses what disappears before the answer:
        // the whole plug-in or just row 0.
        struct Case { const char* what; std::function<void (PluginSnapshotList&)> ask; bool pluginGone; };
        const Case cases[] =
        {
            { "rename",           [] (PluginSnapshotList& l) { l.renameSnapshot (0); },                     false },
            { "delete",           [] (PluginSnapshotList& l) { l.deleteSnapshot (0); },                     false },
            { "new",              [] (PluginSnapshotList& l) { juce::String name; l.addNewSnapshot (name); }, true },
            { "rename",           [] (PluginSnapshotList& l) { l.renameSnapshot (0); },                     true },
            { "delete",           [] (PluginSnapshotList& l) { l.deleteSnapshot (0); },                     true },
            { "other type",       [&foreign] (PluginSnapshotList& l) { l.loadSnapshotFromFile (foreign); }, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (c.pluginGone ? ", plug-in gone" : ", snapshot gone"));
            auto plugin = makePlugin();
            auto& list = listOf (*plugin);
            readNames (list, { "a", "b" });
            c.ask (list);

            // Both branches run between question and answer. Removing row 0 moves "b" into that
            // row, so an answer that went by the row number would rename or delete the wrong
            // snapshot.
            if (c.pluginGone)
                plugin.reset();
            else
                list.removeSnapshot (0);

            // Created only now, so that the OK cannot come before the removal.
            AlertAnswerer answerer ({ "OK" });
            ASSERT_TRUE (answerer.awaitAnswers (1));

            // With the plug-in gone there is no list left to look at; that case passes when the
            // answer is handled without reaching for it.
            if (plugin != nullptr)
                EXPECT_EQ (namesOf (list), juce::StringArray ("b"));
        }
    }

    // A recall from the panel takes the processor from a cue that is fading it, so that the cue's next
    // step does not overwrite what the user chose; a recall by the cue itself does not.
    TEST_F (PluginSnapshotListTest, ARecallThroughTheListInterruptsTheControllingCue)
    {
        auto plugin = makePlugin();
        auto& list = listOf (*plugin);
        pluginOf (*plugin).state = juce::MemoryBlock ("verse", 5);
        setValues (*plugin, { 0.1f, 0.2f, 0.3f });
        auto* verse = add (list, "Verse");

        // Moves the plug-in away from "Verse" in state and values, so a recall has something to
        // change.
        pluginOf (*plugin).state = juce::MemoryBlock ("chorus", 6);
        setValues (*plugin, { 0.9f, 0.8f, 0.7f });
        list.setActiveSnapshot (nullptr);

        Cue cue (1);
        plugin->setControllingCue (&cue);

        // Goes straight to the snapshot, as a cue does, and not through the list. Interrupting
        // here would make a cue stop itself.
        verse->recall (*plugin, true);
        EXPECT_FALSE (cue.isInterrupted()) << "the cue's own recall";
        EXPECT_FALSE (cue.isDone());

        // The recall above already set the verse values; without this the next recall would have
        // nothing to show.
        setValues (*plugin, { 0.9f, 0.8f, 0.7f });
        list.setActiveSnapshot (nullptr);
        ChangeCounter changes;
        list.addChangeListener (&changes);

        // The user's way in: besides setting values and state it makes the snapshot active,
        // reports a change and interrupts the cue.
        list.recallSnapshot (0);

        EXPECT_EQ (valuesOf (*plugin), std::vector<float> ({ 0.1f, 0.2f, 0.3f }));
        EXPECT_EQ (pluginOf (*plugin).state, juce::MemoryBlock ("verse", 5));
        EXPECT_EQ (list.getActiveSnapshot(), verse);
        EXPECT_TRUE (cue.isInterrupted());
        EXPECT_TRUE (cue.isDone());
        EXPECT_EQ (plugin->getControllingCue(), &cue) << "the reference itself stays";

        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        const auto afterRecall = changes.changes;
        EXPECT_GE (afterRecall, 1);

        // Counts how often the plug-in was given a state, so that a recall which loads nothing can
        // be proved.
        const auto loads = pluginOf (*plugin).loads;
        // Row -1 stands for no snapshot: the active one is cleared and a change is sent, but the
        // plug-in is left as it is.
        list.recallSnapshot (-1);
        EXPECT_EQ (list.getActiveSnapshot(), nullptr);
        EXPECT_EQ (pluginOf (*plugin).loads, loads) << "nothing recalled";
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_GT (changes.changes, afterRecall);
        list.removeChangeListener (&changes);
    }

    // The stored snapshot is never cut to the plug-in's parameters: recalled into a missing plug-in's
    // placeholder (no parameters of its own) it keeps its values, and so does the saved list.
    TEST_F (PluginSnapshotListTest, ARecallIntoAPlaceholderKeepsTheSnapshotsValues)
    {
        auto real = makePlugin (2);
        setValues (*real, { 0.25f, 1.0f });
        add (listOf (*real), "Verse");
        // Taken before the recall, as the yardstick for the saved list at the end.
        const auto listTree = listOf (*real).writeToValueTree();

        // Filled from the real plug-in, so the placeholder describes the same plug-in although it
        // has none of its parameters.
        juce::PluginDescription missing;
        real->getHostedInstance()->fillInPluginDescription (missing);
        auto placeholder = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<DummyPlugin> (missing));
        placeholder->setMissingPluginFlag (1);
        auto& list = listOf (*placeholder);
        list.readFromValueTree (listTree, true);

        list.recallSnapshot (0);

        ASSERT_EQ (list.getSnapshots()[0]->getNumParameterValues(), 2);
        EXPECT_FLOAT_EQ (list.getSnapshots()[0]->getParameterValue (1), 1.0f);
        // Saving a project while the plug-in is missing must not lose anything, since the same
        // list is needed when the plug-in is back.
        EXPECT_TRUE (list.writeToValueTree().isEquivalentTo (listTree));
    }

    // A recall into a plug-in of the same type with another number of parameters (a newer or older
    // version): more parameters extend the stored values with zeros, which the snapshot keeps and the
    // saved list holds; fewer leave the stored values whole.
    TEST_F (PluginSnapshotListTest, ARecallExtendsTheStoredValuesToThePluginsParametersAndNeverCutsThem)
    {
        struct Case { int stored; int present; std::vector<float> setAfter; int keptAfter; };

        // Two stored values into four parameters set 0.25, 1, 0, 0, and the snapshot then keeps
        // four. Four stored values into two parameters set the first two, and the snapshot still
        // keeps four.
        for (const auto& c : { Case { 2, 4, { 0.25f, 1.0f, 0.0f, 0.0f }, 4 },
                               Case { 4, 2, { 0.25f, 1.0f }, 4 } })
        {
            SCOPED_TRACE (juce::String (c.stored) + " values into " + juce::String (c.present) + " parameters");
            auto source = makePlugin (c.stored);
            setValues (*source, { 0.25f, 1.0f });
            add (listOf (*source), "Verse");

            auto target = makePlugin (c.present);
            // Starts from a value that is neither stored nor 0, so the zeros of the added
            // parameters must come from the recall.
            for (auto* parameter : parametersOf (*target))
                parameter->setValue (0.5f);

            auto& list = listOf (*target);
            list.readFromValueTree (listOf (*source).writeToValueTree(), true);
            list.recallSnapshot (0);

            EXPECT_EQ (valuesOf (*target), c.setAfter);
            EXPECT_EQ (list.getSnapshots()[0]->getNumParameterValues(), c.keptAfter);

            // A second list for the same container, separate from its own, so reading the saved
            // tree back cannot disturb the list under test.
            PluginSnapshotList readBack (*target);
            readBack.readFromValueTree (list.writeToValueTree(), true);
            ASSERT_EQ (readBack.getSnapshots().size(), 1);
            EXPECT_EQ (readBack.getSnapshots()[0]->getNumParameterValues(), c.keptAfter);
            EXPECT_FLOAT_EQ (readBack.getSnapshots()[0]->getParameterValue (1), 1.0f);
        }
    }

    //==============================================================================
    // A fade: each step moves a parameter towards its stored value without passing it.
    TEST_F (PluginSnapshotListTest, GradualStepsReachTheStoredValuesAndLeaveExcludedOnesAlone)
    {
        auto plugin = makePlugin (4);
        auto& list = listOf (*plugin);
        setValues (*plugin, { 0.8f, 0.2f, 0.5f, 0.6f });
        auto* stored = dynamic_cast<PluginSnapshot*> (add (list, "Target"));
        stored->parameterValues.resize (3);    // taken before the plug-in had its fourth parameter

        // Chosen so that parameters move both up and down: the first rises from 0 to 0.8, the
        // second falls from 1 to 0.2.
        const std::vector<float> start { 0.0f, 1.0f, 0.1f, 0.9f };
        setValues (*plugin, { start[0], start[1], start[2], start[3] });

        constexpr int numSteps = 4;
        juce::Array<float> steps;
        // One step is a quarter of the way: 0.2, -0.2, 0.1 and -0.225. The fourth has no stored
        // value and getParameterValue gives 0 for it, so its step is (0 - 0.9) / 4.
        for (int i = 0; i < 4; ++i)
            steps.add ((stored->getParameterValue (i) - start[(size_t) i]) / numSteps);

        // Being in the map is not enough to be excluded: parameter 0 is listed with false and must
        // still move, while parameter 2 stays put.
        const SnapshotBase::ExcludedParameters excluded { { 2, true }, { 0, false } };

        stored->applyParameterValues (*plugin, steps, &excluded);
        EXPECT_NEAR (valuesOf (*plugin)[0], 0.2f, 1.0e-6f);
        EXPECT_NEAR (valuesOf (*plugin)[1], 0.8f, 1.0e-6f);

        // Five more steps make six, two more than needed. Parameter 0 would reach 1.2 by plain
        // adding, but each step stops at the stored value, so it ends at 0.8 and parameter 1 at
        // 0.2.
        for (int step = 1; step < numSteps + 2; ++step)
            stored->applyParameterValues (*plugin, steps, &excluded);

        EXPECT_FLOAT_EQ (valuesOf (*plugin)[0], 0.8f);
        EXPECT_FLOAT_EQ (valuesOf (*plugin)[1], 0.2f);
        EXPECT_FLOAT_EQ (valuesOf (*plugin)[2], 0.1f) << "excluded";
        EXPECT_FLOAT_EQ (valuesOf (*plugin)[3], 0.0f) << "no stored value: heads for 0";

        // A shorter step array moves only what it covers, and a parameter at its value stays there.
        setValues (*plugin, { 0.0f, 1.0f, 0.1f, 0.9f });
        // The array has one entry, so only parameter 0 moves, from 0 to 0.5; it is still short of
        // 0.8 and not cut off.
        stored->applyParameterValues (*plugin, { 0.5f }, nullptr);
        EXPECT_EQ (valuesOf (*plugin), std::vector<float> ({ 0.5f, 1.0f, 0.1f, 0.9f }));

        setValues (*plugin, { 0.8f });
        // The parameter already has its stored value, so a further step of 0.3 must not push it to
        // 1.1.
        stored->applyParameterValues (*plugin, { 0.3f }, nullptr);
        EXPECT_FLOAT_EQ (valuesOf (*plugin)[0], 0.8f);
    }

    // There is no hosted plug-in and so no parameter to move; the call must return quietly and
    // leave the processor's own gain at 1.
    TEST_F (PluginSnapshotListTest, StepsDoNothingToAProcessorThatIsNoPlugin)
    {
        processortest::TestProcessor processor (getDataModule());
        PluginSnapshot snapshot;
        snapshot.parameterValues = { 1.0f };
        snapshot.applyParameterValues (processor, { 0.5f });
        EXPECT_FLOAT_EQ (processor.getInputGain(), 1.0f);
    }

    //==============================================================================
    TEST_F (PluginSnapshotListTest, PastingCopiesAnotherPluginsSnapshotOfTheSameTypeWithANewId)
    {
        auto source = makePlugin();
        setValues (*source, { 0.1f, 0.2f, 0.3f });
        auto* verse = dynamic_cast<PluginSnapshot*> (add (listOf (*source), "Verse"));
        // Set by hand, because it does not come from the parameters; finding 4 in the copy shows
        // that this field is copied too.
        verse->loadedPreset = 4;

        auto target = makePlugin();
        auto& list = listOf (*target);
        readNames (list, { "z" });
        auto* active = list.getSnapshots()[0];
        list.setActiveSnapshot (active);

        list.pasteSnapshot (verse);
        // Neither this paste nor the next may add anything, because both snapshots already belong
        // to the list they are pasted into. That leaves z and one copy in the target.
        listOf (*source).pasteSnapshot (verse);
        list.pasteSnapshot (list.getSnapshots()[1]);

        ASSERT_EQ (list.getSnapshots().size(), 2);
        EXPECT_EQ (listOf (*source).getSnapshots().size(), 1) << "pasting into its own list does nothing";
        auto* copy = dynamic_cast<PluginSnapshot*> (list.getSnapshots()[1]);
        EXPECT_EQ (copy->name, "Verse") << "appended after z, without sorting";
        EXPECT_NE (copy->uId, verse->uId);
        EXPECT_EQ (copy->parameterValues, verse->parameterValues);
        EXPECT_EQ (copy->loadedPreset, 4);
        EXPECT_EQ (list.getActiveSnapshot(), active);

        // For another type pasting refuses with a message and offers no choice, unlike loading
        // from a file, where the user may go on.
        auto other = makePlugin (3, "Other");
        listOf (*other).pasteSnapshot (verse);
        EXPECT_EQ (listOf (*other).getSnapshots().size(), 0);
        EXPECT_EQ (velmora::test::closeMessageBoxes(), juce::StringArray ({ "Wrong Snapshot Type" }));
    }

    //==============================================================================
    TEST_F (PluginSnapshotListTest, ASnapshotFileIsTheBinaryTreeAndLoadsWithItsStoredId)
    {
        auto source = makePlugin();
        pluginOf (*source).state = juce::MemoryBlock ("verse", 5);
        setValues (*source, { 0.1f, 0.2f, 0.3f });
        auto* verse = add (listOf (*source), "Verse");

        const auto file = folder.getFile().getChildFile ("Verse.snp2");
        ASSERT_TRUE (listOf (*source).writeSnapshotToFile (0, file).wasOk());

        juce::FileInputStream in (file);
        const auto stored = juce::ValueTree::readFromStream (in);
        EXPECT_TRUE (stored.hasType ("PluginSnapshot"));
        // A var has no unsigned type, so both ids are compared as signed 64-bit numbers.
        EXPECT_EQ ((juce::int64) stored["uId"], (juce::int64) verse->uId);
        EXPECT_EQ (stored["name"].toString(), "Verse");
        // Parameters are stored as P and their index, so P2 is the third value. It was widened
        // from float, and 0.3f as a double is not 0.3, hence the cast on the expected side.
        EXPECT_DOUBLE_EQ ((double) stored.getChildWithName ("parameters")["P2"], (double) 0.3f);
        EXPECT_TRUE (stored.isEquivalentTo (verse->writeToValueTree()));

        auto target = makePlugin();
        auto& list = listOf (*target);
        readNames (list, { "z" });
        list.loadSnapshotFromFile (file);
        // Each load appends with the stored id and without a check for duplicates. Reading a whole
        // list differs: there a repeated id is replaced by a new one.
        list.loadSnapshotFromFile (file);

        ASSERT_EQ (namesOf (list).joinIntoString (","), "z,Verse,Verse");
        EXPECT_EQ (list.getSnapshots()[1]->uId, verse->uId);
        EXPECT_EQ (list.getSnapshots()[2]->uId, verse->uId) << "loading twice keeps the id twice";
        // Loading does not choose: nothing is active until the recall of row 1 below.
        EXPECT_EQ (list.getActiveSnapshot(), nullptr);

        list.recallSnapshot (1);
        EXPECT_EQ (valuesOf (*target), std::vector<float> ({ 0.1f, 0.2f, 0.3f }));
        EXPECT_EQ (pluginOf (*target).state, juce::MemoryBlock ("verse", 5));
    }

    TEST_F (PluginSnapshotListTest, ASnapshotFileOfAnotherTypeLoadsOnlyWhenTheUserAgrees)
    {
        auto other = makePlugin (3, "Other");
        add (listOf (*other), "Foreign");
        const auto file = folder.getFile().getChildFile ("Foreign.snp2");
        ASSERT_TRUE (listOf (*other).writeSnapshotToFile (0, file).wasOk());

        auto plugin = makePlugin();
        auto& list = listOf (*plugin);

        // Cancel goes first, so the single "Foreign" at the end can only come from the OK; had
        // Cancel loaded it too, there would be two.
        for (auto* answer : { "Cancel", "OK" })
        {
            AlertAnswerer answerer ({ answer });
            juce::String message;
            answerer.beforeAnswer = [&message] (juce::AlertWindow& box) { message = velmora::test::messageOf (box); };
            list.loadSnapshotFromFile (file);
            ASSERT_TRUE (answerer.awaitAnswers (1));

            EXPECT_EQ (answerer.titles, juce::StringArray ("Wrong snapshot type"));
            // "Keys" is the name makePlugin gives the container, so the question names the
            // receiving plug-in and not the file.
            EXPECT_EQ (message, "The snapshot was created with a different kind of plugin and may not loaded ok to Keys. "
                                "Do you want to load anyway?");
        }

        EXPECT_EQ (namesOf (list), juce::StringArray ("Foreign"));
    }

    // A file that holds no readable snapshot (damaged, another tree, missing, a folder) gives an empty
    // snapshot, whose empty type takes the wrong-type question: Cancel adds nothing, OK appends it.
    TEST_F (PluginSnapshotListTest, AFileThatHoldsNoReadableSnapshotAsksAndLoadsAnEmptySnapshotOnOk)
    {
        auto plugin = makePlugin();
        add (listOf (*plugin), "Verse");
        const auto good = folder.getFile().getChildFile ("Good.snp2");
        ASSERT_TRUE (listOf (*plugin).writeSnapshotToFile (0, good).wasOk());

        juce::MemoryBlock bytes;
        good.loadFileAsData (bytes);

        const auto truncated = folder.getFile().getChildFile ("Truncated.snp2");
        // Cut from the end, so the file begins like a good snapshot and breaks off inside its
        // tree.
        truncated.replaceWithData (bytes.getData(), bytes.getSize() - 3);
        const auto otherTree = folder.getFile().getChildFile ("Other.snp2");
        {
            // The inner scope closes the stream, which makes sure the bytes are on disk before the
            // file is read.
            juce::FileOutputStream out (otherTree);
            juce::ValueTree ("GlobalSnapshot").writeToStream (out);
        }

        // A name in an overlong form, which is not UTF-8 text.
        const auto notText = folder.getFile().getChildFile ("Overlong.snp2");
        // Put together piece by piece, with the right tree type in front, so that the unreadable
        // property name is what makes the file fail.
        const auto overlong = velmora::test::TreeStreamBytes().text ("PluginSnapshot").number (1).rawName ("\xc1\xb9").number (0).number (0).getBytes();
        notText.replaceWithData (overlong.getData(), overlong.getSize());

        auto& list = listOf (*plugin);

        for (const auto& file : { truncated, otherTree, notText, folder.getFile().getChildFile ("Missing.snp2"), folder.getFile() })
        {
            SCOPED_TRACE (file.getFileName());

            for (auto* answer : { "Cancel", "OK" })
            {
                // Each OK adds an entry to the same list, so sizes are compared with the count
                // just before the load and not with fixed numbers.
                const auto sizeBefore = list.getSnapshots().size();
                AlertAnswerer answerer ({ answer });
                list.loadSnapshotFromFile (file);
                ASSERT_TRUE (answerer.awaitAnswers (1)) << answer;
                EXPECT_EQ (answerer.titles, juce::StringArray ("Wrong snapshot type")) << answer;

                // Wrapped in a juce::String to compare the text; two plain char pointers would be
                // compared by address.
                if (juce::String (answer) == "Cancel")
                {
                    EXPECT_EQ (list.getSnapshots().size(), sizeBefore);
                    continue;
                }

                ASSERT_EQ (list.getSnapshots().size(), sizeBefore + 1);
                // Taken from the end because loading appends without sorting; an empty name would
                // otherwise move to the front.
                auto* empty = dynamic_cast<PluginSnapshot*> (list.getSnapshots().getLast());
                ASSERT_NE (empty, nullptr);
                EXPECT_EQ (empty->name, juce::String());
                EXPECT_EQ (empty->pluginTypeId, juce::String());
                EXPECT_EQ (empty->getNumParameterValues(), 0);
                EXPECT_EQ (empty->chunkData.getSize(), (size_t) 0);
            }
        }
    }

    // The file is written beside the target and then put in its place: a failed save is reported and
    // leaves whatever was there, and no half-written or temporary file stays behind.
    TEST_F (PluginSnapshotListTest, SavingReplacesTheFileWholeAndReportsFailure)
    {
        auto plugin = makePlugin();
        add (listOf (*plugin), "Verse");
        auto& list = listOf (*plugin);

        const auto file = folder.getFile().getChildFile ("Verse.snp2");
        // 30000 characters of old content, far longer than the snapshot: if the new bytes were
        // written over or after them, the exact comparison below would fail.
        file.replaceWithText (juce::String::repeatedString ("old", 10000));
        ASSERT_TRUE (list.writeSnapshotToFile (0, file).wasOk());

        juce::MemoryBlock written;
        file.loadFileAsData (written);
        juce::MemoryOutputStream expected;
        list.getSnapshots()[0]->writeToValueTree().writeToStream (expected);
        EXPECT_EQ (written, expected.getMemoryBlock());

        // The folder does not exist, so the write must fail without leaving a file at that path.
        const auto inMissingFolder = folder.getFile().getChildFile ("missing/Verse.snp2");
        EXPECT_TRUE (list.writeSnapshotToFile (0, inMissingFolder).failed());
        EXPECT_FALSE (inMissingFolder.exists());

        const auto occupied = folder.getFile().getChildFile ("Occupied.snp2");
        // create also makes the folders above, so "Occupied.snp2" is now a folder with a file in
        // it. It cannot be replaced by a snapshot file, and what it holds must survive the
        // attempt.
        ASSERT_TRUE (occupied.getChildFile ("keep.txt").create());
        const auto failure = list.writeSnapshotToFile (0, occupied);
        EXPECT_TRUE (failure.failed());
        EXPECT_TRUE (failure.getErrorMessage().contains (occupied.getFullPathName()));
        EXPECT_TRUE (occupied.getChildFile ("keep.txt").existsAsFile());

        // Row 3 does not exist: the result is a failure, and the good file from the start must not
        // be affected.
        EXPECT_TRUE (list.writeSnapshotToFile (3, file).failed()) << "no snapshot at that index";

        // Counts files directly in the folder: just "Verse.snp2", since "Occupied.snp2" is a
        // folder and its content is not searched. A forgotten temporary file would make it two.
        EXPECT_EQ (folder.getFile().findChildFiles (juce::File::findFiles, false).size(), 1)
            << "no temporary file is left";
    }

    TEST_F (PluginSnapshotListTest, TheFileDialogsSaveAndLoadTheChosenFile)
    {
        // The answerer needs a dialog it can operate from the test; where it reports none, the
        // test is skipped and not failed.
        if (! velmora::test::FileChooserAnswerer::isAvailable())
            GTEST_SKIP() << "the desktop offers file dialogs of its own";

        auto plugin = makePlugin();
        setValues (*plugin, { 0.1f, 0.2f, 0.3f });
        add (listOf (*plugin), "Verse");
        const auto file = folder.getFile().getChildFile ("Chosen.snp2");

        {
            velmora::test::FileChooserAnswerer answerer (file.getFullPathName());
            listOf (*plugin).saveSnapshotToFile (0);
            // Saving returns once the dialog is open, so messages are run until the file appears.
            // As it is put in place whole, its presence means it can be read.
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&file] { return file.existsAsFile(); }, 20000));
            EXPECT_EQ (answerer.titles, juce::StringArray ("Save Snapshot To File"));
        }

        auto target = makePlugin();
        {
            velmora::test::FileChooserAnswerer answerer (file.getFullPathName());
            listOf (*target).loadSnapshotFromFileDialog();
            // Loading finishes later as well; the first entry in the list, empty until now, is the
            // sign that it is done.
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&target] { return ! listOf (*target).getSnapshots().isEmpty(); }, 20000));
            EXPECT_EQ (answerer.titles, juce::StringArray ("Load Snapshot From File"));
        }

        ASSERT_EQ (namesOf (listOf (*target)), juce::StringArray ("Verse"));
        // The id made when the snapshot was added survives the way through both dialogs, as it
        // does when the file functions are called directly.
        EXPECT_EQ (listOf (*target).getSnapshots()[0]->uId, listOf (*plugin).getSnapshots()[0]->uId);
    }
}
