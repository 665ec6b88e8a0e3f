#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "cues/AudioCue.h"
#include "cues/CreateCueOfType.h"
#include "cues/CueListManager.h"
#include "cues/CueMidiTrigger.h"
#include "cues/CueOscTrigger.h"
#include "cues/CueTCTrigger.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/PluginSnapshotCue.h"
#include "app/ListRowTexts.h"
#include "processors/GlobalSnapshot.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListUiItemContent.h"
#include "ui/cues/PartsTable.h"
#include "ui/cues/CuelistToolbar.h"
#include "ui/panels/GlobalSnapshotTree.h"
#include "ui/panels/PanelTestKit.h"
#include "system/ScreenshotPixels.h"
#include "ui/plugins/ProcessorSnapshotComp.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/WidgetWindow.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace velmora::test;

namespace
{
    /** The toolbar over the tree, in a drag container as the cue list view puts them. */
    struct ListView  : public juce::Component,
                       public juce::DragAndDropContainer
    {
        ListView()
        {
            addAndMakeVisible (toolbar);
            addAndMakeVisible (tree);
            tree.setName ("cueListUiComp");
        }

        void resized() override
        {
            toolbar.setBounds (0, 0, getWidth(), 30);
            tree.setBounds (getLocalBounds().withTrimmedTop (30));
        }

        CuelistToolbar toolbar;
        CueListUi tree;
    };

    /** A dropped drag's picture goes with the container's next timer tick; a drag started before
        that does not start. */
    void awaitDragEnd (juce::DragAndDropContainer& container)
    {
        EXPECT_TRUE (dispatchMessagesUntil ([&container] { return ! container.isDragAndDropActive(); }, 10000));
    }

    struct SelectionRecorder  : public CueSelectionListener
    {
        void cueSelectionChanged (const juce::Array<Cue*>& cues) override   { last = cues; ++calls; }
        juce::Array<Cue*> last;
        int calls = 0;
    };

    /** The global snapshots panel's tree in a drag container of its own, as the panel's window is. */
    struct SnapshotTreeWindowContent  : public juce::Component,
                                        public juce::DragAndDropContainer
    {
        explicit SnapshotTreeWindowContent (DataModule& dm) : tree (dm)
        {
            addAndMakeVisible (tree);
        }

        void resized() override   { tree.setBounds (getLocalBounds()); }

        GlobalSnapshotTree tree;
    };

    struct CueListUiTest  : public ProjectFixture
    {
        CueListManager& cues()   { return dataModule->getCueListManager(); }

        void SetUp() override
        {
            list = cues().addCueList();
            view.tree.setCueList (list);
            window = std::make_unique<widgettest::Window> (view, juce::Rectangle<int> (0, 0, 700, 400));
        }

        void TearDown() override
        {
            window.reset();
        }

        CueGroup* addGroup (CueGroup& parent, const juce::String& number)
        {
            auto* group = new CueGroup();
            group->setCueNumber (number);
            parent.insertCue (group, parent.getNumChildren(), false);
            return group;
        }

        Cue* addCue (CueGroup& parent, const juce::String& number, int type = 27)
        {
            auto* cue = createCueOfType (type);
            cue->setCueNumber (number);
            parent.insertCue (cue, parent.getNumChildren(), false);
            return cue;
        }

        /** Lets the groups' change messages rebuild the rows. */
        void settle()
        {
            dispatchMessages();
            view.tree.updateRoot (false);
        }

        static CueListUiItem* findRow (juce::TreeViewItem* item, const Cue* cue)
        {
            if (item == nullptr)
                return nullptr;

            if (static_cast<CueListUiItem*> (item)->getCue() == cue)
                return static_cast<CueListUiItem*> (item);

            for (int i = 0; i < item->getNumSubItems(); ++i)
                if (auto* found = findRow (item->getSubItem (i), cue))
                    return found;

            return nullptr;
        }

        CueListUiItem* rowOf (const Cue* cue)    { return findRow (view.tree.getRootItem(), cue); }

        /** A point of the cue's row in the tree's coordinates, at a fraction of its height. */
        juce::Point<int> pointIn (const Cue* cue, float heightFraction = 0.5f)
        {
            auto* row = rowOf (cue);
            EXPECT_NE (row, nullptr);

            if (row == nullptr)
                return {};

            const auto area = row->getItemPosition (true);
            return { area.getX() + 200, area.getY() + juce::roundToInt ((float) area.getHeight() * heightFraction) };
        }

        juce::Point<int> belowTheLastRow()    { return { 200, view.tree.getHeight() - 10 }; }

        juce::Component* rowComponent (const Cue* cue)   { return view.tree.getItemComponent (rowOf (cue)); }

        CueListToolItem* toolItem (int type)
        {
            for (int i = 0; i < view.toolbar.getNumItems(); ++i)
                if (view.toolbar.getItemId (i) == type)
                    return dynamic_cast<CueListToolItem*> (view.toolbar.getItemComponent (i));

            return nullptr;
        }

        void dragTool (int type, juce::Point<int> to)
        {
            auto* item = toolItem (type);
            ASSERT_NE (item, nullptr) << type;
            widgettest::drag (*item, { 15, 15 }, view.tree, to);
            awaitDragEnd (view);
            settle();
        }

        /** Presses on a row and drags it, with the keys held, to a point of a tree. */
        void dragRow (const Cue* cue, CueListUi& target, juce::Point<int> to, juce::ModifierKeys keys = {})
        {
            widgettest::Gesture gesture;
            gesture.pressComponent = &view.tree;
            gesture.pressPoint = pointIn (cue).toFloat();
            gesture.keys = keys;

            const auto end = view.tree.getLocalPoint (&target, to).toFloat();

            for (int step = 1; step <= 5; ++step)
                gesture.path.add (gesture.pressPoint + (end - gesture.pressPoint) * ((float) step / 5.0f));

            gesture.releaseComponent = &target;
            gesture.releasePoint = to.toFloat();
            widgettest::perform (gesture);
            ASSERT_TRUE (dispatchMessagesUntil ([] { return ! vadozurev::e2e::PointerGestures::isMakingGesture(); }, 20000));
            awaitDragEnd (view);
            settle();
        }

