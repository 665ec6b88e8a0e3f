#include "CueEditorTestKit.h"
#include "../shell/WidgetWindow.h"

#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "cues/CommentCue.h"
#include "cues/CueControlCue.h"
#include "cues/CueListManager.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "processors/TestProcessor.h"
#include "ui/cues/CommentCueEditor.h"
#include "ui/cues/CueControlCueEditor.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/GlobalsnapshotCueEditor.h"
#include "ui/cues/MidiMuteCueEditor.h"
#include "ui/cues/ViewSetCueEditor.h"
#include "ui/cues/WorkspaceCueEditor.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/WorkspaceManager.h"

#include <optional>

using velmora::test::AlertAnswerer;
using velmora::test::dispatchMessages;

namespace
{
    constexpr int targetPageRowHeight = 22;   // the list boxes' default

    /** An empty project with the main component (so view sets and workspaces exist) and a cue list
        that holds the cues under test. */
    struct TargetListCuePagesTest  : public velmora::test::ProjectWithWindowsFixture
    {
        TargetListCuePagesTest()
        {
            list = cues().addCueList();
            dispatchMessages();
        }

        CueListManager& cues()   { return dataModule->getCueListManager(); }

        template <typename CueType>
        CueType& addCue (CueGroup& group)
        {
            CueType* cue;

            if constexpr (std::is_same_v<CueType, Cue>)
                cue = new Cue (0);
            else
                cue = new CueType();

            group.insertCue (cue, group.getNumChildren(), false);
            dispatchMessages();
            return *cue;
        }

        std::shared_ptr<processortest::TestProcessor> addProcessor (juce::uint32 uid, const juce::String& name)
        {
            auto processor = std::make_shared<processortest::TestProcessor> (*dataModule, uid);
            processor->setName (name, false);
            dataModule->getProcessorManager().processorAdded (processor);
            addedProcessors.add (processor);
            return processor;
        }

        ~TargetListCuePagesTest() override
        {
            for (auto& p : addedProcessors)
                dataModule->getProcessorManager().processorRemoved (*p);
        }

        /** Runs the cue's action as its list does when it is fired. */
        void fire (Cue& cue)
        {
            cue.start (*dataModule);
            EXPECT_TRUE (cue.perform (cues(), *dataModule));
        }

        /** The user's pick of an item from a chooser: the framework posts the change as a pick does. */
        static void choose (juce::ComboBox& box, int itemId)
        {
            box.setSelectedId (itemId, juce::sendNotificationAsync);
            dispatchMessages();
        }

        static juce::StringArray itemTexts (juce::ComboBox& box)
        {
            juce::StringArray texts;

            for (int i = 0; i < box.getNumItems(); ++i)
                texts.add (box.getItemText (i));

            return texts;
        }

        CueList* list = nullptr;
        juce::Array<std::shared_ptr<processortest::TestProcessor>> addedProcessors;
    };

    /** A page of the cue in a window of its own, as the inspector shows it. */
    template <typename Page>
    struct TargetPageOnScreen
    {
        TargetPageOnScreen (Cue& cue, DataModule& dataModule) : page (&cue, dataModule)   {}

        template <typename ComponentType>
        ComponentType& child (const char* name)   { return *cueeditortest::find<ComponentType> (page, name); }

        juce::ListBox& listBox()                  { return child<juce::ListBox> ("listBox"); }

        juce::Point<int> rowPoint (int row, int x)
        {
            return page.getLocalPoint (&listBox(), juce::Point<int> (x, row * targetPageRowHeight + targetPageRowHeight / 2));
        }

        void clickRow (int row)                   { widgettest::click (page, rowPoint (row, 100)); }

        /** The colour at the row's right end, where no text is drawn. */
        juce::Colour rowColour (int row)          { return widgettest::pixelAt (page, rowPoint (row, listBox().getWidth() - 20)); }

