/*
 * Drives the global snapshots panel as a user would, with clicks, drags, menus and dialogs, and
 * checks the outcome in the tree, the snapshot list and the saved project. The tests share one
 * fixture, which owns the command manager, the panel, its window and a log listening to the list.
 * Control usually runs from a button or row to the list, and from there by messages back to the
 * tree. So a test must change something, let the pending messages run, and only then read rows; a
 * row looked up earlier may not reflect the change. Text pictures of the tree such as "F[ A ] B"
 * and the list's own order are compared separately, because the two can differ.
 */
#include "PanelTestKit.h"

#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "app/ScriptedDialogs.h"
#include "app/SettingsKeys.h"
#include "app/SnapshotFilterIDs.h"
#include "processors/ChainManager.h"
#include "processors/ChainRig.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "processors/GlobalSnapshot.h"
#include "ui/look/IconButton.h"
#include "ui/panels/FilterPresetsFile.h"
#include "ui/panels/GlobalSnapshotFilterDialog.h"
#include "ui/panels/GlobalSnapshotTree.h"
#include "ui/panels/GSFilterProcessorsTree.h"
#include "ui/panels/GlobalSnapshotsPanel.h"
#include "ui/shell/ApplicationCommandTable.h"
#include "ui/shell/FolderItem.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/WidgetWindow.h"

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace snapshotpaneltest
{
    using Row = GlobalSnapshotTree::GlobalSnapshotTreeItem;

    /** Notes what the list tells its listeners beyond what the tree shows. */
    struct ListLog  : public GlobalSnapshotListener
    {
        // The empty overrides are events whose effects the tests read from the tree or the list
        // itself; just moves and updates need counting here.
        void globalSnapshotRemoved (GlobalSnapshot*) override           {}
        void globalSnapshotsChanged() override                          {}
        void globalSnapshotsCleared() override                          {}
        void globalSnapshotRecalled (GlobalSnapshot*, int) override     {}
        void globalSnapshotMoved() override                             { ++moves; }
        // Ids are kept in the order they arrive, repeats included, so a test can tell which
        // snapshot was updated and how often. Tests clear the array before the step they want to
        // measure.
        void globalSnapshotUpdated (int id) override                    { updated.add (id); }

        int moves = 0;
        juce::Array<int> updated;
    };

    /** The panel on the screen over a real data module and snapshot list, inside a drag-and-drop
        container as the program's side panels are, with the program's snapshot command. */
    struct GlobalSnapshotsPanelTest  : public velmora::test::ProjectFixture,
                                       private juce::ApplicationCommandTarget
    {
        using Row = GlobalSnapshotTree::GlobalSnapshotTreeItem;
        using ScriptedDialogs = velmora::test::ScriptedDialogs;

        // A JUCE tree view looks for a DragAndDropContainer among its parents when a row drag
        // starts, so the panel has to sit inside one for the drag test to work.
        struct Container  : public juce::Component, public juce::DragAndDropContainer {};

        // Runs after the base fixture is built, so the data module and its list already exist. The
        // panel is not made here but in show(), by which time the command manager is in place.
        GlobalSnapshotsPanelTest()
        {
            commandManager = &commands;
            // Registration asks this object for its command ids and their info through
            // getAllCommands() and getCommandInfo(). That also gives the manager the description
            // and default keys that commandTooltip() reads back.
            commands.registerAllCommandsForTarget (this);
            // Invoked commands start their search for a target here, whichever component has the
            // focus, so a click on the create button ends in perform().
            commands.setFirstCommandTarget (this);
            list().addGlobalSnapshotListener (&log);
        }

        // Takes things down in the reverse order of their dependence: first the window showing the
        // container, then the panel, and after that the listener and command links the panel may
        // have used.
        ~GlobalSnapshotsPanelTest() override
        {
            window.reset();
            panel.reset();
            // The log is a member and dies before the base fixture does, so the list must let go
            // of it now or it would be left with a dangling listener.
            list().removeGlobalSnapshotListener (&log);
            commands.setFirstCommandTarget (nullptr);
            // The manager pointed to is a member of this fixture, so the pointer is cleared before
            // that member goes.
            commandManager = nullptr;
        }

        void SetUp() override   { show(); }

        // Builds a panel over the current data module and puts it on the screen. SetUp() calls it
        // for each test; a test that needs the panel's start-up under other conditions resets the
        // window and panel and calls it again.
        void show()
        {
            panel = std::make_unique<GlobalSnapshotsPanel> (*dataModule);
            container.addAndMakeVisible (*panel);
            panel->setBounds (0, 0, 340, 400);
            window = std::make_unique<widgettest::Window> (container, juce::Rectangle<int> (0, 0, 340, 400));
            // The rows and the window are ready only once the messages from building them have
            // run.
            settle();
        }

        GlobalSnapshotList& list()            { return *dataModule->getGlobalSnapshotList(); }
        GlobalSnapshotTree& tree()            { return panel->getTree(); }
        FolderItem& root()                    { return tree().getRootFolder(); }
        // The name must belong to a button in the panel, because the search result is dereferenced
        // without a check.
        juce::Button& button (const char* n)  { return *paneltest::findNamed<juce::Button> (*panel, n); }

        /** The tree lays its rows out in a message of its own after a change. */
        static void settle()                  { velmora::test::deliverPendingMessages(); }

        // Adds a snapshot straight to the list, without the panel's button, and settles, so that
        // rowOf() can find its row as soon as this returns. The new snapshot also becomes the
        // active one, which is why several tests clear the active snapshot next.
        GlobalSnapshot* add (const juce::String& name)
        {
            // A copy the list can be given as a modifiable string, leaving the caller's name
            // alone.
            auto text = name;
            auto* snapshot = list().addNewSnapshot (text);
            settle();
            return snapshot;
        }

        // Looks the row up afresh on each call instead of keeping it, since moves and loads may
        // rebuild the tree. The snapshot must already have a row, so settle after a change before
        // calling this.
        Row& rowOf (GlobalSnapshot& snapshot)
        {
            auto* row = dynamic_cast<Row*> (tree().findRow (snapshot));
            jassert (row != nullptr);
            return *row;
        }

        // Makes a top-level folder and returns it. It relies on addFolder() appending: the new
        // folder is taken to be the last item under the root, so nothing else may be added in
        // between.
        FolderItem& folder (const juce::String& name)
        {
            tree().addFolder (name);
            settle();
            return *dynamic_cast<FolderItem*> (root().getSubItem (root().getNumSubItems() - 1));
        }

        // Moves a row through the same moveItems() call on the folder that takes a list of items.
        // The index -1 puts it behind what the folder already holds, so moving a, b and c in turn
        // gives "F[ a b c ]".
        void moveInto (FolderItem& target, GlobalSnapshot& snapshot)
        {
            target.moveItems ({ &rowOf (snapshot) }, -1);
            settle();
        }

        // The component that holds the rows inside the viewport. Its coordinates do not shift with
        // scrolling, which matches the positions from getItemPosition (false) used in middleOf().
        juce::Component& rows()               { return *tree().getViewport()->getViewedComponent(); }
        // A point 40 pixels right of and 10 below the item's top left corner, in the coordinates
        // of rows(). It is a spot on the row to click or drop on, not its exact centre.
        juce::Point<int> middleOf (juce::TreeViewItem& item)   { return item.getItemPosition (false).getTopLeft() + juce::Point<int> (40, 10); }

        /** The names of the list's snapshots in its order. */
        juce::StringArray listOrder()
        {
            juce::StringArray names;

            for (int i = 0; i < list().getNumSnapshots(); ++i)
                names.add (list().getSnapshot (i)->getName());

            return names;
        }

        /** The tree's content: rows by snapshot name, folders by name with their content in brackets. */
        static juce::String describe (juce::TreeViewItem& item)
        {
            juce::StringArray parts;

            for (int i = 0; i < item.getNumSubItems(); ++i)
            {
                auto* sub = item.getSubItem (i);

                // Folders are tested first; an item that is neither a folder nor a snapshot row
                // adds nothing to the text.
                if (auto* f = dynamic_cast<FolderItem*> (sub))
                    parts.add (f->name + "[ " + describe (*f) + " ]");
                else if (auto* s = GlobalSnapshotTree::getSnapshotOf (sub))
                    parts.add (s->getName());
            }

            // An empty folder comes out of the loop as "F[  ]", with two spaces around its missing
            // content. The replacement turns that into "F[ ]", so expected texts need only one
            // space.
            return parts.joinIntoString (" ").replace ("[  ]", "[ ]");
        }

        /** The command's description and its keys, as a button bound to it shows them. */
        juce::String commandTooltip()
        {
            auto text = commands.getDescriptionOfCommand (UiComponent::addNewGlobalSnapshot);
            EXPECT_EQ (text, "Add a new Global Snapshot to the project");

            // Each assigned key is appended as " [key]", in the order the manager gives them, so
            // the expected tooltip follows the key mappings instead of fixing one key in the test.
            for (auto& key : commands.getKeyMappings()->getKeyPressesAssignedToCommand (UiComponent::addNewGlobalSnapshot))
                text << " [" << key.getTextDescription() << "]";

            return text;
        }

        // The program's command that the create button runs.
        juce::ApplicationCommandTarget* getNextCommandTarget() override       { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override      { ids.add (UiComponent::addNewGlobalSnapshot); }

        // Takes the description and keys from the program's own table, so the tooltip test
        // compares against what the program registers.
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            ApplicationCommandTable::fillApplicationCommandInfo (id, info);
        }

        bool perform (const InvocationInfo&) override
        {
            // The name uses the count before the snapshot is added: with one snapshot in the list
            // the new one is called "Made 1".
            add ("Made " + juce::String (list().getNumSnapshots()));
            return true;
        }

        /** Compares colours allowing for the rounding of a translucent fill. */
        static ::testing::AssertionResult near (juce::Colour expected, juce::Colour actual)
        {
            // Each channel, alpha included, may be off by up to 2 out of 255; 0x80 against 0x82
            // passes, 0x80 against 0x83 does not.
            const auto close = [] (int a, int b) { return std::abs (a - b) <= 2; };

            if (close (expected.getAlpha(), actual.getAlpha()) && close (expected.getRed(), actual.getRed())
                && close (expected.getGreen(), actual.getGreen()) && close (expected.getBlue(), actual.getBlue()))
                return ::testing::AssertionSuccess();

            return ::testing::AssertionFailure() << "expected " << expected.toDisplayString (true) << ", got " << actual.toDisplayString (true);
        }

        /** The row painted alone, as wide and high as given. */
        static juce::Image paintRow (Row& row, int width = 336, int height = 36)
        {
            // The image starts fully transparent, so the alpha read from a pixel is what the row
            // itself painted. The flash test depends on that.
            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            row.paintItem (g, width, height);
            return image;
        }

        /** The enabled state of each item of a menu, by its text. */
        static std::map<juce::String, bool> enabledItems (const juce::PopupMenu& menu)
        {
            std::map<juce::String, bool> items;

            // The iterator stays on the menu's top level and does not enter submenus. If two items
            // had the same text, the later one would win.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                items[it.getItem().text] = it.getItem().isEnabled;

            // Reading a text the menu does not have with operator[] also gives false, so a false
            // result means the entry cannot be chosen, not that it is there and disabled.
            return items;
        }

        // Declared before the panel and window, so it would outlive them even without the explicit
        // resets in the destructor.
        juce::ApplicationCommandManager commands;
        ListLog log;
        Container container;
        // Held by pointer so that a test can destroy the panel and make a new one over the same
        // data module.
        std::unique_ptr<GlobalSnapshotsPanel> panel;
        std::unique_ptr<widgettest::Window> window;
    };

}

