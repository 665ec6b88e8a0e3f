/*
 * Tests how a view set keeps, for each plug-in, a window position, a size and a hidden flag, and
 * how it turns these into real windows. The first group fills sets made by makeSet(), writes them
 * to a ValueTree and reads trees back. The second group works on current() and opens and closes
 * windows through setWindowVisible(), closeAllWindows() and showAllWindows(). A plug-in's uid
 * links the two sides: it finds the item in a set and is stored with the item's entry in the tree.
 */
#include "PluginWindowFixture.h"

#include "app/ProjectIDs.h"
#include "engine/EngineTestProcessor.h"

using namespace viewsettest;

namespace
{
    // The sets from makeSet() suit the tests of stored data, where no window has to be open. The
    // tests of windows take current() instead. Both refer to plug-ins made by addPlugin(), so a
    // uid means the same in either.
    struct ViewSetTest  : public PluginWindowFixture
    {
        /** A set of the window manager that is not in its list: its windows are not on the screen
            unless a test shows them. */
        std::unique_ptr<ViewSet> makeSet()                  { return std::make_unique<ViewSet> (windows()); }

        // Writes the fields directly instead of moving a window, so the stored numbers are exactly
        // the ones given and no window has to exist.
        static void place (ViewSet::ViewSetItem& item, int x, int y, int w, int h, bool hidden)
        {
            item.x = x;
            item.y = y;
            item.width = w;
            item.height = h;
            item.hidden = hidden;
        }

        // One line without the XML header lets a test compare the whole tree with a single
        // literal. The tree has to be valid, because createXml() returns null for an invalid one
        // and the result is dereferenced here.
        static juce::String singleLineXml (const juce::ValueTree& tree)
        {
            return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        }
    };
}

//==============================================================================
// The names are spelled out here on purpose: projects and workspaces are read by these exact texts.
TEST_F (ViewSetTest, WritesTheTreeWithItsExactNamesReplacingOldChildren)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");

    auto set = makeSet();
    set->setName ("Stage");
    set->setId (123456);
    place (*set->getOrCreateItem (a->getUid()), 10, 20, 300, 200, false);
    place (*set->getOrCreateItem (b->getUid()), 30, 40, 50, 60, true);

    juce::ValueTree tree (ProjectIDs::viewSet);
    // The expected text below has no "Stale" element, so this child has to be gone after writing;
    // merely appending the items would fail the comparison.
    tree.appendChild (juce::ValueTree ("Stale"), nullptr);
    set->writeToValueTree (tree);

    // The uids are known only at run time, so they are put into the expected text here. The rest
    // is fixed text, which makes the order of the attributes part of the check.
    const auto entry = [] (const juce::String& uid, const char* rest)
    {
        return "<storedViewSetItem storedViewSetItemPluginId=\"" + uid + "\" " + rest + "/>";
    };

    // The flag is stored as a number: Alpha was placed with hidden false and gives "0", Beta with
    // true and gives "1". The items follow the order in which they were created in the set.
    EXPECT_EQ (singleLineXml (tree),
               "<ViewSet storedViewSetName=\"Stage\" storedViewSetId=\"123456\"><storedViewSetItems>"
               + entry (juce::String (a->getUid()), "storedViewSetItemPosX=\"10\" storedViewSetItemPosY=\"20\" "
                                                    "storedViewSetItemWidth=\"300\" storedViewSetItemHeight=\"200\" "
                                                    "storedViewSetItemWindowHidden=\"0\"")
               + entry (juce::String (b->getUid()), "storedViewSetItemPosX=\"30\" storedViewSetItemPosY=\"40\" "
                                                    "storedViewSetItemWidth=\"50\" storedViewSetItemHeight=\"60\" "
                                                    "storedViewSetItemWindowHidden=\"1\"")
               + "</storedViewSetItems></ViewSet>");
}

