/*
 * Drives the workspace panel, the content of side panel 650, against the project's workspace
 * manager. The helpers look up the live content, its buttons and its rows on each call, while the
 * manager is the state that both the panel and the tests change. Button clicks and label updates
 * arrive through the message queue, so the tests dispatch messages until the expected state
 * appears. Rows are components of a list box and exist once the list has a size and is visible,
 * which is why tests that read rows begin with shown().
 */
#include "../shell/MenuAnswerer.h"
#include "../shell/WorkspaceFixture.h"

#include "ui/panels/WorkspacePanel.h"

using velmora::test::AlertAnswerer;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;
using workspacetest::WorkspaceFixture;

namespace
{
    struct WorkspacePanelTest  : public WorkspaceFixture
    {
        WorkspacePanel& ui()
        {
            auto* content = dynamic_cast<WorkspacePanel*> (panel (650).getContent());
            jassert (content != nullptr);
            return *content;
        }

        /** The panel's content at its own size, shown so that its rows exist. */
        WorkspacePanel& shown()
        {
            auto& content = ui();
            content.setSize (300, 300);
            content.setVisible (true);
            return content;
        }

        // The buttons sit one level down, inside the child named "buttonBar", so a search of the
        // panel's direct children would miss them.
        juce::Button& button (const juce::String& name)
        {
            for (auto* child : ui().getChildren())
                if (child->getName() == "buttonBar")
                    for (auto* b : child->getChildren())
                        if (b->getName() == name)
                            return *dynamic_cast<juce::Button*> (b);

            jassertfalse;
            return *dynamic_cast<juce::Button*> (ui().getChildren().getFirst());
        }

        // Gives null for a row that has no component at the moment, for example one that is off
        // screen or not yet created, so call shown() first.
        WorkspacePanel::WorkspaceListItem* row (int index)
        {
            return dynamic_cast<WorkspacePanel::WorkspaceListItem*> (ui().getList().getComponentForRowNumber (index));
        }

        // Dispatches messages for up to five seconds, so a label that is refreshed by a later
        // message still counts.
        bool labelReads (const juce::String& text)
        {
            return dispatchMessagesUntil ([this, text] { return ui().getActiveLabel().getText() == text; }, 5000);
        }

        // Reads the state stored in the workspace, not that of the live panel; the two differ
        // until the workspace is updated or recalled.
        bool isRolledUpIn (const Workspace& workspace, int panelId)   { return entryOf (workspace, panelId)["rolledUp"]; }
    };
}

// The content of side panel 650: its parts by name, laid out on its 300 x 300 size.
TEST_F (WorkspacePanelTest, ShowsItsListLabelAndFiveButtons)
{
    // A separate instance, not the one in panel 650, so the bounds are those its constructor gives
    // it.
    WorkspacePanel content (*dataModule, manager());
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 300, 300));

    juce::StringArray names;

    for (auto* child : content.getChildren())
        names.add (child->getName());

    EXPECT_EQ (names, juce::StringArray ({ "workspaceList", "labelActive", "buttonBar" }));
    // The parts stack without overlap: the list ends at 252, the label runs from 253 to 268, and
    // the button bar from 269 to 298, which leaves 2 pixels at the bottom.
    EXPECT_EQ (content.getList().getBounds(), juce::Rectangle<int> (2, 2, 296, 250));
    EXPECT_EQ (content.getActiveLabel().getBounds(), juce::Rectangle<int> (0, 253, 294, 15));
    EXPECT_EQ (content.getChildren()[2]->getBounds(), juce::Rectangle<int> (2, 269, 296, 29));
    EXPECT_EQ (content.getActiveLabel().getText(), "Active: No Workspace");
    EXPECT_FALSE (content.getList().getModel() == nullptr);

    juce::StringArray buttons;

    for (auto* b : content.getChildren()[2]->getChildren())
        buttons.add (b->getName());

    EXPECT_EQ (buttons.size(), 5);
    EXPECT_EQ (buttons[0], "createButton");
    EXPECT_EQ (buttons[1], "updateButton");
    EXPECT_EQ (buttons[2], "recallButton");
    EXPECT_EQ (buttons[3], "renameButton");
}

