/*
 * Drives the cue list window as an operator does, with clicks, drags and key presses sent to real
 * components, then checks both the screen and the cue data behind it. The fixture makes a window
 * manager over the project's data module, opens one window per list through it and finds parts by
 * component name. Much of the interface reacts through the message queue, so a test acts, runs
 * messages until a condition holds, and only then looks. Pointers to rows, inspectors and settings
 * boxes are good only while those parts exist, so tests fetch them again after a change. Some
 * tests place a bare CueListComponent beside the window to see whether two views of one list
 * agree.
 */
#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "controllers/GlobalOscController.h"
#include "cues/CreateCueOfType.h"
#include "cues/CueListManager.h"
#include "cues/MidiRouteCue.h"
#include "cues/MidiSendCue.h"
#include "engine/AudioCore.h"
#include "engine/LTCreader.h"
#include "engine/MidiHandler.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/CueEditorTestKit.h"
#include "ui/cues/PartsTable.h"
#include "ui/cues/CueListComponent.h"
#include "ui/options/GlobalOscControlOptions.h"
#include "ui/cues/CueListSettingsWindow.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListUiItem.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/cues/CuelistToolbar.h"
#include "ui/shell/WidgetWindow.h"

using namespace velmora::test;
using cueeditortest::find;

namespace
{
    /** Cue list windows as the program opens them, over a real data module under the test's X server. */
    struct CueListComponentTest  : public ProjectFixture
    {
        CueListManager& cues()   { return dataModule->getCueListManager(); }

        void SetUp() override
        {
            // The manager is built from references into the project, so dataModule has to exist
            // before this runs.
            windows = std::make_unique<CueListWindowManager> (*dataModule, cues());
        }

        void TearDown() override
        {
            // The windows go while the data module they were built over is still there.
            windows.reset();
        }

        // Shows the list's window and returns it once it can take input. The window is picked out
        // by the list's uid, so it works with several windows open and also when the list's window
        // was already showing.
        CueListWindow& open (CueList& list)
        {
            windows->showWindowForList (list);

            for (auto* w : windows->getWindows())
                if (w->getCueListUid() == list.getUid())
                {
                    // Clicks and keys travel through the window's native peer, so a window that is
                    // not yet on screen would make the first press of a test fail.
                    dispatchMessagesUntil ([w] { return w->isShowing() && w->getPeer() != nullptr; }, 10000);
                    return *w;
                }

            // The ASSERT macros return void and cannot be used in a function that returns a
            // reference, so the failure is recorded here and the function goes on to its return.
            ADD_FAILURE() << "no window";
            return *windows->getWindows().getFirst();
        }

        // Appends a new cue at the end of the parent, so repeated calls keep their order. The list
        // itself can be the parent as well as a group inside it.
        static Cue* addCue (CueGroup& parent, int type = 27)
        {
            auto* cue = createCueOfType (type);
            parent.insertCue (cue, parent.getNumChildren(), false);
            return cue;
        }

        // Finds a part that must be there: a missing one is reported by its name before it is
        // dereferenced. Where absence is a valid answer, as with an inspector that may be empty,
        // use find and test for null.
        template <typename Type = juce::Button>
        static Type& child (juce::Component& parent, const juce::String& name)
        {
            auto* found = find<Type> (parent, name);
            EXPECT_NE (found, nullptr) << name;
            return *found;
        }

        /** The toolbar's item of that cue type, or null. */
        static CueListToolItem* toolItem (CueListComponent& content, int type)
        {
            auto& toolbar = child<CuelistToolbar> (content, "toolBar");

            // The toolbar's item ids are the cue type numbers, so type 27 finds the item that
            // drags out the same cue that addCue makes by default.
            for (int i = 0; i < toolbar.getNumItems(); ++i)
                if (toolbar.getItemId (i) == type)
                    return dynamic_cast<CueListToolItem*> (toolbar.getItemComponent (i));

            return nullptr;
        }

        /** A click at the middle of a child, through its window's peer. */
        static void press (juce::Component& c)
        {
            widgettest::click (c, c.getLocalBounds().getCentre());
        }

        // Filled in SetUp and emptied in TearDown, so windows opened in one test do not reach the
        // next.
        std::unique_ptr<CueListWindowManager> windows;
    };

    // Looks through the desktop's top-level components from the last to the first for a call-out
    // box whose first child is the settings component. The box holds the result, so the pointer is
    // dead once the box is dismissed; null means no settings are open.
    CueListSettingsWindow* findOpenSettings()
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* settings = box->getNumChildComponents() > 0 ? dynamic_cast<CueListSettingsWindow*> (box->getChildComponent (0)) : nullptr)
                    return settings;

        return nullptr;
    }

    // Closes the call-out boxes on the desktop and waits until the settings are gone, because a
    // call-out box handles its dismissal later, through a message. References into the settings
    // must not be used after this call.
    void dismissSettings()
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box->dismiss();

        dispatchMessagesUntil ([] { return findOpenSettings() == nullptr; }, 5000);
    }
}

