/*
 * Checks the plug-in navigator, a tree of chains, plug-ins and folders, against the processors it
 * shows and the dialogs and menus it opens. Most of the tests change chains and plug-ins through
 * the processor manager, then read the tree back by uid or as lists of names, so the expectations
 * are plain strings. PluginNavigatorTest works on the tree without a window of its own;
 * OnScreenNavigatorTest puts the same navigator into a window so that row components exist and
 * real clicks, hovers and menus can be tried. Much of the interface updates through posted
 * messages, so many steps deliver messages before they look. Chains and plug-ins made by a test
 * are removed in the fixture's destructor.
 */
#include "ui/plugins/PluginWindowFixture.h"
#include "ui/shell/WidgetWindow.h"

#include "app/AlertAnswerer.h"
#include "processors/ProcessorChain.h"
#include "ui/look/LookTestHelpers.h"
#include "ui/panels/NavigatorItemContent.h"
#include "ui/panels/PluginNavigator.h"
#include "ui/panels/PluginNavigatorFolder.h"
#include "ui/panels/PluginNavigatorItem.h"
#include "ui/views/ChainUiComp.h"
#include "ui/views/ChainViewComp.h"
#include "ui/views/ChainsContainer.h"
#include "ui/views/PatchGridLabelArea.h"
#include "ui/views/PatchGridNode.h"
#include "ui/views/PatchGridView.h"

using Row = PluginNavigatorList::PluginNavigatorItem;
using Content = Row::NavigatorItemContent;

namespace
{
    /** Notes the items of every pop-up menu that opens while it lives, and closes the menu. */
    struct MenuWatcher  : private juce::Timer
    {
        // A juce::Timer is called back on the message thread, so the desktop is searched only
        // while messages are being dispatched, as waitForMenu() does.
        MenuWatcher()            { startTimer (20); }
        ~MenuWatcher() override  { stopTimer(); }

        /** The items of each menu seen, in order, joined by "|". */
        juce::StringArray menus;

        /** Delivers messages until a menu was seen and closed. */
        bool waitForMenu()
        {
            // The list is not cleared afterwards, so a second wait on the same watcher would
            // return at once. Use a new watcher for the next menu.
            return velmora::test::dispatchMessagesUntil ([this] { return ! menus.isEmpty(); }, 10000);
        }

