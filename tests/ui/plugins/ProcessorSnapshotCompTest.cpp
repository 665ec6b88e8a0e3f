/*
 * Exercises the panel that lists the snapshots of the selected plug-in or chain, from its buttons
 * and menus down to the snapshot list behind it. The fixture owns one panel, and a test selects a
 * processor, clicks or calls the panel's handlers, and reads back the row texts and the "Active:"
 * label. Clicks, prompts, menus and file dialogs work through the message loop, so an answerer is
 * set up before the action that opens a box, and the test then dispatches messages until a
 * condition holds. Later tests cover sorting, stored contents, incompatible snapshots and dropping
 * a row on another plug-in's header.
 */
#include "SnapshotPanelFixture.h"

#include "app/AlertAnswerer.h"
#include "app/FileChooserAnswerer.h"
#include "app/SettingsKeys.h"
#include "processors/ChainSnapshot.h"
#include "processors/ChangeCounter.h"
#include "processors/PluginSnapshot.h"
#include "processors/SnapshotListBase.h"
#include "ui/plugins/PluginHeaderComponent.h"
#include "ui/plugins/ProcessorSnapshotComp.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/NamedParts.h"
#include "ui/shell/WidgetWindow.h"

using snapshotpaneltest::SnapshotPanelFixture;
using velmora::test::AlertAnswerer;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;

namespace
{
    // Adds to the shared fixture a panel, helpers that let pending updates arrive before reading
    // it, and helpers that work its buttons through the prompts they open.
    struct ProcessorSnapshotCompTest  : public SnapshotPanelFixture
    {
        ProcessorSnapshotCompTest()
        {
            // The list box makes components only for rows in view, so the panel needs a real size
            // before rowItem() can find any.
            panel.setSize (233, 184);
        }

        // Rows without a component, such as those scrolled out of view, are left out, so the
        // result can be shorter than the number of rows.
        juce::StringArray rowTexts()
        {
            velmora::test::deliverPendingMessages();
            juce::StringArray texts;

            for (int row = 0; row < panel.getNumRows(); ++row)
                if (auto* item = rowItem (row))
                    texts.add (item->getRowText());

            return texts;
        }

        // Null when the row has no component. The list box may reuse or delete its row components
        // when it refreshes, so fetch the item again after a change.
        ProcessorSnapshotComp::SnapshotListItem* rowItem (int row)
        {
            return dynamic_cast<ProcessorSnapshotComp::SnapshotListItem*> (panel.getListBox().getComponentForRowNumber (row));
        }

        juce::String label()        { velmora::test::deliverPendingMessages(); return panel.getActiveLabel().getText(); }

        // The name must belong to an existing button, since the result is dereferenced.
        juce::Button& button (const juce::String& name)
        {
            auto* found = dynamic_cast<juce::Button*> (findChild (panel, name));
            jassert (found != nullptr);
            return *found;
        }

        // Searches depth first and returns the first match. The descent is needed because the
        // buttons are not direct children of the panel but sit inside its button bar.
        static juce::Component* findChild (juce::Component& parent, const juce::String& name)
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getName() == name)
                    return child;

                if (auto* found = findChild (*child, name))
                    return found;
            }

            return nullptr;
        }

        /** Clicks the button and lets the boxes it opens be answered until the condition holds. */
        bool click (const juce::String& name, const std::function<bool()>& until)
        {
            // triggerClick only posts the click, so nothing has happened until messages are
            // dispatched. The result is false when the condition still does not hold after ten
            // seconds.
            button (name).triggerClick();
            return dispatchMessagesUntil (until, 10000);
        }

        /** Creates a snapshot through the create button, typing the name into the prompt. */
        void createNamed (const juce::String& name)
        {
            // The answerer must exist before the click. Its hook fills in the name while the
            // prompt is open, before OK is pressed, and the extra row shows that the snapshot was
            // made.
            AlertAnswerer answerer ({ "OK" });
            answerer.beforeAnswer = [name] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText (name); };
            const auto before = panel.getNumRows();
            ASSERT_TRUE (click ("createbutton", [&] { return panel.getNumRows() == before + 1; })) << name.toStdString();
        }

        void selectRow (int row)
        {
            panel.getListBox().selectRow (row);
            dispatchMessages();
        }

        ProcessorSnapshotComp panel { windows(), *dataModule };
    };
}

