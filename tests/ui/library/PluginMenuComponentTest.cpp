#include "LibraryFixture.h"
#include "PluginMenuDriver.h"

#include "app/SettingsKeys.h"
#include "ui/library/PluginListTree.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/library/RecentPluginsComp.h"
#include "ui/shell/DialogHelpers.h"
#include "ui/shell/NamedParts.h"

using namespace librarytest;
using namespace pluginmenutest;

namespace
{
    /** The texts of the list's top-level rows; thumbnail rows as "_". */
    juce::String topRows (PluginMenuComponent& menu)
    {
        juce::StringArray rows;
        auto* root = menu.getTree()->getRootItem();

        for (int i = 0; i < root->getNumSubItems(); ++i)
        {
            auto* item = root->getSubItem (i);

            if (auto* text = dynamic_cast<PluginListTree::PluginListTextItem*> (item))
                rows.add (text->getDescription().descriptiveName);
            else if (auto* folder = dynamic_cast<PluginListTree::PluginListFolder*> (item))
                rows.add ("[" + folder->name + "]");
            else
                rows.add ("_");
        }

        return rows.joinIntoString (" ");
    }

    struct PluginMenuTest  : public LibraryFixture
    {
        PluginMenuTest()
        {
            addTypes ({ bravo, alpha, hidden, channelEq });
            types().setPluginHidden (hidden.createIdentifierString(), true);
            velmora::test::deliverPendingMessages();
        }

        ~PluginMenuTest() override
        {
            if (auto* box = findMenuBox())
                box->dismiss();

            waitUntil ([] { return findMenuBox() == nullptr; });
        }

        PluginMenuComponent& menu()                 { return PluginMenuComponent::getInstance (types()); }

        /** Shows the menu with a callback that records every call, and waits until the stored view and
            order are applied. */
        void show (std::vector<juce::PluginDescription>& calls)
        {
            menu().showMenu ({ 200, 200, 30, 20 }, [&calls] (juce::PluginDescription type) { calls.push_back (type); });
            velmora::test::deliverPendingMessages();
        }

        void select (juce::ComboBox& combo, int position)
        {
            combo.setSelectedItemIndex (position, juce::sendNotificationSync);
        }

        const juce::PluginDescription bravo = makeType ("VST3", "Bravo", "Zeta Audio", "Synth");
        const juce::PluginDescription alpha = makeType ("LV2", "Alpha", "Acme", "Delay");
        const juce::PluginDescription hidden = makeType ("VST", "Hidden", "Acme", "Delay");
        const juce::PluginDescription channelEq = makeType ("VST", "Channel EQ", "Acme", "EQ");
    };
}

//==============================================================================
// A first opening without stored settings shows thumbnails by vendor and stores both positions; the
// parts sit where the menu's layout puts them at 600 x 600.
TEST_F (PluginMenuTest, FirstOpeningShowsThumbnailsByVendorInTheMenusLayout)
{
    std::vector<juce::PluginDescription> calls;
    show (calls);

    auto& m = menu();
    EXPECT_EQ (m.getViewSelector()->getText(), "Thumbnails");
    EXPECT_EQ (m.getSortSelector()->getText(), "Vendor");
    EXPECT_EQ (appSettings->getIntValue (SettingsKeys::pluginMenuViewType, -9), 1);
    EXPECT_EQ (appSettings->getIntValue (SettingsKeys::pluginMenuSortType, -9), 3);
    EXPECT_TRUE (m.getTree()->thumbnailMode);
    EXPECT_EQ (m.getTree()->sortOrder, PluginListTree::byVendor);

    EXPECT_EQ (m.getBounds().getWidth(), 600);
    EXPECT_EQ (m.getSearchField()->getBounds(), juce::Rectangle<int> (1, 2, 150, 20));
    EXPECT_EQ (m.getSearchField()->getTextToShowWhenEmpty(), "Search");
    EXPECT_EQ (m.getViewSelector()->getBounds(), juce::Rectangle<int> (328, 1, 100, 22));
    EXPECT_EQ (m.getSortSelector()->getBounds(), juce::Rectangle<int> (498, 1, 100, 22));
    EXPECT_EQ (m.getTree()->getBounds(), juce::Rectangle<int> (0, 26, 487, 573));
    EXPECT_EQ (m.getRecentStrip()->getBounds(), juce::Rectangle<int> (487, 26, 113, 574));
    EXPECT_TRUE (m.getSearchField()->hasKeyboardFocus (true));

    // Positions, not ids, are stored: "Name" is the second item.
    select (*m.getSortSelector(), 1);
    EXPECT_EQ (appSettings->getIntValue (SettingsKeys::pluginMenuSortType, -9), 1);
    EXPECT_EQ (m.getTree()->sortOrder, PluginListTree::byName);

    select (*m.getViewSelector(), 0);
    EXPECT_EQ (appSettings->getIntValue (SettingsKeys::pluginMenuViewType, -9), 0);
    EXPECT_EQ (topRows (m), "Alpha Bravo Channel EQ _");
}