using GlobalSnapshotsPanelTest = snapshotpaneltest::GlobalSnapshotsPanelTest;

//==============================================================================
TEST_F (GlobalSnapshotsPanelTest, LaysOutTheTreeAndTheSixButtons)
{
    // At 200 by 200 the margin is 2 pixels all round: the tree ends at 2 + 166 = 168, the bar
    // starts one pixel below at 169 and ends at 169 + 29 = 198.
    panel->setSize (200, 200);
    EXPECT_EQ (tree().getBounds(), juce::Rectangle<int> (2, 2, 196, 166));
    EXPECT_EQ (paneltest::findNamed (*panel, "buttonBar")->getBounds(), juce::Rectangle<int> (2, 169, 196, 29));
    EXPECT_EQ (tree().getName(), "snapshotTree");

    struct Case { const char* name; const char* tooltip; };

    // The buttons stand in their order from left to right. A null tooltip means the text comes
    // from the bound command, through commandTooltip().
    const Case cases[] = {
        { "createbutton", nullptr },
        { "updateButton", "Update the active snapshot. \nThis will update the snapshot that was last recalled" },
        { "recallButton", "Recall the snapshot selected in the list" },
        { "renameButton", "Rename the selected snapshot" },
        { "deleteButton", "Delete the selected snapshot" },
        { "folderButton", "Add folder" },
    };

    // Starts below zero so that a first button at the bar's left edge, x = 0, still passes the
    // comparison.
    int x = -1;

    for (const auto& c : cases)
    {
        auto& b = button (c.name);
        EXPECT_EQ (b.getTooltip(), c.tooltip != nullptr ? juce::String (c.tooltip) : commandTooltip()) << c.name;
        EXPECT_EQ (b.getParentComponent()->getName(), "buttonBar") << c.name;
        EXPECT_GT (b.getX(), x) << c.name << " follows the one before";
        x = b.getX();
    }
}