//==============================================================================
// The window of a list in edit mode and the settings it opens, part by part: names, texts, tooltips
// and where the layout puts them.
TEST_F (CueListComponentTest, TheWindowAndItsSettingsNameEachPart)
{
    using R = juce::Rectangle<int>;
    using T = juce::String;

    auto* list = cues().addCueList();
    auto& window = open (*list);
    auto& content = window.getContent();
    auto& statusBar = child<juce::Component> (content, "statusBar");
    // The sizes are read from the live components, so the positions expected below are written
    // relative to the right and bottom edges and do not depend on the window's size.
    const auto w = statusBar.getWidth(), h = statusBar.getHeight();
    const auto cw = content.getWidth(), ch = content.getHeight();

    // Three buttons hang from the right edge with gaps of 2 pixels. With w = 600 the settings
    // button starts at 568, the arm button at 492 and ends at 566, and the mode button at 406 and
    // ends at 490. The status bar starts 31 above the bottom and is 30 high, which leaves one
    // pixel under it.
    cueeditortest::expectParts (content, {
        { "toolBar",        {},                R (0, 0, cw, 30),        {} },
        { "cueEditorArea",  {},                {},                      {} },
        { "cueListUiComp",  {},                {},                      {} },
        { "statusBar",      {},                R (0, ch - 31, cw, 30),  {} },
        { "goButton",       T ("Go Next"),     R (2, 0, 166, h),        {} },
        { "settingsButton", {},                R (w - 32, 0, 32, h),    T ("Cue List Settings") },
        { "armButton",      T ("Armed"),       R (w - 108, 0, 74, h),   {} },
        { "showModeButton", T ("Edit Mode"),   R (w - 194, 0, 84, h),   {} },
        { "stopAllButton",  T ("Stop All"),    R (174, 0, 72, h),       T ("Stops all audio cues") },
    });

    press (child (content, "settingsButton"));
    // The box opens through the message loop. The wait is an ASSERT because the next line
    // dereferences what it found.
    ASSERT_TRUE (dispatchMessagesUntil ([] { return findOpenSettings() != nullptr; }, 5000));
    auto& settings = *findOpenSettings();

    // The rows of the one column, each across the whole width below the margins of the rows above.
    cueeditortest::expectParts (settings, {
        { "",                      T ("Cue List Settings:"),                          R (0, 0, 350, 28),   {} },
        { "triggerSetsNextToggle", T ("Triggers Sets Next Cue"),                      R (0, 96, 350, 25),  {} },
        { "",                      T ("Midi Settings:"),                              R (0, 136, 350, 28), {} },
        { "midiDeviceLabel",       T ("Midi Trigger & MSC Input Device:"),            R (0, 172, 350, 25),
          T ("The Midi Device used to midiTrigger cues in this cue list. The same device is used for Midi Show Control") },
        { "",                      T ("No Device Selected"),                          R (4, 197, 314, 25), {} },
        { "toggleMidiArm",         T ("List must be Armed to be triggered"),          R (0, 222, 350, 25), {} },
        { "mscSettingsLabel",      T ("Midi Show Control Settings: (For all lists)"), R (0, 257, 350, 25), {} },
        { "mscEnableButton",       T ("Enable Midi Show Control"),                    R (0, 282, 350, 25), {} },
        { "",                      T ("OSC Settings:"),                               R (0, 345, 350, 28), {} },
        { "",                      T ("Enable OSC Triggers"),                         R (0, 381, 350, 28), {} },
        { "",                      T ("Used by custom cue triggers"),                 R (0, 409, 350, 15), {} },
        { "",                      T ("OSC Control Settings"),                        R (0, 424, 350, 28), {} },
        { "",                      T ("Timecode Settings:"),                          R (0, 462, 350, 28), {} },
        { "",                      T ("Enable Timecode Triggers"),                    R (0, 498, 350, 28), {} },
        { "new label",             T ("List Name:"),                                  {},                  {} },
        { "lblListNumber",         T ("List Number:"),                                {},                  {} },
        { "nameEditor",            T ("Cue List 1"),                                  {},                  {} },
        { "numberEditor",          {},                                                {},                  T ("Cue list number is used by Midi Show Control") },
        { "MSCidLabel",            T ("Midi Show Control ID:"),                       {},                  {} },
        { "sliderMSCid",           {},                                                {},                  {} },
    });

    // The nested rows: two labels, two editors, and the show control id with its slider.
    struct Row { const char* name; int y, height; };

    // Paired parts share a row, so only the vertical place is checked here. The rows follow from
    // those above: the labels start at 36, 8 below the 28-pixel heading, the editors at 36 + 25 =
    // 61, and the show control id at 282 + 25 = 307, right under its enable button.
    for (const auto& row : { Row { "new label", 36, 25 }, Row { "lblListNumber", 36, 25 }, Row { "nameEditor", 61, 25 },
                             Row { "numberEditor", 61, 25 }, Row { "MSCidLabel", 307, 28 }, Row { "sliderMSCid", 307, 28 } })
    {
        auto& c = child<juce::Component> (settings, row.name);
        EXPECT_EQ (c.getY(), row.y) << row.name;
        EXPECT_EQ (c.getHeight(), row.height) << row.name;
    }

    // The box sits on the desktop and not inside the list's window, so it is closed explicitly;
    // otherwise a later search of the desktop could still meet it.
    dismissSettings();
}