    private:
        void timerCallback() override
        {
            // A pop-up menu is its own top-level window on the desktop. It is recognised by its
            // accessibility role, which needs no access to the framework's private menu window
            // class.
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                auto* window = desktop.getComponent (i);
                // A window that is not showing gets no handler and is skipped by the test below,
                // so a menu that is already hidden is not noted again.
                auto* handler = window->isShowing() ? window->getAccessibilityHandler() : nullptr;

                if (handler == nullptr || handler->getRole() != juce::AccessibilityRole::popupMenu)
                    continue;

                juce::StringArray items;

                // Children without an accessibility handler or without a title add nothing, so the
                // joined text holds item titles and no empty parts.
                for (auto* child : window->getChildren())
                    if (auto* item = child->getAccessibilityHandler(); item != nullptr && item->getTitle().isNotEmpty())
                        items.add (item->getTitle());

                menus.add (items.joinIntoString ("|"));
                juce::PopupMenu::dismissAllActiveMenus();
                // Leaves the loop after one menu, because dismissing menus can change the
                // desktop's list of windows that the index runs over.
                return;
            }
        }
    };

    struct PluginNavigatorTest  : public viewsettest::PluginWindowFixture
    {
        // Chains go first, then whatever plug-ins are left. The list is fetched again on each pass
        // and emptied from its end, since each removal shortens it. This runs before the base
        // fixture is torn down, while processors() can still be used.
        ~PluginNavigatorTest() override
        {
            processors().getChainManager().removeAllChains();

            while (! processors().getPlugins().isEmpty())
                processors().removeProcessor (processors().getPlugins().getLast());
        }

        PluginNavigator& navigator()        { return *windows().getNavigator(); }
        PluginNavigatorList& list()         { return navigator().getList(); }
        PluginNavigatorList::PluginNavigatorFolder& root()  { return list().getRootFolder(); }

        // Goes through the chain manager, so the navigator hears of the chain as it would in the
        // program. A ProcessorChain constructed directly has no such registration; the folder
        // deletion test relies on that difference.
        std::shared_ptr<ProcessorChain> addChain (const juce::String& name)
        {
            return processors().getChainManager().addChain (name, false, {}, false, nullptr);
        }

        /** A placeholder plug-in inserted into the chain at the index. */
        std::shared_ptr<PluginContainer> addToChain (ProcessorChain& chain, const juce::String& name, int index = -1)
        {
            // The description names a file that does not exist, so no real plug-in is needed and
            // the container stands in as a placeholder.
            // RowsPaintTheirKindSelectionColourStripAndFrame relies on this for its placeholder
            // colour.
            juce::PluginDescription type;
            type.pluginFormatName = "VST3";
            type.name = type.descriptiveName = name;
            type.fileOrIdentifier = "/nowhere/" + name + ".vst3";

            // The plug-in is created for the chain and then inserted into it. Index -1 appends and
            // 0 puts it in front: adding Snare, Kick and then Hat at 0 gives Hat, Snare, Kick.
            auto plugin = processors().createPlugin (type, 0, &chain, true);
            chain.addProcessor (plugin, index);
            return plugin;
        }

        // Searches the whole tree by uid, so rows nested in chains or folders are found too. The
        // result is null when there is no such row. The tree owns the row, so the pointer must not
        // be used after the row is deleted.
        Row* rowOf (const std::shared_ptr<VmProcessorBase>& processor)
        {
            return PluginNavigatorList::findItem (&root(), processor->getUid());
        }

        /** The names of the entries below the parent: rows by processor name, folders as "[name]". */
        static juce::StringArray namesBelow (juce::TreeViewItem& parent)
        {
            // Looks at direct children and does not descend, so a plug-in inside a chain does not
            // appear in the list of the chain's parent. The order is that of the tree.
            juce::StringArray names;

            for (int i = 0; i < parent.getNumSubItems(); ++i)
            {
                auto* entry = parent.getSubItem (i);

                if (auto* row = dynamic_cast<Row*> (entry))
                    names.add (row->processor->getName());
                else if (auto* folder = dynamic_cast<FolderItem*> (entry))
                    names.add ("[" + folder->name + "]");
            }

            return names;
        }

        juce::StringArray topLevel()        { return namesBelow (root()); }

        /** The chains of the chain view's rows, top to bottom. */
        juce::String chainViewRows()
        {
            // The static_cast relies on chainViewMode being served by a ChainViewComp; nothing
            // checks it at run time.
            auto& rows = static_cast<ChainViewComp*> (main->getViewForMode (UiComponent::chainViewMode))->getChainsContainer();
            juce::StringArray names;

            // A row without a chain is passed over, so the string holds chain names separated by
            // single spaces, such as "B A C".
            for (int i = 0; i < rows.getNumRows(); ++i)
                if (auto& chain = rows.getRow (i)->getChain())
                    names.add (chain->getName());

            return names.joinIntoString (" ");
        }

        /** The chains of one side of the patch grid, in display order. */
        static juce::String patchGridChains (const PatchGridLabelArea& area)
        {
            juce::StringArray names;

            // Nodes whose processor is not a chain are left out, so free plug-ins or other
            // processors in the grid do not disturb the comparison.
            for (auto* node : area.getNodes())
                if (auto* chain = dynamic_cast<ProcessorChain*> (node->getProcessor()))
                    names.add (chain->getName());

            return names.joinIntoString (" ");
        }
    };

    /** The navigator alone in a window on the screen, so that clicks arrive as the user's do. */
    struct OnScreenNavigatorTest  : public PluginNavigatorTest
    {
        OnScreenNavigatorTest()
        {
            // The 300 by 400 bounds leave empty space in the list below a handful of rows, which
            // the test of the list's own menu clicks on.
            window = std::make_unique<widgettest::Window> (navigator(), juce::Rectangle<int> (0, 0, 300, 400));
        }

        ~OnScreenNavigatorTest() override
        {
            // The window is closed before the base destructor removes chains and plug-ins, so the
            // rows then vanish from a navigator that is no longer on the screen.
            window.reset();
        }

        /** The row's on-screen component, once the tree has laid its rows out. */
        juce::Component& componentOf (Row& row)
        {
            // The tree creates row components when it lays itself out, which happens after
            // messages have run. A row inside a closed parent gets no component, so the parent
            // must be open before this is called.
            velmora::test::dispatchMessagesUntil ([&] { return list().getItemComponent (&row) != nullptr; }, 10000);
            auto* component = list().getItemComponent (&row);
            jassert (component != nullptr);
            return *component;
        }

        /** A click at a point of the row, x in the row's own coordinates (from its left edge). */
        void clickRow (Row& row, juce::Point<int> point, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier,
                       juce::ModifierKeys keys = {}, int clickCount = 1)
        {
            // Rows are indented by their depth, so the item's own x is added to reach the
            // component's coordinates. For an item that starts at x 20, the point { 19, 16 } is
            // clicked at { 39, 16 }. The y coordinate is passed on unchanged.
            auto& component = componentOf (row);
            widgettest::click (component, point + juce::Point<int> (row.getItemPosition (false).getX(), 0), button, keys, clickCount);
        }

        // The controls are a child of the row's component, so this also waits for the layout. It
        // throws when they are missing, which ends the test instead of returning a reference to
        // nothing.
        Content& contentOf (Row& row)
        {
            for (auto* child : componentOf (row).getChildren())
                if (auto* content = dynamic_cast<Content*> (child))
                    return *content;

            jassertfalse;
            throw std::logic_error ("row without controls");
        }

        std::unique_ptr<widgettest::Window> window;
    };
}