        void select (std::initializer_list<const Cue*> selected)
        {
            view.tree.clearSelectedItems();

            for (auto* cue : selected)
                rowOf (cue)->setSelected (true, false);
        }

        CueList* list = nullptr;
        ListView view;
        std::unique_ptr<widgettest::Window> window;
    };

    juce::String typesOf (const CueGroup& group)
    {
        juce::StringArray types;

        for (int i = 0; i < group.getNumChildren(); ++i)
            types.add (juce::String (group.getChild (i)->getTypeId()));

        return types.joinIntoString (" ");
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

//==============================================================================
TEST_F (CueListUiTest, TheToolbarOffersEveryCueTypeAsASquareItem)
{
    struct Entry { int type; const char* label; const char* tooltip; };
    const Entry order[] = {
        { 16, "Cue Group",           "Drag to create a Cue Group\nThis cue can contain other cues " },
        { 18, "Global Snapshot",     "Drag to create a Global Snapshot Cue\nThis cue lets you recall a Global Snapshot" },
        { 17, "Plugin Snapshot",     "Drag to create a Plugin Snapshot Cue\nThis cue lets you recall a snapshot on a specific plugin" },
        { 25, "Midi Mute",           "Drag to create a Midi Mute Cue\nThis cue lets you set the Midi Mute state of all plugins" },
        { 24, "Midi Patch",          "Drag to create a Midi Patch Cue\nThis cue lets you set the Midi Patch and Midi Modifiers of a specific plugin or chain" },
        { 23, "Midi Send",           "Drag to create a Midi Send Cue\nThis cue lets you output midi data" },
        { 34, "Send OSC",            "Drag to create a OSC Send Cue\nThis cue lets you output OSC data" },
        { 19, "Route Action",        "Drag to create a Route Cue\nThis cue lets you set the Audio Patch of a specific plugin or chain" },
        { 20, "Gain Cue",            "Drag to create a Gain Cue\nThis cue lets you set the input and output gain and mute-state of a plugin or chain (optionally with a fade)" },
        { 21, "Plugin State Change", "Drag to create a Plugin State Cue\nThis cue lets you set the Bypass, On/Off-state and Mute-states of a specific plugin" },
        { 22, "Tempo Change",        "Drag to create a Tempo Cue\nThis cue lets you change the current project tempo" },
        { 30, "Controller Map Cue",  "Drag to create a Controller Map Cue\nThis cue lets you change the current Controller Map" },
        { 29, "ViewSet Cue",         "Drag to create a ViewSet Cue\nThis cue lets you change the current ViewSet" },
        { 28, "Workspace Cue",       "Drag to create a Workspace Cue\nThis cue lets you change the current Workspace" },
        { 31, "Audio Playback Cue",  "Drag to create an Audio Cue\nThis cue lets you play back an audio file" },
        { 32, "Stop Audio Cue",      "Drag to create an Stop Audio Cue\nThis cue lets you stop audio play back cues" },
        { 33, "Fade Audio Cue",      "Drag to create an Audio Fade Cue\nThis cue lets you set the volume of Audio Playback Cues" },
        { 27, "Comment",             "Drag to create a Comment Cue\nThis is just an empty cue that displays text" },
        { 26, "Cue List Cue",        "Drag to create a Cue List Cue\nThis cue lets you control this or other Cue Lists" },
    };

    ASSERT_EQ (view.toolbar.getNumItems(), 19);

    for (int i = 0; i < 19; ++i)
    {
        auto* item = dynamic_cast<CueListToolItem*> (view.toolbar.getItemComponent (i));
        ASSERT_NE (item, nullptr) << i;
        EXPECT_EQ (item->getItemId(), order[i].type) << i;
        EXPECT_EQ (item->getCueType(), order[i].type);
        EXPECT_EQ (item->getName(), order[i].label);
        EXPECT_EQ (item->getButtonText(), order[i].label);
        EXPECT_EQ (item->getTooltip(), order[i].tooltip);
        EXPECT_EQ (item->getBounds().getWidth(), 30) << order[i].label;
        EXPECT_EQ (item->getBounds().getHeight(), 30) << order[i].label;

        std::unique_ptr<Cue> made (item->createCue());
        std::unique_ptr<Cue> again (item->createCue());
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made->getTypeId(), order[i].type);
        EXPECT_NE (made->getUid(), again->getUid()) << "each cue its own";
    }

    CueListToolFactory factory;

    for (auto id : { 0, 15, 35 })
        EXPECT_EQ (std::unique_ptr<juce::ToolbarItemComponent> (factory.createItem (id)), nullptr) << id;

    // A press that does not move drops nothing.
    widgettest::click (*toolItem (31), { 15, 15 });
    settle();
    EXPECT_EQ (list->getNumChildren(), 0);
}

// Below the last row an action is wrapped into a new group named after its place; a group goes in
// as itself; onto the middle of a closed group row the cue joins the end of that group.
TEST_F (CueListUiTest, DroppedCueTypesLandByTheRowTheyAreDroppedOn)
{
    auto* first = addGroup (*list, "1");
    addCue (*first, "1.0");
    addGroup (*list, "2");
    settle();

    dragTool (31, belowTheLastRow());
    ASSERT_EQ (list->getNumChildren(), 3);
    auto* wrapper = dynamic_cast<CueGroup*> (list->getChild (2));
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getCueName(), "Cue 3");
    EXPECT_EQ (typesOf (*wrapper), "31");

    dragTool (16, belowTheLastRow());
    ASSERT_EQ (list->getNumChildren(), 4);
    EXPECT_EQ (list->getChild (3)->getTypeId(), 16);
    EXPECT_EQ (list->getChild (3)->getNumChildren(), 0) << "not wrapped";