TEST_F (GlobalSnapshotsPanelTest, NewSnapshotsComeLastOnTheTopLevel)
{
    // The only snapshot is put inside a folder and selected, so a new one that followed the
    // selection would land in F and show up in the text below.
    auto* a = add ("A");
    auto& f = folder ("F");
    moveInto (f, *a);
    tree().clearSelectedItems();
    rowOf (*a).setSelected (true, true);

    widgettest::click (button ("createbutton"), { 5, 5 });
    settle();

    ASSERT_EQ (list().getNumSnapshots(), 2);
    EXPECT_EQ (describe (root()), "F[ A ] Made 1");
    // Making a snapshot activates it, here through the button and the command.
    EXPECT_EQ (list().getActiveSnapshot(), list().getSnapshot (1));
}

TEST_F (GlobalSnapshotsPanelTest, PaintsRowsByStateAndFilter)
{
    auto* s = add ("Verse");
    auto& row = rowOf (*s);
    s->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::pluginGain, 1);          // square 2 red
    s->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::midiModifers, 1);        // square 6 mixed
    s->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::audioPatch, 1);          // square 1 red ...
    s->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::midiPatch, 1);           // ... as a whole group
    // An active row has another background, and the loop below sets the active state itself, so it
    // starts from none.
    list().clearActiveSnapshot();
    // A snapshot's change message starts a flash, so what is still pending is delivered before the
    // ticks are run out; a later one would cover the state colours.
    velmora::test::dispatchMessages();

    // The capture at the snapshot's making flashes first: its ticks run out here.
    tree().stopTimer();

    for (int tick = 0; tick < Row::flashTicks; ++tick)
        tree().timerCallback();

    struct Case { bool selected, active; juce::uint32 background; juce::uint8 redAlpha, greenAlpha; };

    // Selection alone decides the squares' alphas, 0xe6 and 0x80 unselected and 0xff for both when
    // selected. The active state changes just the background.
    const Case cases[] = {
        { false, false, 0xff282828, 0xe6, 0x80 },
        { true,  false, 0xffa9b3c2, 0xff, 0xff },
        { false, true,  0xff379bc0, 0xe6, 0x80 },
        { true,  true,  0xff9bcddf, 0xff, 0xff },
    };

    for (const auto& c : cases)
    {
        // Selection and active state are set directly on the row and the snapshot, so each of the
        // four combinations can be painted without a recall, which would deselect the row.
        row.setSelected (c.selected, true);
        s->setActive (c.active);
        const auto image = paintRow (row);
        const auto what = juce::String (c.selected ? "selected" : "") + (c.active ? " active" : "");

        // The pixel at (200, 3) lies above the squares, which start at y 29, so it shows the plain
        // background.
        EXPECT_TRUE (near (juce::Colour (c.background), image.getPixelAt (200, 3))) << what;

        // V = (336 - 45 - 12) / 12 = 23: square k from x = 23 k + 2, 21 wide, at y 29 to 34.
        const auto squareColour = [&image] (int k) { return image.getPixelAt (23 * k + 2 + 10, 31); };
        const auto background = juce::Colour (c.background);
        // The translucent fill is blended over this case's background to get the opaque colour
        // expected in the image.
        const auto red = background.overlaidWith (juce::Colour (Row::notRecalledColour).withAlpha (c.redAlpha));
        const auto green = background.overlaidWith (juce::Colour (Row::recalledColour).withAlpha (c.greenAlpha));

        EXPECT_TRUE (near (green, squareColour (0))) << what;
        EXPECT_TRUE (near (red, squareColour (1))) << what;
        EXPECT_TRUE (near (red, squareColour (2))) << what;
        // The mixed colour is compared as it stands, without blending, as it looks the same on all
        // four backgrounds.
        EXPECT_TRUE (near (juce::Colour (Row::mixedColour), squareColour (6))) << what;
        EXPECT_TRUE (near (green, squareColour (11))) << what;
        EXPECT_TRUE (near (juce::Colours::black, image.getPixelAt (255, 29))) << what << ": square 11's outline";
        // Square 11 starts at 23 * 11 + 2 = 255 and is 21 wide, so its right outline is the column
        // 255 + 20 = 275.
        EXPECT_TRUE (near (juce::Colours::black, image.getPixelAt (255 + 20, 31))) << what;
    }
}