        Page page;
        widgettest::Window window { page, { 0, 0, 600, 400 } };
    };
}

//==============================================================================
// The inspector builds the page of each of these cue types as its first tab.
TEST_F (TargetListCuePagesTest, InspectorShowsTheTypePageFirst)
{
    const std::pair<Cue*, const char*> cases[] = {
        { &addCue<MidiMuteCue> (*list),       "Midi Mute" },
        { &addCue<GlobalSnapshotCue> (*list), "Global Snapshot" },
        { &addCue<CueControlCue> (*list),     "Control Cues" },
        { &addCue<CommentCue> (*list),        "Comment" },
        { &addCue<ViewSetCue> (*list),        "Recall View Set" },
        { &addCue<WorkspaceCue> (*list),      "Change Workspace" },
    };

    for (const auto& [cue, tab] : cases)
    {
        SCOPED_TRACE (tab);
        CueEditorBase editor (cue, *dataModule);
        EXPECT_EQ (editor.getTabbedButtonBar().getTabNames(), juce::StringArray ({ tab, "Cue" }));
    }
}

//==============================================================================
// Three clicks cycle a row through muted, not muted and left alone; the rows' colours follow and the
// selection is never drawn; the buttons mute everything or clear the cue, which the firing shows.
TEST_F (TargetListCuePagesTest, MidiMuteRowsCycleAndButtonsSetTheWholeMap)
{
    auto alpha = addProcessor (4101, "Alpha");
    auto beta = addProcessor (4102, "Beta");
    auto isolated = addProcessor (4103, "Gamma");
    isolated->setIsolated (true, false);

    auto& cue = addCue<MidiMuteCue> (*list);
    TargetPageOnScreen<MidiMuteCueEditor> screen (cue, *dataModule);
    auto& page = screen.page;
    dispatchMessages();

    EXPECT_EQ (screen.child<juce::Button> ("btnClear").getBounds(), juce::Rectangle<int> (600 - 182, 0, 86, 24));
    EXPECT_EQ (screen.child<juce::Button> ("btnAll").getBounds(), juce::Rectangle<int> (600 - 89, 0, 86, 24));
    EXPECT_EQ (screen.child<juce::Button> ("btnClear").getButtonText(), "Clear All");
    EXPECT_EQ (screen.child<juce::Button> ("btnAll").getButtonText(), "Mute All");
    EXPECT_EQ (widgettest::pixelAt (page, { 61, 12 }), juce::Colour (0xffff005c));
    EXPECT_EQ (widgettest::pixelAt (page, { 178, 12 }), juce::Colour (0xff86ed56));

    // A new cue: every processor listed, none filled.
    ASSERT_EQ (screen.listBox().getModel()->getNumRows(), 3);
    const auto plain = screen.rowColour (2);

    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (screen.rowColour (row), plain);

    EXPECT_NE (plain, juce::Colour (MidiMuteCueEditor::mutedRowColour));
    EXPECT_NE (plain, juce::Colour (MidiMuteCueEditor::unmutedRowColour));

    struct Step { juce::uint32 colour; std::optional<bool> state; };
    const Step steps[] = { { MidiMuteCueEditor::mutedRowColour, true },
                           { MidiMuteCueEditor::unmutedRowColour, false },
                           { plain.getARGB(), std::nullopt } };

    for (const auto& step : steps)
    {
        screen.clickRow (1);
        EXPECT_EQ (screen.rowColour (1), juce::Colour (step.colour));
        const auto& states = cue.getMuteStates();
        const auto entry = states.find (beta->getUid());
        EXPECT_EQ (entry != states.end() ? std::optional<bool> (entry->second) : std::nullopt, step.state);
    }

    // The clicked row is selected, but drawn as the others.
    EXPECT_TRUE (screen.listBox().isRowSelected (1));
    EXPECT_EQ (screen.rowColour (1), plain);

    widgettest::click (screen.child<juce::Button> ("btnAll"), { 40, 12 });

    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (screen.rowColour (row), juce::Colour (MidiMuteCueEditor::mutedRowColour));

    fire (cue);
    EXPECT_TRUE (alpha->isMidiMuted());
    EXPECT_TRUE (beta->isMidiMuted());
    EXPECT_FALSE (isolated->isMidiMuted());

    widgettest::click (screen.child<juce::Button> ("btnClear"), { 40, 12 });
    EXPECT_TRUE (cue.getMuteStates().empty());
    EXPECT_EQ (screen.rowColour (0), plain);

    alpha->setMidiMuted (false, false, false);
    fire (cue);
    EXPECT_FALSE (alpha->isMidiMuted());
    EXPECT_TRUE (beta->isMidiMuted());
}