TEST_F (ProcessorSnapshotCompTest, ButtonsCarryTheirIdsAndThePanelIsEmptyAndDisabledWithoutASnapshotList)
{
    struct Case { const char* name; const char* componentId; };
    const Case buttons[] =
    {
        { "createbutton", "plugin-snapshot-panel-create-button" },
        { "updateButton", "plugin-snapshot-panel-update-button" },
        { "recallButton", "plugin-snapshot-panel-recall-button" },
        { "renameButton", "" },     // found by its name instead
        { "deleteButton", "plugin-snapshot-panel-delete-button" },
    };

    // The test id repeats the component id where there is one and falls back to the button's name:
    // the rename button has no id and so carries "renameButton".
    for (const auto& c : buttons)
    {
        EXPECT_EQ (button (c.name).getComponentID(), juce::String (c.componentId)) << c.name;
        EXPECT_EQ (button (c.name).getProperties()["test-id"].toString(), *c.componentId != 0 ? juce::String (c.componentId) : juce::String (c.name)) << c.name;
    }

    EXPECT_EQ (panel.getWidth(), 233);
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_EQ (label(), "Active: No Snapshot");

    auto plugin = addPlaceholder ("Alpha");
    juce::String name ("Warm");
    plugin->getSnapshotList().addNewSnapshot (name);

    // The snapshot was added before the panel showed the plug-in, yet it is already the active
    // one: adding makes it active without any help from the panel.
    select (plugin.get());
    EXPECT_TRUE (panel.isEnabled());
    EXPECT_EQ (rowTexts(), juce::StringArray ("Warm"));
    EXPECT_EQ (label(), "Active: Warm");

    // A chain shows its own snapshots.
    auto chain = addChain ("Bus");
    juce::String chainName ("Verse");
    chain->getSnapshotList().addNewSnapshot (chainName);
    select (chain.get());
    EXPECT_TRUE (panel.isEnabled());
    EXPECT_EQ (rowTexts(), juce::StringArray ("Verse"));

    // Clicks do nothing while nothing is shown: no prompt comes up.
    select (nullptr);
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_TRUE (rowTexts().isEmpty());
    EXPECT_EQ (label(), "Active: No Snapshot");
    button ("createbutton").triggerClick();
    // The click is only posted, so looking for a modal box before delivering messages would find
    // none in any case.
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

// Every part by its name, with its text, place and tooltip; the buttons share the bar's row.
TEST_F (ProcessorSnapshotCompTest, NamesEachPart)
{
    using R = juce::Rectangle<int>;
    using T = juce::String;
    // The parts stack up to the full height: the list ends at 3 + 349 = 352, the label at 367, and
    // the bar runs from 369 to 398, which leaves a margin of 2.
    panel.setSize (300, 400);

    widgettest::expectNamedParts (panel, {
        { "listBox",      {},                          R (3, 3, 294, 349) },
        { "labelActive",  T ("Active: No Snapshot"),   R (0, 352, 294, 15), T ("The snapshot that was last recalled or updated") },
        { "buttonBar",    {},                          R (2, 369, 296, 29) },
        { "createbutton", {}, {}, T ("Create a new plugin snapshot") },
        { "updateButton", {}, {}, T ("Update the selected snapshot with the current plugin settings") },
        { "recallButton", {}, {}, T ("Recall the selected snapshot") },
        { "renameButton", {}, {}, T ("Rename the selected snapshot") },
        { "deleteButton", {}, {}, T ("Delete selected snapshots") },
    });

    // The bar holds the five buttons in this order, left to right.
    auto* bar = findChild (panel, "buttonBar");
    ASSERT_NE (bar, nullptr);
    juce::StringArray order;

    for (auto* c : bar->getChildren())
        order.add (c->getName());

    EXPECT_EQ (order, juce::StringArray ({ "createbutton", "updateButton", "recallButton", "renameButton", "deleteButton" }));
}

TEST_F (ProcessorSnapshotCompTest, RemovingTheShownChainLeavesThePanelDisabledAndEmpty)
{
    auto chain = addChain ("Bus");
    juce::String name ("Verse");
    chain->getSnapshotList().addNewSnapshot (name);
    select (chain.get());
    ASSERT_EQ (rowTexts(), juce::StringArray ("Verse"));

    // The chain is removed while still selected, so the panel has to let go of its list without
    // being told of a new selection.
    processors().getChainManager().removeChain (chain);
    velmora::test::deliverPendingMessages();
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_TRUE (rowTexts().isEmpty());
    EXPECT_EQ (label(), "Active: No Snapshot");
}

TEST_F (ProcessorSnapshotCompTest, CreatingProposesTheNextNumberMarksTheSnapshotActiveAndSortsByName)
{
    auto plugin = addPlaceholder ("Alpha");
    select (plugin.get());

    juce::String proposal;
    {
        AlertAnswerer answerer ({ "OK" });
        // The hook only reads the prompt, so OK accepts the proposed name as it stands.
        answerer.beforeAnswer = [&] (juce::AlertWindow& box) { proposal = box.getTextEditorContents ("NameBox"); };
        ASSERT_TRUE (click ("createbutton", [&] { return panel.getNumRows() == 1; }));
        EXPECT_EQ (answerer.titles, juce::StringArray ("New Snapshot"));
    }

    EXPECT_EQ (proposal, "Snapshot 1");
    EXPECT_EQ (label(), "Active: Snapshot 1");
    ASSERT_NE (rowItem (0), nullptr);
    EXPECT_TRUE (rowItem (0)->isActive);
    EXPECT_EQ (rowItem (0)->processorId, plugin->getUid());

    // The active row is drawn in blue.
    const auto picture = rowItem (0)->createComponentSnapshot (rowItem (0)->getLocalBounds());
    // Looks for one pixel with blue above 160 and red below 96. The limit on red keeps white or
    // light grey, which are also high in blue, from counting.
    bool blue = false;

    for (int x = 0; x < picture.getWidth() && ! blue; ++x)
        for (int y = 0; y < picture.getHeight() && ! blue; ++y)
            blue = picture.getPixelAt (x, y).getBlue() > 0xa0 && picture.getPixelAt (x, y).getRed() < 0x60;

    EXPECT_TRUE (blue);

    // Cancel creates nothing.
    {
        AlertAnswerer answerer ({ "Cancel" });
        button ("createbutton").triggerClick();
        // Nothing is meant to change after Cancel, so there is no new row to wait for. The test
        // waits for the answered box instead and then lets any consequences arrive.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return answerer.titles.size() == 1; }, 10000));
        dispatchMessages();
        EXPECT_EQ (panel.getNumRows(), 1);
    }

    // Reading an empty tree clears the list, so the names below are not mixed with "Snapshot 1".
    plugin->getSnapshotList().readFromValueTree (juce::ValueTree ("PluginSnapshotList"), false);

    for (auto name : { "b", "A", "c" })
        createNamed (name);

    EXPECT_EQ (rowTexts(), juce::StringArray ("A", "b", "c"));
    // The active snapshot is the one created last, whatever place the sorting gives it.
    EXPECT_EQ (label(), "Active: c");

    // OK with the field emptied makes a snapshot without a name, first in the list and active.
    createNamed ({});
    EXPECT_EQ (rowTexts(), juce::StringArray ("", "A", "b", "c"));
    EXPECT_EQ (label(), "Active: ");
    ASSERT_NE (rowItem (0), nullptr);
    EXPECT_TRUE (rowItem (0)->isActive);
}

// Each round sets the parameter, updates the snapshot, moves the parameter away and recalls it, so
// the recalled value reveals what was really stored.
TEST_F (ProcessorSnapshotCompTest, UpdateAsksUnlessSwitchedOffAndRecallBringsTheParametersBack)
{
    auto gain = addGain();

    if (gain == nullptr)
        GTEST_SKIP() << "the test gain plug-in was not built";

    select (gain.get());
    // Set before the snapshot is taken, so 0.2 is what "Quiet" holds when the cases begin.
    gainOf (*gain).setValueNotifyingHost (0.2f);
    createNamed ("Quiet");

    // The plug-in edited as its editor does: the snapshot stays the active one, named and blue.
    gainOf (*gain).setValueNotifyingHost (0.6f);
    dispatchMessages();
    EXPECT_EQ (label(), "Active: Quiet");
    ASSERT_NE (rowItem (0), nullptr);
    EXPECT_TRUE (rowItem (0)->isActive);
    selectRow (0);

    struct Case { const char* what; bool confirm; const char* answer; int boxes; float current, stored; const char* active; };
    // The cases share one snapshot and build on each other. Declining leaves the original 0.2
    // although the plug-in stands at 0.6, agreeing stores 0.6, and with the question switched off
    // 0.9 is stored with no box. That 0.9 is what the double click at the end recalls.
    const Case cases[] =
    {
        { "declined",       true,  "Cancel", 1, 0.6f, 0.2f, "Active: Quiet" },
        { "agreed",         true,  "OK",     1, 0.6f, 0.6f, "Active: Quiet" },
        { "without asking", false, "OK",     0, 0.9f, 0.9f, "Active: Quiet" },
    };

    for (const auto& c : cases)
    {
        appSettings->setValue (SettingsKeys::pluginSnapshotConfirm, c.confirm);
        // Cleared in each round, so that "Active: Quiet" can only come from this round's click and
        // is not left over from the one before.
        gain->getSnapshotList().setActiveSnapshot (nullptr);
        panel.refreshList();
        gainOf (*gain).setValueNotifyingHost (c.current);

        AlertAnswerer answerer ({ c.answer });
        juce::String question;
        answerer.beforeAnswer = [&] (juce::AlertWindow& box) { question = velmora::test::messageOf (box); };

        // The chosen snapshot becomes the active one whatever the answer; a declined update stores nothing.
        button ("updateButton").triggerClick();
        ASSERT_TRUE (answerer.awaitAnswers (c.boxes)) << c.what;
        // A further look after the expected answers catches a box too many, which matters most in
        // the case that expects none.
        EXPECT_EQ (answerer.titlesAfterNextLook().size(), c.boxes) << c.what;
        EXPECT_EQ (label(), c.active) << c.what;
        EXPECT_EQ (rowItem (0)->isActive, juce::String (c.active) != "Active: No Snapshot") << c.what;

        if (c.boxes > 0)
            EXPECT_EQ (question, "Do you want to update Quiet?") << c.what;

        // Recall through the button: the real plug-in's parameter comes back.
        gainOf (*gain).setValueNotifyingHost (0.0f);
        button ("recallButton").triggerClick();
        dispatchMessages();
        EXPECT_NEAR (gainOf (*gain).getValue(), c.stored, 0.001f) << c.what;
    }

    // Recall with no row selected leaves the plug-in alone and nothing active.
    gainOf (*gain).setValueNotifyingHost (0.4f);
    // The previous round left "Quiet" active, so the label shows that a recall without a selection
    // clears the active snapshot while the parameter stays at 0.4.
    panel.getListBox().deselectAllRows();
    button ("recallButton").triggerClick();
    EXPECT_EQ (label(), "Active: No Snapshot");
    EXPECT_NEAR (gainOf (*gain).getValue(), 0.4f, 0.001f);

    // A double click recalls the row it pressed.
    panel.listBoxItemDoubleClicked (0, widgettest::rightClickOn (panel));
    EXPECT_EQ (label(), "Active: No Snapshot");
    selectRow (0);
    panel.listBoxItemDoubleClicked (0, widgettest::rightClickOn (panel));
    EXPECT_EQ (label(), "Active: Quiet");
    EXPECT_NEAR (gainOf (*gain).getValue(), 0.9f, 0.001f);
}

TEST_F (ProcessorSnapshotCompTest, RenamingAndDeletingTheActiveSnapshotShowAtOnce)
{
    auto plugin = addPlaceholder ("Alpha");
    select (plugin.get());
    createNamed ("Intro");
    createNamed ("Outro");
    ASSERT_EQ (label(), "Active: Outro");
    // Sorted by name, "Intro" is row 0 and "Outro" row 1, so this picks the active one.
    selectRow (1);

    {
        AlertAnswerer answerer ({ "OK" });
        answerer.beforeAnswer = [] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText ("Coda"); };
        // Renaming leaves the number of rows unchanged, so the label is what shows that it is
        // done.
        ASSERT_TRUE (click ("renameButton", [&] { return label() == "Active: Coda"; }));
        EXPECT_EQ (answerer.titles, juce::StringArray ("Rename Snapshot"));
        EXPECT_EQ (rowTexts(), juce::StringArray ("Coda", "Intro"));
    }

    // The new name sorts before "Intro", so the renamed snapshot has moved from row 1 to row 0.
    selectRow (0);

    {
        AlertAnswerer answerer ({ "Cancel" });
        button ("deleteButton").triggerClick();
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return answerer.titles.size() == 1; }, 10000));
        dispatchMessages();
        EXPECT_EQ (rowTexts(), juce::StringArray ("Coda", "Intro"));
    }

    {
        AlertAnswerer answerer ({ "OK" });
        juce::String question;
        answerer.beforeAnswer = [&] (juce::AlertWindow& box) { question = velmora::test::messageOf (box); };
        ASSERT_TRUE (click ("deleteButton", [&] { return panel.getNumRows() == 1; }));
        EXPECT_EQ (answerer.titles, juce::StringArray ("Delete Plugin Snapshot"));
        EXPECT_EQ (question, "Do you want to delete the Plugin Snapshot Coda?");
    }

    // Deleting the active snapshot leaves none active; the remaining one does not take its place.
    EXPECT_EQ (label(), "Active: No Snapshot");
    EXPECT_EQ (rowTexts(), juce::StringArray ("Intro"));
}

