/*
 * Drives the live cue list view through its own controls and checks that the chooser, the embedded
 * editor and the window manager's live list id agree. A test prepares the project's lists, calls
 * open() to build the view in a window, then clicks, chooses or recalls a list and delivers the
 * pending messages before it looks. List ids are unsigned 32-bit values that the chooser and the
 * window manager hold as signed ints, with 0 for no list. Two tests rewrite a saved project to get
 * ids at the edges of that range.
 */
#include "../shell/WidgetWindow.h"

#include "app/ProjectFixture.h"
#include "cues/CueListManager.h"
#include "cues/CreateCueOfType.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueEditorTestKit.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/views/LiveCueList.h"

namespace
{
    struct CountingListener  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++count; }
        int count = 0;
    };

    /** The view over the project's cue lists, with its own window manager, in a window. */
    struct LiveCueListTest  : public velmora::test::ProjectFixture
    {
        // The window shows the view, and the view was given the window manager, so they go in that
        // order. The project fixture's own destructor runs after this body, so the cue lists are
        // still there meanwhile.
        ~LiveCueListTest() override
        {
            window.reset();
            view.reset();
            windows.reset();
        }

        CueListManager& cues()   { return dataModule->getCueListManager(); }

        // Kept out of the constructor so that a test can add lists or load a project before the
        // view is built.
        void open()
        {
            windows = std::make_unique<CueListWindowManager> (*dataModule, cues());
            view = std::make_unique<LiveCueList> (*dataModule, *windows, cues());
            window = std::make_unique<widgettest::Window> (*view, juce::Rectangle<int> (0, 0, 800, 500));
            velmora::test::deliverPendingMessages();
        }

        // These accessors dereference the search result unchecked, so open() must have run and the
        // child must exist under that name.
        juce::ComboBox& chooser()            { return *findChild<juce::ComboBox> ("comboList"); }
        juce::Button& addButton()            { return *findChild<juce::Button> ("addButton"); }
        CueListComponent& editor()           { return *findChild<CueListComponent> ("cueUi"); }

        // Looks at the view's direct children only. The first child of that name decides: if it is
        // of another type the result is null, and later children are not tried.
        template <typename Type>
        Type* findChild (const juce::String& name)
        {
            for (auto* child : view->getChildren())
                if (child->getName() == name)
                    return dynamic_cast<Type*> (child);

            return nullptr;
        }

        juce::StringArray chooserTexts()
        {
            juce::StringArray texts;

            for (int i = 0; i < chooser().getNumItems(); ++i)
                texts.add (chooser().getItemText (i));

            return texts;
        }

        std::unique_ptr<CueListWindowManager> windows;
        std::unique_ptr<LiveCueList> view;
        std::unique_ptr<widgettest::Window> window;
    };
}

TEST_F (LiveCueListTest, LaysOutItsControlsAtTheRightOverItsBackground)
{
    open();
    // In a view 800 wide the label spans 459 to 579, the chooser 579 to 761 and the button 766 to
    // 796, which leaves 4 pixels at the right.
    EXPECT_EQ (chooser().getBounds(), juce::Rectangle<int> (800 - 221, 2, 182, 24));
    EXPECT_EQ (findChild<juce::Label> ("new label")->getBounds(), juce::Rectangle<int> (800 - 341, 2, 120, 24));
    EXPECT_EQ (findChild<juce::Label> ("new label")->getText(), "Active Cue List:");
    EXPECT_EQ (addButton().getBounds(), juce::Rectangle<int> (800 - 34, 2, 30, 24));
    EXPECT_EQ (addButton().getTooltip(), "Add new cue list");
    // The editor ends at 27 + 472 = 499, one pixel above the view's lower edge.
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 27, 800, 500 - 28));
    // This point lies inside the editor's bounds; with no list the editor is hidden, so the view's
    // own background is seen there.
    EXPECT_EQ (widgettest::pixelAt (*view, { 100, 200 }), juce::Colour (0xff1c1c20));
}

