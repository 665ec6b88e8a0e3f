/*
 * Tests the workspace manager through its commands, its direct calls and its WorkspaceHost
 * interface: adding, updating, recalling, renaming and deleting workspaces, and storing them in
 * the project. Workspaces are addressed by list index in most calls and by id through the host.
 * Deleting, and renaming without a name, open a box, so an AlertAnswerer is set up before the call
 * and awaited after it. Change messages arrive later, so tests that count them empty the queue
 * before they start to listen.
 */
#include "WorkspaceFixture.h"
#include "support/TreeNames.h"

using velmora::test::AlertAnswerer;
using velmora::test::childTypes;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;
using workspacetest::WorkspaceFixture;

namespace
{
    struct WorkspaceManagerTest  : public WorkspaceFixture
    {
        juce::StringArray names()
        {
            juce::StringArray result;

            for (int i = 0; i < manager().getNumWorkspaces(); ++i)
                result.add (manager().getWorkspace (i)->getName());

            return result;
        }

        /** Counts the manager's change messages. */
        struct ChangeCounter  : public juce::ChangeListener
        {
            explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b)  { broadcaster.addChangeListener (this); }
            // The counter is a local of a test while the manager lives in the fixture, so it must
            // unregister before it goes; the manager would otherwise call a dead listener.
            ~ChangeCounter() override                                             { broadcaster.removeChangeListener (this); }
            void changeListenerCallback (juce::ChangeBroadcaster*) override        { ++count; }

            juce::ChangeBroadcaster& broadcaster;
            // JUCE merges change messages sent before delivery into one callback, so this counts
            // deliveries and not single changes.
            int count = 0;
        };
    };
}

// The twelve commands, their names, category and keys, reached through the main component.
TEST_F (WorkspaceManagerTest, TheMainComponentOffersTheTwelveWorkspaceCommands)
{
    juce::Array<juce::CommandID> ids;
    manager().getAllCommands (ids);
    ASSERT_EQ (ids.size(), 12);

    for (int i = 0; i < 12; ++i)
    {
        // The ids are consecutive, from 0x100570 to 0x10057B: add, update, then the ten recalls.
        EXPECT_EQ (ids[i], 0x100570 + i);
        EXPECT_NE (commands.getCommandForID (ids[i]), nullptr) << i;
    }

    auto* add = commands.getCommandForID (0x100570);
    ASSERT_NE (add, nullptr);
    EXPECT_EQ (add->shortName, "Add New Workspace");
    EXPECT_EQ (add->description, "Create a new workspace to save the current window layout");
    EXPECT_EQ (add->categoryName, "Workspaces");
    EXPECT_TRUE (add->defaultKeypresses.isEmpty());

    EXPECT_EQ (commands.getCommandForID (0x100571)->shortName, "Update Active Workspace");

    struct Case { int n; char key; };

    // The first, the ninth and the tenth cover the step in the keys, where 10 goes on to '0'. The
    // tenth has the id 0x100572 + 10 - 1 = 0x10057B, the last of the twelve.
    for (const auto& c : { Case { 1, '1' }, Case { 9, '9' }, Case { 10, '0' } })
    {
        auto* recall = commands.getCommandForID (0x100572 + c.n - 1);
        ASSERT_NE (recall, nullptr);
        EXPECT_EQ (recall->shortName, "Recall Workspace " + juce::String (c.n));
        EXPECT_EQ (recall->description, "Recall the layout of workspace number " + juce::String (c.n));
        ASSERT_EQ (recall->defaultKeypresses.size(), 1) << c.n;
        EXPECT_EQ (recall->defaultKeypresses[0], juce::KeyPress (c.key, juce::ModifierKeys::altModifier, 0)) << c.n;
    }

    // Ids of other targets pass through untouched.
    juce::ApplicationCommandInfo other (0x100600);
    manager().getCommandInfo (0x100600, other);
    EXPECT_TRUE (other.shortName.isEmpty());
    EXPECT_FALSE (manager().perform (juce::ApplicationCommandTarget::InvocationInfo (0x100600)));
}