// Every named part of the menu at 600 x 600: name, text and place; the two selectors share one name.
TEST_F (PluginMenuTest, ThePartsOfTheMenuCarryTheirNamesTextsAndPlaces)
{
    std::vector<juce::PluginDescription> calls;
    show (calls);
    auto& m = menu();

    widgettest::expectNamedParts (m, {
        { "searchField", juce::String(),        juce::Rectangle<int> (1, 2, 150, 20) },
        { "showLabel",   juce::String ("Show as:"), juce::Rectangle<int> (240, 1, 81, 24) },
        { "sortCombo",   juce::String ("Thumbnails"), juce::Rectangle<int> (328, 1, 100, 22) },
        { "sortLabel",   juce::String ("Sort by:"), juce::Rectangle<int> (410, 0, 81, 24) },
        { "sortCombo",   juce::String ("Vendor"),  juce::Rectangle<int> (498, 1, 100, 22) },
        { "pluginList",  std::nullopt,           juce::Rectangle<int> (0, 26, 487, 573) },
        { "recentLabel", juce::String ("Recent:"), juce::Rectangle<int> (1, 0, 150, 24) },
        { "plugList",    std::nullopt,           juce::Rectangle<int> (1, 22, 111, 551) },
    });

    struct Selector { juce::ComboBox* combo; const char* tooltip; juce::StringArray items; };

    for (const auto& s : { Selector { m.getViewSelector(), "How to display the list of plugins", { "Text", "Thumbnails" } },
                           Selector { m.getSortSelector(), "Sort plugins", { "Folder", "Name", "Category", "Vendor" } } })
    {
        SCOPED_TRACE (s.tooltip);
        EXPECT_EQ (s.combo->getTooltip(), s.tooltip);
        ASSERT_EQ (s.combo->getNumItems(), s.items.size());

        for (int i = 0; i < s.items.size(); ++i)
        {
            EXPECT_EQ (s.combo->getItemText (i), s.items[i]);
            EXPECT_EQ (s.combo->getItemId (i), i + 1);
        }
    }

    EXPECT_EQ (m.getSearchField()->getTextToShowWhenEmpty(), "Search");
    EXPECT_EQ (m.getSearchField()->getExplicitFocusOrder(), 1);
    EXPECT_EQ (m.getViewSelector()->getExplicitFocusOrder(), 1);
    EXPECT_EQ (m.getSortSelector()->getExplicitFocusOrder(), 2);
}

// The search text and its list survive closing the box; a selector change lists every type again,
// though the field keeps its text.
TEST_F (PluginMenuTest, SearchTextAndListSurviveClosingUntilASelectorChanges)
{
    appSettings->setValue (SettingsKeys::pluginMenuViewType, 0);
    appSettings->setValue (SettingsKeys::pluginMenuSortType, 2);

    std::vector<juce::PluginDescription> calls;
    show (calls);
    auto& m = menu();
    EXPECT_EQ (topRows (m), "[Delay] [EQ] [Synth] _");

    m.getSearchField()->setText ("eq", true);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (topRows (m), "Channel EQ _");

    findMenuBox()->dismiss();
    ASSERT_TRUE (waitUntil ([] { return findMenuBox() == nullptr; }));

    show (calls);
    EXPECT_EQ (m.getSearchField()->getText(), "eq");
    EXPECT_EQ (m.getSearchField()->getHighlightedRegion().getLength(), 2) << "the text is selected";
    EXPECT_EQ (topRows (m), "Channel EQ _");

    select (*m.getSortSelector(), 3);
    EXPECT_EQ (topRows (m), "[Acme] [Zeta Audio] _");
    EXPECT_EQ (m.getSearchField()->getText(), "eq");
    EXPECT_TRUE (calls.empty());
}