TEST_F (LiveCueListTest, WithoutListsTheChooserHasNoChoicesAndThePlusButtonAddsAndShowsLists)
{
    open();
    EXPECT_EQ (chooser().getNumItems(), 0);
    EXPECT_EQ (chooser().getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (windows->getSelectedLiveListId(), 0);
    EXPECT_FALSE (editor().isVisible());

    // Both clicks come before any message is delivered, so the view has to catch up with two new
    // lists at once and show the later one.
    widgettest::click (addButton(), { 15, 12 });
    widgettest::click (addButton(), { 15, 12 });
    velmora::test::deliverPendingMessages();

    ASSERT_EQ (cues().getNumCueLists(), 2);
    const auto second = (int) cues().getCueList (1)->getUid();
    EXPECT_EQ (chooserTexts(), juce::StringArray (cues().getCueList (0)->getDisplayName(), cues().getCueList (1)->getDisplayName()));
    EXPECT_EQ (chooser().getSelectedId(), second);
    EXPECT_EQ (windows->getSelectedLiveListId(), second);
    EXPECT_TRUE (editor().isVisible());
    EXPECT_EQ (editor().getCueList(), cues().getCueList (1)) << "the editor shows the second";
}

TEST_F (LiveCueListTest, AnUnnamedListIsListedByItsDefaultName)
{
    auto* list = cues().addCueList();
    open();
    // Renamed while the view is open, so the chooser has to follow a change and not just its first
    // fill.
    list->setCueName ({});
    list->updateDefaultName();   // a new list has none; one read from a file has
    velmora::test::deliverPendingMessages();
    // Without this guard an empty default name could match an empty item, and the comparison below
    // would prove nothing.
    ASSERT_TRUE (list->getDefaultName().isNotEmpty());
    EXPECT_EQ (chooserTexts(), juce::StringArray (list->getDefaultName()));
}

TEST_F (LiveCueListTest, ChoosingSetsTheLiveListQuietlyAndARecallOfAnUnknownListShowsNone)
{
    cues().addCueList();
    auto* second = cues().addCueList();
    open();

    CountingListener heard;
    windows->addChangeListener (&heard);
    // The synchronous notification runs the chooser's change handler before the call returns, as a
    // user's choice would.
    chooser().setSelectedId ((int) second->getUid(), juce::sendNotificationSync);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (windows->getSelectedLiveListId(), (int) second->getUid());
    EXPECT_EQ (heard.count, 0) << "the window manager broadcasts nothing";

    // As a workspace recalls its live list.
    windows->setSelectedLiveListId (0x7ffffff0);
    // The test announces the new id itself; on this message the view looks up the list, and the id
    // falls back to 0 when there is none.
    windows->sendChangeMessage();
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (windows->getSelectedLiveListId(), 0);
    EXPECT_EQ (chooser().getSelectedId(), 0);
    EXPECT_FALSE (editor().isVisible()) << "an unknown live list hides the editor";
    // The listener is a local, while the window manager lives as long as the fixture, so it must
    // be removed before the test ends.
    windows->removeChangeListener (&heard);

    windows->setSelectedLiveListId ((int) second->getUid());
    windows->sendChangeMessage();
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (chooser().getSelectedId(), (int) second->getUid()) << "a recall of a known list shows it";
    EXPECT_EQ (editor().getCueList(), second);

    // The pointer is not used after this. One list remains in the project, yet the view falls back
    // to none instead of choosing it.
    cues().removeCueList (second);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (chooser().getSelectedId(), 0) << "the shown list was deleted";
    EXPECT_EQ (windows->getSelectedLiveListId(), 0);
    EXPECT_FALSE (editor().isVisible());
}

// The live list is run in the list's whole editor: toolbar, tree, inspector and status bar.
TEST_F (LiveCueListTest, TheChosenListIsShownInTheWholeEditorAndRunsFromItsStatusBar)
{
    auto* list = cues().addCueList();
    auto* first = createCueOfType (27);
    auto* second = createCueOfType (27);
    list->insertCue (first, 0, false);
    list->insertCue (second, 1, false);
    // No cue is next at the start, so the first Go has to begin at the top of the list.
    list->setNextCue (nullptr);
    open();
    chooser().setSelectedId ((int) list->getUid(), juce::sendNotificationSync);
    velmora::test::deliverPendingMessages();

    auto& shown = editor();
    ASSERT_EQ (shown.getCueList(), list);
    ASSERT_TRUE (shown.isShowing());
    EXPECT_EQ (shown.getBounds(), juce::Rectangle<int> (0, 27, 800, 500 - 28));

    auto* toolbar = cueeditortest::find (shown, "toolBar");
    auto* statusBar = cueeditortest::find (shown, "statusBar");
    ASSERT_NE (toolbar, nullptr);
    ASSERT_NE (statusBar, nullptr);
    EXPECT_TRUE (toolbar->isShowing());
    EXPECT_TRUE (shown.getTree().isShowing());
    EXPECT_TRUE (shown.getEditorArea().isShowing()) << "the inspector shows in edit mode";
    EXPECT_TRUE (statusBar->isShowing());
    // The editor is 472 high, so the bar spans 441 to 471 and leaves one pixel below it.
    EXPECT_EQ (statusBar->getBounds(), juce::Rectangle<int> (0, shown.getHeight() - 31, 800, 30));

    auto* go = cueeditortest::find<juce::Button> (*statusBar, "goButton");
    ASSERT_NE (go, nullptr);
    ASSERT_TRUE (go->isEnabled());
    widgettest::click (*go, go->getLocalBounds().getCentre());
    // One click makes the first cue current and moves the next cue on to the second.
    EXPECT_EQ (list->getCurrentCue(), first) << "Go Next in the view fires the live list";
    EXPECT_EQ (list->getNextCue(), second);
}

// Older files hold list ids anywhere in the 32 bits; the chooser and the live list id carry them as
// signed ints.
TEST_F (LiveCueListTest, AListFromAFileWhoseIdHasTheTopBitSetIsShownWhenChosenAndWhenRecalled)
{
    cues().addCueList()->setCueName ("Show");
    const auto file = save ("high-id");
    auto tree = readTree (file);
    constexpr juce::uint32 highId = 0x90000001u;
    // Stored as a 64-bit value, the id stays positive in the file: 0x90000001 is 2415919105,
    // whereas as a signed int it reads -1879048191.
    tree.getChildWithName ("CueLists").getChildWithName ("CueList").setProperty ("CueUid", (juce::int64) highId, nullptr);
    {
        // JUCE's file stream appends to an existing file, so the old one is deleted first. The
        // block closes the stream, which writes out its buffer before the project is opened.
        file.deleteFile();
        juce::FileOutputStream out (file);
        tree.writeToStream (out);
    }
    ASSERT_TRUE (openProject (file, false));
    ASSERT_EQ (cues().getNumCueLists(), 1);
    auto* list = cues().getCueList (0);
    ASSERT_EQ (list->getUid(), highId);

    open();
    ASSERT_EQ (chooserTexts(), juce::StringArray ("Show"));
    // Chosen by position, so that the id the chooser gives the item comes from the view and not
    // from the test.
    chooser().setSelectedItemIndex (0, juce::sendNotificationSync);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (editor().getCueList(), list) << "choosing the list shows it";
    EXPECT_TRUE (editor().isVisible());
    EXPECT_EQ ((juce::uint32) windows->getSelectedLiveListId(), highId);
    EXPECT_EQ (chooser().getSelectedItemIndex(), 0) << "the refill keeps it chosen";

    // Item id 0 clears the choice. The editor must be hidden first, or the recall below could pass
    // without doing anything.
    chooser().setSelectedId (0, juce::sendNotificationSync);
    velmora::test::deliverPendingMessages();
    ASSERT_FALSE (editor().isVisible());

    // As a workspace recalls its live list.
    windows->setSelectedLiveListId ((int) highId);
    windows->sendChangeMessage();
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (editor().getCueList(), list) << "a recall shows it";
    EXPECT_EQ (chooser().getSelectedItemIndex(), 0);
}

// A list whose id has every bit set reads -1 as the chooser's item id: where no list is shown, a change
// of the lists refills the chooser with none chosen, not with that list.
TEST_F (LiveCueListTest, AListWhoseIdReadsMinusOneIsNotChosenWhereNoneIsShown)
{
    cues().addCueList()->setCueName ("Show");
    const auto file = save ("all-ones-id");
    auto tree = readTree (file);
    // As a signed int 0xffffffff is -1, which is neither 0 for no list nor the positive id of an
    // ordinary list.
    tree.getChildWithName ("CueLists").getChildWithName ("CueList").setProperty ("CueUid", (juce::int64) 0xffffffffu, nullptr);
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        tree.writeToStream (out);
    }
    ASSERT_TRUE (openProject (file, false));
    ASSERT_EQ (cues().getCueList (0)->getUid(), 0xffffffffu);

    open();
    chooser().setSelectedId (0, juce::sendNotificationSync);
    velmora::test::deliverPendingMessages();
    ASSERT_FALSE (editor().isVisible());

    // Added through the manager and not with the plus button, so the chooser gains an item while
    // the choice stays at none.
    cues().addCueList()->setCueName ("Other");
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (chooser().getNumItems(), 2);
    EXPECT_EQ (chooser().getSelectedId(), 0);
    EXPECT_FALSE (editor().isVisible()) << "the list of id -1 was chosen";
}