//==============================================================================
TEST_F (PluginNavigatorTest, PanelPlacesTheListAndThreeButtonsOnItsDarkBackground)
{
    // The expected bounds follow from this size: the list is 260 - 2 * 3 = 254 wide and ends at y
    // 169, four pixels above the buttons. The buttons are 45 wide and start 47 apart, at 3, 50 and
    // 97.
    navigator().setSize (260, 200);

    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (3, 3, 254, 166));
    EXPECT_EQ (list().getName(), "list");

    struct Expected { const char* name; const char* tooltip; juce::Rectangle<int> bounds; };
    // A null tooltip means that the tooltip is not compared; the button's presence and bounds
    // still are.
    const Expected buttons[] =
    {
        { "addPluginButton", "Add new plugin", { 3, 173, 45, 25 } },
        { "addChainButton",  "Add new chain",  { 50, 173, 45, 25 } },
        { "renameButton",    nullptr,          { 97, 173, 45, 25 } }
    };

    for (const auto& expected : buttons)
    {
        juce::Button* button = nullptr;

        for (auto* child : navigator().getChildren())
            if (child->getName() == expected.name)
                button = dynamic_cast<juce::Button*> (child);

        ASSERT_NE (button, nullptr) << expected.name;
        EXPECT_EQ (button->getBounds(), expected.bounds) << expected.name;

        if (expected.tooltip != nullptr)
            EXPECT_EQ (button->getTooltip(), expected.tooltip);
    }

    // The point lies below the list, which ends at y 169, and to the right of the last button,
    // which ends at x 142, so it shows the panel's own background.
    EXPECT_EQ (widgettest::pixelAt (navigator(), { 200, 185 }), juce::Colour (0xff3b3b3b));
}

TEST_F (PluginNavigatorTest, ButtonsRenameTheFirstSelectedEntryAndAddAChain)
{
    auto plugin = addPlugin ("Synth");
    // The free plug-in already has index 0 at the top level, so the new folder is found at index
    // 1.
    list().addFolder ("Folder");
    auto* folder = dynamic_cast<FolderItem*> (root().getSubItem (1));
    ASSERT_NE (folder, nullptr);

    // triggerClick() posts the click instead of running it, so the messages must be delivered
    // before the effect can be seen. The ASSERT leaves just this lambda when it fails; the test
    // itself goes on.
    const auto click = [this] (const juce::String& name)
    {
        for (auto* child : navigator().getChildren())
            if (child->getName() == name)
                dynamic_cast<juce::Button*> (child)->triggerClick();

        ASSERT_TRUE (velmora::test::deliverPendingMessages());
    };

    // The name is read through a function because it has to be fetched after the dialog has
    // changed it. A value stored in the table would still be the old name.
    struct Case { const char* what; juce::TreeViewItem* selected; const char* dialog; std::function<juce::String()> name; };
    const Case cases[] =
    {
        { "nothing selected", nullptr,       nullptr,          [&] { return plugin->getName(); } },
        { "a plug-in row",    rowOf (plugin), "Rename Plugin", [&] { return plugin->getName(); } },
        { "a folder",         folder,        "Rename Folder",  [&] { return folder->name; } }
    };

    for (const auto& c : cases)
    {
        // Starts from an empty selection, so the case without a selected entry does not inherit
        // one.
        list().clearSelectedItems();

        if (c.selected != nullptr)
            c.selected->setSelected (true, true);

        // Set up before the click so that the dialog is answered as soon as it appears. The case's
        // own description is typed in as the new name, which gives each renamed entry a distinct
        // text to compare with below.
        velmora::test::AlertAnswerer answerer ({ "OK" });
        answerer.beforeAnswer = [&c] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText (c.what); };
        click ("renameButton");
        ASSERT_TRUE (answerer.awaitAnswers (c.dialog != nullptr ? 1 : 0)) << c.what;

        if (c.dialog != nullptr)
            EXPECT_TRUE (answerer.awaitAnswers()) << c.what;

        // Takes one more look after the expected answers, so an unexpected dialog shows up in the
        // titles. With nothing selected the list must stay empty; otherwise it holds exactly one
        // title.
        EXPECT_EQ (answerer.titlesAfterNextLook(), c.dialog != nullptr ? juce::StringArray (c.dialog) : juce::StringArray()) << c.what;

        if (c.dialog != nullptr)
            EXPECT_EQ (c.name(), c.what);
    }

    click ("addChainButton");

    // The dialog is a top-level window, told apart from the others on the desktop by its
    // "window-id" property. The lambda is called on the spot and gives null when no such window is
    // open.
    auto* settings = [] () -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = juce::Desktop::getInstance().getComponent (i); window->getProperties()["window-id"] == "Chain Settings")
                return window;

        return nullptr;
    }();

    ASSERT_NE (settings, nullptr) << "a new chain is set up in its dialog first";
    // Result 0 ends the dialog. The modal state ends through a message, so the messages are
    // delivered before the fixture starts to take things down.
    settings->exitModalState (0);
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
}