    rowOf (first)->setOpen (false);
    dragTool (27, pointIn (first));
    EXPECT_EQ (typesOf (*first), "27 27") << "appended to the group";
    EXPECT_FALSE (rowOf (first)->isOpen());
    dragTool (27, pointIn (first));
    ASSERT_EQ (typesOf (*first), "27 27 27") << "appended to the group; list: " << typesOf (*list);
    EXPECT_NE (first->getChild (1), first->getChild (2));
    EXPECT_NE (first->getChild (1)->getUid(), first->getChild (2)->getUid());
    EXPECT_EQ (list->getNumChildren(), 4);
}

// An action dropped onto the list at insert index i goes into a new group of its own, which stands at
// place i + 1, is named "Cue " + (i + 1) and takes the number the list gives that place, whether another
// cue has it or not; the toolbar, a dropped file and a copied row take the same road. Numbers change
// only by that renumbering.
TEST_F (CueListUiTest, ActionsDroppedOnTheListLandOneBelowTheLineInGroupsOfTheirOwn)
{
    for (int i = 0; i < 3; ++i)
        dragTool (20, belowTheLastRow());

    ASSERT_EQ (list->getNumChildren(), 3);
    juce::Array<Cue*> groups;

    for (int i = 0; i < 3; ++i)
    {
        groups.add (list->getChild (i));
        EXPECT_EQ (groups[i]->getCueNumber(), juce::String (i + 1));
        EXPECT_EQ (groups[i]->getCueName(), "Cue " + juce::String (i + 1));
    }

    const auto expectWrapped = [this] (int place, const char* number, const char* type, const char* what)
    {
        auto* made = dynamic_cast<CueGroup*> (list->getChild (place));
        ASSERT_NE (made, nullptr) << what;
        EXPECT_EQ (made->getCueNumber(), number) << what;
        EXPECT_EQ (made->getCueName(), juce::String ("Cue ") + number) << what;
        EXPECT_EQ (typesOf (*made), type) << what;
    };

    // On the line between Cue 1 and Cue 2 (index 1): below Cue 2, with its number.
    dragTool (20, pointIn (groups[1], 0.1f));
    ASSERT_EQ (list->getNumChildren(), 4);
    EXPECT_EQ (list->getChild (0), groups[0]);
    EXPECT_EQ (list->getChild (1), groups[1]) << "the row under the line stays in its place";
    expectWrapped (2, "2", "20", "line between 1 and 2");
    EXPECT_EQ (groups[1]->getCueNumber(), "2") << "no other cue is renumbered";

    // Onto the upper edge of the last group's header row (index 3): below that group, at the end.
    dragTool (20, pointIn (groups[2], 0.1f));
    EXPECT_EQ (list->indexOf (groups[2]), 3);
    expectWrapped (4, "4", "20", "upper edge of a header row");

    const auto before = list->getNumChildren();
    dragTool (20, pointIn (groups[2], 0.9f));
    EXPECT_EQ (list->getNumChildren(), before) << "an open group with members takes the cue itself";
    EXPECT_EQ (typesOf (*static_cast<CueGroup*> (groups[2])), "20 20");

    // A file dropped on the line below Cue 1 (index 1) takes the same road.
    const auto file = folder.getChildFile ("hit.wav");
    {
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> silence (1, 441);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }

    const auto line = pointIn (groups[0], 0.9f);
    rowOf (groups[0])->setOpen (false);
    settle();
    view.tree.filesDropped ({ file.getFullPathName() }, line.x, pointIn (groups[0], 0.9f).y);
    settle();
    EXPECT_EQ (list->getChild (1), groups[1]);
    expectWrapped (2, "2", "31", "a file on a line");

    // A copy of a numbered group takes the number of its place, the end of the list (closed rows
    // leave room below the last one).
    const auto count = list->getNumChildren();

    for (int i = 0; i < count; ++i)
        rowOf (list->getChild (i))->setOpen (false);

    settle();
    select ({ groups[0] });
    dragRow (groups[0], view.tree, belowTheLastRow(), juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (list->getNumChildren(), count + 1);
    EXPECT_NE (list->getChild (count), groups[0]);
    EXPECT_EQ (list->getChild (count)->getCueNumber(), juce::String (count));
    EXPECT_EQ (groups[0]->getCueNumber(), "1") << "the original keeps its number";
}

// Files go by their extension, regardless of case; each goes to the same index, so they end up in
// the reverse of the dropped order.
TEST_F (CueListUiTest, DroppedAudioFilesBecomeAudioCuesInReverseOrder)
{
    auto* group = addGroup (*list, "1");
    addGroup (*list, "2");
    settle();

    auto writeFile = [this] (const juce::String& name, juce::AudioFormat& format)
    {
        auto file = folder.getChildFile (name);
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
        EXPECT_NE (writer, nullptr) << name;
        stream.release();
        juce::AudioBuffer<float> silence (2, 4410);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        return file.getFullPathName();
    };

    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    const auto notes = folder.getChildFile ("notes.txt");
    notes.replaceWithText ("not audio");

    view.tree.filesDropped ({ writeFile ("one.wav", wav), notes.getFullPathName(), writeFile ("two.FLAC", flac), writeFile ("three.wav", wav) },
                            pointIn (group).x, pointIn (group).y);
    settle();

    ASSERT_EQ (group->getNumChildren(), 3) << "the text file is ignored";
    EXPECT_EQ (typesOf (*group), "31 31 31");
    EXPECT_EQ (group->getChild (0)->getDisplayName(), "three");
    EXPECT_EQ (group->getChild (1)->getDisplayName(), "two");
    EXPECT_EQ (group->getChild (2)->getDisplayName(), "one");
    EXPECT_EQ (list->getNumChildren(), 2);
}

// A plain drag moves and keeps numbers; Ctrl copies under new ids and renumbers the copies; a group
// is never moved into itself, while the other dragged cues still move.
TEST_F (CueListUiTest, DraggedRowsMoveOrCopy)
{
    auto* a = addGroup (*list, "1");
    auto* a1 = addCue (*a, "1.7");
    auto* inner = addGroup (*a, "1.8");
    auto* x = addCue (*inner, "1.8.0");
    auto* b = addGroup (*list, "2");
    auto* b1 = addCue (*b, "2.0");
    a1->getOscTrigger().setAddress ("/a1");

    for (CueTrigger* trigger : { (CueTrigger*) &a1->getMidiTrigger(), (CueTrigger*) &a1->getOscTrigger(), (CueTrigger*) &a1->getTimecodeTrigger() })
        trigger->setActive (true);

    settle();

    select ({ a1 });
    dragRow (a1, view.tree, pointIn (b1, 0.25f), juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (b->getNumChildren(), 2);
    auto* copy = b->getChild (1);
    EXPECT_NE (copy, a1);
    EXPECT_NE (copy->getUid(), a1->getUid());
    EXPECT_EQ (copy->getCueNumber(), "2.1") << "renumbered for its place";

    for (CueTrigger* trigger : { (CueTrigger*) &copy->getMidiTrigger(), (CueTrigger*) &copy->getOscTrigger(), (CueTrigger*) &copy->getTimecodeTrigger() })
        EXPECT_TRUE (trigger->isActive() && list->hasTrigger (trigger)) << "the copy's triggers are registered, kind " << trigger->getKind();

    EXPECT_EQ (a1->getParent(), a);
    EXPECT_EQ (a1->getCueNumber(), "1.7");

    select ({ b1 });
    dragRow (b1, view.tree, pointIn (a1, 0.75f));
    EXPECT_EQ (b1->getParent(), a);
    EXPECT_EQ (a->indexOf (b1), 1) << "below the row it was dropped on";
    EXPECT_EQ (b1->getCueNumber(), "2.0") << "a move keeps the number";

    select ({ a, copy });
    dragRow (copy, view.tree, pointIn (x, 0.75f));
    EXPECT_EQ (a->getParent(), list) << "not into its own member";
    EXPECT_EQ (copy->getParent(), inner);
    EXPECT_EQ (inner->indexOf (copy), 1);
    EXPECT_EQ (b->getNumChildren(), 0);
}

// A row moved down within its group goes to the drop's insert index as it is, counted once the row has
// left: one row lower than the line where it was dropped.
TEST_F (CueListUiTest, ARowMovedDownTakesTheDropIndexAsItIs)
{
    auto* group = addGroup (*list, "1");
    juce::Array<Cue*> rows;

    for (int i = 0; i < 4; ++i)
        rows.add (addCue (*group, "1." + juce::String (i)));

    settle();
    select ({ rows[0] });
    dragRow (rows[0], view.tree, pointIn (rows[2], 0.75f));

    EXPECT_EQ (group->indexOf (rows[0]), 3) << "the insert index below the row it was dropped on";
    EXPECT_EQ (group->indexOf (rows[3]), 2);
}

// A row dragged into another list's tree (another window) moves with its triggers.
TEST_F (CueListUiTest, ARowDraggedIntoAnotherListsWindowMovesWithItsTriggers)
{
    auto* group = addGroup (*list, "1");
    auto* cue = addCue (*group, "1.0");
    cue->getOscTrigger().setAddress ("/go");
    cue->getOscTrigger().setActive (true);
    cue->getMidiTrigger().setActive (true);

    auto* other = cues().addCueList();
    ListView otherView;
    otherView.tree.setCueList (other);
    widgettest::Window otherWindow (otherView, { 0, 0, 500, 300 }, { 900, 100 });
    settle();

    select ({ cue });
    dragRow (cue, otherView.tree, { 200, 200 });
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cue->getParent() == other; }, 10000));

    for (CueTrigger* trigger : { (CueTrigger*) &cue->getOscTrigger(), (CueTrigger*) &cue->getMidiTrigger() })
    {
        EXPECT_TRUE (other->hasTrigger (trigger)) << trigger->getKind();
        EXPECT_FALSE (list->hasTrigger (trigger)) << trigger->getKind();
    }

    settle();
    EXPECT_EQ (group->getNumChildren(), 0);
    EXPECT_EQ (rowOf (cue), nullptr) << "the row left the first tree";
    otherView.tree.setCueList (nullptr);
}