TEST_F (GlobalSnapshotsPanelTest, AFlashLastsEightTicksOfTheTreesTimerHoweverItsPaintsCome)
{
    auto* s = add ("Verse");
    auto& row = rowOf (*s);
    // Without an active or selected row the background is 0xff282828, the colour that flashAlpha()
    // takes as the sign of no flash.
    list().clearActiveSnapshot();

    // Paints the row and returns the alpha of its background pixel. At full strength the flash is
    // as opaque as the plain background, so the colour is compared first to tell them apart.
    const auto flashAlpha = [&row]
    {
        const auto pixel = paintRow (row).getPixelAt (200, 3);
        return pixel == juce::Colour (0xff282828) ? juce::String ("none") : juce::String (pixel.getAlpha());
    };

    // On a busy machine the paints of two ticks merge into one, or other repaints of the tree come
    // between the ticks' own.
    struct Case { int ticksPerPaint, paintsBetweenTicks; const char* alphas; };

    // The alphas fit a flash that stays full until four ticks are left and then fades by quarters:
    // 3/4 of 255 is 191, 2/4 is 128, 1/4 is 64. At two ticks a paint the samples fall at 8, 6, 4,
    // 2 and 0 ticks left, giving 255 255 255 128 none. Extra paints must not change the first row
    // of numbers.
    const Case cases[] = {
        { 1, 0, "255 255 255 255 255 191 128 64 none" },
        { 1, 3, "255 255 255 255 255 191 128 64 none" },
        { 2, 0, "255 255 255 128 none" },
    };

    for (const auto& c : cases)
    {
        // What the snapshot's change message calls; then only the ticks below count.
        row.changeListenerCallback (s);
        EXPECT_EQ (tree().getTimerInterval(), 100);
        // From here the ticks are called by hand; a real one coming in between would shorten the
        // flash.
        tree().stopTimer();

        // The first sample is taken before any tick, so eight single ticks give nine entries.
        juce::StringArray alphas { flashAlpha() };

        // The counter advances in the inner loop, once for each tick called, so two ticks a paint
        // make four rounds. The ticks per paint should divide flashTicks, or the last round would
        // run past the end.
        for (int tick = 0; tick < Row::flashTicks;)
        {
            for (int paint = 0; paint < c.paintsBetweenTicks; ++paint)
                paintRow (row);

            for (int merged = 0; merged < c.ticksPerPaint; ++merged, ++tick)
                tree().timerCallback();

            alphas.add (flashAlpha());
        }

        EXPECT_EQ (alphas.joinIntoString (" "), juce::String (c.alphas)) << c.ticksPerPaint << " ticks a paint, " << c.paintsBetweenTicks << " paints between ticks";
    }
}

TEST_F (GlobalSnapshotsPanelTest, ACaptureWhileThePanelIsHiddenLeavesNoFlashForItsNextPaint)
{
    auto* s = add ("Verse");
    list().clearActiveSnapshot();
    auto& row = rowOf (*s);
    // Lets the tree's real timer run until it stops by itself, which is how the end of a flash
    // shows from outside. The limit of 20000 only keeps a flash that never ends from hanging the
    // test.
    const auto flashEnds = [this]
    {
        return velmora::test::dispatchMessagesUntil ([this] { return ! tree().isTimerRunning(); }, 20000);
    };

    // The flash from making the snapshot must be over first, or the timer found running later
    // would prove nothing about the update.
    ASSERT_TRUE (flashEnds()) << "the flash of the snapshot's making";

    // Nothing paints the rows while the flash runs.
    window->setVisible (false);
    list().updateSnapshot (s);
    velmora::test::deliverPendingMessages();

    EXPECT_TRUE (tree().isTimerRunning()) << "the capture's message starts the flash";
    ASSERT_TRUE (flashEnds());
    // This is the first paint since the update, and it shows the plain background: the flash ran
    // out by ticks although no paint took part.
    EXPECT_EQ (paintRow (row).getPixelAt (200, 3), juce::Colour (0xff282828));
    // The log was not cleared after add(), so the single id also shows that making a snapshot is
    // not reported as an update.
    EXPECT_EQ (log.updated, juce::Array<int> ({ (int) s->getId() }));
    EXPECT_EQ (list().getActiveSnapshot(), nullptr) << "an update does not make the snapshot active";
}