// New workspaces are named by the count after adding, so a name may repeat after a deletion.
TEST_F (WorkspaceManagerTest, AddNamesByTheNewCountAndMakesTheNewOneActive)
{
    ChangeCounter changes (manager());

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (invoke (0x100570));

    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 1", "Workspace 2", "Workspace 3" }));
    EXPECT_EQ (manager().getActiveWorkspace(), manager().getWorkspace (2));
    EXPECT_TRUE (dispatchMessagesUntil ([&changes] { return changes.count > 0; }, 5000));
    // Twelve entries are ten panels and the two areas. They are there without an update command,
    // so adding captures the layout itself.
    EXPECT_EQ (childTypes (manager().getWorkspace (2)->getDockLayout()).size(), 12) << "captured at once";

    {
        AlertAnswerer answerer ({ "OK" });
        juce::String message;
        // The text is read while the box is still open, before the answerer clicks the button.
        answerer.beforeAnswer = [&message] (juce::AlertWindow& box) { message = velmora::test::messageOf (box); };
        manager().deleteWorkspace (0);
        EXPECT_TRUE (answerer.awaitAnswers());

        EXPECT_EQ (answerer.titles, juce::StringArray ({ "Delete Workspace" }));
        EXPECT_EQ (message, "Do you want to delete the workspace Workspace 1?");
    }

    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 2", "Workspace 3" }));
    // Two workspaces are left, so the new one makes three and is called "Workspace 3" although
    // that name is already taken.
    manager().addNewWorkspace();
    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 2", "Workspace 3", "Workspace 3" }));
}

// Declining to delete the active workspace keeps it, but no longer active: updating then does nothing.
TEST_F (WorkspaceManagerTest, DecliningToDeleteTheActiveWorkspaceLeavesNoneActive)
{
    auto* workspace = manager().addNewWorkspace();

    {
        AlertAnswerer answerer ({ "Cancel" });
        manager().deleteWorkspace (0);
        EXPECT_TRUE (answerer.awaitAnswers());
        EXPECT_EQ (answerer.titles.size(), 1);
    }

    EXPECT_EQ (manager().getNumWorkspaces(), 1);
    EXPECT_EQ (manager().getActiveWorkspace(), nullptr);

    // The panel was captured rolled up. Unrolling it now makes a difference that an update would
    // store, so the entry still reading true shows that none took place.
    panel (650).setRolledUp (false);
    // The command counts as handled even when there is no active workspace to update, so only the
    // stored entry can tell whether it did anything.
    EXPECT_TRUE (invoke (0x100571));
    EXPECT_TRUE ((bool) entryOf (*workspace, 650)["rolledUp"]) << "no active workspace took the change";

    manager().recallWorkspace (0);
    EXPECT_EQ (manager().getActiveWorkspace(), workspace);
}

// Updating twice replaces the stored layout: one entry per panel, one per area and one per cue list.
TEST_F (WorkspaceManagerTest, UpdatingTwiceKeepsOneEntryOfEach)
{
    // The cue lists are made before the workspace, so there are two windows' entries to store and
    // to replace.
    cues().addCueList();
    cues().addCueList();
    auto* workspace = manager().addNewWorkspace();

    panel (110).setRolledUp (false);
    EXPECT_TRUE (invoke (0x100571));
    // An update that appended to the old layout would leave more than twelve entries, and more
    // than two for the cue lists.
    EXPECT_TRUE (invoke (0x100571));

    const auto types = childTypes (workspace->getDockLayout());
    EXPECT_EQ (types.size(), 12);
    // The ten panel entries take the indexes 0 to 9, and the two areas follow them.
    EXPECT_EQ (types.indexOf ("LeftArea"), 10);
    EXPECT_EQ (types.indexOf ("RightArea"), 11);
    EXPECT_FALSE ((bool) entryOf (*workspace, 110)["rolledUp"]) << "the update was stored";

    EXPECT_EQ (childTypes (workspace->getCueListWindows()), juce::StringArray ({ "CueListWorkspaceEntry", "CueListWorkspaceEntry" }));
    EXPECT_EQ (workspace->getCueListWindows().getChild (0)["CueListId"], juce::var ((juce::int64) cues().getCueList (0)->getUid()));
}