// A snapshot dropped from another header bar stands at the end. Rename, also cancelled or without a
// row, and Delete without a row put it in its place and tell the list's listeners; a cancelled Delete
// changes nothing.
TEST_F (ProcessorSnapshotCompTest, RenameAndDeleteSortTheListAlsoWhenNothingIsRenamedOrDeleted)
{
    auto source = addPlaceholder ("Alpha");
    auto plugin = addPlaceholder ("Alpha");
    widgettest::Window window (panel, { 0, 0, 233, 184 });

    select (plugin.get());
    createNamed ("b");
    createNamed ("c");

    select (source.get());
    createNamed ("a");
    auto* dragged = rowItem (0);
    ASSERT_NE (dragged, nullptr);
    PluginHeaderComponent header (nullptr, plugin, windows());
    // The drop handler is called directly with the row as its source. It appends the copy without
    // sorting, which gives the order b, c, a that the cases start from.
    header.itemDropped ({ dragged->getDragDescription(), dragged, {} });

    select (plugin.get());
    ASSERT_EQ (rowTexts(), juce::StringArray ("b", "c", "a"));

    auto& list = plugin->getSnapshotList();
    // Keeps the unsorted order as a tree, so that each case can start from it again after the one
    // before has sorted the list.
    const auto unsorted = list.writeToValueTree();
    processortest::ChangeCounter changes;
    list.addChangeListener (&changes);

    // A row of -1 means no selection, a null button means the row's menu is used with menuEntry,
    // and a null answer means that no box may appear.
    struct Case { const char* what; const char* button; const char* menuEntry; int row; const char* answer; bool sorts; };
    const Case cases[] =
    {
        { "Rename, cancelled",               "renameButton", nullptr,  0,  "Cancel", true },
        { "Rename without a row",            "renameButton", nullptr,  -1, nullptr,  true },
        { "Delete without a row",            "deleteButton", nullptr,  -1, nullptr,  true },
        { "Rename from the menu, cancelled", nullptr,        "Rename", 2,  "Cancel", true },
        { "Delete, cancelled",               "deleteButton", nullptr,  2,  "Cancel", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        list.readFromValueTree (unsorted, false);
        ASSERT_EQ (rowTexts(), juce::StringArray ("b", "c", "a"));
        // Reset after the list is reloaded, so that only notifications from the case's own action
        // are counted.
        changes.changes = 0;

        if (c.row >= 0)
            selectRow (c.row);
        else
            panel.getListBox().deselectAllRows();

        // Where no box is expected the answerer still stands ready with OK, so an unexpected one
        // is recorded and closed and does not stay open into the next case.
        velmora::test::AlertAnswerer answerer ({ c.answer != nullptr ? c.answer : "OK" });

        if (c.button != nullptr)
        {
            auto& clicked = button (c.button);
            widgettest::click (clicked, clicked.getLocalBounds().getCentre());
        }
        else
        {
            // Set up before the right click so that it is there when the menu opens.
            widgettest::MenuAnswerer menu (c.menuEntry);
            widgettest::x11Click (*rowItem (c.row), { 5, 5 }, juce::ModifierKeys::rightButtonModifier);
            ASSERT_TRUE (menu.waitForMenus());
        }

        if (c.answer != nullptr)
            ASSERT_TRUE (answerer.awaitAnswers (1));
        else
            EXPECT_TRUE (answerer.titlesAfterNextLook().isEmpty());

        EXPECT_EQ (rowTexts(), c.sorts ? juce::StringArray ("a", "b", "c") : juce::StringArray ("b", "c", "a"));
        // Sorting must reach the listeners as a single change, and a cancelled Delete as none at
        // all.
        EXPECT_EQ (changes.changes, c.sorts ? 1 : 0);
    }

    // The counter is a local object, so it has to leave the list before it is destroyed.
    list.removeChangeListener (&changes);
}

// A chain snapshot is updated at once: only a plug-in's snapshot asks first.
TEST_F (ProcessorSnapshotCompTest, UpdatingAChainSnapshotStoresAtOnceWithoutAQuestion)
{
    // The question is switched on, so its absence below is due to the snapshot belonging to a
    // chain.
    appSettings->setValue (SettingsKeys::pluginSnapshotConfirm, true);
    widgettest::Window window (panel, { 0, 0, 233, 184 });

    auto chain = addChain ("Bus");
    auto& list = chain->getSnapshotList();
    juce::String name ("Verse");
    list.addNewSnapshot (name);
    auto* verse = dynamic_cast<ChainSnapshot*> (list.getSnapshots()[0]);
    ASSERT_NE (verse, nullptr);
    // The snapshot starts without plug-in entries and the chain gets its plug-in only afterwards,
    // so an entry in it can come only from the update.
    ASSERT_TRUE (verse->getPluginSnapshots().isEmpty()) << "taken of the empty chain";

    juce::PluginDescription type;
    type.pluginFormatName = "VST3";
    type.name = type.descriptiveName = "Alpha";
    type.fileOrIdentifier = "/nowhere/Alpha.vst3";
    auto plugin = processors().createPlugin (type, 0, chain.get(), true);
    ASSERT_NE (plugin, nullptr);
    chain->addProcessor (plugin, -1);

    select (chain.get());
    // Adding the snapshot made it active; clearing that lets the label prove later that the update
    // made it active again.
    list.setActiveSnapshot (nullptr);
    panel.refreshList();
    ASSERT_EQ (label(), "Active: No Snapshot");
    selectRow (0);

    // If a question did come up, Cancel would decline the update, so the storing check would fail
    // as well as the one for titles.
    velmora::test::AlertAnswerer answerer ({ "Cancel" });
    auto& update = button ("updateButton");
    widgettest::click (update, update.getLocalBounds().getCentre());

    EXPECT_TRUE (answerer.titlesAfterNextLook().isEmpty()) << "asked: " << answerer.titles.joinIntoString (", ");
    ASSERT_EQ (verse->getPluginSnapshots().size(), 1) << "not stored";
    EXPECT_EQ (verse->getPluginSnapshots()[0]->snapshotIdTag, plugin->getUid());
    EXPECT_EQ (label(), "Active: Verse");
    ASSERT_NE (rowItem (0), nullptr);
    EXPECT_TRUE (rowItem (0)->isActive);
}

TEST_F (ProcessorSnapshotCompTest, RowsOfAnotherTypeAreMarkedAndDeletedOnesReadNull)
{
    auto plugin = addPlaceholder ("Alpha");
    select (plugin.get());
    createNamed ("Mine");
    createNamed ("Theirs");

    auto& list = plugin->getSnapshotList();
    // The flag is a plain field and tells no one of the change, so the panel has to be refreshed
    // by hand. Index 1 is "Theirs", since the list is sorted by name.
    list.getSnapshots()[1]->typeMatches = false;
    panel.refreshList();

    EXPECT_EQ (rowTexts(), juce::StringArray ("Mine", "Theirs (incompatible)"));
    EXPECT_TRUE (rowItem (1)->isWarning);
    EXPECT_FALSE (rowItem (0)->isWarning);

    // A row keeps only a weak reference to its snapshot.
    auto* row = rowItem (0);
    list.removeSnapshot (0);
    // Read before any messages are delivered, while the row component still stands for the deleted
    // snapshot. The next line delivers them and rebuilds the rows, after which this pointer must
    // not be used.
    EXPECT_EQ (row->getRowText(), "Null");
    EXPECT_EQ (rowTexts(), juce::StringArray ("Theirs (incompatible)"));
}

TEST_F (ProcessorSnapshotCompTest, MenusOfARowAndOfTheEmptySpace)
{
    auto plugin = addPlaceholder ("Alpha");
    select (plugin.get());
    createNamed ("Solo");
    selectRow (0);

    {
        widgettest::MenuAnswerer answerer ({});
        panel.listBoxItemClicked (0, widgettest::rightClickOn (*rowItem (0)));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! answerer.menus.isEmpty(); }, 10000));
        EXPECT_EQ (answerer.menus[0], "Update, Rename, Delete, Save To File, Load From File");
    }

    // A left click only selects.
    {
        widgettest::MenuAnswerer answerer ({});
        auto click = widgettest::rightClickOn (*rowItem (0)).withNewPosition (juce::Point<float> (5.0f, 5.0f));
        // The left click is made by copying the right-click event field by field with other
        // modifiers, so that the button is the difference that counts.
        panel.listBoxItemClicked (0, juce::MouseEvent (click.source, click.position, juce::ModifierKeys::leftButtonModifier,
                                                       0.0f, 0.0f, 0.0f, 0.0f, 0.0f, click.eventComponent, click.originalComponent,
                                                       click.eventTime, click.mouseDownPosition, click.mouseDownTime, 1, false));
        // Gives a menu the chance to open before its absence is checked.
        dispatchMessages();
        EXPECT_TRUE (answerer.menus.isEmpty());
    }

    {
        widgettest::MenuAnswerer answerer ({});
        // The event names the list box and not a row as its component, which is how the panel
        // recognises the empty space and offers loading alone.
        panel.mouseUp (widgettest::rightClickOn (panel.getListBox()));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! answerer.menus.isEmpty(); }, 10000));
        EXPECT_EQ (answerer.menus[0], "Load From File");
    }

    // Releases on a row are the row's: no second menu.
    {
        widgettest::MenuAnswerer answerer ({});
        panel.mouseUp (widgettest::rightClickOn (*rowItem (0)));
        dispatchMessages();
        EXPECT_TRUE (answerer.menus.isEmpty());
    }
}