//==============================================================================
// An unknown snapshot id marks nothing; a click marks the row, stores its id and takes its name; the
// snapshot deleted afterwards leaves no marked row and the old id stored.
TEST_F (TargetListCuePagesTest, GlobalSnapshotPageMarksTheRecalledSnapshot)
{
    auto& snapshots = *dataModule->getGlobalSnapshotList();

    for (auto name : { "Intro", "Verse", "Chorus" })
    {
        juce::String text (name);
        ASSERT_NE (snapshots.addNewSnapshot (text), nullptr);
    }

    auto& cue = addCue<GlobalSnapshotCue> (*list);
    TargetPageOnScreen<GlobalsnapshotCueEditor> screen (cue, *dataModule);
    dispatchMessages();

    EXPECT_EQ (screen.child<juce::Label> ("new label").getText(), "Select Snapshot To Recall:");
    const auto plain = screen.rowColour (0);

    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (screen.rowColour (row), plain);

    EXPECT_EQ (screen.listBox().getSelectedRow(), -1);

    auto* verse = snapshots.getSnapshot (1);
    const auto verseId = verse->getId();
    screen.clickRow (1);

    EXPECT_EQ (cue.getGlobalSnapshotId(), verseId);
    EXPECT_EQ (cue.getDefaultName(), "Verse");
    EXPECT_EQ (screen.listBox().getSelectedRow(), 1);

    // Deselected, so that the mark shows unmixed with the selection.
    screen.listBox().deselectAllRows();
    EXPECT_EQ (screen.rowColour (1), juce::Colour (GlobalsnapshotCueEditor::markedRowColour));

    snapshots.removeSnapshot (verse);
    cue.setCueName ("Renamed");   // any change of the cue refreshes the page
    dispatchMessages();

    EXPECT_EQ (screen.listBox().getModel()->getNumRows(), 2);
    EXPECT_EQ (screen.listBox().getSelectedRow(), -1);
    EXPECT_EQ (screen.rowColour (0), plain);
    EXPECT_EQ (screen.rowColour (1), plain);
    EXPECT_EQ (cue.getGlobalSnapshotId(), verseId);
}