// A list that has never been shown has no stored place, so this test pins the defaults: size,
// centring, smallest size and the split between tree and inspector.
TEST_F (CueListComponentTest, AFirstWindowIsCentredAndLaysTheEditorOut)
{
    auto* list = cues().addCueList();
    auto& window = open (*list);
    auto& content = window.getContent();

    EXPECT_EQ (content.getWidth(), 600);
    EXPECT_EQ (content.getHeight(), 750);
    EXPECT_EQ (window.getName(), "Cue List 1") << "titled after the list";

    // The user area leaves out task bars and docks, so the centre is compared with that of the
    // usable screen and not of the whole display.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (window.getBounds().getCentre().getDistanceFrom (screen.getCentre()), 2) << "centred";

    // This call goes through the window's constrainer, which a plain setBounds would bypass. A
    // request for 100 by 100 is raised to the minimum of 480 by 480.
    window.setBoundsConstrained (window.getBounds().withSize (100, 100));
    EXPECT_EQ (window.getWidth(), 480);
    EXPECT_EQ (window.getHeight(), 480);
    // The squeeze above changed the layout, so the content goes back to its first size before the
    // absolute positions below are checked.
    content.setSize (600, 750);

    EXPECT_EQ (child<juce::Component> (content, "toolBar").getBounds(), juce::Rectangle<int> (0, 0, 600, 30));
    auto& bar = child<juce::Component> (content, "statusBar");
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 719, 600, 30));

    // These are the right-anchored positions worked out for a status bar 600 pixels wide, for
    // example 600 - 108 = 492 for the arm button.
    const struct { const char* name; juce::Rectangle<int> bounds; const char* text; } buttons[] =
    {
        { "goButton",       { 2, 0, 166, 30 },  "Go Next" },
        { "stopAllButton",  { 174, 0, 72, 30 }, "Stop All" },
        { "showModeButton", { 406, 0, 84, 30 }, "Edit Mode" },
        { "armButton",      { 492, 0, 74, 30 }, "Armed" },
        { "settingsButton", { 568, 0, 32, 30 }, "" },
    };

    for (const auto& b : buttons)
    {
        auto& button = child (bar, b.name);
        EXPECT_EQ (button.getBounds(), b.bounds) << b.name;
        EXPECT_EQ (button.getButtonText(), b.text) << b.name;
    }

    EXPECT_EQ (child (bar, "stopAllButton").getTooltip(), "Stops all audio cues");
    EXPECT_EQ (child (bar, "settingsButton").getTooltip(), "Cue List Settings");
    // At x = 300 the bar is bare: Stop All ends at 174 + 72 = 246 and the mode button starts at
    // 406, so the pixel shows the background colour.
    EXPECT_EQ (widgettest::pixelAt (bar, { 300, 15 }), juce::Colour (0xff505050));

    // 690 pixels between toolbar and status bar: a 6-pixel bar, 70 % of the rest the tree, 30 % the inspector.
    auto& tree = content.getTree();
    auto& inspector = content.getEditorArea();
    EXPECT_EQ (tree.getY(), 30);
    // (690 - 6) * 0.7 = 478.8, hence the one pixel of tolerance for rounding.
    EXPECT_NEAR (tree.getHeight(), 479, 1);
    EXPECT_EQ (inspector.getY() - tree.getBottom(), 6);
    // The toolbar's 30 pixels plus the 690 shared by tree, bar and inspector end at 720.
    EXPECT_EQ (inspector.getBottom(), 720);
}

// The user's road: a cue type dragged from the toolbar, the row selected, the inspector shows the cue.
TEST_F (CueListComponentTest, ADraggedCueTypeIsSelectedAndInspected)
{
    auto* list = cues().addCueList();
    auto& content = open (*list).getContent();
    auto* item = toolItem (content, 27);
    ASSERT_NE (item, nullptr);
    auto& tree = content.getTree();
    // The first point is inside the toolbar item and the second inside the tree, each relative to
    // its own component.
    widgettest::drag (*item, { 15, 15 }, tree, { 200, 100 });
    // Both conditions matter: the drag has to be over before the mouse is used again, and the drop
    // has to have put its cue in the list.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! content.isDragAndDropActive() && list->getNumChildren() == 1; }, 10000));
    dispatchMessages();
    tree.updateRoot (false);

    // A tree without a root or without rows gives null here, so the ASSERT below fails cleanly
    // instead of the lookup crashing.
    auto* row = tree.getRootItem() != nullptr && tree.getRootItem()->getNumSubItems() > 0 ? tree.getRootItem()->getSubItem (0) : nullptr;
    ASSERT_NE (row, nullptr);
    // With true the row's position is relative to the tree view's own corner, scroll included,
    // which is what a click on the tree needs.
    widgettest::click (tree, row->getItemPosition (true).getCentre());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return content.getEditorArea().getEditor() != nullptr; }, 5000)) << "the inspector follows";

    auto& name = child<juce::TextEditor> (content.getEditorArea(), "editName");
    cueeditortest::retype (name, "Opening");
    cueeditortest::pressKey (name, juce::KeyPress::returnKey);
    EXPECT_EQ (list->getChild (0)->getCueName(), "Opening");
}