TEST_F (ViewSetTest, SavedAndLoadedKeepsNameIdOrderPositionsAndHiddenFlags)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");

    auto source = makeSet();
    source->setName ("Front of house");
    // Beta gets its item first although Alpha was added first, so a set that came back in the
    // order of the plug-ins would fail the comparison by index below.
    place (*source->getOrCreateItem (b->getUid()), 70, 80, 90, 100, true);
    place (*source->getOrCreateItem (a->getUid()), 110, 120, 130, 140, false);
    // A selection other than 0 is needed here, since the check for 0 after loading would otherwise
    // prove nothing.
    source->setStoredSelection (a->getUid());

    juce::ValueTree tree (ProjectIDs::viewSet);
    source->writeToValueTree (tree);

    // Through the XML text, as a project file carries it.
    auto loaded = makeSet();
    // The first flag is off so that no windows open, even for Alpha, whose hidden flag is false.
    // The second one makes the loaded set take over the stored id.
    loaded->readFromValueTree (juce::ValueTree::fromXml (tree.toXmlString()), false, true);

    EXPECT_EQ (loaded->getName(), "Front of house");
    EXPECT_EQ (loaded->getId(), source->getId());
    EXPECT_EQ (loaded->getStoredSelection(), 0u) << "the selection is not saved";
    EXPECT_FALSE (loaded->isClosed());
    ASSERT_EQ (loaded->getNumItems(), 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto& expected = *source->getItem (i);
        const auto& item = *loaded->getItem (i);
        EXPECT_EQ (item.processorUid, expected.processorUid) << "item " << i;
        EXPECT_EQ (juce::Rectangle<int> (item.x, item.y, item.width, item.height),
                   juce::Rectangle<int> (expected.x, expected.y, expected.width, expected.height)) << "item " << i;
        EXPECT_EQ (item.hidden, expected.hidden) << "item " << i;
        EXPECT_FALSE (item.hasWindow()) << "read without showing";
    }
}

TEST_F (ViewSetTest, TakesTheStoredIdOnlyWithRestoreId)
{
    // An expectedId of -1 stands for the id the set had before reading. The 0 in the second case
    // is a real expectation: with restoreId set, a missing id reads as 0 instead of leaving the
    // old one.
    struct Case { const char* what; bool restoreId; bool hasId; int expectedId; };

    const Case cases[] =
    {
        { "restored",                 true,  true,  777 },
        { "restored but missing",     true,  false, 0 },
        { "kept",                     false, true,  -1 },
        { "kept, missing in the tree", false, false, -1 },
    };

    for (const auto& c : cases)
    {
        auto set = makeSet();
        // Starts with a name so that the check for an empty one shows that reading replaced it.
        set->setName ("Old name");
        const auto ownId = set->getId();

        juce::ValueTree tree (ProjectIDs::viewSet);

        if (c.hasId)
            tree.setProperty (ProjectIDs::storedViewSetId, (juce::int64) 777, nullptr);

        set->readFromValueTree (tree, false, c.restoreId);

        EXPECT_EQ (set->getId(), c.expectedId < 0 ? ownId : c.expectedId) << c.what;
        EXPECT_EQ (set->getName(), "") << c.what << ": a missing name reads as empty";
    }
}

TEST_F (ViewSetTest, EntriesGoToTheItemsOfTheirPluginsAndOnlyEntriesWithoutOneByPosition)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");
    auto c = addPlugin ("Gamma");
    auto chain = processors().getChainManager().addChain ("Chain", false, {}, false, nullptr);

    auto set = makeSet();
    // Alpha becomes item 0 with an open window and Beta item 1 without one. Gamma has no item yet,
    // so its entry has to add one.
    set->setWindowVisible (a->getUid(), true);
    set->getOrCreateItem (b->getUid());
    ASSERT_TRUE (set->findItem (a->getUid())->hasWindow());

    const auto entryFor = [] (juce::uint32 uid, int x, int y, bool hidden)
    {
        juce::ValueTree entry (ProjectIDs::storedViewSetItem);
        // A juce::var has no constructor for an unsigned 32-bit value; the 64-bit type holds every
        // uid without turning large ones negative.
        entry.setProperty (ProjectIDs::storedViewSetItemPluginId, (juce::int64) uid, nullptr);
        entry.setProperty (ProjectIDs::storedViewSetItemPosX, x, nullptr);
        entry.setProperty (ProjectIDs::storedViewSetItemPosY, y, nullptr);
        entry.setProperty (ProjectIDs::storedViewSetItemWindowHidden, hidden, nullptr);
        return entry;
    };

    // Written in another order than the items: Beta first, Alpha second.
    juce::ValueTree tree (ProjectIDs::viewSet);
    juce::ValueTree entries (ProjectIDs::storedViewSetItems);
    entries.appendChild (entryFor (b->getUid(), 200, 210, true), nullptr);
    // These two entries must leave no trace: the first uid belongs to no processor, the second to
    // a processor that is not a plug-in. Standing between Beta's and Gamma's entries, they would
    // also shift any matching by position.
    entries.appendChild (entryFor (999999, 220, 230, true), nullptr);
    entries.appendChild (entryFor (chain->getUid(), 240, 250, true), nullptr);
    entries.appendChild (entryFor (c->getUid(), 300, 310, false), nullptr);
    entries.appendChild (entryFor (a->getUid(), 400, 410, false), nullptr);
    tree.appendChild (entries, nullptr);

    set->readFromValueTree (tree, false, false);

    ASSERT_EQ (set->getNumItems(), 3) << "no items for an unknown uid or a chain";

    // The references alpha, beta and added are used again after the second read, so that read has
    // to update the same item objects and not replace them.
    const auto& alpha = *set->getItem (0);
    EXPECT_EQ (alpha.processorUid, a->getUid());
    EXPECT_EQ (juce::Point<int> (alpha.x, alpha.y), juce::Point<int> (400, 410)) << "Alpha's own entry, not Beta's";
    EXPECT_FALSE (alpha.hidden) << "Beta's hidden flag did not reach Alpha";
    EXPECT_TRUE (alpha.hasWindow()) << "its own entry leaves its window open";

    const auto& beta = *set->getItem (1);
    EXPECT_EQ (juce::Point<int> (beta.x, beta.y), juce::Point<int> (200, 210));
    EXPECT_TRUE (beta.hidden);

    const auto& added = *set->getItem (2);
    EXPECT_EQ (added.processorUid, c->getUid());
    EXPECT_EQ (juce::Point<int> (added.x, added.y), juce::Point<int> (300, 310));

    // An entry without a plug-in id goes by position; the items beyond it and the missing properties
    // are left alone.
    juce::ValueTree shorter (ProjectIDs::viewSet);
    juce::ValueTree oneEntry (ProjectIDs::storedViewSetItems);
    oneEntry.appendChild (juce::ValueTree (ProjectIDs::storedViewSetItem).setProperty (ProjectIDs::storedViewSetItemPosX, 150, nullptr), nullptr);
    shorter.appendChild (oneEntry, nullptr);

    set->readFromValueTree (shorter, false, false);
    // Only x was in the entry, so Alpha goes from 400, 410 to 150, 410.
    EXPECT_EQ (juce::Point<int> (alpha.x, alpha.y), juce::Point<int> (150, 410));
    EXPECT_EQ (juce::Point<int> (beta.x, beta.y), juce::Point<int> (200, 210));
    EXPECT_EQ (juce::Point<int> (added.x, added.y), juce::Point<int> (300, 310));

    processors().getChainManager().removeChain (chain);
}