TEST_F (GlobalSnapshotsPanelTest, RowMenuActsOnItsSnapshot)
{
    auto* a = add ("A");
    auto* b = add ("B");
    // Finds a button in a snapshot's row. The row components are children of rows() and carry no
    // link to their snapshot here, so the one at the same y as the tree item is taken. The search
    // is repeated for every use, as the components may change after an action.
    const auto rowButton = [this] (GlobalSnapshot& s, const char* name) -> juce::Button&
    {
        const auto y = rowOf (s).getItemPosition (false).getY();

        for (auto* child : rows().getChildren())
            if (child->getY() == y)
                if (auto* found = paneltest::findNamed<juce::Button> (*child, name))
                    return *found;

        // The function has to return a reference even when nothing is found; this spare button
        // lets the test go on after the failure is recorded.
        static juce::TextButton none;
        ADD_FAILURE() << "no " << name;
        return none;
    };
    // Opens the row's menu, picks the entry with the given text and returns the menus that were
    // offered.
    const auto choose = [&] (GlobalSnapshot& s, const char* item)
    {
        // The answerer has to exist before the click, so that it is ready when the menu opens.
        widgettest::MenuAnswerer answerer (item);
        widgettest::click (rowButton (s, "options"), { 5, 5 });
        EXPECT_TRUE (answerer.waitForMenus()) << item;
        return answerer.menus.joinIntoString ("|");
    };

    EXPECT_FALSE (enabledItems (tree().createRowMenu())["Paste Snapshot Filter"]) << "nothing copied yet";
    EXPECT_EQ (choose (*a, "Copy Snapshot Filter"),
               "Rename Snapshot, Copy Snapshot Filter, Update Snapshot, Recall Snapshot, Delete Snapshot") << "disabled entries are not offered";

    // The source's filter as it is when pasted, not when copied.
    a->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
    // The tree remembers the copied snapshot itself, so the entry is enabled as long as that
    // snapshot exists, and pasting reads its filter at that moment.
    EXPECT_TRUE (enabledItems (tree().createRowMenu())["Paste Snapshot Filter"]);
    choose (*b, "Paste Snapshot Filter");
    EXPECT_TRUE (b->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));

    {
        // The script holds one answer per dialog, used in order; for the rename it is the new
        // name.
        ScriptedDialogs dialogs ({ "Chorus" });
        choose (*b, "Rename Snapshot");
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Rename Global Snapshot" }));
        EXPECT_EQ (b->getName(), "Chorus");
    }

    choose (*a, "Recall Snapshot");
    EXPECT_EQ (list().getActiveSnapshot(), a);

    // Drops what earlier steps logged, so the comparison below sees this one update.
    log.updated.clear();
    choose (*b, "Update Snapshot");
    EXPECT_EQ (log.updated, juce::Array<int> ({ (int) b->getId() }));
    EXPECT_EQ (list().getActiveSnapshot(), a) << "the active snapshot stays";

    {
        // The same entry is chosen twice: the first answer leaves both snapshots in place, the
        // second removes A.
        ScriptedDialogs dialogs ({ "cancel", "ok" });
        choose (*a, "Delete Snapshot");
        EXPECT_EQ (list().getNumSnapshots(), 2) << "cancelled";
        choose (*a, "Delete Snapshot");
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Delete Global Snapshot", "Delete Global Snapshot" }));
        EXPECT_EQ (dialogs.messages[1], "Do you want to delete the snapshot A?");
    }

    ASSERT_EQ (listOrder(), juce::StringArray ({ "Chorus" }));
    EXPECT_FALSE (enabledItems (tree().createRowMenu())["Paste Snapshot Filter"]) << "the copied source is gone";
    EXPECT_EQ (describe (root()), "Chorus");
}