// A row chosen with the arrow keys is the one inspected: a name typed then renames it, and Delete
// removes the row both the tree and the inspector show.
TEST_F (CueListComponentTest, TheInspectorFollowsRowsChosenWithTheArrowKeys)
{
    auto* list = cues().addCueList();
    // Keeps the cues by pointer so that the end of the test can tell which ones are left, whatever
    // their names are by then.
    juce::Array<Cue*> groups;

    for (auto name : { "Alpha", "Beta", "Gamma" })
    {
        auto* group = new CueGroup();
        group->setCueName (name);
        list->insertCue (group, list->getNumChildren(), false);
        groups.add (group);
    }

    auto& window = open (*list);
    auto& content = window.getContent();
    auto& tree = content.getTree();
    dispatchMessages();
    tree.updateRoot (false);

    // Gives a readable placeholder when no name field exists, so the waits below can compare text
    // without a null check and a timeout says what was on show.
    auto inspectedName = [&content]
    {
        auto* name = find<juce::TextEditor> (content.getEditorArea(), "editName");
        return name != nullptr ? name->getText() : juce::String ("(no inspector)");
    };

    auto* first = tree.getRootItem()->getSubItem (0);
    widgettest::click (tree, first->getItemPosition (true).getCentre());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return inspectedName() == "Alpha"; }, 5000)) << inspectedName();
    // The keys go to the tree, as after the click when the window is in front.
    tree.grabKeyboardFocus();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return tree.hasKeyboardFocus (true); }, 5000));

    // The peer hands a key to the component that has the focus, which is why the tree's focus is
    // awaited first.
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return inspectedName() == "Beta"; }, 5000)) << inspectedName();
    EXPECT_EQ (tree.getSelectedCues(), juce::Array<Cue*> (groups[1]));

    // The name field is looked up again because the inspector now shows another cue. No Return is
    // pressed: the new name has to reach the cue while it is being typed.
    cueeditortest::retype (*find<juce::TextEditor> (content.getEditorArea(), "editName"), "Bravo");
    EXPECT_EQ (groups[0]->getCueName(), "Alpha") << "the group once shown is left alone";
    EXPECT_EQ (groups[1]->getCueName(), "Bravo");

    // With the focus in the name field, Delete would edit text and leave the row alone.
    tree.grabKeyboardFocus();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return tree.hasKeyboardFocus (true); }, 5000));
    // Deleting asks for confirmation, so the answerer has to be in place before the key is sent.
    AlertAnswerer yes ({ "Yes" });
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (yes.awaitAnswers());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return list->getNumChildren() == 2; }, 5000));
    // The outer two are left in their order. groups[1] points at the deleted cue and must not be
    // dereferenced from here on.
    EXPECT_EQ (list->getChild (0), groups[0]);
    EXPECT_EQ (list->getChild (1), groups[2]);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return content.getEditorArea().getEditor() == nullptr; }, 5000)) << "nothing left to inspect";
}

// A learn started on a MIDI route cue's key zone is still waiting for a note when the operator deletes
// the cue with the Delete key: the inspector goes with the cue and must not reach the cue's settings
// then, and nothing learns on.
TEST_F (CueListComponentTest, ACueDeletedWhileItsKeyZoneLearnsTakesTheLearnWithIt)
{
    auto* list = cues().addCueList();
    addCue (*list, MidiRouteCue::midiRouteCueTypeId);
    auto& window = open (*list);
    auto& content = window.getContent();
    auto& tree = content.getTree();
    dispatchMessages();
    tree.updateRoot (false);

    widgettest::click (tree, tree.getRootItem()->getSubItem (0)->getItemPosition (true).getCentre());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return content.getEditorArea().getEditor() != nullptr; }, 5000));
    auto& inspector = *content.getEditorArea().getEditor();
    // The tab is pressed by index, so its title is checked first; a reordered inspector then fails
    // here and not in a confusing way further down.
    ASSERT_EQ (inspector.getTabbedButtonBar().getTabNames()[1], "Key Zones & Filter");
    press (*inspector.getTabbedButtonBar().getTabButton (1));
    press (child (content.getEditorArea(), "keyZoneButton"));
    press (child (content.getEditorArea(), "keyZoneStartButton"));
    // The learn sender is reached through the audio core's MIDI handler and not through the
    // inspector, so it can still be asked after the inspector is gone.
    auto& learnSender = dataModule->getAudioCore().getMidiHandler().getLearnSender();
    // Without this check the last expectation would also pass if the learn had never started.
    ASSERT_TRUE (learnSender.isListening());

    tree.grabKeyboardFocus();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return tree.hasKeyboardFocus (true); }, 5000));
    AlertAnswerer yes ({ "Yes" });
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (yes.awaitAnswers());
    // Cue and inspector have to go together. The inspector reference taken above is dead after
    // this point.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return list->getNumChildren() == 0 && content.getEditorArea().getEditor() == nullptr; }, 5000));
    EXPECT_FALSE (learnSender.isListening());
}