TEST_F (ViewSetTest, PositionsOffEveryDisplayComeBackAt100x100)
{
    auto a = addPlugin ("Alpha");
    // The argument limits the bounds to the user areas, so space taken by a task bar or menu bar
    // is left out.
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    ASSERT_FALSE (area.isEmpty());

    struct Case { const char* what; juce::Point<int> stored, expected; };

    // Each of the first four cases breaks one edge only and keeps the other coordinate inside. The
    // right and bottom edges are exclusive: with an area of 1920 x 1080 at 0, 0, an x of 1920 is
    // outside, while 1919, 1079 is the last position that is kept.
    const Case cases[] =
    {
        { "left of all displays",   { area.getX() - 1, area.getY() + 5 },       { 100, 100 } },
        { "above all displays",     { area.getX() + 5, area.getY() - 1 },       { 100, 100 } },
        { "at the right edge",      { area.getRight(), area.getY() + 5 },       { 100, 100 } },
        { "at the bottom edge",     { area.getX() + 5, area.getBottom() },      { 100, 100 } },
        { "last pixel inside",      { area.getRight() - 1, area.getBottom() - 1 }, { area.getRight() - 1, area.getBottom() - 1 } },
        { "top-left corner",        area.getTopLeft(),                          area.getTopLeft() },
    };

    for (const auto& c : cases)
    {
        auto set = makeSet();
        auto& item = *set->getOrCreateItem (a->getUid());

        juce::ValueTree entry (ProjectIDs::storedViewSetItem);
        entry.setProperty (ProjectIDs::storedViewSetItemPosX, c.stored.x, nullptr);
        entry.setProperty (ProjectIDs::storedViewSetItemPosY, c.stored.y, nullptr);
        item.readFromValueTree (entry);

        EXPECT_EQ (juce::Point<int> (item.x, item.y), c.expected) << c.what;
    }
}