TEST_F (GlobalSnapshotsPanelTest, DoubleClickRecallsAndARecallDeselectsAndScrollsToTheRow)
{
    for (int i = 0; i < 20; ++i)
        add ("S" + juce::String (i));

    // The folder gives the selection a second kind of item, so the check below covers rows and
    // folders alike.
    auto& f = folder ("F");
    auto* first = list().getSnapshot (0);
    auto* last = list().getSnapshot (19);

    // Adding twenty rows may have scrolled the tree; the first row must be in view to be clicked.
    tree().getViewport()->setViewPosition (0, 0);
    settle();
    // The last argument is the number of clicks, so this is a double click.
    widgettest::click (rows(), middleOf (rowOf (*first)), juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_EQ (list().getActiveSnapshot(), first);

    rowOf (*first).setSelected (true, true);
    // The false keeps the first row selected as well, leaving two items for the recall to
    // deselect.
    f.setSelected (true, false);
    // The recall goes to the list and not to the tree, so the test shows that the tree follows a
    // recall from anywhere.
    list().recallSnapshot (last);
    settle();

    EXPECT_EQ (tree().getNumSelectedItems(), 0);
    const auto visible = tree().getViewport()->getViewArea();
    // The whole row must lie within the view; a partly visible row fails.
    EXPECT_TRUE (visible.contains (rowOf (*last).getItemPosition (false))) << visible.toString();
}

TEST_F (GlobalSnapshotsPanelTest, DeletingAFolderRemovesEverySnapshotInsideOnlyAfterOk)
{
    auto* keep = add ("Keep");
    auto& f = folder ("F");

    for (auto name : { "a", "b", "c" })
        moveInto (f, *add (name));

    // A folder inside F makes sure that deleting goes down through nested folders and does not
    // stop at F's own rows.
    auto* g = f.addSubFolder ("G");

    for (auto name : { "d", "e" })
        moveInto (*g, *add (name));

    // One answer for each of the two deletions below. After the second, f and g are gone and must
    // not be used.
    ScriptedDialogs dialogs ({ "cancel", "ok" });
    tree().deleteFolder (&f, true);
    EXPECT_EQ (describe (root()), "Keep F[ a b c G[ d e ] ]");
    // Six snapshots: Keep, the three in F and the two in G. A cancelled deletion leaves them all.
    EXPECT_EQ (list().getNumSnapshots(), 6);

    tree().deleteFolder (&f, true);
    settle();
    EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Delete folder", "Delete folder" }));
    EXPECT_EQ (dialogs.messages[0], "Do you want to delete the selected folder and all the snapshots inside?");
    EXPECT_EQ (describe (root()), "Keep");
    EXPECT_EQ (listOrder(), juce::StringArray ({ "Keep" }));
    // The survivor is the same object, not a new snapshot with the same name.
    EXPECT_EQ (list().getSnapshot (0), keep);
}

TEST_F (GlobalSnapshotsPanelTest, DraggingARowMovesItsSnapshotToItsIndexInTheFolder)
{
    for (int i = 0; i < 6; ++i)
        add ("S" + juce::String (i));

    auto* s5 = list().getSnapshot (5);
    auto& f = folder ("F");

    // Each row goes to its place in the folder, which is taken as its place in the list.
    moveInto (f, *list().getSnapshot (3));
    // After the first move the list is S3 S0 S1 S2 S4 S5, so index 4 is still S4. It becomes the
    // second row in F and so the second in the list: S3 S4 S0 S1 S2 S5.
    moveInto (f, *list().getSnapshot (4));
    EXPECT_EQ (log.moves, 2);
    // The two moves of the preparation are dropped, so that the drag must account for exactly one.
    log.moves = 0;
    ASSERT_EQ (describe (root()), "S0 S1 S2 S5 F[ S3 S4 ]");
    ASSERT_EQ (listOrder(), juce::StringArray ({ "S3", "S4", "S0", "S1", "S2", "S5" }));

    // S5 dragged onto the closed folder: first in it, so first in the list.
    auto& row = rowOf (*s5);
    widgettest::click (rows(), middleOf (row));
    // The row is selected by the click before it and then dragged from its own spot to the
    // folder's row, both in the coordinates of rows().
    widgettest::drag (rows(), middleOf (row), rows(), middleOf (f));
    // The drop has to be over before the tree is read, so this waits until the container reports
    // no drag in progress.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! container.isDragAndDropActive(); }, 10000));
    settle();

    EXPECT_EQ (describe (root()), "S0 S1 S2 F[ S5 S3 S4 ]");
    EXPECT_EQ (listOrder(), juce::StringArray ({ "S5", "S3", "S4", "S0", "S1", "S2" }));
    EXPECT_EQ (log.moves, 1);
    EXPECT_EQ (rowOf (*s5).getDragSourceDescription().toString(), "GlobalSnapshotTreeItem");
}

TEST_F (GlobalSnapshotsPanelTest, TheProjectKeepsTheFoldersUnderUiComp)
{
    // The moves leave the list in another order than the tree shows: In F goes to the front, then
    // In G before it, giving In G, In F, Top. A load that rebuilt the folders by moving rows would
    // disturb that order.
    add ("Top");
    auto& f = folder ("F");
    moveInto (f, *add ("In F"));
    auto* g = f.addSubFolder ("G");
    moveInto (*g, *add ("In G"));
    folder ("Empty");
    const auto saved = describe (root());
    const auto order = listOrder();
    ASSERT_EQ (saved, "Top F[ In F G[ In G ] ] Empty[ ]");

    const auto file = save ("Folders");
    const auto section = readTree (file).getChildWithName ("uiComp");
    ASSERT_TRUE (section.isValid());
    // Three children for the three top-level items Top, F and Empty; index 1 is therefore F.
    EXPECT_EQ (section.getNumChildren(), 3);
    EXPECT_EQ (section.getChild (1)["name"].toString(), "F");
    EXPECT_EQ (section.getChild (1)["contentType"].toString(), "folder");

    projects().resetToEmptyProject();
    settle();
    // The folders go with the project's snapshots, so what appears after the load can only come
    // from the file.
    EXPECT_EQ (describe (root()), "");

    // Forgets the moves made while building the tree; the load itself must report none.
    log.moves = 0;
    ASSERT_TRUE (openProject (file, false));
    settle();
    EXPECT_EQ (describe (root()), saved);
    EXPECT_EQ (listOrder(), order) << "restoring the folders leaves the list's order as saved";
    EXPECT_EQ (log.moves, 0);

    // A project without the section: every row at the top level.
    auto withoutFolders = readTree (file);
    withoutFolders.removeChild (withoutFolders.getChildWithName ("uiComp"), nullptr);
    const auto other = projectFile ("NoFolders");
    {
        // The stream lives in its own block, so its buffer is written out and the file closed
        // before the project is opened from it.
        juce::FileOutputStream out (other);
        withoutFolders.writeToStream (out);
    }
    ASSERT_TRUE (openProject (other, false));
    settle();
    // Without the section the rows follow the list, so the text is the saved order joined by
    // spaces.
    EXPECT_EQ (describe (root()), order.joinIntoString (" "));
}

TEST_F (GlobalSnapshotsPanelTest, UpdateTakesTheActiveSnapshotUnlessTheSettingSaysTheSelectedOne)
{
    widgettest::click (button ("updateButton"), { 5, 5 });
    EXPECT_TRUE (log.updated.isEmpty()) << "no snapshot yet";

    auto* a = add ("A");
    auto* b = add ("B");
    // A is selected while B, made last, is active, so the logged id tells which of the two the
    // button used.
    rowOf (*a).setSelected (true, true);
    log.updated.clear();

    widgettest::click (button ("updateButton"), { 5, 5 });
    EXPECT_EQ (log.updated, juce::Array<int> ({ (int) b->getId() }));

    // With the setting off the button takes the selected snapshot: the log grows from B to B, A. B
    // stays active throughout.
    appSettings->setValue (SettingsKeys::updateButtonUpdatesActiveSnapshot, false);
    widgettest::click (button ("updateButton"), { 5, 5 });
    EXPECT_EQ (log.updated, juce::Array<int> ({ (int) b->getId(), (int) a->getId() }));
    EXPECT_EQ (list().getActiveSnapshot(), b);
}

TEST_F (GlobalSnapshotsPanelTest, RecallRenameAndDeleteActOnTheSelection)
{
    auto& f = folder ("F");
    auto* a = add ("A");
    auto* b = add ("B");
    auto* c = add ("C");
    add ("D");

    // Only a folder: nothing happens and nothing is asked.
    {
        // Answers are supplied although none should be used; a dialog that did open would leave
        // its title in the log.
        ScriptedDialogs dialogs ({ "X", "ok" });
        f.setSelected (true, true);

        for (auto name : { "recallButton", "renameButton", "deleteButton" })
            widgettest::click (button (name), { 5, 5 });

        EXPECT_TRUE (dialogs.titles.isEmpty());
        EXPECT_EQ (list().getNumSnapshots(), 4);
        // D is active because it was made last, not through the recall button.
        EXPECT_EQ (list().getActiveSnapshot()->getName(), "D");
    }

    rowOf (*b).setSelected (true, true);
    widgettest::click (button ("recallButton"), { 5, 5 });
    EXPECT_EQ (list().getActiveSnapshot(), b);
    EXPECT_EQ (tree().getNumSelectedItems(), 0) << "a recall deselects";

    {
        // The recall has just cleared the selection, so B must be selected again before it can be
        // renamed.
        rowOf (*b).setSelected (true, true);
        ScriptedDialogs dialogs ({ "Bee" });
        widgettest::click (button ("renameButton"), { 5, 5 });
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Rename Global Snapshot" }));
        EXPECT_EQ (b->getName(), "Bee");
    }

    // A folder first: the snapshots go without a question, the folder stays.
    {
        // No answers are scripted, since no question is expected.
        ScriptedDialogs dialogs;
        f.setSelected (true, true);
        // The false adds A to the folder's selection. F was made first and stands above A, so it
        // is the first of the two selected items.
        rowOf (*a).setSelected (true, false);
        widgettest::click (button ("deleteButton"), { 5, 5 });
        EXPECT_TRUE (dialogs.titles.isEmpty());
        EXPECT_EQ (describe (root()), "F[ ] Bee C D");
    }

    {
        ScriptedDialogs dialogs ({ "cancel", "ok" });
        rowOf (*b).setSelected (true, true);
        rowOf (*c).setSelected (true, false);
        // With A gone the list holds B, C and D, so index 2 is D and all three remaining snapshots
        // are selected.
        rowOf (*list().getSnapshot (2)).setSelected (true, false);
        widgettest::click (button ("deleteButton"), { 5, 5 });
        EXPECT_EQ (list().getNumSnapshots(), 3);
        // Nothing is selected again in between: the second click works on the selection that the
        // cancelled one left in place.
        widgettest::click (button ("deleteButton"), { 5, 5 });
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Delete Global Snapshot", "Delete Global Snapshot" }));
        EXPECT_EQ (dialogs.messages[0], "Do you want to delete the selected snapshots?");
        EXPECT_EQ (describe (root()), "F[ ]");
        EXPECT_EQ (list().getNumSnapshots(), 0);
    }
}

TEST_F (GlobalSnapshotsPanelTest, TheFolderButtonAsksForANameAndAppendsTheFolder)
{
    add ("A");
    velmora::test::AlertAnswerer answerer ({ "OK" });
    // Types the folder's name into the box's editor just before the OK button is pressed.
    answerer.beforeAnswer = [] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText ("Songs"); };

    widgettest::click (button ("folderButton"), { 5, 5 });
    // The folder is made only after the box has been answered, so the tree is read after this wait
    // and the messages that follow.
    ASSERT_TRUE (answerer.awaitAnswers (1));
    settle();

    EXPECT_EQ (answerer.titles, juce::StringArray ({ "New Folder" }));
    EXPECT_EQ (describe (root()), "A Songs[ ]");
}