// The same list shown twice (the live list and its own window): a cue inside a group deleted in one
// view must not stay in the other view's inspector, whose pages would go on pointing into it.
TEST_F (CueListComponentTest, ACueDeletedInAnotherViewOfItsListLeavesTheInspector)
{
    auto* list = cues().addCueList();
    auto* group = new CueGroup();
    list->insertCue (group, 0, false);
    addCue (*group, MidiSendCue::midiSendCueTypeId);
    addCue (*group, MidiSendCue::midiSendCueTypeId);
    auto& content = open (*list).getContent();
    // A second view made directly, without the window manager. It is a local, so it is destroyed
    // when the test body ends, before TearDown.
    CueListComponent other (cues(), *dataModule);
    other.setCueList (list);
    dispatchMessages();

    auto& otherTree = other.getTree();
    otherTree.updateRoot (false);
    // Selects the group's first member and clears any other selection. The window's tree selects
    // the same cue below, so both views point at the cue about to be deleted.
    otherTree.getRootItem()->getSubItem (0)->getSubItem (0)->setSelected (true, true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return other.getEditorArea().getEditor() != nullptr; }, 5000));

    auto& tree = content.getTree();
    tree.updateRoot (false);
    tree.getRootItem()->getSubItem (0)->getSubItem (0)->setSelected (true, true);
    dispatchMessages();
    AlertAnswerer yes ({ "Yes" });
    // The deletion starts in the window's tree, so the other view can learn of it only from the
    // list's own notifications.
    tree.deleteSelectedCues();
    ASSERT_TRUE (yes.awaitAnswers());
    // One of the two members is left, so the group still has a row to select in the second half.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return group->getNumChildren() == 1; }, 5000));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return other.getEditorArea().getEditor() == nullptr; }, 5000))
        << "the other view still inspects the deleted cue";

    // A row of a member that is still there stays inspected.
    otherTree.getRootItem()->getSubItem (0)->getSubItem (0)->setSelected (true, true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return other.getEditorArea().getEditor() != nullptr; }, 5000));
    // The counterpart of the deletion: a change in the group that leaves the inspected cue alone.
    // A view that cleared its inspector on every change would pass the first half and fail here.
    addCue (*group, MidiSendCue::midiSendCueTypeId);
    group->sendSynchronousChangeMessage();
    dispatchMessages();
    EXPECT_NE (other.getEditorArea().getEditor(), nullptr);
}

// The same cue type dragged twice, as an operator builds a list of like cues: each drop makes a cue.
TEST_F (CueListComponentTest, OneCueTypeDraggedTwiceMakesTwoCues)
{
    auto* list = cues().addCueList();
    auto& content = open (*list).getContent();
    auto* item = toolItem (content, 20);
    ASSERT_NE (item, nullptr);

    // The counter doubles as the expected number of cues, one after the first drop and two after
    // the second.
    for (int drop = 1; drop <= 2; ++drop)
    {
        // The drop point at y = 400 is inside the tree, which is about 479 pixels high in a window
        // of default size.
        widgettest::drag (*item, { 15, 15 }, content.getTree(), { 200, 400 });
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! content.isDragAndDropActive() && list->getNumChildren() == drop; }, 10000))
            << "drop " << drop << " made " << list->getNumChildren() << " cues";
    }
}

// Covers the three states of Go Next: an empty list, cues with none marked as next, and a cue
// marked as next.
TEST_F (CueListComponentTest, GoNextFiresTheFirstCueWhenNoneIsNext)
{
    auto* list = cues().addCueList();
    auto& window = open (*list);
    auto& go = child (window.getContent(), "goButton");

    // The button depends on there being a list, not on the list having cues, so it can be pressed
    // on an empty one and has to do nothing.
    EXPECT_TRUE (go.isEnabled());
    press (go);
    EXPECT_EQ (list->getCurrentCue(), nullptr) << "nothing on an empty list";
    EXPECT_EQ (list->getNextCue(), nullptr);

    auto* first = addCue (*list);
    auto* second = addCue (*list);
    // Clears the mark explicitly, so the press below starts from no next cue whatever inserting
    // the two cues has set.
    list->setNextCue (nullptr);
    dispatchMessages();

    press (go);
    EXPECT_EQ (list->getCurrentCue(), first);
    // Firing also moves the mark on: the first cue is current and the second is next, which the
    // following press then fires.
    EXPECT_EQ (list->getNextCue(), second);

    press (go);
    EXPECT_EQ (list->getCurrentCue(), second) << "the next cue fires";
}