//==============================================================================
TEST_F (ViewSetTest, ShowingOpensThePluginsEditorAndHidingDeletesIt)
{
    auto a = addPlugin ("Alpha");
    auto& set = current();
    // Has to exist before the window is shown, or the "Open UI" text would be missed.
    velmora::test::LogCapture log;

    set.setWindowVisible (a->getUid(), true);

    auto* item = set.findItem (a->getUid());
    ASSERT_NE (item, nullptr);
    // An item shows two windows: this header and, directly below it, the one that holds the
    // plug-in's editor.
    auto* header = item->getWindow();
    ASSERT_NE (header, nullptr);
    EXPECT_TRUE (header->isVisible());
    EXPECT_TRUE (header->isOnDesktop());
    EXPECT_TRUE (header->isAlwaysOnTop());
    EXPECT_EQ (header->getName(), "Alpha");
    EXPECT_EQ (header->getProperties()["window-id"].toString(), "TEST");
    EXPECT_TRUE (log.take().contains ("Open UI"));

    auto* window = header->getPluginWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible()) << "follows the header window";
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getName(), "AlphaUI");

    auto* instance = a->getHostedInstance();
    ASSERT_NE (instance->getActiveEditor(), nullptr);
    EXPECT_EQ (window->getContentComponent(), instance->getActiveEditor());
    EXPECT_EQ (window->getLocalBounds(), instance->getActiveEditor()->getLocalBounds()) << "at the editor's size";
    // With a header 30 high at 100, 100, the plug-in window has to be at 100, 130.
    EXPECT_EQ (window->getPosition(), header->getPosition() + juce::Point<int> (0, header->getHeight()));

    header->setVisible (false);
    EXPECT_FALSE (window->isVisible());
    header->setVisible (true);
    EXPECT_TRUE (window->isVisible());

    // From here on only item and instance are used. The item gives up its window, so header and
    // window may no longer point to living objects.
    set.setWindowVisible (a->getUid(), false);
    EXPECT_TRUE (item->hidden);
    EXPECT_FALSE (item->hasWindow());
    EXPECT_EQ (instance->getActiveEditor(), nullptr) << "the editor goes with its window";
    EXPECT_EQ (set.getNumItems(), 1) << "the item stays, marked hidden";

    set.setWindowVisible (a->getUid(), true);
    EXPECT_FALSE (item->hidden);
    EXPECT_TRUE (item->hasWindow());
}

TEST_F (ViewSetTest, HidingMakesNoItemAndOnlyPluginsGetItems)
{
    auto a = addPlugin ("Alpha");
    auto chain = processors().getChainManager().addChain ("Chain", false, {}, false, nullptr);
    auto& set = current();

    // Hiding a plug-in that was never shown has nothing to remember, so it must not create an
    // item.
    set.setWindowVisible (a->getUid(), false);
    set.setWindowVisible (chain->getUid(), true);
    set.setWindowVisible (999999, true);

    EXPECT_EQ (set.getNumItems(), 0);

    processors().getChainManager().removeChain (chain);
}

TEST_F (ViewSetTest, FirstShowCentresOnTheMainComponentThenFollowsTheUsersMoves)
{
    auto a = addPlugin ("Alpha");
    auto& set = current();

    set.setWindowVisible (a->getUid(), true);
    auto* item = set.findItem (a->getUid());
    auto* window = item->getWindow();
    auto* pluginWindow = window->getPluginWindow();

    const auto main = this->main->getScreenBounds();
    // The width comes from the header and the height from the plug-in window. For a main component
    // of 1000 x 700 at 100, 50, a header 300 wide and a plug-in window 200 high, the position is
    // 100 + 500 - 150 = 450 and 50 + 350 - 100 = 300.
    EXPECT_EQ (window->getPosition(), juce::Point<int> (main.getX() + main.getWidth() / 2 - window->getWidth() / 2,
                                                        main.getY() + main.getHeight() / 2 - pluginWindow->getHeight() / 2));

    // Moving the header has to reach the item at once, without hiding or saving first.
    window->setTopLeftPosition (123, 145);
    EXPECT_EQ (juce::Point<int> (item->x, item->y), juce::Point<int> (123, 145));
    EXPECT_EQ (juce::Point<int> (item->width, item->height), juce::Point<int> (pluginWindow->getWidth(), pluginWindow->getHeight()))
        << "the plug-in window's size";

    // Hiding takes the window away, so the position can only come back from the item. The window
    // is fetched from the item again below because the earlier pointer belongs to the old one.
    set.setWindowVisible (a->getUid(), false);
    set.setWindowVisible (a->getUid(), true);
    EXPECT_EQ (item->getWindow()->getPosition(), juce::Point<int> (123, 145));
}

TEST_F (ViewSetTest, ClosingAllWindowsKeepsTheItemsAndShowingBringsBackTheVisibleOnes)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");
    auto& set = current();

    set.setWindowVisible (a->getUid(), true);
    // Beta is shown before it is hidden because hiding alone makes no item, and the count of 2
    // below needs one.
    set.setWindowVisible (b->getUid(), true);
    set.setWindowVisible (b->getUid(), false);

    // Closing removes the windows but leaves the hidden flags as they were. Those flags decide
    // what showAllWindows() reopens: Alpha, not hidden, comes back and Beta does not.
    set.closeAllWindows();
    EXPECT_TRUE (set.isClosed());
    EXPECT_EQ (set.getNumItems(), 2);
    EXPECT_FALSE (set.findItem (a->getUid())->hasWindow());
    EXPECT_FALSE (set.findItem (a->getUid())->hidden) << "closing is not hiding";

    set.showAllWindows();
    EXPECT_FALSE (set.isClosed());
    EXPECT_TRUE (set.findItem (a->getUid())->hasWindow());
    EXPECT_FALSE (set.findItem (b->getUid())->hasWindow());
}