// Follows one set of rows through adding, moving, removing and changing chains. Each step builds
// on the order left by the one before, so a step inserted in the middle changes the later
// expectations.
TEST_F (PluginNavigatorTest, ChainsHoldTheirPluginsInChainOrderAndFreePluginsStayOnTop)
{
    auto drums = addChain ("Drums");
    auto keys = addChain ("Keys");
    auto free = addPlugin ("Free");

    auto snare = addToChain (*drums, "Snare");
    auto kick = addToChain (*drums, "Kick");
    EXPECT_TRUE (rowOf (drums)->isOpen()) << "adding a plug-in opens its chain's row";
    EXPECT_FALSE (rowOf (keys)->isOpen());

    auto hat = addToChain (*drums, "Hat", 0);

    EXPECT_EQ (topLevel(), juce::StringArray ({ "Drums", "Keys", "Free" }));
    EXPECT_EQ (namesBelow (*rowOf (drums)), juce::StringArray ({ "Hat", "Snare", "Kick" }));

    // Kick goes from index 2 to index 0 and the others move down: Hat, Snare, Kick becomes Kick,
    // Hat, Snare.
    drums->moveProcessor (0, kick, false);
    EXPECT_EQ (namesBelow (*rowOf (drums)), juce::StringArray ({ "Kick", "Hat", "Snare" })) << "moved within the chain";

    processors().removeProcessor (hat);
    EXPECT_EQ (namesBelow (*rowOf (drums)), juce::StringArray ({ "Kick", "Snare" }));

    // A plug-in that the chain view drops into another chain moves below that chain's row.
    drums->removeProcessor (snare);
    keys->addProcessor (snare, 0);
    // Sends the structure change for the receiving chain to its listeners, the navigator among
    // them. Both chains are then compared, since the row has to leave Drums as well as appear
    // below Keys.
    keys->callListeners ([&keys] (vmProcessorListener& l) { l.processorStructureChanged (keys.get(), 1); });
    EXPECT_EQ (namesBelow (*rowOf (keys)), juce::StringArray ({ "Snare" }));
    EXPECT_EQ (namesBelow (*rowOf (drums)), juce::StringArray ({ "Kick" }));

    processors().getChainManager().removeChain (drums);
    EXPECT_EQ (topLevel(), juce::StringArray ({ "Keys", "Free" }));
    // The search starts at the root, so this also shows that Kick's row was not moved to the top
    // level when its chain went.
    EXPECT_EQ (PluginNavigatorList::findItem (&root(), kick->getUid()), nullptr) << "went with its chain's row";

    // The framework stores openness and selection by unique name, so using the uid keeps two
    // plug-ins of the same name apart.
    EXPECT_EQ (rowOf (free)->getUniqueName(), juce::String (free->getUid()));
    EXPECT_EQ (rowOf (free)->getItemHeight(), 32);
}

TEST_F (PluginNavigatorTest, TheSelectedRowFollowsTheProcessorSelection)
{
    auto chain = addChain ("Chain");
    auto inChain = addToChain (*chain, "In Chain");
    auto free = addPlugin ("Free");

    // Uid 0 stands for no selection. That case comes after one that selected a row, so it shows
    // that the old row is deselected; the unknown uid then starts from an empty selection and must
    // leave it empty.
    struct Case { const char* what; juce::uint32 uid; VmProcessorBase* expected; };
    const Case cases[] =
    {
        { "free plug-in",      free->getUid(),    free.get() },
        { "chain",             chain->getUid(),   chain.get() },
        { "plug-in in chain",  inChain->getUid(), inChain.get() },
        { "nothing",           0,                 nullptr },
        { "unknown uid",       4242,              nullptr }
    };

    for (const auto& c : cases)
    {
        windows().selectProcessor (c.uid);
        // The tree hears of the new selection through a message, so it has to be delivered before
        // the rows are compared.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());

        if (c.expected == nullptr)
        {
            EXPECT_EQ (list().getNumSelectedItems(), 0) << c.what;
            continue;
        }

        // An ASSERT, because the next line reads the first selected item, which is there only if
        // the count is right.
        ASSERT_EQ (list().getNumSelectedItems(), 1) << c.what;
        auto* row = dynamic_cast<Row*> (list().getSelectedItem (0));
        ASSERT_NE (row, nullptr) << c.what;
        EXPECT_EQ (row->processor.get(), c.expected) << c.what;
    }
}

TEST_F (PluginNavigatorTest, DroppingAChainRowMovesTheChainInTheChainView)
{
    // The insert index counts without the dragged row: taking A out of A B C leaves B C, and index
    // 1 puts it between them, giving B A C. An index of -1 or one past the end means after the
    // last chain, yet still above the free plug-in.
    struct Case { const char* what; const char* dragged; int insertIndex; const char* order; };
    const Case cases[] =
    {
        { "second above the first",   "B", 0,  "B A C" },
        { "first to the middle",      "A", 1,  "B A C" },
        { "insert index past the end", "A", 99, "B C A" },
        { "insert index -1",          "A", -1, "B C A" },
        { "last to the top",          "C", 0,  "C A B" }
    };

    for (const auto& c : cases)
    {
        // Each case needs new chains in the order A, B, C, because the drop of the case before has
        // changed their view order.
        processors().getChainManager().removeAllChains();
        std::map<juce::String, std::shared_ptr<ProcessorChain>> chains;

        for (auto name : { "A", "B", "C" })
            chains[name] = addChain (name);

        // Added after the chains, so it stands below them. The navigator's expected text ends in "
        // Free" in all cases, which shows that a chain dropped at the end does not pass the free
        // plug-ins.
        auto free = addPlugin ("Free");

        // A drop moves the tree's selection, which the press on the dragged row made.
        list().clearSelectedItems();
        rowOf (chains[c.dragged])->setSelected (true, true);
        // Calls the drop handler directly with what a drag within the list would carry: the rows'
        // drag description and the list as its source. The moved row is taken from the selection,
        // not from these details.
        root().itemDropped ({ "PluginNavigatorItem", &list(), {} }, c.insertIndex);

        juce::StringArray byViewOrder;

        // Collects the names position by position instead of sorting, so faulty view orders show
        // up in the text. If two chains shared position 0 and none had 1, both would still be
        // listed, but at the same step; an order outside 0 to 2 would drop its chain.
        for (int position = 0; position < 3; ++position)
            for (auto& [name, chain] : chains)
                if (chain->getViewOrder() == position)
                    byViewOrder.add (name);

        EXPECT_EQ (byViewOrder.joinIntoString (" "), c.order) << c.what << ": chain view order";
        EXPECT_EQ (topLevel().joinIntoString (" "), juce::String (c.order) + " Free") << c.what << ": navigator";

        // What the views show follows at once, without waiting for another chain or a load.
        EXPECT_EQ (chainViewRows(), c.order) << c.what << ": chain view rows";
        EXPECT_EQ (patchGridChains (main->getPatchGridView().getSourceArea()), c.order) << c.what << ": patch grid rows";
        EXPECT_EQ (patchGridChains (main->getPatchGridView().getDestinationArea()), c.order) << c.what << ": patch grid columns";

        // Taken away so that the next case does not start with a second row called Free.
        processors().removeProcessor (free);
    }
}