// A pressed row closes the box and then reaches the callback once, with the whole description; a
// recent cell goes the same way; a box closed without a choice calls nothing.
TEST_F (PluginMenuTest, OneChoicePerOpeningReachesTheCallback)
{
    std::vector<juce::PluginDescription> calls;
    show (calls);

    ASSERT_TRUE (chooseType (alpha));
    EXPECT_TRUE (calls.empty()) << "the callback runs after the box has closed";
    ASSERT_TRUE (waitUntil ([&calls] { return ! calls.empty(); }));
    EXPECT_EQ (findMenuBox(), nullptr);
    EXPECT_TRUE (calls.front().isDuplicateOf (alpha));
    EXPECT_EQ (calls.front().manufacturerName, alpha.manufacturerName);
    EXPECT_EQ (calls.front().category, alpha.category);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (calls.size(), 1u);

    // Two choices before the box has gone still give one call.
    types().addRecentPlugin (bravo.createIdentifierString());
    show (calls);
    auto& recent = menu().getRecentStrip()->getGrid();
    ASSERT_EQ (recent.getNumChildComponents(), 1);
    auto* cell = recent.getCell (0);
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    cell, cell, juce::Time(), {}, juce::Time(), 1, false);
    recent.mouseUp (release);
    recent.mouseUp (release);
    ASSERT_TRUE (waitUntil ([&calls] { return calls.size() == 2; }));
    EXPECT_TRUE (calls.back().isDuplicateOf (bravo));

    std::vector<juce::PluginDescription> dismissed, replaced;
    show (dismissed);
    findMenuBox()->dismiss();
    ASSERT_TRUE (waitUntil ([] { return findMenuBox() == nullptr; }));
    show (replaced);
    show (calls);
    ASSERT_TRUE (chooseType (channelEq));
    ASSERT_TRUE (waitUntil ([&calls] { return calls.size() == 3; }));
    velmora::test::deliverPendingMessages();

    EXPECT_TRUE (dismissed.empty());
    EXPECT_TRUE (replaced.empty());
    EXPECT_EQ (calls.size(), 3u);
}

// The strip shows the recent list newest on top, one 100-pixel cell per entry that still names a
// known type, in one column.
TEST_F (PluginMenuTest, TheRecentStripShowsTheRecentTypesNewestOnTop)
{
    const auto extra1 = makeType ("VST3", "Extra 1"), extra2 = makeType ("VST3", "Extra 2"), extra3 = makeType ("LV2", "Extra 3");
    addTypes ({ extra1, extra2, extra3 });

    for (const auto* type : { &extra3, &extra2, &alpha, &extra1 })
        types().addRecentPlugin (type->createIdentifierString());

    types().addRecentPlugin ("VST3-Gone-1-2");

    std::vector<juce::PluginDescription> calls;
    show (calls);

    auto& grid = menu().getRecentStrip()->getGrid();
    ASSERT_EQ (grid.getNumChildComponents(), 4);

    const juce::String expected[] = { "Extra 1", "Alpha", "Extra 2", "Extra 3" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (grid.getCell (i)->getDescription().descriptiveName, expected[i]);
        EXPECT_EQ (grid.getCell (i)->getBounds(), juce::Rectangle<int> (1, 100 * i, grid.getWidth() - 2, 100));
    }

    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (1, 22, 111, 551));
}