// Rename looks the same everywhere: the workspace panel's rename button shows the navigator's drawing.
TEST_F (WorkspacePanelTest, TheRenameButtonShowsTheNavigatorsRenameDrawing)
{
    auto* navigator = panel (600).getContent();
    ASSERT_NE (navigator, nullptr);
    juce::Component* navigatorRename = nullptr;

    for (auto* child : navigator->getChildren())
        if (child->getName() == "renameButton")
            navigatorRename = child;

    ASSERT_NE (navigatorRename, nullptr);
    auto& ours = button ("renameButton");

    // Both get the same size, as the drawings are compared pixel by pixel and would scale
    // differently otherwise.
    for (auto* b : { navigatorRename, static_cast<juce::Component*> (&ours) })
        b->setSize (28, 25);

    const auto theirs = navigatorRename->createComponentSnapshot ({ 28, 25 });
    const auto mine = ours.createComponentSnapshot ({ 28, 25 });
    int differing = 0, drawn = 0;

    for (int y = 0; y < 25; ++y)
    {
        for (int x = 0; x < 28; ++x)
        {
            differing += mine.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;
            // The top left pixel stands for the background. Counting what differs from it keeps
            // two blank images from passing as equal drawings.
            drawn += mine.getPixelAt (x, y) != mine.getPixelAt (0, 0) ? 1 : 0;
        }
    }

    EXPECT_EQ (differing, 0);
    EXPECT_GT (drawn, 20) << "a drawing, not an empty button";
}

// The create button runs "Add New Workspace": a new row, marked active in blue, named below the list.
TEST_F (WorkspacePanelTest, CreateButtonAddsAnActiveRow)
{
    auto& content = shown();
    // triggerClick() posts the click, so nothing has happened yet when it returns.
    button ("createButton").triggerClick();

    ASSERT_TRUE (dispatchMessagesUntil ([this] { return manager().getNumWorkspaces() == 1; }, 5000));
    EXPECT_TRUE (labelReads ("Active: Workspace 1"));
    EXPECT_EQ (content.getNumRows(), 1);

    auto* item = row (0);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getRowText(), "Workspace 1");
    EXPECT_TRUE (item->isActive);
    EXPECT_FALSE (item->isWarning);

    const auto image = item->createComponentSnapshot (item->getLocalBounds());
    // Sampled near the top right corner, so the active colour has to reach the far end of the row.
    EXPECT_EQ (image.getPixelAt (image.getWidth() - 3, 2).getARGB(), 0xff379bc0);
}

// The row menu's "Update" captures into the row's workspace even when another is active; the update
// button captures into the active one.
TEST_F (WorkspacePanelTest, RowUpdateCapturesIntoThatRowsWorkspace)
{
    shown();
    manager().addNewWorkspace();
    manager().addNewWorkspace();
    // Adding a workspace makes it the active one, so the first is recalled to leave row 1
    // inactive.
    manager().recallWorkspace (0);
    dispatchMessages();

    auto* first = manager().getWorkspace (0);
    auto* second = manager().getWorkspace (1);
    // Panel 650 starts rolled up and both workspaces captured it that way; without this the change
    // below would prove nothing.
    ASSERT_TRUE (isRolledUpIn (*second, 650));
    panel (650).setRolledUp (false);
    // Cleared here so that the check further down sees the update's own edit, not the set-up's.
    project().changed = false;

    {
        // Created before the right click, so it is in place when the menu opens.
        widgettest::MenuAnswerer menu ("Update");
        auto* item = row (1);
        ASSERT_NE (item, nullptr);
        item->mouseDown (widgettest::rightClickOn (*item));
        EXPECT_TRUE (menu.waitForMenus());
        EXPECT_EQ (menu.menus, juce::StringArray ({ "Update, Rename, Delete" }));
    }

    // The right click also selects the row. The capture goes to that row's workspace and leaves
    // the active one as it was.
    EXPECT_TRUE (ui().getList().isRowSelected (1));
    EXPECT_FALSE (isRolledUpIn (*second, 650));
    EXPECT_TRUE (isRolledUpIn (*first, 650));
    EXPECT_EQ (manager().getActiveWorkspace(), first);
    EXPECT_TRUE (project().changed) << "an update is an edit of the project";

    // Row 1 is still selected, yet the button writes to the active workspace, the first.
    button ("updateButton").triggerClick();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! isRolledUpIn (*first, 650); }, 5000));
}