// Snapshot rows of the plug-in snapshot list and of the global snapshot tree make snapshot cues.
TEST_F (CueListUiTest, DroppedSnapshotRowsMakeSnapshotCues)
{
    addGroup (*list, "0");
    auto* group = addGroup (*list, "1");
    settle();

    juce::String name ("Verse");
    auto* snapshot = dataModule->getGlobalSnapshotList()->addNewSnapshot (name);
    SnapshotTreeWindowContent snapshots (*dataModule);
    auto* snapshotRow = snapshots.tree.findRow (*snapshot);
    ASSERT_NE (snapshotRow, nullptr);
    snapshotRow->setSelected (true, true);
    widgettest::Window snapshotWindow (snapshots, { 0, 0, 336, 100 }, { 900, 100 });
    widgettest::drag (snapshots.tree, snapshotRow->getItemPosition (true).getCentre(), view.tree, pointIn (group));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return group->getNumChildren() == 1; }, 10000));
    awaitDragEnd (snapshots);
    auto* globalCue = dynamic_cast<GlobalSnapshotCue*> (group->getChild (0));
    ASSERT_NE (globalCue, nullptr);
    EXPECT_EQ (globalCue->getDefaultName(), "Verse");

    juce::ListBox snapshotList;
    ProcessorSnapshotComp::SnapshotListItem pluginRow;
    pluginRow.owner = &snapshotList;
    pluginRow.processorId = 4711;

    // Handed over as the framework hands over a drop: the list row's own drag does not end under
    // the test's synthetic pointer.
    rowOf (group)->setOpen (false);
    view.tree.itemDropped ({ ListRowTexts::pluginSnapshotListItem, &pluginRow, pointIn (group) });
    settle();
    ASSERT_EQ (group->getNumChildren(), 2);
    auto* pluginCue = dynamic_cast<PluginSnapshotCue*> (group->getChild (1));
    ASSERT_NE (pluginCue, nullptr);
    EXPECT_EQ (pluginCue->getPluginId(), 4711u);
    EXPECT_EQ (pluginCue->getSnapshotId(), 0u) << "the row has no snapshot";
    EXPECT_EQ (list->getNumChildren(), 2) << "nothing dropped elsewhere";
}