// A component can exist before it has a list and after its list is deleted; in both states its
// controls have to be off.
TEST_F (CueListComponentTest, GoNextAndSettingsWaitForAList)
{
    CueListComponent component (cues(), *dataModule);
    EXPECT_FALSE (child (component, "goButton").isEnabled());
    EXPECT_FALSE (child (component, "settingsButton").isEnabled());
    EXPECT_FALSE (component.getTree().isEnabled());

    auto* list = cues().addCueList();
    component.setCueList (list);
    EXPECT_TRUE (child (component, "goButton").isEnabled());
    EXPECT_TRUE (child (component, "settingsButton").isEnabled());

    // The component still shows this list when it is removed and has to let go of it by itself.
    // The list pointer is not used after this.
    cues().removeCueList (list);
    dispatchMessages();
    EXPECT_FALSE (child (component, "goButton").isEnabled()) << "a deleted list is no list";
}

// At most one list is armed at a time, so arming one in its window has to switch off the button in
// the other's.
TEST_F (CueListComponentTest, ArmingMovesBetweenWindows)
{
    auto* first = cues().addCueList();
    auto* second = cues().addCueList();
    auto& firstBar = child<juce::Component> (open (*first).getContent(), "statusBar");
    auto& secondBar = child<juce::Component> (open (*second).getContent(), "statusBar");
    ASSERT_EQ (windows->getWindows().size(), 2) << "two lists, two windows";
    // Nothing in the test has armed a list yet: the first one added is armed from the start, and
    // adding a second leaves that as it is.
    ASSERT_EQ (cues().getArmedList(), first);
    dispatchMessages();
    EXPECT_TRUE (child (firstBar, "armButton").getToggleState());

    press (child (secondBar, "armButton"));
    EXPECT_EQ (cues().getArmedList(), second);
    // The manager's state changes with the press itself, but the other window hears of it through
    // a message, so its button is awaited.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! child (firstBar, "armButton").getToggleState(); }, 5000)) << "the other list's button goes off";
    EXPECT_TRUE (child (secondBar, "armButton").getToggleState());

    press (child (secondBar, "armButton"));
    EXPECT_EQ (cues().getArmedList(), nullptr) << "pressed on the armed list it disarms";
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! child (secondBar, "armButton").getToggleState(); }, 5000));
}

// Three views take part: the window and a second component on the same list, which must switch
// together, and a component on another list, which must not.
TEST_F (CueListComponentTest, ShowModeReachesEveryComponentOfTheListAndKeepsTheSplit)
{
    auto* list = cues().addCueList();
    auto* other = cues().addCueList();
    auto& content = open (*list).getContent();
    CueListComponent sameList (cues(), *dataModule), otherList (cues(), *dataModule);
    sameList.setCueList (list);
    otherList.setCueList (other);

    auto& tree = content.getTree();
    // A copy taken before the switch, so it still holds the old split when edit mode returns.
    const auto editSplit = tree.getBounds();
    auto& mode = child (content, "showModeButton");
    press (mode);
    // Waits on the view nobody clicked, since it changes only once the news has travelled through
    // the list.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return sameList.getTree().isShowMode(); }, 5000));
    dispatchMessages();

    EXPECT_TRUE (list->isShowMode());
    EXPECT_EQ (mode.getButtonText(), "Show Mode");
    EXPECT_TRUE (mode.getToggleState());
    EXPECT_FALSE (child<juce::Component> (content, "toolBar").isVisible());
    EXPECT_FALSE (content.getEditorArea().isVisible());
    // With toolbar and inspector hidden the tree takes everything above the status bar, for
    // example 600 by 720 in content of 600 by 750.
    EXPECT_EQ (tree.getBounds(), juce::Rectangle<int> (0, 0, content.getWidth(), content.getHeight() - 30));
    EXPECT_FALSE (sameList.getEditorArea().isVisible());
    EXPECT_TRUE (otherList.getEditorArea().isVisible()) << "another list is untouched";
    EXPECT_EQ (child (otherList, "showModeButton").getButtonText(), "Edit Mode");

    press (mode);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! sameList.getTree().isShowMode(); }, 5000));
    dispatchMessages();
    EXPECT_EQ (tree.getBounds(), editSplit) << "edit mode comes back with the same split";
    EXPECT_TRUE (content.getEditorArea().isVisible());
    EXPECT_EQ (mode.getButtonText(), "Edit Mode");
}

// Setting the name alone is not enough: the change message tells the window, and it arrives later,
// hence the waits.
TEST_F (CueListComponentTest, TheTitleFollowsTheListsName)
{
    auto* list = cues().addCueList();
    auto& window = open (*list);
    list->setCueName ("Act One");
    list->sendChangeMessage();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return window.getName() == "Act One"; }, 5000));

    // An empty name makes the title fall back to the list's default name.
    list->setCueName ({});
    list->sendChangeMessage();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return window.getName() == list->getDefaultName(); }, 5000));
}