TEST_F (ProcessorSnapshotCompTest, SavingAndLoadingAFileThroughTheMenuAndAChainSavesNothing)
{
    // Dialogs of the desktop's own cannot be answered from the test, so it is skipped there.
    if (! velmora::test::FileChooserAnswerer::isAvailable())
        GTEST_SKIP() << "the desktop offers file dialogs of its own";

    auto plugin = addPlaceholder ("Alpha");
    select (plugin.get());
    createNamed ("Stored");
    selectRow (0);

    juce::TemporaryFile temporary (".snp2");
    const auto file = temporary.getFile();

    {
        // Both answerers are in place before the click, because choosing the menu entry leads
        // straight on to the file dialog.
        velmora::test::FileChooserAnswerer chooser (file.getFullPathName());
        widgettest::MenuAnswerer menu ("Save To File");
        panel.listBoxItemClicked (0, widgettest::rightClickOn (*rowItem (0)));
        // The file does not exist at first, so a size above zero means that the snapshot has been
        // written.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return file.getSize() > 0; }, 10000));
        EXPECT_EQ (chooser.titles, juce::StringArray ("Save Snapshot To File"));
    }

    {
        velmora::test::FileChooserAnswerer chooser (file.getFullPathName());
        widgettest::MenuAnswerer menu ("Load From File");
        panel.mouseUp (widgettest::rightClickOn (panel.getListBox()));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return panel.getNumRows() == 2; }, 10000));
        EXPECT_EQ (chooser.titles, juce::StringArray ("Load Snapshot From File"));
        // Loading adds a second snapshot under the same name and does not replace the first.
        EXPECT_EQ (rowTexts(), juce::StringArray ("Stored", "Stored"));
    }

    auto chain = addChain ("Bus");
    juce::String name ("Verse");
    chain->getSnapshotList().addNewSnapshot (name);
    select (chain.get());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return rowTexts() == juce::StringArray ("Verse"); }, 10000));
    selectRow (0);

    // This only picks an unused path and creates nothing, so the file can exist later only if the
    // panel wrote it.
    const auto chainFile = juce::File::createTempFile (".snp2");
    velmora::test::FileChooserAnswerer chooser (chainFile.getFullPathName());
    widgettest::MenuAnswerer menu ("Save To File");
    panel.listBoxItemClicked (0, widgettest::rightClickOn (*rowItem (0)));
    // Waiting for the menu proves that the entry was reached; without that, the missing dialog
    // could simply mean that nothing had happened yet.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! menu.menus.isEmpty(); }, 10000));
    dispatchMessages();
    EXPECT_TRUE (chooser.titles.isEmpty());
    EXPECT_FALSE (chainFile.exists());
}