// A stored position that names no item selects nothing and leaves the list as it was built.
TEST_F (PluginMenuTest, AStoredPositionOutsideTheItemsSelectsNothing)
{
    appSettings->setValue (SettingsKeys::pluginMenuViewType, 7);
    appSettings->setValue (SettingsKeys::pluginMenuSortType, -3);

    std::vector<juce::PluginDescription> calls;
    show (calls);

    EXPECT_EQ (menu().getViewSelector()->getText(), "");
    EXPECT_EQ (menu().getSortSelector()->getText(), "");
    EXPECT_FALSE (menu().getTree()->thumbnailMode);
    EXPECT_EQ (menu().getTree()->sortOrder, PluginListTree::byFolder);
    EXPECT_EQ (appSettings->getIntValue (SettingsKeys::pluginMenuViewType), 7);
}

// In thumbnail mode a level's plug-ins are 120-pixel cells in rows as wide as the list, and a cell
// released chooses its type as a text row does.
TEST_F (PluginMenuTest, ThumbnailRowsHoldCellsThatChoose)
{
    addTypes ({ makeType ("VST3", "More 1", "Acme"), makeType ("VST3", "More 2", "Acme"), makeType ("LV2", "More 3", "Acme") });
    appSettings->setValue (SettingsKeys::pluginMenuSortType, 1);

    std::vector<juce::PluginDescription> calls;
    show (calls);

    auto* tree = menu().getTree();
    auto* row = dynamic_cast<PluginListTree::PluginListThumbnailsItem*> (tree->getRootItem()->getSubItem (0));
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (waitUntil ([row] { return row->getGrid() != nullptr; }));

    auto& grid = *row->getGrid();
    ASSERT_EQ (grid.getNumChildComponents(), 6);
    const auto perRow = grid.getWidth() / 120;
    ASSERT_GT (perRow, 0);
    EXPECT_EQ (row->getItemHeight(), 120 * ((6 + perRow - 1) / perRow));
    EXPECT_EQ (grid.getCell (1)->getBounds(), juce::Rectangle<int> (121, 0, 120, 120));
    EXPECT_EQ (grid.getCell (5)->getDescription().descriptiveName, "More 3");

    auto* cell = grid.getCell (5);
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    cell, cell, juce::Time(), {}, juce::Time(), 1, false);
    grid.mouseUp (release);
    ASSERT_TRUE (waitUntil ([&calls] { return calls.size() == 1; }));
    EXPECT_EQ (calls.front().descriptiveName, "More 3");
    EXPECT_EQ (findMenuBox(), nullptr);
}

//==============================================================================
// The menu outlives data modules; one that goes takes the menu's parts, which watch its type manager,
// and closes an open box without a choice.
TEST_F (PluginMenuTest, ADataModuleThatGoesClosesTheOpenMenuWithoutAChoiceAndTakesItsParts)
{
    std::vector<juce::PluginDescription> calls;
    show (calls);
    ASSERT_TRUE (waitUntil ([] { return findMenuBox() != nullptr; }));
    auto& chooser = menu();
    ASSERT_NE (chooser.getTree(), nullptr);

    dataModule = nullptr;
    EXPECT_EQ (chooser.getTree(), nullptr);
    EXPECT_EQ (chooser.getRecentStrip(), nullptr);
    EXPECT_TRUE (waitUntil ([] { return findMenuBox() == nullptr; }));
    velmora::test::deliverPendingMessages();
    EXPECT_TRUE (calls.empty());
}

// The program's end deletes an open menu's box at once, with no round of the message loop to close
// it: the menu keeps neither the box nor the opener's callback (and what it holds), and opens again.
TEST_F (PluginMenuTest, TheProgramsEndTakesTheOpenBoxAndTheOpenersCallbackAtOnce)
{
    auto held = std::make_shared<int> (0);
    menu().showMenu ({ 200, 200, 30, 20 }, [held] (juce::PluginDescription) {});
    ASSERT_TRUE (waitUntil ([] { return findMenuBox() != nullptr; }));
    ASSERT_GT (held.use_count(), 1);

    deleteFrameworkOwnedWindows();
    EXPECT_EQ (findMenuBox(), nullptr);
    EXPECT_EQ (held.use_count(), 1);

    std::vector<juce::PluginDescription> calls;
    show (calls);
    EXPECT_TRUE (waitUntil ([] { return findMenuBox() != nullptr; }));
}