//==============================================================================
// The command chooser's items and actions, the cue chooser's visibility, the list and cue choosers'
// texts, the control cue's own group disabled, and another list keeping the old cue id.
TEST_F (TargetListCuePagesTest, CueControlChoosesCommandListAndCue)
{
    list->setCueName ("Main");
    auto* other = cues().addCueList();
    other->setCueName ({});   // listed by its default name, which a list read from a file has
    other->updateDefaultName();
    auto& first = addCue<Cue> (*list);
    first.setCueNumber ("1");
    first.setCueName ("Opening");
    auto& group = addCue<CueGroup> (*list);
    group.setCueNumber ("2");
    auto& control = addCue<CueControlCue> (group);
    auto& otherCue = addCue<Cue> (*other);
    otherCue.setCueNumber ("7");

    TargetPageOnScreen<CueControlCueEditor> screen (control, *dataModule);
    screen.page.refreshFromCue();
    auto& command = screen.child<juce::ComboBox> ("cmbCommand");
    auto& lists = screen.child<juce::ComboBox> ("cmbList");
    auto& targets = screen.child<juce::ComboBox> ("cmbCue");

    EXPECT_EQ (itemTexts (command), juce::StringArray ({ "Fire Cue", "Fire Next Cue In List", "Go To Cue (Set as \"Next\")", "Arm List" }));
    EXPECT_EQ (command.getSelectedId(), 2);
    EXPECT_FALSE (targets.isVisible());
    EXPECT_EQ (lists.getSelectedId(), 0);
    EXPECT_EQ (lists.getTextWhenNothingSelected(), "Select List");
    EXPECT_EQ (itemTexts (lists).joinIntoString ("|"), "Main|" + other->getDefaultName());

    const std::pair<int, int> actions[] = { { 1, 1 }, { 2, 0 }, { 3, 2 }, { 4, 3 } };

    for (const auto& [item, action] : actions)
    {
        choose (command, item);
        EXPECT_EQ (control.getControlAction(), action);
        EXPECT_EQ (targets.isVisible(), item == 1 || item == 3) << item;
    }

    choose (command, 1);
    choose (lists, 1);
    EXPECT_EQ (control.externalListId, list->getUid());
    EXPECT_EQ (itemTexts (targets), juce::StringArray (juce::String ("1 - Opening"), "2 - " + group.getDefaultName()));
    EXPECT_TRUE (targets.isItemEnabled (1));
    EXPECT_FALSE (targets.isItemEnabled (2));

    choose (targets, 1);
    EXPECT_EQ (control.getTargetCueId(), first.getUid());

    choose (lists, 2);
    EXPECT_EQ (control.externalListId, other->getUid());
    EXPECT_EQ (control.getTargetCueId(), first.getUid());
    EXPECT_EQ (itemTexts (targets), juce::StringArray ("7 - " + otherCue.getDefaultName()));
    EXPECT_EQ (targets.getSelectedId(), 0);
    EXPECT_EQ (targets.getTextWhenNothingSelected(), "Select Cue");
}

// The choosers are filled only when the cue changes: lists and cues added or removed elsewhere
// meanwhile must not make a choice store another target than the one shown, and a target gone since
// then changes nothing.
TEST_F (TargetListCuePagesTest, CueControlChoiceStoresTheShownTarget)
{
    auto* second = cues().addCueList();
    auto* third = cues().addCueList();
    auto& control = addCue<CueControlCue> (*third);
    control.setControlAction (CueControlCue::fireCueAction);
    auto& a = addCue<Cue> (*second);
    auto& b = addCue<Cue> (*second);

    TargetPageOnScreen<CueControlCueEditor> screen (control, *dataModule);
    screen.page.refreshFromCue();
    auto& lists = screen.child<juce::ComboBox> ("cmbList");
    auto& targets = screen.child<juce::ComboBox> ("cmbCue");

    // The first list goes: position 3 now holds nothing, position 2 the third list.
    const auto thirdId = third->getUid();
    cues().removeCueList (list);
    list = nullptr;
    dispatchMessages();
    choose (lists, 3);
    EXPECT_EQ (control.externalListId, thirdId);

    choose (lists, 1);   // the chooser now shows the lists as they are
    ASSERT_EQ (control.externalListId, second->getUid());
    ASSERT_EQ (targets.getNumItems(), 2);

    // A cue is put in front of the shown ones, and the chosen one of those goes.
    auto& inFront = *new Cue (0);
    second->insertCue (&inFront, 0, false);
    dispatchMessages();
    choose (targets, 2);
    EXPECT_EQ (control.getTargetCueId(), b.getUid());

    screen.page.refreshFromCue();
    second->removeCue (&a, true);
    dispatchMessages();
    choose (targets, 2);   // "a", gone since the refresh
    EXPECT_EQ (control.getTargetCueId(), b.getUid());
}