// Forward delete with any modifiers and Ctrl+Backspace ask first; plain Backspace does nothing. A
// group selected with cues inside it is removed once.
TEST_F (CueListUiTest, DeleteKeysAskBeforeRemovingTheSelectedCues)
{
    auto* group = addGroup (*list, "1");
    auto* inside = addCue (*group, "1.0");
    auto* kept = addGroup (*list, "2");
    settle();

    view.tree.setWantsKeyboardFocus (true);
    select ({ group, inside });

    // The question box takes the keyboard focus; the tree gets it back as a click would give it.
    auto focusTree = [this]
    {
        view.tree.grabKeyboardFocus();
        ASSERT_TRUE (dispatchMessagesUntil ([this] { return view.tree.hasKeyboardFocus (true); }, 5000));
    };

    struct Case { const char* key; bool asks; };

    for (const auto& c : { Case { "delete", true }, Case { "shift + delete", true }, Case { "ctrl + backspace", true },
                           Case { "backspace", false } })
    {
        focusTree();
        AlertAnswerer answerer ({ "No" });
        window->getPeer()->handleKeyPress (juce::KeyPress::createFromDescription (c.key));

        if (c.asks)
            ASSERT_TRUE (answerer.awaitAnswers()) << c.key;

        EXPECT_EQ (answerer.titlesAfterNextLook(), c.asks ? juce::StringArray (CueListUi::deleteQuestion) : juce::StringArray()) << c.key;
        EXPECT_EQ (list->getNumChildren(), 2) << c.key;
    }

    focusTree();
    AlertAnswerer yes ({ "Yes" });
    window->getPeer()->handleKeyPress (juce::KeyPress::createFromDescription ("delete"));
    ASSERT_TRUE (yes.awaitAnswers());
    settle();

    ASSERT_EQ (list->getNumChildren(), 1);
    EXPECT_EQ (list->getChild (0), kept);
    EXPECT_EQ (view.tree.getNumSelectedItems(), 0);
}