TEST_F (PluginNavigatorTest, OnlyChainsAndFreePluginsAreDraggedAndPluginsInChainsStayInThem)
{
    auto chain = addChain ("Chain");
    auto inChain = addToChain (*chain, "In Chain");
    auto free = addPlugin ("Free");

    // The tree starts a drag only for a row whose description is not void, so the void description
    // of a plug-in in a chain is what keeps that row from being dragged by itself.
    EXPECT_EQ (rowOf (chain)->getDragSourceDescription(), juce::var ("PluginNavigatorItem"));
    EXPECT_EQ (rowOf (free)->getDragSourceDescription(), juce::var ("PluginNavigatorItem"));
    EXPECT_TRUE (rowOf (inChain)->getDragSourceDescription().isVoid());

    list().addFolder ("Folder");
    auto* folder = dynamic_cast<FolderItem*> (root().getSubItem (root().getNumSubItems() - 1));
    ASSERT_NE (folder, nullptr);

    // Selected together with a free plug-in, a plug-in of a chain is not taken out of it.
    list().clearSelectedItems();
    // The second argument is false so that the earlier selection stays. Both rows are then
    // selected at the drop, which tests the drop handler's own filter, as a drag begun on the free
    // row would carry the chain's plug-in along.
    rowOf (free)->setSelected (true, false);
    rowOf (inChain)->setSelected (true, false);
    folder->itemDropped ({ "PluginNavigatorItem", &list(), {} }, 0);

    EXPECT_EQ (namesBelow (*folder), juce::StringArray ({ "Free" }));
    EXPECT_EQ (namesBelow (*rowOf (chain)), juce::StringArray ({ "In Chain" }));
    EXPECT_EQ (topLevel(), juce::StringArray ({ "Chain", "[Folder]" }));
}

TEST_F (PluginNavigatorTest, RowsPaintTheirKindSelectionColourStripAndFrame)
{
    auto chain = addChain ("Chain");
    chain->setColour (juce::Colour (0xff2060e0));
    auto placeholder = addToChain (*chain, "Missing");
    placeholder->setColour (juce::Colour (0xff20e060));
    auto plugin = addPlugin ("Loaded");
    plugin->setMissingPluginFlag (0);   // stands for a plug-in that loaded
    plugin->setColour (juce::Colour (0xffe0e020));

    // The background shows the kind of row, but a selected row has the same colour whatever its
    // kind, so the selected placeholder loses its warning colour. The strip's colour is the
    // processor's own in all five cases.
    struct Case { const char* what; std::shared_ptr<VmProcessorBase> processor; bool selected; juce::uint32 background; };
    const Case cases[] =
    {
        { "chain",              chain,       false, 0xff4b4b4b },
        { "plug-in",            plugin,      false, 0xff3b3b3b },
        { "placeholder",        placeholder, false, 0xffb60657 },
        { "selected chain",     chain,       true,  0xffa9b3c2 },
        { "selected placeholder", placeholder, true, 0xffa9b3c2 }
    };

    for (const auto& c : cases)
    {
        auto* row = rowOf (c.processor);
        // Changes the row's selected state without notifying, so the program's processor selection
        // does not react and alter other rows.
        row->setSelected (c.selected, true, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 250, 32, true);
        {
            // The Graphics object lives in its own block so that drawing is finished before the
            // pixels are read.
            juce::Graphics g (image);
            row->paintItem (g, 250, 32);
        }

        // The sample points keep the parts apart: { 240, 28 } lies clear of the text and the
        // squares, x 5 is in the colour strip, and x 0 and y 31 are the left and bottom edges of a
        // 250 by 32 row.
        EXPECT_EQ (image.getPixelAt (240, 28), juce::Colour (c.background)) << c.what;
        EXPECT_EQ (image.getPixelAt (5, 16), c.processor->getColour()) << c.what << ": colour strip";
        EXPECT_EQ (image.getPixelAt (0, 16), juce::Colours::black) << c.what << ": frame";
        EXPECT_EQ (image.getPixelAt (120, 31), juce::Colours::black) << c.what << ": frame";
    }
}