// Closing keeps place, open rows and scroll in the list; reopening brings them back; showing an open
// window leaves it where it is.
TEST_F (CueListComponentTest, AReopenedWindowComesBackAsItWasClosed)
{
    auto* list = cues().addCueList();
    juce::Array<Cue*> groups;

    // Four groups of 15 give 64 rows, enough for the tree to scroll even after two groups are
    // closed.
    for (int g = 0; g < 4; ++g)
    {
        // The cast is unchecked and relies on type 16 being created as a CueGroup.
        auto* group = static_cast<CueGroup*> (addCue (*list, 16));
        groups.add (group);

        for (int i = 0; i < 15; ++i)
            addCue (*group);
    }

    // Pointers and not references, because both are set again to the reopened window and its tree.
    auto* window = &open (*list);
    dispatchMessages();
    auto* tree = &window->getContent().getTree();
    tree->updateRoot (false);
    ASSERT_EQ (tree->getRootItem()->getNumSubItems(), 4);

    // Moves the window off centre, so a reopened window that was merely centred again would not
    // match.
    window->setTopLeftPosition (window->getX() - 40, window->getY() - 30);
    const auto moved = window->getBounds();
    windows->showWindowForList (*list);
    EXPECT_EQ (window->getBounds(), moved) << "an open window is not moved";

    // Two of the four groups are closed and the others stay open, so a tree that came back all
    // open or all closed would fail.
    tree->getRootItem()->getSubItem (1)->setOpen (false);
    tree->getRootItem()->getSubItem (3)->setOpen (false);
    tree->getViewport()->setViewPosition (0, 120);
    // A viewport limits the position to what its content allows, so the real value is read back.
    // It has to be above zero, or an unscrolled tree would match at the end.
    const auto scroll = tree->getViewport()->getViewPositionY();
    ASSERT_GT (scroll, 0);

    // The window is gone when this returns, with no messages run in between. window and tree are
    // dead until they are set again below.
    window->closeButtonPressed();
    ASSERT_TRUE (windows->getWindows().isEmpty());
    // Closing has written the state into the list itself, so it outlives the window. The open rows
    // are kept as XML text inside the tree of values.
    const auto& state = list->getWindowState();
    EXPECT_TRUE (state.hasType ("CueListWindowState"));
    EXPECT_TRUE (state["WindowState"].toString().isNotEmpty());
    EXPECT_TRUE (state["CueListOpennessState"].toString().contains ("<?xml"));

    window = &open (*list);
    tree = &window->getContent().getTree();
    dispatchMessages();
    EXPECT_EQ (window->getBounds(), moved);
    EXPECT_TRUE (tree->getRootItem()->getSubItem (0)->isOpen());
    EXPECT_FALSE (tree->getRootItem()->getSubItem (1)->isOpen());
    EXPECT_FALSE (tree->getRootItem()->getSubItem (3)->isOpen());
    EXPECT_EQ (tree->getViewport()->getViewPositionY(), scroll);
}

// A window closed by its user writes its state to the list, but one closed because the list is
// deleted must not. The other list's window has to stay.
TEST_F (CueListComponentTest, ADeletedListsWindowClosesUnsaved)
{
    auto* list = cues().addCueList();
    auto* kept = cues().addCueList();
    open (*list);
    open (*kept);

    // Looks at the list from inside the removal notice, while it can still be found by its id;
    // after removeCueList returns there is nothing left to ask.
    struct Witness  : public CueListListener
    {
        void cueListChanged (int type, int value) override
        {
            if (type == CueListListener::cueListRemoved)
                if (auto* l = manager->getCueListById ((juce::uint32) value))
                    saved = l->getWindowState().isValid();
        }

        CueListManager* manager = nullptr;
        // Starts as true, so a notice that never came, or a list that could no longer be found,
        // fails the test too.
        bool saved = true;
    } witness;

    witness.manager = &cues();
    cues().addCueListListener (&witness);
    cues().removeCueList (list);
    // The witness is a local, so it has to be taken off the manager before it goes out of scope.
    cues().removeCueListListener (&witness);

    EXPECT_FALSE (witness.saved);
    ASSERT_EQ (windows->getWindows().size(), 1);
    EXPECT_EQ (windows->getWindows().getFirst()->getCueListUid(), kept->getUid());
}