// The dialog is made with the tree, hidden and without a native window, which would cost the idle
// program a repaint timer; the first press of a row's filter button puts it on the desktop beside the
// tree, showing that row's snapshot.
TEST_F (GlobalSnapshotsPanelTest, TheFilterButtonShowsTheDialogOnTheRowsSnapshot)
{
    auto* a = add ("A");
    auto& dialog = tree().getFilterDialog();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isOnDesktop()) << "no native window before it is first shown";
    EXPECT_EQ (dialog.getPeer(), nullptr);

    // There is one row in the tree, so the first button of this name is A's.
    auto* filterButton = paneltest::findNamed<juce::Button> (tree(), "filterButton");
    ASSERT_NE (filterButton, nullptr);
    widgettest::click (*filterButton, { 5, 5 });

    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isOnDesktop());
    EXPECT_TRUE (dialog.isAlwaysOnTop());
    EXPECT_EQ (dialog.getEditor().getSnapshot(), a);
    EXPECT_TRUE (dialog.getEditor().isEnabled());

    // The tree sits near the screen's left edge, so the dialog goes to its right.
    EXPECT_EQ (dialog.getX(), tree().getScreenX() + tree().getWidth());
    EXPECT_EQ (dialog.getY(), tree().getScreenY());

    // Hidden, it keeps its window for the next showing.
    dialog.setVisible (false);
    EXPECT_TRUE (dialog.isOnDesktop());
    widgettest::click (*filterButton, { 5, 5 });
    EXPECT_TRUE (dialog.isVisible());
    dialog.setVisible (false);
}