//==============================================================================
// Every keystroke stores the comment and with it the default name; while the field has the focus a
// change from elsewhere does not overwrite it, afterwards it does.
TEST_F (TargetListCuePagesTest, CommentIsStoredWithEveryKeystroke)
{
    auto& cue = addCue<CommentCue> (*list);
    cue.setComment ("Old");
    TargetPageOnScreen<CommentCueEditor> screen (cue, *dataModule);
    screen.page.refreshFromCue();
    auto& field = screen.child<juce::TextEditor> ("commentEditor");
    EXPECT_EQ (field.getText(), "Old");

    field.grabKeyboardFocus();
    dispatchMessages();
    ASSERT_TRUE (field.hasKeyboardFocus (true));

    // The window's own focus comes from the X server later, and its arrival hands the focus back to the
    // field: it has arrived before the field gives the focus away below.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return field.getPeer()->isFocused(); }, 10000));
    field.selectAll();

    juce::String typed;

    for (auto character : juce::String ("Band"))
    {
        typed << character;
        cueeditortest::typeKeys (field, juce::String::charToString (character));
        EXPECT_EQ (cue.getComment(), typed);
        EXPECT_EQ (cue.getDefaultName(), typed);
    }

    cue.setCueNumber ("4");   // a change of the cue while the user types
    dispatchMessages();
    EXPECT_EQ (field.getText(), "Band");

    field.giveAwayKeyboardFocus();
    dispatchMessages();
    cue.setComment ("From elsewhere");
    dispatchMessages();
    EXPECT_EQ (field.getText(), "From elsewhere");
}

//==============================================================================
// The view set and workspace pages: all targets listed and none chosen for a new cue; the chosen one's
// id and name stored; two targets of one name each keep their own id; a deleted target leaves the
// chooser empty with the id kept; and a choice resolved by the id shown, not the position now.
namespace
{
    struct RecallTargetCase
    {
        const char* name;
        std::function<Cue& (TargetListCuePagesTest&)> makeCue;
        std::function<std::unique_ptr<CueEditorContentBase> (Cue&, DataModule&)> makePage;
        std::function<void (TargetListCuePagesTest&, const juce::String&)> addTarget;
        std::function<juce::uint32 (TargetListCuePagesTest&, int)> idAt;
        std::function<void (TargetListCuePagesTest&, int)> removeAt;
        juce::String namePrefix;
    };
}