//==============================================================================
TEST_F (CueListComponentTest, TheSettingsEditTheListAndTheSharedSettings)
{
    auto* list = cues().addCueList();
    auto& window = open (*list);
    press (child (window.getContent(), "settingsButton"));
    ASSERT_TRUE (dispatchMessagesUntil ([] { return findOpenSettings() != nullptr; }, 5000));
    auto& settings = *findOpenSettings();

    EXPECT_EQ (settings.getWidth(), 350);
    EXPECT_EQ (settings.getHeight(), 600);

    // Collects the texts of labels and buttons in child order and skips editors, sliders and combo
    // boxes. The later lookups by child number depend on this order, so a row added or moved in
    // the settings means checking those numbers too.
    juce::StringArray texts;

    for (auto* c : settings.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (c))
            texts.add (label->getText());
        else if (auto* button = dynamic_cast<juce::Button*> (c))
            texts.add (button->getButtonText());
    }

    EXPECT_EQ (texts.joinIntoString ("|"),
               "Cue List Settings:|List Name:|List Number:|Triggers Sets Next Cue|Midi Settings:|Midi Trigger & MSC Input Device:|"
               "List must be Armed to be triggered|Midi Show Control Settings: (For all lists)|Enable Midi Show Control|"
               "Midi Show Control ID:|OSC Settings:|Enable OSC Triggers|Used by custom cue triggers|OSC Control Settings|"
               "Timecode Settings:|Enable Timecode Triggers");

    // The rows end at 498 + 28 = 526, and 600 - 526 leaves 74 pixels for the last child.
    auto& patch = *settings.getChildren().getLast();
    EXPECT_EQ (patch.getHeight(), 74) << "the timecode input gets what the rows leave";

    auto& name = child<juce::TextEditor> (settings, "nameEditor");
    EXPECT_EQ (name.getText(), "Cue List 1");
    cueeditortest::retype (name, "Act Two");
    EXPECT_EQ (list->getCueName(), "Act Two");
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return window.getName() == "Act Two"; }, 5000)) << "the window follows as the name is typed";

    auto& slider = child<juce::Slider> (settings, "sliderMSCid");
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 127.0);
    // The slider stops at its maximum, so 200 arrives as 127. Its listeners are told through a
    // message, so messages are run before the shared id is read.
    slider.setValue (200.0);
    dispatchMessages();
    EXPECT_EQ (cues().mscDeviceId.load(), 127);

    // The combo box is fetched by child number, and the cast confirms that the number still points
    // at a control of the right kind.
    auto* choice = dynamic_cast<juce::ComboBox*> (settings.getChildren()[10]);
    ASSERT_NE (choice, nullptr);
    auto& device = *choice;
    ASSERT_GT (device.getNumItems(), 0);
    EXPECT_EQ (device.getItemText (0), "No Device Selected");
    device.setSelectedId (-1);
    EXPECT_EQ (list->getMidiTriggerDevice(), CueList::noMidiDevice);

    auto& osc = dataModule->getGlobalOscController();
    // Switched off first, so that finding it on after the press proves the toggle did it.
    osc.setEnabled (false);
    auto* oscToggle = dynamic_cast<juce::ToggleButton*> (settings.getChildren()[18]);
    ASSERT_NE (oscToggle, nullptr);
    press (*oscToggle);
    EXPECT_TRUE (list->isOscActive());
    EXPECT_TRUE (osc.enabled) << "the remote is switched on with the triggers";
    // The two settings are not symmetrical: turning the triggers on for one list enables the
    // shared remote, but turning them off leaves it running, and the test then switches it off
    // itself.
    press (*oscToggle);
    EXPECT_FALSE (list->isOscActive());
    EXPECT_TRUE (osc.enabled) << "and left on without them";
    osc.setEnabled (false);

    // The remote's own settings come up beside the window, without an OK button of their own.
    auto* oscControl = dynamic_cast<juce::TextButton*> (settings.getChildren()[20]);
    ASSERT_NE (oscControl, nullptr);
    EXPECT_EQ (oscControl->getButtonText(), "OSC Control Settings");
    press (*oscControl);
    // Same search as findOpenSettings but for the remote's options, which open in a call-out box
    // of their own while the list settings stay open.
    const auto findOscOptions = [] () -> GlobalOscControlOptions*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* options = dynamic_cast<GlobalOscControlOptions*> (box->getChildComponent (0)))
                    return options;

        return nullptr;
    };
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return findOscOptions() != nullptr; }, 5000));
    EXPECT_EQ (findOscOptions()->getWidth(), 300);
    EXPECT_EQ (findOscOptions()->getHeight(), 400);
    // Only the options' own box is dismissed, which is its direct parent; the settings are still
    // needed below.
    dynamic_cast<juce::CallOutBox*> (findOscOptions()->getParentComponent())->dismiss();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return findOscOptions() == nullptr; }, 5000));

    auto& ltc = dataModule->getAudioCore().getLtcReader();
    // The reader's state at the start is not assumed: the press has to flip it, whichever way it
    // was, and the end of the test puts it back.
    const auto timecodeWas = ltc.isEnabled();
    auto* timecodeToggle = dynamic_cast<juce::ToggleButton*> (settings.getChildren()[23]);
    ASSERT_NE (timecodeToggle, nullptr);
    press (*timecodeToggle);
    EXPECT_NE (ltc.isEnabled(), timecodeWas);
    // The first settings have to be gone before the second open, or the search below could return
    // the old ones.
    dismissSettings();

    // Timecode belongs to every list: another list's settings show the new state.
    auto* other = cues().addCueList();
    press (child (open (*other).getContent(), "settingsButton"));
    ASSERT_TRUE (dispatchMessagesUntil ([] { return findOpenSettings() != nullptr; }, 5000));
    // The toggle has the same child number in each list's settings. It is compared with the reader
    // itself, because the timecode switch is shared and not stored per list.
    EXPECT_EQ (dynamic_cast<juce::ToggleButton*> (findOpenSettings()->getChildren()[23])->getToggleState(), ltc.isEnabled());
    dismissSettings();
    ltc.setEnabled (timecodeWas);
}