// The menu's entries, renaming to an empty name, setting the next cue and closing and opening rows.
TEST_F (CueListUiTest, TheRowMenuRenamesSetsNextAndOpensRows)
{
    auto* group = addGroup (*list, "1");
    auto* cue = addCue (*group, "1.0");
    cue->setCueName ("Intro");
    settle();

    {
        widgettest::MenuAnswerer menu ("Rename Cue");
        AlertAnswerer prompt ({ "OK" });
        prompt.beforeAnswer = [] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText ({}); };
        widgettest::click (view.tree, pointIn (cue), juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (menu.waitForMenus());
        EXPECT_EQ (menu.menus[0], "Set as next cue, Rename Cue, Remove Cue, Expand all cues, Contract all cues");
        ASSERT_TRUE (prompt.awaitAnswers());
        EXPECT_EQ (prompt.titles, juce::StringArray ("Rename Cue"));
    }

    EXPECT_EQ (cue->getCueName(), "");
    EXPECT_EQ (cue->getDisplayName(), cue->getDefaultName());

    {
        widgettest::MenuAnswerer menu ("Set as next cue");
        widgettest::click (view.tree, pointIn (cue), juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (menu.waitForMenus());
    }

    EXPECT_EQ (list->getNextCue(), cue);

    {
        widgettest::MenuAnswerer menu ("Contract all cues");
        widgettest::click (view.tree, pointIn (cue), juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (menu.waitForMenus());
    }

    EXPECT_FALSE (rowOf (group)->isOpen());

    {
        widgettest::MenuAnswerer menu ("Expand all cues");
        widgettest::click (view.tree, pointIn (group), juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (menu.waitForMenus());
    }

    EXPECT_TRUE (rowOf (group)->isOpen());
}

// The selection as cues: a selected group stands for its members; listeners hear every click.
TEST_F (CueListUiTest, ClicksTellTheSelectionWithoutMembersOfSelectedGroups)
{
    auto* group = addGroup (*list, "1");
    auto* inside = addCue (*group, "1.0");
    auto* other = addGroup (*list, "2");
    auto* otherCue = addCue (*other, "2.0");
    settle();

    SelectionRecorder recorder;
    view.tree.addListener (&recorder);
    view.tree.addListener (&recorder);

    widgettest::click (view.tree, pointIn (inside));
    EXPECT_EQ (recorder.calls, 1) << "added once";
    EXPECT_EQ (recorder.last, juce::Array<Cue*> (inside));

    select ({ inside, group, otherCue });
    EXPECT_EQ (view.tree.getSelectedCues(), juce::Array<Cue*> (group, otherCue));

    view.tree.removeListener (&recorder);
}

// A double click fires the cue (GO); after a GO the tree scrolls the next cue's top-level row into view.
TEST_F (CueListUiTest, ADoubleClickFiresAndTheTreeFollowsTheNextCue)
{
    juce::Array<CueGroup*> groups;

    for (int i = 0; i < 20; ++i)
        groups.add (addGroup (*list, juce::String (i)));

    auto* last = addCue (*groups.getLast(), "19.0");
    auto* first = addCue (*groups[0], "0.0");
    settle();

    widgettest::click (view.tree, pointIn (first), juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_EQ (list->getCurrentCue(), first);
    EXPECT_EQ (list->getNextCue(), groups[1]);

    list->fireCue (groups[18], true);
    ASSERT_EQ (list->getNextCue(), groups[19]);
    const auto* row = rowOf (groups[19]);

    ASSERT_TRUE (dispatchMessagesUntil ([&]
    {
        const auto top = row->getItemPosition (false).getY();
        const auto viewTop = view.tree.getViewport()->getViewPositionY();
        return top >= viewTop && top + row->getItemHeight() <= viewTop + view.tree.getViewport()->getViewHeight();
    }, 5000)) << "the next cue's row scrolled into view: row " << row->getItemPosition (false).toString()
               << ", view from " << view.tree.getViewport()->getViewPositionY() << " height " << view.tree.getViewport()->getViewHeight();

    juce::ignoreUnused (last);
}

// Group rows are taller in show mode, and each switch closes the top-level groups.
TEST_F (CueListUiTest, ShowModeChangesGroupHeightsAndClosesGroups)
{
    auto* group = addGroup (*list, "1");
    auto* cue = addCue (*group, "1.0");
    settle();

    EXPECT_EQ (rowOf (group)->getItemHeight(), 35);
    EXPECT_EQ (rowOf (cue)->getItemHeight(), 30);
    EXPECT_TRUE (rowOf (group)->isOpen());

    for (const bool showMode : { true, true, false })
    {
        rowOf (group)->setOpen (true);
        view.tree.setShowMode (showMode);
        EXPECT_FALSE (rowOf (group)->isOpen()) << showMode;
        EXPECT_EQ (rowOf (group)->getItemHeight(), showMode ? 63 : 35);
        EXPECT_EQ (rowOf (cue)->getItemHeight(), 30);
    }

    EXPECT_EQ (widgettest::pixelAt (view.tree, { 350, 360 }), juce::Colour (0xff282832)) << "the tree's own fill";
}

//==============================================================================
// Rows are coloured by state; the selection lightens them; the buttons and columns sit where the
// row's height puts them.
TEST_F (CueListUiTest, RowsShowTheCueStateInColour)
{
    auto* group = addGroup (*list, "1");
    auto* idle = addCue (*group, "1.0");
    auto* current = addCue (*group, "1.1");
    auto* next = addCue (*group, "1.2");
    idle->setPostWait (1500);
    settle();

    list->fireCue (current, false);
    list->setNextCue (next);
    list->stopRunningCues();
    dispatchMessages();

    const juce::Point<int> background (49, 3);
    struct Case { const Cue* cue; juce::Colour state; };

    for (const auto& c : { Case { idle, { 55, 55, 55 } }, Case { current, { 28, 173, 225 } }, Case { next, { 163, 231, 87 } } })
    {
        const auto pixel = widgettest::pixelAt (*rowComponent (c.cue), background);
        EXPECT_TRUE (near (pixel, c.state.darker (0.1f))) << pixel.toDisplayString (false) << " for " << c.cue->getCueNumber();
    }

    auto* groupRow = rowComponent (group);
    EXPECT_TRUE (near (widgettest::pixelAt (*groupRow, { groupRow->getWidth() - 5, groupRow->getHeight() - 3 }), juce::Colour (55, 55, 55).brighter (0.1f)));
    EXPECT_TRUE (near (widgettest::pixelAt (*groupRow, { groupRow->getWidth() - 5, 1 }), juce::Colour (55, 55, 55).brighter (0.16f), 4));
    EXPECT_EQ (paneltest::findNamed (*groupRow, "preWaitButton"), nullptr) << "no time columns on a group";

    select ({ idle });
    const auto selected = widgettest::pixelAt (*rowComponent (idle), background);
    EXPECT_TRUE (near (selected, juce::Colour (55, 55, 55).darker (0.1f).overlaidWith (juce::Colour (0x33ffffff)))) << selected.toDisplayString (false);

    auto* idleRow = rowComponent (idle);

    for (auto name : { "preWaitButton", "postWaitButton" })
    {
        auto* button = paneltest::findNamed (*idleRow, name);
        ASSERT_NE (button, nullptr) << name;
        EXPECT_EQ (button->getBounds().withX (0), juce::Rectangle<int> (0, 4, 21, 21)) << name;
    }

    EXPECT_EQ (paneltest::findNamed (*idleRow, "fadeButton"), nullptr) << "a comment has no fade time";

    // The zero pre-wait is grey, the post-wait white.
    const auto image = paneltest::snapshot (*idleRow);
    auto pre = paneltest::findNamed (*idleRow, "preWaitButton")->getBounds();
    auto post = paneltest::findNamed (*idleRow, "postWaitButton")->getBounds();

    auto hasColour = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;

        return false;
    };

    const juce::Rectangle<int> preText (pre.getRight(), 2, post.getX() - pre.getRight(), 26);
    const juce::Rectangle<int> postText (post.getRight(), 2, idleRow->getWidth() - post.getRight() - 1, 26);
    EXPECT_TRUE (hasColour (preText, juce::Colour (0xff828282))) << "00:00:00 in grey";
    EXPECT_TRUE (hasColour (postText, juce::Colours::white)) << "a post-wait that is set is white";
}

// Half way through a real 2000 ms pre-wait the bar fills half its column.
TEST_F (CueListUiTest, ARunningPreWaitCountsDownWithABar)
{
    auto* group = addGroup (*list, "1");
    auto* cue = addCue (*group, "1.0");
    addCue (*group, "1.1");
    cue->setPreWait (2000);
    settle();

    list->fireCue (cue, true);
    ASSERT_TRUE (dispatchMessagesUntil ([cue] { return cue->getPreWaitElapsed() >= 900.0; }, 20000));

    auto* row = rowComponent (cue);
    const auto before = cue->getPreWaitElapsed();
    const auto image = paneltest::snapshot (*row);
    const auto after = cue->getPreWaitElapsed();
    ASSERT_LT (before, 2000.0) << "the machine was too slow to see the wait run";

    EXPECT_TRUE (near (image.getPixelAt (49, 3), juce::Colour (113, 203, 236).darker (0.1f))) << "running";

    const auto pre = paneltest::findNamed (*row, "preWaitButton")->getBounds();
    const auto post = paneltest::findNamed (*row, "postWaitButton")->getBounds();
    // The columns are m wide, each with its button (b = 21) at the left; the bar is the pre-wait text
    // area less 4 pixels on each side, its right outline not counted.
    const auto m = (post.getX() - pre.getX()) / 2;
    const auto barX = pre.getX() + 21 + 4;
    const auto barWidth = m - 21 - 8;

    int filled = 0;

    for (int x = barX; x < barX + barWidth - 1; ++x)
        if (image.getPixelAt (x, 3) == juce::Colour (0xff323232))
            ++filled;

    EXPECT_GE (filled, juce::roundToInt (before / 2000.0 * barWidth) - 1);
    EXPECT_LE (filled, juce::roundToInt (after / 2000.0 * barWidth) + 2);

    list->stopRunningCues();
}

// Each time button opens the editor of its own time beside it.
TEST_F (CueListUiTest, TheTimeButtonsOpenTheEditorOfTheirTime)
{
    auto* group = addGroup (*list, "1");
    auto* gain = addCue (*group, "1.0", 20);
    settle();

    struct Case { const char* button; const char* title; };

    for (const auto& c : { Case { "preWaitButton", "Pre Wait Time" }, Case { "postWaitButton", "Post Wait Time" },
                           Case { "fadeButton", "Fade Time" } })
    {
        auto* button = paneltest::findNamed (*rowComponent (gain), c.button);
        ASSERT_NE (button, nullptr) << c.button;
        widgettest::click (*button, { 10, 10 });

        auto findBox = []() -> juce::CallOutBox*
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                    return box;

            return nullptr;
        };

        ASSERT_TRUE (dispatchMessagesUntil ([&findBox] { return findBox() != nullptr; }, 5000)) << c.button;
        auto* box = findBox();
        EXPECT_TRUE (box->getScreenBounds().expanded (40).intersects (button->getScreenBounds())) << "beside the button";

        auto* title = paneltest::findNamed<juce::Label> (*box, "editor1Label");
        ASSERT_NE (title, nullptr);
        EXPECT_EQ (title->getText(), c.title) << c.button;

        box->dismiss();
        ASSERT_TRUE (dispatchMessagesUntil ([&findBox] { return findBox() == nullptr; }, 5000));
    }
}

// A row draws its times in the cue time format, whose single-precision step is part of it: a post-wait
// of 1010 ms reads 00:01:00 on the row, as 1000 ms does, and so does the editor its button opens.
TEST_F (CueListUiTest, ARowShowsItsTimesInTheCueTimeFormat)
{
    auto* group = addGroup (*list, "1");
    addCue (*group, "1.0");
    auto* cue = addCue (*group, "1.1");   // not the next cue: its row keeps the idle colour
    settle();

    auto* row = rowComponent (cue);
    auto* postButton = paneltest::findNamed (*row, "postWaitButton");
    ASSERT_NE (postButton, nullptr);
    const juce::Rectangle<int> postText (postButton->getRight(), 2, row->getWidth() - postButton->getRight() - 1, 26);

    const auto postWaitDrawn = [&] (juce::int64 ms)
    {
        cue->setPostWait (ms);
        dispatchMessages();
        return paneltest::snapshot (*row).getClippedImage (postText).createCopy();
    };

    const auto second = postWaitDrawn (1000);
    EXPECT_TRUE (velmora::test::samePixels (postWaitDrawn (1010), second)) << "1010 ms is not drawn as 00:01:00";
    EXPECT_FALSE (velmora::test::samePixels (postWaitDrawn (1100), second)) << "the post-wait's text is not in its column";

    cue->setPostWait (1010);
    widgettest::click (*postButton, { 10, 10 });
    ASSERT_TRUE (dispatchMessagesUntil ([] { return widgettest::findCallOut() != nullptr; }, 5000));
    auto* box = widgettest::findCallOut();
    auto* field = paneltest::findNamed<juce::TextEditor> (*box, "editor1");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "00:01:00");
    box->dismiss();
    ASSERT_TRUE (dispatchMessagesUntil ([] { return widgettest::findCallOut() == nullptr; }, 5000));
}

// Active triggers show as green marks at the row's right end, each in its own 18-pixel square; a
// group's number is centred in its number area (24, 2, 60, 31 on a 35-pixel row), and a click left
// of the indent opens and closes the group.
// The time buttons of a cue's row by name and tooltip, each a square of 0.7 of the row's height at the
// left of its column: pre-wait, fade time, post-wait; a group's row has none.
TEST_F (CueListUiTest, ARowNamesItsTimeButtons)
{
    auto* group = addGroup (*list, "1");
    auto* gain = addCue (*group, "1.0", 20);
    settle();

    // The row's content, inside the tree's own component of the row.
    auto content = [this] (const Cue* cue) { return dynamic_cast<CueListUiItem::CueListUiItemContent*> (rowComponent (cue)->getChildComponent (0)); };
    auto* row = content (gain);
    ASSERT_NE (row, nullptr);
    const auto w = row->getWidth(), h = row->getHeight();
    ASSERT_EQ (h, 30);
    const auto b = 21, t = b + 1 + h + juce::roundToInt (0.35f * (float) w), m = (w - t) / 3, y = (h - b) / 2;

    using R = juce::Rectangle<int>;
    using T = juce::String;

    cueeditortest::expectParts (*row, {
        { "preWaitButton",  {}, R (t, y, b, b),         T ("Change Pre Wait Time \nThis time is added before the action is executed") },
        { "fadeButton",     {}, R (t + m, y, b, b),     T ("Change Fade Time") },
        { "postWaitButton", {}, R (t + 2 * m, y, b, b), T ("Change Post Wait Time\nThis time will be added before starting the next action in the same group") },
    });

    ASSERT_NE (content (group), nullptr);
    EXPECT_EQ (content (group)->getNumChildComponents(), 0) << "no time buttons on a group's row";
}

TEST_F (CueListUiTest, TriggerMarksGroupNumbersAndTheOpenCloseClick)
{
    auto* group = addGroup (*list, "7");
    auto* cue = addCue (*group, "7.0");
    cue->getMidiTrigger().setActive (true);
    settle();

    auto* row = rowComponent (cue);
    const auto image = paneltest::snapshot (*row);
    const auto w = row->getWidth();
    const juce::Colour green (0xff99eb3f);

    auto countIn = [] (const juce::Image& picture, juce::Rectangle<int> area, std::function<bool (juce::Colour)> wanted)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (wanted (picture.getPixelAt (x, y)))
                    ++count;

        return count;
    };

    const auto isGreen = [green] (juce::Colour c) { return near (c, green, 8); };
    const juce::Rectangle<int> midiSquare (w - 18 - 10, 7, 18, 18), oscSquare (w - 48 - 5, 7, 18, 18);
    EXPECT_GT (countIn (image, midiSquare, isGreen), 10) << "the MIDI mark";
    EXPECT_EQ (countIn (image, midiSquare.expanded (2).withWidth (2).translated (-2, 0), isGreen), 0) << "within its square";
    EXPECT_EQ (countIn (image, oscSquare, isGreen), 0) << "no OSC mark for an inactive trigger";

    auto* groupRow = rowComponent (group);
    const auto groupImage = paneltest::snapshot (*groupRow);
    juce::Rectangle<int> textBounds;

    for (int y = 0; y < groupRow->getHeight(); ++y)
        for (int x = 0; x < 86; ++x)
            if (groupImage.getPixelAt (x, y) == juce::Colours::white)
                textBounds = textBounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : textBounds.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (textBounds.isEmpty()) << "the number is drawn";
    EXPECT_NEAR (textBounds.getCentreX(), 24 + 30, 3) << "centred in the number area";
    EXPECT_NEAR (textBounds.getCentreY(), 2 + 15, 3);

    ASSERT_TRUE (rowOf (group)->isOpen());
    widgettest::click (view.tree, { 5, pointIn (group).y });
    EXPECT_FALSE (rowOf (group)->isOpen()) << "closed by a click left of the indent";
    widgettest::click (view.tree, { 5, pointIn (group).y });
    EXPECT_TRUE (rowOf (group)->isOpen());
    widgettest::click (view.tree, pointIn (group));
    EXPECT_TRUE (rowOf (group)->isOpen()) << "a click on the row itself only selects it";
}