// The dialog's processor tree exists from the panel's start and learns of every chain as it comes:
// chains stand in the order they were made until the next chain-order change sorts them into their
// chain-view order, also when the dialog is first shown after the view order changed.
TEST_F (GlobalSnapshotsPanelTest, TheFilterDialogsProcessorTreeFollowsTheChainsFromTheStart)
{
    auto& chains = dataModule->getProcessorManager().getChainManager();
    auto drums = processortest::addStereoChain (chains, "Drums");
    auto keys = processortest::addStereoChain (chains, "Keys");
    // The view order is the reverse of the order of making, so the two orders can be told apart
    // below. Setting it alone does not re-sort the tree.
    keys->setViewOrder (0);
    drums->setViewOrder (1);
    add ("A");

    auto* filterButton = paneltest::findNamed<juce::Button> (tree(), "filterButton");
    ASSERT_NE (filterButton, nullptr);
    widgettest::click (*filterButton, { 5, 5 });
    auto& dialog = tree().getFilterDialog();
    ASSERT_TRUE (dialog.isVisible());

    auto* processorTree = paneltest::findNamed<GSFilterProcessorsTree> (dialog.getEditor(), "pluginTree");
    ASSERT_NE (processorTree, nullptr);

    // Reads the names of the top-level processors straight from the tree items. An item that has
    // lost its processor shows as "?", so a stale entry would fail the comparison.
    const auto topLevel = [processorTree]
    {
        juce::StringArray names;
        auto& root = processorTree->getRoot();

        for (int i = 0; i < root.getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<LoadedProcessorsTree::ProcessorTreeViewItem*> (root.getSubItem (i)))
                names.add (item->getProcessor() != nullptr ? item->getProcessor()->getName() : "?");

        return names;
    };

    EXPECT_EQ (topLevel(), juce::StringArray ({ "Drums", "Keys" })) << "in the order they were made";

    // The navigator's message after the chains were re-ordered.
    keys->callListeners ([&keys] (vmProcessorListener& l) { l.processorStructureChanged (keys.get(), 3); });
    EXPECT_EQ (topLevel(), juce::StringArray ({ "Keys", "Drums" }));

    // A new chain goes to the end of the sorted entries. The tree is read right after the call,
    // with no settle() in between.
    processortest::addStereoChain (chains, "Bass");
    EXPECT_EQ (topLevel(), juce::StringArray ({ "Keys", "Drums", "Bass" }));

    // Removing a chain takes out its own entry and leaves the others in their order.
    chains.removeChain (drums);
    EXPECT_EQ (topLevel(), juce::StringArray ({ "Keys", "Bass" }));
    dialog.setVisible (false);
}

// The user's stored default filter is read once, at start; a project brings its own. Opening the filter
// dialog for the first time after such a project was loaded keeps the project's default filter.
TEST_F (GlobalSnapshotsPanelTest, TheFilterDialogShownAfterALoadKeepsTheProjectsDefaultFilter)
{
    auto& ownDefault = list().getDefaultFilter();
    // These two flags are the opposite of the ones stored for the user below, so the final checks
    // can tell which source the filter came from.
    ownDefault.setGlobalFilterFlag (SnapshotFilterIDs::workspace, 1);
    ownDefault.setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 0);
    const auto file = save ("OwnDefault");
    projects().resetToEmptyProject();
    ASSERT_TRUE (openProject (file, false));
    settle();
    ASSERT_TRUE (list().getDefaultFilter().isFlagSet (SnapshotFilterIDs::workspace));

    SnapshotFilter stored;
    stored.setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
    stored.setGlobalFilterFlag (SnapshotFilterIDs::workspace, 0);
    const auto presetsFile = FilterPresetsFile::getFile();
    // Written after the panel was made and the project loaded, so only a read at the dialog's
    // first showing could bring it in.
    ASSERT_TRUE (FilterPresetsFile::write (presetsFile, stored, {}));

    add ("A");
    auto* filterButton = paneltest::findNamed<juce::Button> (tree(), "filterButton");
    ASSERT_NE (filterButton, nullptr);
    widgettest::click (*filterButton, { 5, 5 });
    ASSERT_TRUE (tree().getFilterDialog().isVisible());
    tree().getFilterDialog().setVisible (false);
    // The file is removed before the checks, so a failing expectation does not leave it for later
    // tests.
    presetsFile.deleteFile();

    EXPECT_TRUE (list().getDefaultFilter().isFlagSet (SnapshotFilterIDs::workspace));
    EXPECT_FALSE (list().getDefaultFilter().isFlagSet (SnapshotFilterIDs::tempoSync));

    // A new snapshot takes its filter from the list's default, so it must show the project's flags
    // too.
    auto* made = add ("Made");
    EXPECT_TRUE (made->getFilter().isFlagSet (SnapshotFilterIDs::workspace));
    EXPECT_FALSE (made->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));
}

TEST_F (GlobalSnapshotsPanelTest, NewSnapshotsTakeTheDefaultFilterStoredForTheUser)
{
    // The stored filter is read while the panel is being made, so the panel from SetUp() must go
    // before the file is written. The window goes first, as it shows the container that holds the
    // panel.
    window.reset();
    panel.reset();

    SnapshotFilter stored;
    stored.setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
    stored.setGlobalFilterFlag (SnapshotFilterIDs::workspace, 0);
    // The array owns its presets and deletes them at the end of the test.
    juce::OwnedArray<SnapshotFilter> presets;
    presets.add (new SnapshotFilter());
    presets[0]->name = "Verse";
    const auto file = FilterPresetsFile::getFile();
    ASSERT_TRUE (FilterPresetsFile::write (file, stored, presets));

    // Makes a new panel over the same list, this time with the file in place, so the stored flags
    // become the list's default.
    show();
    auto* made = add ("Made");
    file.deleteFile();

    EXPECT_TRUE (made->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));
    EXPECT_FALSE (made->getFilter().isFlagSet (SnapshotFilterIDs::workspace)) << "the built-in default leaves it out";

    // The presets were read at the start too: the file is gone when the dialog first shows.
    auto* filterButton = paneltest::findNamed<juce::Button> (tree(), "filterButton");
    ASSERT_NE (filterButton, nullptr);
    widgettest::click (*filterButton, { 5, 5 });
    auto& dialog = tree().getFilterDialog();
    ASSERT_TRUE (dialog.isVisible());
    // The size is asserted first because the next line reads the first preset.
    ASSERT_EQ (dialog.getEditor().getPresets().size(), 1);
    EXPECT_EQ (dialog.getEditor().getPresets()[0]->name, "Verse");
    dialog.setVisible (false);
}