// Indexes outside the list, negative ones included, do nothing; recall commands past the count are
// still handled.
TEST_F (WorkspaceManagerTest, IndexesOutsideTheListDoNothing)
{
    for (int i = 0; i < 5; ++i)
        manager().addNewWorkspace();

    auto* active = manager().getActiveWorkspace();
    // Delivers the change messages of the five additions first, so that the counter below starts
    // from silence.
    dispatchMessages();
    ChangeCounter changes (manager());
    // Any box that opened by mistake would be answered with OK and leave its title here.
    AlertAnswerer answerer ({ "OK" });

    // This is the recall of workspace 7 and the next that of workspace 10, while only five exist.
    EXPECT_TRUE (invoke (0x100572 + 6));
    EXPECT_TRUE (invoke (0x10057B));

    // With five workspaces, -1 lies just before the list, 5 is the first index past its end and
    // 100 is far beyond.
    for (auto index : { -1, 5, 100 })
    {
        manager().recallWorkspace (index);
        manager().deleteWorkspace (index);
        // The name is empty, which opens the prompt for a workspace that exists. Here the index
        // has to be turned down before anyone is asked.
        juce::String name;
        manager().renameWorkspace (index, name);
    }

    EXPECT_TRUE (answerer.titlesAfterNextLook().isEmpty());
    EXPECT_EQ (manager().getActiveWorkspace(), active);
    EXPECT_EQ (manager().getNumWorkspaces(), 5);
    EXPECT_EQ (changes.count, 0);
}

// Renaming with an empty name asks, pre-filled with the present name; Cancel keeps it and tells nobody.
TEST_F (WorkspaceManagerTest, RenameAsksForANameWhenGivenNone)
{
    manager().addNewWorkspace();
    dispatchMessages();
    ChangeCounter changes (manager());

    struct Case { const char* answer; const char* typed; const char* expected; };

    // Cancel comes first, so the OK case still starts from "Workspace 1".
    for (const auto& c : { Case { "Cancel", "Ignored", "Workspace 1" }, Case { "OK", "Stage", "Stage" } })
    {
        AlertAnswerer answerer ({ c.answer });
        juce::String proposed;
        answerer.beforeAnswer = [&] (juce::AlertWindow& box)
        {
            // The proposed name has to be read before the next line overwrites it.
            proposed = box.getTextEditorContents ("NameBox");
            box.getTextEditor ("NameBox")->setText (c.typed);
        };

        const auto before = manager().getWorkspace (0)->getName();
        manager().renameWorkspace (0, {});
        EXPECT_TRUE (answerer.awaitAnswers());

        EXPECT_EQ (answerer.titles, juce::StringArray ({ "Rename Workspace" }));
        EXPECT_EQ (proposed, before);
        EXPECT_EQ (manager().getWorkspace (0)->getName(), c.expected);
        dispatchMessages();
        // Reads the count and sets it back to 0 in one step, so each case is judged by its own
        // messages: none after Cancel, one after OK.
        EXPECT_EQ (std::exchange (changes.count, 0), juce::String (c.answer) == "OK" ? 1 : 0) << c.answer;
    }

    AlertAnswerer answerer ({ "OK" });
    juce::String given ("Given");
    // A name that is given is used without a prompt and is in place when the call returns, so no
    // messages are dispatched before the checks.
    manager().renameWorkspace (0, given);
    EXPECT_TRUE (answerer.titles.isEmpty());
    EXPECT_EQ (manager().getWorkspace (0)->getName(), "Given");
}