TEST_F (PluginNavigatorTest, DeletingAFolderRemovesItsPluginsOnceEachAndDeletesRowsLeftBehind)
{
    auto first = addPlugin ("First");
    auto second = addPlugin ("Second");
    auto keep = addPlugin ("Keep");

    list().addFolder ("Folder");
    auto* folder = dynamic_cast<FolderItem*> (root().getSubItem (root().getNumSubItems() - 1));
    ASSERT_NE (folder, nullptr);
    // Index -1 appends, and the two rows leave the top level for the folder together. The inner
    // folder adds an entry that has no plug-in behind it.
    folder->moveItems ({ rowOf (first), rowOf (second) }, -1);
    folder->addSubFolder ("Inner");

    // A row whose uid names no plug-in: removing "its" plug-in leaves it where it is.
    auto stray = std::make_shared<ProcessorChain> (*dataModule);
    // This chain is constructed directly and not added to the chain manager, so its uid leads to
    // no processor there. Its row is left over after the plug-ins are removed and has to be
    // deleted along with the folder.
    stray->setUid (4242);
    list().addProcessor (stray);
    auto* strayRow = rowOf (stray);
    // Passing false takes the row out without deleting it, so the pointer stays valid until the
    // folder becomes its owner on the next line.
    root().removeSubItem (strayRow->getIndexInParent(), false);
    folder->addSubItem (strayRow);

    {
        // With true as the second argument the deletion asks first; this answerer presses Cancel.
        velmora::test::AlertAnswerer cancel ({ "Cancel" });
        list().deleteFolder (folder, true);
        EXPECT_TRUE (cancel.awaitAnswers());
        EXPECT_EQ (cancel.titles, juce::StringArray ({ "Delete Folder" }));
    }

    // The four entries are First, Second, the inner folder and the stray row. Three plug-ins
    // exist, because Keep lies outside the folder and the stray row has none.
    EXPECT_EQ (namesBelow (*folder).size(), 4) << "Cancel keeps the folder and its plug-ins";
    EXPECT_EQ (processors().getPlugins().size(), 3);

    // Deletes without asking. The folder and strayRow pointers are dangling from here on, so the
    // checks below use the plug-in list and the top level instead.
    list().deleteFolder (folder, false);

    EXPECT_EQ (processors().getPlugins().size(), 1);
    EXPECT_EQ (processors().getPlugins().getFirst(), keep);
    EXPECT_EQ (topLevel(), juce::StringArray ({ "Keep" }));
}

TEST_F (PluginNavigatorTest, OpennessScrollAndSelectionAreRestoredHalfASecondLater)
{
    auto open = addChain ("Open");
    auto inOpen = addToChain (*open, "One");
    auto closed = addChain ("Closed");
    addToChain (*closed, "Two");

    // Lets updates still pending from adding the chains finish first, so that they do not alter
    // the openness set up below.
    velmora::test::dispatchMessages();

    // A stored selection inside a closed row would open it again, as the framework restores it.
    rowOf (closed)->setOpen (false);
    // The selected row lies inside the chain that stays open, so the stored text holds both a
    // selection and the openness of two chains.
    rowOf (inOpen)->setSelected (true, true);
    const auto stored = list().getOpennessText();

    // Turns both chains round and drops the selection, so the checks at the end can pass only if
    // the stored state was really applied.
    rowOf (open)->setOpen (false);
    rowOf (closed)->setOpen (true);
    list().clearSelectedItems();

    // Text that cannot be read as a stored state must neither stay pending nor start the timer.
    list().restoreOpennessLater ("not a stored openness");
    EXPECT_FALSE (list().isOpennessPending());
    EXPECT_FALSE (list().isTimerRunning());

    list().restoreOpennessLater (stored);
    EXPECT_TRUE (list().isTimerRunning());
    EXPECT_FALSE (rowOf (open)->isOpen()) << "nothing restored before the timer";

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! list().isOpennessPending(); }, 10000));
    // The timer has stopped itself after restoring, so a later change by the user is not
    // overwritten by a second restore.
    EXPECT_FALSE (list().isTimerRunning());
    EXPECT_TRUE (rowOf (open)->isOpen());
    EXPECT_FALSE (rowOf (closed)->isOpen());
    ASSERT_EQ (list().getNumSelectedItems(), 1);
    EXPECT_EQ (list().getSelectedItem (0), rowOf (inOpen));
}