TEST_F (ProcessorSnapshotCompTest, ADroppedRowIsCopiedToAHeaderOfTheSameTypeOnly)
{
    auto source = addPlaceholder ("Alpha");
    auto sameType = addPlaceholder ("Alpha");
    auto otherType = addPlaceholder ("Beta");

    select (source.get());
    createNamed ("Lead");
    auto* row = rowItem (0);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getDragDescription(), "PluginSnapshotListItem");

    // The row itself is the drag source, and the header gets the snapshot through it, so the row
    // must stay alive for each drop below.
    const juce::DragAndDropTarget::SourceDetails details { row->getDragDescription(), row, {} };

    PluginHeaderComponent same (nullptr, sameType, windows());
    ASSERT_TRUE (same.isInterestedInDragSource (details));
    same.itemDropped (details);
    dispatchMessages();
    ASSERT_EQ (sameType->getSnapshotList().getSnapshots().size(), 1);
    EXPECT_EQ (sameType->getSnapshotList().getSnapshots()[0]->name, "Lead");
    // The helper closes open message boxes and returns their titles, so an empty result means the
    // drop was accepted without complaint.
    EXPECT_TRUE (velmora::test::closeMessageBoxes().isEmpty());

    PluginHeaderComponent other (nullptr, otherType, windows());
    // Dropped without asking isInterestedInDragSource first, so the refusal and its message have
    // to come from the drop itself.
    other.itemDropped (details);
    dispatchMessages();
    EXPECT_TRUE (otherType->getSnapshotList().getSnapshots().isEmpty());
    EXPECT_EQ (velmora::test::closeMessageBoxes(), juce::StringArray ("Wrong Snapshot Type"));

    // A row whose snapshot was deleted pastes nothing.
    source->getSnapshotList().removeSnapshot (0);
    // No messages are delivered between the removal and this drop, so the row component still
    // exists but its weak reference is empty. The count stays at the one snapshot copied earlier.
    same.itemDropped (details);
    dispatchMessages();
    EXPECT_EQ (sameType->getSnapshotList().getSnapshots().size(), 1);
}