// A question outlives what it asks about: a project load may replace the list while it is open, and
// the answer then touches none of the new workspaces.
TEST_F (WorkspaceManagerTest, AnswersAboutAWorkspaceGoneMeanwhileChangeNothing)
{
    manager().addNewWorkspace();

    // The new list again has one workspace at index 0, named "Workspace 1" like the old one. An
    // answer applied by index or by name would therefore hit the newcomer and show up in the
    // names.
    const auto replaceTheList = [this]
    {
        manager().clearWorkspaces();
        manager().addNewWorkspace();
    };

    {
        AlertAnswerer answerer ({ "OK" });
        // This runs while the box is open and before its button is clicked, which puts the
        // replacement between question and answer.
        answerer.beforeAnswer = [&] (juce::AlertWindow&) { replaceTheList(); };
        manager().deleteWorkspace (0);
        EXPECT_TRUE (answerer.awaitAnswers());
    }

    // Had the answer deleted the new workspace, the list would be empty.
    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 1" }));

    {
        AlertAnswerer answerer ({ "OK" });
        answerer.beforeAnswer = [&] (juce::AlertWindow& box)
        {
            box.getTextEditor ("NameBox")->setText ("Stage");
            replaceTheList();
        };

        manager().renameWorkspace (0, {});
        EXPECT_TRUE (answerer.awaitAnswers());
    }

    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 1" }));
}

// The workspace cue's and the global snapshots' way in.
TEST_F (WorkspaceManagerTest, HostRecallsUserWorkspacesByIdAndCapturesNewRecords)
{
    manager().addNewWorkspace();
    manager().addNewWorkspace();
    const auto firstId = manager().getWorkspace (0)->getId();

    static_cast<WorkspaceHost&> (manager()).recallUserWorkspace (firstId);
    EXPECT_EQ (manager().getActiveWorkspace(), manager().getWorkspace (0));

    // The test relies on the second workspace not having the id firstId + 1; if it had, it would
    // be recalled and become active.
    static_cast<WorkspaceHost&> (manager()).recallUserWorkspace (firstId + 1);
    EXPECT_EQ (manager().getActiveWorkspace(), manager().getWorkspace (0)) << "no match changes nothing";

    // The record starts with nothing but its type, so its three children and its id all come from
    // the capture.
    juce::ValueTree record ("Workspace");
    static_cast<WorkspaceHost&> (manager()).captureWorkspace (record);
    EXPECT_EQ (childTypes (record), juce::StringArray ({ "DockablePanelLayout", "CueListWindows", "storedViewSet" }));
    EXPECT_EQ (record.getChild (0).getNumChildren(), 12);

    const auto id = record["WorkspaceId"];
    // Capturing again into the same record must keep the id it already has, because recalling
    // through the host finds a workspace by its id.
    static_cast<WorkspaceHost&> (manager()).captureWorkspace (record);
    EXPECT_EQ (record["WorkspaceId"], id) << "a record keeps its id";
}

// Workspaces go into the project's "Workspaces" section and come back from it, none active.
TEST_F (WorkspaceManagerTest, WorkspacesAreSavedWithTheProjectAndReadBack)
{
    manager().addNewWorkspace();
    manager().addNewWorkspace();
    juce::String name ("Front of house");
    manager().renameWorkspace (1, name);
    // Taken before saving, to show that the ids come back from the file and are not handed out
    // anew on loading.
    const auto ids = std::make_pair (manager().getWorkspace (0)->getId(), manager().getWorkspace (1)->getId());

    const auto file = save ("Workspaces");
    const auto section = readTree (file).getChildWithName ("Workspaces");
    ASSERT_EQ (childTypes (section), juce::StringArray ({ "Workspace", "Workspace" }));
    EXPECT_EQ (section.getChild (1)["WorkspaceName"].toString(), "Front of house");

    // This third workspace is not in the file. Opening the project must leave two, so loading
    // replaces the list and does not add to it.
    manager().addNewWorkspace();
    ChangeCounter changes (manager());
    ASSERT_TRUE (openProject (file, false));

    ASSERT_EQ (manager().getNumWorkspaces(), 2);
    EXPECT_EQ (manager().getWorkspace (0)->getId(), ids.first);
    EXPECT_EQ (manager().getWorkspace (1)->getId(), ids.second);
    EXPECT_EQ (manager().getWorkspace (1)->getName(), "Front of house");
    EXPECT_EQ (manager().getActiveWorkspace(), nullptr);
    EXPECT_EQ (manager().getWorkspace (1)->getDockLayout().getNumChildren(), 12);
    EXPECT_TRUE (dispatchMessagesUntil ([&changes] { return changes.count > 0; }, 5000));
}