TEST_F (TargetListCuePagesTest, ViewSetAndWorkspaceChooseByTheShownId)
{
    auto& windows = main->getPluginWindowManager();
    auto& workspaces = main->getWorkspaceManager();

    const RecallTargetCase cases[] = {
        { "view set",
          [] (auto& t) -> Cue& { return t.template addCue<ViewSetCue> (*t.list); },
          [] (Cue& c, DataModule& dm) { return std::make_unique<ViewSetCueEditor> (&c, dm); },
          [&] (auto&, const juce::String& name) { windows.addNewViewSet (false)->setName (name); },
          [&] (auto&, int i) { return (juce::uint32) windows.getViewSet (i)->getId(); },
          [&] (auto&, int i) { windows.removeViewSet (*windows.getViewSet (i)); },
          "Recall View Set: " },
        { "workspace",
          [] (auto& t) -> Cue& { return t.template addCue<WorkspaceCue> (*t.list); },
          [] (Cue& c, DataModule& dm) { return std::make_unique<WorkspaceCueEditor> (&c, dm); },
          [&] (auto&, const juce::String& name) { workspaces.addNewWorkspace(); workspaces.renameWorkspace (workspaces.getNumWorkspaces() - 1, name); },
          [&] (auto&, int i) { return workspaces.getWorkspace (i)->getId(); },
          [&] (auto&, int i) { AlertAnswerer ok ({ "OK" }); workspaces.deleteWorkspace (i); EXPECT_TRUE (ok.awaitAnswers()); },
          "Recall Workspace " },
    };

    const auto countOf = [&] (const RecallTargetCase& c) { return juce::String (c.name) == "view set" ? windows.getNumViewSets() : workspaces.getNumWorkspaces(); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto base = countOf (c);

        for (auto name : { "Stage", "Same", "Same", "Spare" })
            c.addTarget (*this, name);

        dispatchMessages();
        ASSERT_EQ (countOf (c), base + 4);

        auto& cue = c.makeCue (*this);
        auto page = c.makePage (cue, *dataModule);
        auto& box = *cueeditortest::find<juce::ComboBox> (*page, "cmbWorkspace");
        auto& target = dynamic_cast<RecallByIdCue&> (cue);
        const auto plainName = cue.getDefaultName();

        EXPECT_EQ (box.getNumItems(), base + 4);
        EXPECT_EQ (box.getSelectedId(), 0);

        choose (box, base + 1);
        EXPECT_EQ (target.getTargetId(), c.idAt (*this, base));
        EXPECT_EQ (cue.getDefaultName(), c.namePrefix + "Stage");
        EXPECT_NE (cue.getDefaultName(), plainName);

        for (int i : { base + 1, base + 2 })
        {
            choose (box, i + 1);
            EXPECT_EQ (target.getTargetId(), c.idAt (*this, i));
            EXPECT_EQ (cue.getDefaultName(), c.namePrefix + "Same");
            EXPECT_EQ (box.getSelectedId(), i + 1);
        }

        // "Stage" goes elsewhere: the chooser still shows it, and the item of "Spare" stores "Spare".
        const auto spareId = c.idAt (*this, base + 3);
        c.removeAt (*this, base);
        dispatchMessages();
        choose (box, base + 4);
        EXPECT_EQ (target.getTargetId(), spareId);

        // The first "Same", still shown, goes elsewhere: choosing it makes the cue recall none, its
        // name kept, and the cue's change message fills the chooser with the lists as they are now.
        c.removeAt (*this, base);
        dispatchMessages();
        choose (box, base + 1);
        EXPECT_EQ (target.getTargetId(), 0u);
        EXPECT_EQ (cue.getDefaultName(), c.namePrefix + "Spare");
        ASSERT_EQ (box.getNumItems(), base + 2);
        EXPECT_EQ (box.getItemText (base + 1), "Spare");
        EXPECT_EQ (box.getSelectedId(), 0);

        // The chosen one deleted: nothing shown, the id kept.
        choose (box, base + 2);
        ASSERT_EQ (target.getTargetId(), spareId);
        c.removeAt (*this, base + 1);
        cue.setCueNumber ("9");   // any change of the cue refreshes the page
        dispatchMessages();
        EXPECT_EQ (box.getSelectedId(), 0);
        EXPECT_EQ (target.getTargetId(), spareId);
    }
}

// Without the main window there is nothing to choose from, and a page of another cue type neither
// lists nor writes.
TEST_F (TargetListCuePagesTest, RecallPagesWithoutMainWindowOrOwnCueTypeStayEmpty)
{
    auto& workspaceCue = addCue<WorkspaceCue> (*list);
    ViewSetCueEditor wrongType (&workspaceCue, *dataModule);
    EXPECT_EQ (cueeditortest::find<juce::ComboBox> (wrongType, "cmbWorkspace")->getNumItems(), 0);

    auto& cue = addCue<ViewSetCue> (*list);
    main.reset();
    ViewSetCueEditor page (&cue, *dataModule);
    auto& box = *cueeditortest::find<juce::ComboBox> (page, "cmbWorkspace");
    EXPECT_EQ (box.getNumItems(), 0);

    box.addItem ("Stray", 1);
    choose (box, 1);
    EXPECT_EQ (cue.getTargetId(), 0u);
    EXPECT_EQ (cue.getDefaultName(), "Recall View Set");
}