// A double click recalls the row's workspace, which becomes active; deleting the active one leaves
// none named.
TEST_F (WorkspacePanelTest, DoubleClickRecallsAndDeletingTheActiveOneLeavesNone)
{
    auto& content = shown();
    manager().addNewWorkspace();
    // Workspace 1 has captured panel 640 rolled up; unrolling it before the second capture makes
    // the two layouts differ, so a recall can be seen on the panel.
    panel (640).setRolledUp (false);
    manager().addNewWorkspace();
    ASSERT_TRUE (labelReads ("Active: Workspace 2"));

    // This selection also decides what the delete button removes below: Workspace 1, which is
    // active by then.
    content.getList().selectRow (0);
    content.listBoxItemDoubleClicked (0, widgettest::rightClickOn (content));
    EXPECT_TRUE (labelReads ("Active: Workspace 1"));
    EXPECT_TRUE (panel (640).isRolledUp()) << "the layout was applied";
    EXPECT_TRUE (row (0)->isActive);
    EXPECT_FALSE (row (1)->isActive);

    {
        // Deleting asks for confirmation first; the answerer presses "OK", and the workspace goes
        // after that.
        AlertAnswerer answerer ({ "OK" });
        button ("deleteButton").triggerClick();
        ASSERT_TRUE (dispatchMessagesUntil ([this] { return manager().getNumWorkspaces() == 1; }, 5000));
        EXPECT_EQ (answerer.titles, juce::StringArray ({ "Delete Workspace" }));
    }

    EXPECT_TRUE (labelReads ("No Active Workspace"));
    // The remaining workspace moves up to row 0 and keeps its name.
    EXPECT_EQ (row (0)->getRowText(), "Workspace 2");
}

// Without a selected row the recall, rename and delete buttons and the row menu do nothing.
TEST_F (WorkspacePanelTest, ButtonsDoNothingWithoutASelection)
{
    auto& content = shown();
    manager().addNewWorkspace();
    manager().addNewWorkspace();
    dispatchMessages();
    content.getList().deselectAllRows();

    // Alive during all three clicks, so an alert opened by any of them would be recorded.
    AlertAnswerer answerer ({ "OK" });

    for (auto name : { "recallButton", "renameButton", "deleteButton" })
        button (name).triggerClick();

    EXPECT_TRUE (answerer.titlesAfterNextLook().isEmpty());
    EXPECT_EQ (manager().getNumWorkspaces(), 2);
    // The workspace added last is still the active one, so the recall click had no effect.
    EXPECT_EQ (manager().getActiveWorkspace(), manager().getWorkspace (1));

    // The same button works once a row is selected, which shows that the missing selection held it
    // back.
    content.getList().selectRow (0);
    button ("recallButton").triggerClick();
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return manager().getActiveWorkspace() == manager().getWorkspace (0); }, 5000));
}

// A row whose workspace is gone shows "null"; rows and the list describe their drags.
TEST_F (WorkspacePanelTest, RowsOfDeletedWorkspacesShowNull)
{
    manager().addNewWorkspace();

    // A row item outside any list, with its workspace set by hand, so it can outlive the
    // workspace.
    WorkspacePanel::WorkspaceListItem item;
    item.workspace = manager().getWorkspace (0);
    EXPECT_EQ (item.getRowText(), "Workspace 1");
    EXPECT_EQ (item.getDragDescription(), "WorkspaceListItem");

    // The item must notice that its workspace is gone instead of reading through a stale pointer.
    manager().clearWorkspaces();
    EXPECT_EQ (item.getRowText(), "null");
    // With no rows passed, the text ends in the space after the prefix.
    EXPECT_EQ (ui().getDragSourceDescription ({}), juce::var ("DragWorkspace "));
}

// Alt+1 .. Alt+0 recall the workspaces by number while a panel has the focus.
TEST_F (WorkspacePanelTest, AltDigitKeysRecallWorkspaces)
{
    for (int i = 0; i < 3; ++i)
        manager().addNewWorkspace();

    auto* keys = commands.getKeyMappings();

    struct Case { char key; int expectedActive; };

    // Digit n recalls index n - 1, and each case starts from the one before. '9' asks for index 8
    // of three workspaces: the key still counts as handled, and index 1 stays active from the '2'.
    for (const auto& c : { Case { '1', 0 }, Case { '3', 2 }, Case { '2', 1 }, Case { '9', 1 } })
    {
        EXPECT_TRUE (keys->keyPressed (juce::KeyPress (c.key, juce::ModifierKeys::altModifier, 0), &ui())) << c.key;
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return manager().getActiveWorkspace() == manager().getWorkspace (c.expectedActive); }, 5000)) << c.key;
    }
}