//==============================================================================
TEST_F (OnScreenNavigatorTest, ClicksSelectToggleAndOpenTheProcessorsMenus)
{
    auto chain = addChain ("Chain");
    auto inChain = addToChain (*chain, "In Chain");
    auto free = addPlugin ("Free");
    // The reference stays valid for the whole test because the row is closed and opened here but
    // never removed.
    auto& chainRow = *rowOf (chain);

    // At x 19 a left click also toggles the chain row; at x 20 it only selects.
    clickRow (chainRow, { 19, 16 });
    // Adding a plug-in opened the row, so a toggle at x 19 closes it.
    EXPECT_FALSE (chainRow.isOpen());
    EXPECT_EQ (windows().getSelection().getSelectedItem (0), chain->getUid());

    // Clears the selection left by the click before, so that the next check can only be met by the
    // new click. The row stays closed this time, since x 20 lies past the toggling part.
    windows().selectProcessor (0);
    clickRow (chainRow, { 20, 16 });
    EXPECT_FALSE (chainRow.isOpen());
    EXPECT_EQ (windows().getSelection().getSelectedItem (0), chain->getUid());

    // The top six pixel rows belong to the row's controls, not to the tree.
    windows().selectProcessor (0);
    clickRow (*rowOf (free), { 80, 3 });
    // The click at y 3 landed on the row's controls, so the tree did not see it and the cleared
    // selection stays empty.
    EXPECT_EQ (windows().getSelection().getNumSelected(), 0);

    // This also prepares the next step: the plug-in's row has a component to click on only while
    // its chain's row is open.
    clickRow (chainRow, { 80, 16 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_TRUE (chainRow.isOpen()) << "a double click opens a chain row";

    {
        // Each menu gets its own watcher in its own block, so menus[0] is the menu of that click
        // and the timer is stopped before the next one.
        MenuWatcher watcher;
        clickRow (*rowOf (inChain), { 80, 16 }, juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier);
        ASSERT_TRUE (watcher.waitForMenu());
        EXPECT_TRUE (watcher.menus[0].startsWith ("Rename plugin")) << watcher.menus[0];
        // Opening the menu with Ctrl and a left click also selects the row, so the menu and the
        // selection refer to the same plug-in.
        EXPECT_EQ (windows().getSelection().getSelectedItem (0), inChain->getUid());
    }
    {
        MenuWatcher watcher;
        clickRow (chainRow, { 80, 16 }, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (watcher.waitForMenu());
        EXPECT_TRUE (watcher.menus[0].contains ("Rename Chain")) << watcher.menus[0];
    }
    {
        MenuWatcher watcher;
        // Five pixels above the list's lower edge there is no row, so the list itself receives the
        // click and offers its own menu.
        widgettest::click (list(), { 100, list().getHeight() - 5 }, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (watcher.waitForMenu());
        EXPECT_EQ (watcher.menus[0], "Add New Chain|Add New Plugin");
    }
}

TEST_F (OnScreenNavigatorTest, DoubleClickingAPluginRowOpensAndClosesItsWindow)
{
    auto free = addPlugin ("Free");
    auto& row = *rowOf (free);

    clickRow (row, { 80, 16 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_TRUE (free->isPluginWindowOpen());

    // The view button takes over the window's state through a message, so its toggle state is read
    // after delivery.
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_TRUE (contentOf (row).findChildWithID ("navigator-item-view-button") != nullptr);
    EXPECT_TRUE (dynamic_cast<juce::Button*> (contentOf (row).findChildWithID ("navigator-item-view-button"))->getToggleState())
        << "the view button follows the window";

    // The same gesture closes the window again: the double click toggles it, whereas on a chain it
    // opens the row.
    clickRow (row, { 80, 16 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_FALSE (free->isPluginWindowOpen());
}

TEST_F (OnScreenNavigatorTest, RowControlsSwitchTheProcessorAndFollowItsState)
{
    auto chain = addChain ("Chain");
    auto first = addToChain (*chain, "First");
    auto second = addToChain (*chain, "Second");
    auto& content = contentOf (*rowOf (first));

    ASSERT_EQ (content.getHeight(), 32);
    // Fixes the width that the positions below are worked out from. The state buttons are placed
    // from the right edge: they are 20 wide, start 21 apart from x 143, and the last ends at 247,
    // three pixels short of 250.
    content.setSize (250, 32);

    // Throws with the name when a button is missing, so the failure says which one.
    auto button = [&content] (const char* name) -> juce::Button&
    {
        for (auto* child : content.getChildren())
            if (child->getName() == name)
                return *dynamic_cast<juce::Button*> (child);

        throw std::logic_error (name);
    };

    struct Place { const char* name; juce::Rectangle<int> bounds; };
    const Place places[] =
    {
        { "powerButton",     { 143, 5, 20, 22 } },
        { "bypassButton",    { 164, 5, 20, 22 } },
        { "audioMuteButton", { 185, 5, 20, 22 } },
        { "midiMuteButton",  { 206, 5, 20, 22 } },
        { "isolateButton",   { 227, 5, 20, 22 } },
        { "closeButton",     { 3, 5, 20, 20 } }
    };

    for (const auto& place : places)
        EXPECT_EQ (button (place.name).getBounds(), place.bounds) << place.name;

    const looktest::ButtonLook looks[] =
    {
        { "powerButton", "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU", 0xff99eb3f },
        { "bypassButton", "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs", 0xffff097a },
        { "audioMuteButton", "Mute the audio output of this plugin", 0xffff097a },
        { "midiMuteButton", "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin", 0xffff097a },
        { "isolateButton", "Exclude this plugin from all automation", 0xffff097a },
        { "closeButton", "View / Hide the plugins editor window", 0 }
    };

    for (const auto& look : looks)
        EXPECT_TRUE (looktest::looksAs (button (look.name), look));

    EXPECT_EQ (button ("powerButton").getComponentID(), "navigator-item-power-button");
    EXPECT_EQ (button ("closeButton").getComponentID(), "navigator-item-view-button");
    EXPECT_EQ (button ("isolateButton").getTooltip(), "Exclude this plugin from all automation");

    // The middle of the row is the tree's; the edges, the view button and the state buttons are not.
    struct Hit { int x, y; bool controls; };
    const Hit hits[] = { { 100, 16, false }, { 100, 5, true }, { 100, 27, true }, { 5, 16, true },
                         { 22, 16, true }, { 143, 16, false }, { 144, 16, true } };

    // The points lie on both sides of the borders. The view button covers x 3 to 22, so 22 still
    // hits it; the state buttons' part begins at 144, one pixel inside the power button; y 5 and y
    // 27 belong to the upper and lower edges.
    for (const auto& hit : hits)
        EXPECT_EQ (content.hitTest (hit.x, hit.y), hit.controls) << hit.x << ", " << hit.y;

    // Hidden until the mouse is over the row's controls; moving onto a button keeps them.
    EXPECT_FALSE (button ("powerButton").isVisible());
    vadozurev::e2e::PointerGestures::hover (content, { 150.0f, 16.0f });
    EXPECT_TRUE (content.isHovering());
    EXPECT_TRUE (button ("powerButton").isVisible());
    // Moving onto a child makes the mouse leave the parent component, which must not count as
    // leaving the row; otherwise the buttons would vanish as the user reached for them.
    vadozurev::e2e::PointerGestures::hover (button ("bypassButton"), { 10.0f, 10.0f });
    EXPECT_TRUE (button ("powerButton").isVisible());

    // Each function tells whether the button has been used. For power that means processing is
    // off, so it is negated; processing starts switched on, and the first click turns it off.
    struct Switch { const char* name; std::function<bool()> state; };
    const Switch switches[] =
    {
        { "powerButton",     [&] { return ! first->isProcessingEnabled(); } },
        { "bypassButton",    [&] { return first->isBypassed(); } },
        { "audioMuteButton", [&] { return first->isAudioMuted(); } },
        { "midiMuteButton",  [&] { return first->isMidiMuted(); } },
        { "isolateButton",   [&] { return first->isIsolated(); } }
    };

    for (const auto& s : switches)
    {
        EXPECT_FALSE (s.state()) << s.name;
        widgettest::click (button (s.name), { 10, 10 });
        EXPECT_TRUE (s.state()) << s.name << " switched by its button";
        // Power shows an active toggle while processing is on, so after its click it is off, while
        // the other four are on.
        EXPECT_EQ (button (s.name).getToggleState(), juce::String (s.name) != "powerButton") << s.name << " toggle follows";
    }

    // A right click or a Ctrl+click on MIDI mute mutes exclusively: the chain's other plug-in takes the
    // opposite.
    for (const auto& c : widgettest::exclusiveClickCases)
    {
        // The two start opposite so that the cases differ: an exclusive click turns the second
        // plug-in's mute off, and a plain click leaves it on. The first ends up muted in both.
        first->setMidiMuted (false, false, false);
        second->setMidiMuted (true, false, false);
        widgettest::x11Click (button ("midiMuteButton"), { 10, 10 }, c.button, c.keys);
        EXPECT_TRUE (first->isMidiMuted()) << c.what;
        EXPECT_EQ (second->isMidiMuted(), ! c.exclusive) << c.what;
    }

    // Leaving the row hides the buttons and shows the squares, which follow changes from elsewhere.
    vadozurev::e2e::PointerGestures::hover (navigator(), { 5.0f, 195.0f });
    EXPECT_FALSE (content.isHovering());
    EXPECT_FALSE (button ("bypassButton").isVisible());

    // The button loop above left the plug-in bypassed and its processing off. Bypass is reset here
    // for the first square; processing stays off for the check of square 0 below.
    first->setBypassed (false, false);
    // Finds a pixel just inside the upper left corner of a square. The side is 0.45 * 32 = 14.4
    // and the step 15.4, with five steps and a margin of 2 counted back from x 250. Square 1
    // starts at 250 - 2 - 77 + 15.4 = 186.4, so the pixel read is { 187, 16 }.
    const auto squareCorner = [&content] (int index)
    {
        const auto d = 0.45f * 32.0f;
        const auto x = 250.0f - 2.0f - 5.0f * (d + 1.0f) + (float) index * (d + 1.0f);
        return widgettest::pixelAt (content, { (int) x + 1, (int) (0.5f * 32.0f - 1.0f) + 1 });
    };

    EXPECT_EQ (squareCorner (1), juce::Colour (0xff737373));
    first->setBypassed (true, false);
    EXPECT_EQ (squareCorner (1), juce::Colour (0xffff097a));
    // The toggle state is kept up to date while the button is hidden, so it is right when the
    // mouse comes back.
    EXPECT_TRUE (button ("bypassButton").getToggleState());
    EXPECT_EQ (squareCorner (0), juce::Colour (0xff737373)) << "processing is off";
    first->setProcessingEnabled (true, false);
    EXPECT_EQ (squareCorner (0), juce::Colour (0xff99eb3f));
}

TEST_F (OnScreenNavigatorTest, AChainRowHasNoViewButtonAndLetsItsLeftPartThroughToTheTree)
{
    auto chain = addChain ("Chain");
    auto& content = contentOf (*rowOf (chain));

    // The button exists for a chain as well but stays hidden, as a chain row has no plug-in editor
    // to show.
    auto* view = content.findChildWithID ("navigator-item-view-button");
    ASSERT_NE (view, nullptr);
    EXPECT_FALSE (view->isVisible());
    // On a plug-in's row the point would fall on the view button. Here it has to reach the tree,
    // because a left click on this part of a chain row toggles it; the narrow strip at x 5 still
    // belongs to the controls.
    EXPECT_FALSE (content.hitTest (10, 16));
    EXPECT_TRUE (content.hitTest (5, 16));
}