// The row poll runs every 150 ms whatever happens, also without a list. A refresh that a cue owes
// reaches its row without any message, one refresh used per poll; a row that owes none is not painted.
TEST_F (CueListUiTest, TheRowPollRunsEvery150MsAndRepaintsARowThatAsks)
{
    struct CountingTree  : public CueListUi
    {
        void timerCallback() override   { ++polls; CueListUi::timerCallback(); }
        int polls = 0;
    };

    struct OwingCue  : public Cue
    {
        OwingCue() : Cue (27) {}
        void owe (int refreshes)        { repaintCounter = refreshes; }
        int getOwed() const             { return repaintCounter.load(); }
    };

    /** Lies over a row, so that it is painted whenever the row is. */
    struct PaintCounter  : public juce::Component
    {
        PaintCounter()                          { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override   { ++paints; }
        int paints = 0;
    };

    // Each poll uses a refresh of the cue it asks: another view of the list would share them.
    view.tree.setCueList (nullptr);

    auto* owing = new OwingCue();
    list->insertCue (owing, 0, false);
    CountingTree tree;
    tree.setCueList (list);
    widgettest::Window treeWindow (tree, { 0, 0, 400, 200 }, { 100, 550 });

    // Only the first poll counted can have fallen due before the count started: six periods at the
    // least (less the timer's millisecond steps) until the eighth.
    const auto expectPollsEvery150Ms = [&tree] (const char* what)
    {
        tree.polls = 0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (dispatchMessagesUntil ([&tree] { return tree.polls >= 8; }, 20000)) << what << ": the poll stopped";
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_GE (elapsed, 6 * 150 - 20) << what;
        EXPECT_LE (elapsed, 12000.0) << what;
    };

    expectPollsEvery150Ms ("an idle list");

    juce::Component* row = nullptr;
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return (row = tree.getItemComponent (findRow (tree.getRootItem(), owing))) != nullptr; }, 10000));
    PaintCounter counter;
    row->addAndMakeVisible (counter);
    counter.setBounds (row->getLocalBounds());
    ASSERT_TRUE (dispatchMessagesUntil ([&counter] { return counter.paints > 0; }, 10000));

    owing->owe (3);
    counter.paints = 0;
    tree.polls = 0;
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return owing->getOwed() == 0 && counter.paints > 0; }, 10000))
        << "owed " << owing->getOwed() << ", painted " << counter.paints;
    EXPECT_GE (tree.polls, 3);

    // The last refresh's painting may still be on its way for a poll.
    tree.polls = 0;
    ASSERT_TRUE (dispatchMessagesUntil ([&tree] { return tree.polls >= 2; }, 20000));
    counter.paints = 0;
    tree.polls = 0;
    ASSERT_TRUE (dispatchMessagesUntil ([&tree] { return tree.polls >= 4; }, 20000));
    EXPECT_EQ (counter.paints, 0) << "a row that asks for nothing is not painted";

    // The next cue's row is painted at every poll, and the refreshes it owes wait until it is next no
    // more.
    owing->setNextMark (true);
    owing->owe (2);
    tree.polls = 0;
    ASSERT_TRUE (dispatchMessagesUntil ([&tree] { return tree.polls >= 2; }, 20000));
    counter.paints = 0;
    tree.polls = 0;
    ASSERT_TRUE (dispatchMessagesUntil ([&tree] { return tree.polls >= 4; }, 20000));
    EXPECT_GE (counter.paints, 2) << "the next cue's row";
    EXPECT_EQ (owing->getOwed(), 2);
    owing->setNextMark (false);

    row->removeChildComponent (&counter);
    tree.setCueList (nullptr);
    expectPollsEvery150Ms ("no list");
}
