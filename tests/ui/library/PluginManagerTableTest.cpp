/*
 * These tests drive the plug-in manager's tables and the component that hosts them as tabs,
 * without a user: they fill the known list, the blacklist and the failed list in the file, then
 * select rows and perform menu items directly. Results are read back from cell texts, tab titles,
 * the lists and files on disk. The lists come from the fixture, and a table is told which kind of
 * entry to show by a number: 0 active, 1 disabled, 2 failed. Changes reach tables and tabs partly
 * through the message loop, so many tests deliver pending messages between an action and its
 * check.
 */
#include "LibraryFixture.h"
#include "PluginMenuDriver.h"

#include "processors/PluginDatabaseController.h"
#include "processors/PluginListFile.h"
#include "ui/library/PluginManagerComp.h"
#include "ui/library/PluginManagerTable.h"

using librarytest::makeType;
using velmora::test::deliverPendingMessages;
using velmora::test::dispatchMessagesUntil;

namespace
{
    // The helpers added here are static and keep no state, so what a test sees comes from the
    // fixture's lists, the list file and the table it passes in.
    struct PluginManagerTableTest  : public librarytest::LibraryFixture
    {
        /** Writes failed entries (name, file) into "Plugins.xml" as the scanner does. */
        static void writeFailedList (std::initializer_list<std::pair<const char*, const char*>> entries)
        {
            juce::XmlElement failed (PluginListFile::failedListTag);

            for (auto& [name, file] : entries)
            {
                auto* e = failed.createNewChildElement (PluginListFile::failedPluginTag);
                e->setAttribute (PluginListFile::nameAttribute, name);
                e->setAttribute (PluginListFile::fileAttribute, file);
            }

            // The element is stored as XML text inside the property set, so it may live on the
            // stack. A failing ASSERT leaves just this helper and the calling test runs on, which
            // is also why the helper must return void.
            ASSERT_TRUE (PluginListFile().update ([&] (juce::PropertySet& v) { v.setValue (PluginListFile::failedPluginListKey, &failed); }));
        }

        // Gives the names in file order, not in the sorted order a table shows, so a test can tell
        // whether the file itself was reordered.
        static juce::StringArray readFailedNames()
        {
            juce::StringArray names;

            // A missing or unparsable value yields a null pointer here, and the result is then an
            // empty array.
            if (auto failed = PluginListFile().getProperties().getXmlValue (PluginListFile::failedPluginListKey))
                for (auto* e : failed->getChildIterator())
                    names.add (e->getStringAttribute (PluginListFile::nameAttribute));

            return names;
        }

        // Reads from the top row down, so comparing the result checks the sort order as well as
        // the contents.
        static juce::StringArray column (PluginManagerTable& table, int columnId)
        {
            juce::StringArray texts;

            for (int r = 0; r < table.getNumRows(); ++r)
                texts.add (table.getCellText (r, columnId));

            return texts;
        }

        // Leaves exactly the rows with these names selected. Names are matched case-sensitively
        // against the cell text; one that matches no row is passed over silently, and rows sharing
        // a name are selected together.
        static void selectRowsNamed (PluginManagerTable& table, const juce::StringArray& names)
        {
            table.getTable().deselectAllRows();

            // The last argument of selectRow keeps the earlier selection; with true, the last
            // matching row alone would stay selected.
            for (int r = 0; r < table.getNumRows(); ++r)
                if (names.contains (table.getCellText (r, PluginManagerTable::nameColumn)))
                    table.getTable().selectRow (r, false, false);
        }

        // Gives the first matching row, or -1 when there is none; the re-scan test uses it both to
        // find its row and to show that the row has gone.
        static int rowNamed (PluginManagerTable& table, const juce::String& name)
        {
            return column (table, PluginManagerTable::nameColumn).indexOf (name);
        }
    };
}

TEST_F (PluginManagerTableTest, EachKindListsItsEntriesWithItsColumnsStatusAndColour)
{
    const auto shown = makeType ("VST3", "Shown");
    const auto hidden = makeType ("LV2", "Hidden");
    addTypes ({ shown, hidden });
    types().setPluginHidden (hidden.createIdentifierString(), true);
    known().addToBlacklist ("/plugins/Crasher.so");
    writeFailedList ({ { "Broken", "/plugins/Broken.so" } });
    // JUCE's plug-in list announces changes asynchronously, so the messages are delivered before
    // the tables are built.
    deliverPendingMessages();

    PluginManagerTable active (types(), 0), disabled (types(), 1), failed (types(), 2);

    struct Case { PluginManagerTable* table; juce::StringArray headings, names, statuses; };
    // A blacklisted file is listed with its full path as its name, whereas an entry from the list
    // file shows its stored name. Their statuses differ too: "Crashed" against "Failed".
    const Case cases[] = {
        { &active,   { "Name", "Status", "Category", "Vendor", "Format", "Version" }, { "Shown" }, { "OK" } },
        { &disabled, { "Name", "Status", "Category", "Vendor", "Format", "Version" }, { "Hidden" }, { "Disabled" } },
        { &failed,   { "Name", "Path" }, { "/plugins/Crasher.so", "Broken" }, { "Crashed", "Failed" } },
    };

    for (auto& c : cases)
    {
        auto& header = c.table->getTable().getHeader();
        juce::StringArray headings;

        // Passing true counts and indexes visible columns only, so the headings come out as
        // displayed.
        for (int i = 0; i < header.getNumColumns (true); ++i)
            headings.add (header.getColumnName (header.getColumnIdOfIndex (i, true)));

        EXPECT_EQ (headings, c.headings);
        EXPECT_EQ (column (*c.table, PluginManagerTable::nameColumn), c.names);

        // The failed table shows no status column: its rows carry the status.
        juce::StringArray statuses;

        for (int r = 0; r < c.table->getNumRows(); ++r)
            statuses.add (c.table == &failed ? c.table->getRows().getChild (r)["status"].toString()
                                             : c.table->getCellText (r, PluginManagerTable::statusColumn));

        EXPECT_EQ (statuses, c.statuses);
    }

    // The crashed entry has the same text in both columns, while "Broken" shows its separate file
    // attribute.
    EXPECT_EQ (column (failed, PluginManagerTable::pathColumn), juce::StringArray ("/plugins/Crasher.so", "/plugins/Broken.so"));
    EXPECT_EQ (active.getCellText (0, PluginManagerTable::formatColumn), "VST3");
    EXPECT_EQ (active.getCellText (0, PluginManagerTable::versionColumn), "1.2.3");

    // Crashed magenta, failed pink, others white; a selected row black whatever its status.
    EXPECT_EQ (failed.getTextColour (0, false), juce::Colour (0xfff300ff));
    EXPECT_EQ (failed.getTextColour (1, false), juce::Colour (0xffff097a));
    EXPECT_EQ (active.getTextColour (0, false), juce::Colours::white);
    EXPECT_EQ (failed.getTextColour (1, true), juce::Colours::black);

    // The failed table has no hide or show item.
    const auto failedMenu = failed.createMenu();
    // The iterator refers to the menu's items without owning them, so the menu is kept in a named
    // variable that outlives it.
    juce::PopupMenu::MenuItemIterator items (failedMenu);
    juce::StringArray texts;

    while (items.next())
        texts.add (items.getItem().text);

    EXPECT_EQ (texts, juce::StringArray ("Remove Selected Plugins", "Open Plugin Folder", "Re-Scan Plugin", "Remove plugin-image"));
}

TEST_F (PluginManagerTableTest, SelectedRowsArePaintedOnTheSelectionColour)
{
    addTypes ({ makeType ("VST3", "Only") });
    PluginManagerTable active (types(), 0);

    juce::Image image (juce::Image::ARGB, 100, 20, true);

    {
        // The Graphics ends with this block, so the drawing is complete before a pixel is read.
        juce::Graphics g (image);
        active.paintRowBackground (g, 0, 100, 20, true);
        active.paintCell (g, 0, PluginManagerTable::nameColumn, 100, 20, true);
    }

    // Pixel 95 of 100 lies near the right edge, clear of the short text "Only", so it shows the
    // row background even after the cell has been painted over it.
    EXPECT_EQ (image.getPixelAt (95, 5), juce::Colour (0xffa9b3c2));

    juce::Image plain (juce::Image::ARGB, 100, 20, true);

    {
        juce::Graphics g (plain);
        active.paintRowBackground (g, 0, 100, 20, false);
    }

    // The same pixel in a second, fresh image gives the background of an unselected row, with
    // nothing left over from the first painting.
    EXPECT_EQ (plain.getPixelAt (95, 5), juce::Colour (0xff212125));
}

TEST_F (PluginManagerTableTest, NameCategoryVendorAndFormatSortCaseIgnoredOthersKeepTheOrder)
{
    addTypes ({ makeType ("VST3", "B", "beta"), makeType ("VST3", "A", "Gamma"), makeType ("LV2", "C", "alpha") });
    PluginManagerTable active (types(), 0);

    // The types were added as B, A, C, so a new table sorts by name ascending without being asked.
    EXPECT_EQ (column (active, PluginManagerTable::nameColumn), juce::StringArray ("A", "B", "C"));

    auto& header = active.getTable().getHeader();
    // The header tells the table from the message loop.
    header.setSortColumnId (PluginManagerTable::vendorColumn, true);
    deliverPendingMessages();
    // A case-sensitive order would put "Gamma" first, because capitals come before small letters.
    EXPECT_EQ (column (active, PluginManagerTable::vendorColumn), juce::StringArray ("alpha", "beta", "Gamma"));

    header.setSortColumnId (PluginManagerTable::vendorColumn, false);
    deliverPendingMessages();
    EXPECT_EQ (column (active, PluginManagerTable::vendorColumn), juce::StringArray ("Gamma", "beta", "alpha"));

    // Status and version take the direction only: still by vendor.
    active.sortOrderChanged (PluginManagerTable::statusColumn, true);
    // sortOrderChanged is called directly here rather than through the header, so no messages need
    // delivering before the check.
    EXPECT_EQ (column (active, PluginManagerTable::vendorColumn), juce::StringArray ("alpha", "beta", "Gamma"));
    active.sortOrderChanged (PluginManagerTable::versionColumn, false);
    EXPECT_EQ (column (active, PluginManagerTable::vendorColumn), juce::StringArray ("Gamma", "beta", "alpha"));

    // The failed table's Path orders by name in the direction it shows.
    writeFailedList ({ { "x", "/a" }, { "Y", "/c" }, { "z", "/b" } });
    PluginManagerTable failed (types(), 2);
    failed.sortOrderChanged (PluginManagerTable::pathColumn, false);
    // The data separates the possible orders: descending by path would give Y, z, x, and a
    // case-sensitive descending order by name z, x, Y.
    EXPECT_EQ (column (failed, PluginManagerTable::nameColumn), juce::StringArray ("z", "Y", "x"));
}

TEST_F (PluginManagerTableTest, DisablingAndEnablingMoveTypesBetweenTheTabs)
{
    const auto first = makeType ("VST3", "First"), second = makeType ("VST3", "Second");
    addTypes ({ first, second });

    // The component takes the scanner's file as an argument; nothing in this test starts a scan,
    // so the path need not exist.
    PluginManagerComp manager (types(), juce::File ("/nonexistent/scanner"));
    auto& active = manager.getTable (0);
    auto& disabled = manager.getTable (1);

    selectRowsNamed (active, { "First", "Second" });
    // The item acts on the selection: both types move although the row argument is 0. The same
    // item id hides types in the active table and shows them again in the disabled one.
    active.performMenuItem (PluginManagerTable::hideOrShowItem, 0);
    deliverPendingMessages();

    EXPECT_EQ (active.getNumRows(), 0);
    EXPECT_EQ (column (disabled, PluginManagerTable::statusColumn), juce::StringArray ("Disabled", "Disabled"));
    EXPECT_EQ (manager.getTabs().getTabNames(), juce::StringArray ("Active Plugins (0)", "Disabled Plugins (2)", "Failed Plugins (0)"));
    // The hidden state must also reach the file on disk, where a type is recorded by its
    // identifier string.
    EXPECT_TRUE (PluginTypeManager::getHiddenPluginsFile().loadFileAsString().contains (first.createIdentifierString()));

    selectRowsNamed (disabled, { "Second" });
    disabled.performMenuItem (PluginManagerTable::hideOrShowItem, 0);
    deliverPendingMessages();

    EXPECT_EQ (column (active, PluginManagerTable::nameColumn), juce::StringArray ("Second"));
    EXPECT_EQ (column (active, PluginManagerTable::statusColumn), juce::StringArray ("OK"));
    EXPECT_EQ (column (disabled, PluginManagerTable::nameColumn), juce::StringArray ("First"));
}

TEST_F (PluginManagerTableTest, RemoveTakesExactlyTheSelectedEntriesOfEveryKindOutOfTheirLists)
{
    // Listed by name, the failed entries stand in another order than in the file.
    writeFailedList ({ { "d", "/d" }, { "b", "/b" }, { "c", "/c" }, { "a", "/a" } });
    known().addToBlacklist ("/crashed/One.so");
    known().addToBlacklist ("/crashed/Two.so");
    deliverPendingMessages();

    PluginManagerTable failed (types(), 2);
    // The rows stand as One.so, Two.so, a, b, c, d, so the selection is rows 1 to 3. Row 0, passed
    // to the menu item below, is not selected and must survive.
    selectRowsNamed (failed, { "b", "a", "/crashed/Two.so" });
    failed.performMenuItem (PluginManagerTable::removeItem, 0);
    deliverPendingMessages();

    // The file keeps its own order, d before c, while the table below shows c before d. Removing
    // by a table row's index instead of by entry would take the wrong ones.
    EXPECT_EQ (readFailedNames(), juce::StringArray ("d", "c"));
    EXPECT_EQ (known().getBlacklistedFiles(), juce::StringArray ("/crashed/One.so"));
    EXPECT_EQ (column (failed, PluginManagerTable::nameColumn), juce::StringArray ("/crashed/One.so", "c", "d"));

    addTypes ({ makeType ("VST3", "Keep"), makeType ("VST3", "Drop") });
    PluginManagerTable active (types(), 0);
    selectRowsNamed (active, { "Drop" });
    active.performMenuItem (PluginManagerTable::removeItem, 0);

    // The known list is changed within the call itself, so it is checked without delivering
    // messages.
    ASSERT_EQ (known().getNumTypes(), 1);
    EXPECT_EQ (known().getTypes()[0].name, "Keep");
}

TEST_F (PluginManagerTableTest, OpenPluginFolderOpensTheFolderOfAnExistingFileAndSaysWhenThereIsNone)
{
    juce::TemporaryFile plugin (".so");
    // TemporaryFile merely picks a free name, so the file has to be created to count as existing;
    // it is deleted again when the object goes.
    ASSERT_TRUE (plugin.getFile().create());
    addTypes ({ makeType ("VST", "Present", "Maker", "Effect", plugin.getFile().getFullPathName()),
                makeType ("VST", "Absent", "Maker", "Effect", "/nowhere/Absent.so") });

    PluginManagerTable active (types(), 0);
    juce::Array<juce::File> opened;
    active.onOpenFolder = [&] (const juce::File& f) { opened.add (f); };

    // Builds a new menu at each call, because whether the item is enabled depends on the selection
    // at that moment. With nothing selected it is disabled.
    auto isOpenEnabled = [&]
    {
        const auto menu = active.createMenu();
        juce::PopupMenu::MenuItemIterator items (menu);

        while (items.next())
            if (items.getItem().itemID == PluginManagerTable::openFolderItem)
                return items.getItem().isEnabled;

        return false;
    };

    EXPECT_FALSE (isOpenEnabled());

    selectRowsNamed (active, { "Present" });
    EXPECT_TRUE (isOpenEnabled());
    active.performMenuItem (PluginManagerTable::openFolderItem, 0);
    EXPECT_EQ (opened, juce::Array<juce::File> ({ plugin.getFile().getParentDirectory() }));

    selectRowsNamed (active, { "Absent" });
    EXPECT_FALSE (isOpenEnabled());
    // Performing the item directly bypasses its disabled state and reaches the handler's own
    // check, which shows an alert instead of calling onOpenFolder; the count of opened folders
    // stays at 1.
    active.performMenuItem (PluginManagerTable::openFolderItem, 0);
    EXPECT_EQ (opened.size(), 1);

    auto* box = pluginmenutest::waitForAlert ("Path not found");
    EXPECT_NE (box, nullptr);

    if (box != nullptr)
    {
        EXPECT_EQ (pluginmenutest::getAlertMessage (*box), "Path to plugin does not exist");
        // Closes the alert, and the delivery that follows lets it finish closing before the table
        // and the callback's captured array go out of scope.
        box->exitModalState (0);
        deliverPendingMessages();
    }
}

TEST_F (PluginManagerTableTest, ReScanTakesTheClickedEntryOutAndAsksForItsFileToBeScanned)
{
    const auto type = makeType ("VST3", "Again");
    addTypes ({ type, makeType ("VST3", "Other") });
    known().addToBlacklist ("/crashed/Crasher.so");
    deliverPendingMessages();

    struct Case { int kind; juce::String name, file, format; };
    // A known type is requested with its format. A blacklist entry holds just a path, so its
    // format is empty and the recorded request reads "/crashed/Crasher.so|".
    const Case cases[] = { { 0, "Again", type.fileOrIdentifier, "VST3" }, { 2, "/crashed/Crasher.so", "/crashed/Crasher.so", "" } };

    for (auto& c : cases)
    {
        PluginManagerTable table (types(), c.kind);
        juce::StringArray requests;
        table.onRescanRequested = [&] (const juce::String& file, const juce::String& format) { requests.add (file + "|" + format); };

        const auto row = rowNamed (table, c.name);
        ASSERT_GE (row, 0) << c.name;
        // No row is selected here: unlike the remove and hide items, this one works on the row
        // passed in.
        table.performMenuItem (PluginManagerTable::rescanItem, row);

        EXPECT_EQ (requests, juce::StringArray (c.file + "|" + c.format)) << c.name;
        // The table is read straight after the call, with no messages delivered, so the row must
        // already be gone by then.
        EXPECT_EQ (rowNamed (table, c.name), -1) << c.name;
    }

    EXPECT_EQ (known().getNumTypes(), 1);
    EXPECT_TRUE (known().getBlacklistedFiles().isEmpty());
}

TEST_F (PluginManagerTableTest, RemovePluginImageDeletesThePicturesOfTheSelectedTypes)
{
    addTypes ({ makeType ("VST3", "Pictured", "Painter"), makeType ("VST3", "Kept", "Painter") });
    const auto pictured = PluginDatabaseController::getThumbnailFile ("Painter", "Pictured");
    const auto kept = PluginDatabaseController::getThumbnailFile ("Painter", "Kept");
    ASSERT_TRUE (pictured.replaceWithText ("jpeg") && kept.replaceWithText ("jpeg"));

    PluginManagerTable active (types(), 0);
    selectRowsNamed (active, { "Pictured" });
    active.performMenuItem (PluginManagerTable::removeImageItem, 0);

    EXPECT_FALSE (pictured.exists());
    // Both pictures belong to the vendor "Painter", so deletion has to go by vendor and name
    // together; going by vendor alone would take this one too.
    EXPECT_TRUE (kept.existsAsFile());
}

TEST_F (PluginManagerTableTest, ClearListEmptiesTheThreeTabsAndTheListFileWhichStillGetsTheListAtTheEnd)
{
    addTypes ({ makeType ("VST3", "Gone") });
    known().addToBlacklist ("/crashed/Crasher.so");
    writeFailedList ({ { "Broken", "/plugins/Broken.so" } });
    deliverPendingMessages();

    // Held by pointer so that the test can destroy it before the data module further down.
    auto manager = std::make_unique<PluginManagerComp> (types(), juce::File ("/nonexistent/scanner"));
    // The failed tab counts both sources, one blacklisted file and one entry from the list file,
    // which makes 2.
    EXPECT_EQ (manager->getTabs().getTabNames(), juce::StringArray ("Active Plugins (1)", "Disabled Plugins (0)", "Failed Plugins (2)"));

    manager->performOptionsMenuItem (PluginManagerComp::clearListItem);
    deliverPendingMessages();

    EXPECT_EQ (manager->getTabs().getTabNames(), juce::StringArray ("Active Plugins (0)", "Disabled Plugins (0)", "Failed Plugins (0)"));

    const PluginListFile file;
    EXPECT_EQ (file.getProperties().getValue (PluginListFile::failedPluginListKey), "");
    auto knownXml = file.getProperties().getXmlValue (PluginListFile::knownPluginListKey);
    // The known list stays in the file as a valid element without children, rather than being
    // dropped from it.
    ASSERT_NE (knownXml, nullptr);
    EXPECT_TRUE (knownXml->hasTagName ("KNOWNPLUGINS"));
    EXPECT_EQ (knownXml->getNumChildElements(), 0);

    // A type found after the clearing is written back when the program ends, after its windows.
    known().addType (makeType ("VST3", "Later"));
    // The component was built on the type manager, so it goes before the data module. No messages
    // are delivered after addType, so the write checked below cannot depend on the message loop.
    manager.reset();
    dataModule = nullptr;

    // The file's XML is loaded into a separate list, so the check covers what was written and not
    // what was in memory.
    juce::KnownPluginList written;
    auto writtenXml = PluginListFile().getProperties().getXmlValue (PluginListFile::knownPluginListKey);
    ASSERT_NE (writtenXml, nullptr);
    written.recreateFromXml (*writtenXml);
    ASSERT_EQ (written.getNumTypes(), 1);
    EXPECT_EQ (written.getTypes()[0].name, "Later");
}

// "Remove Missing Plugins" drops the known types whose files are gone and keeps those still there.
TEST_F (PluginManagerTableTest, RemoveMissingPluginsKeepsOnlyTypesWhoseFilesExist)
{
    const juce::TemporaryFile bundle (".vst3");
    // The bundle is made as a directory, so a check that accepted regular files alone would drop
    // "Present" as missing.
    ASSERT_TRUE (bundle.getFile().createDirectory());

    addTypes ({ makeType ("VST3", "Present", "Maker", "Effect", bundle.getFile().getFullPathName()),
                makeType ("VST3", "Gone"), makeType ("VST3", "Also Gone") });
    deliverPendingMessages();

    PluginManagerComp manager (types(), juce::File ("/nonexistent/scanner"));
    ASSERT_EQ (manager.getTabs().getTabNames()[0], "Active Plugins (3)");

    manager.performOptionsMenuItem (PluginManagerComp::removeMissingItem);
    deliverPendingMessages();

    EXPECT_EQ (manager.getTabs().getTabNames()[0], "Active Plugins (1)");
    ASSERT_EQ (known().getNumTypes(), 1);
    EXPECT_EQ (known().getTypes()[0].name, "Present");
    // The bundle is a directory, so it is removed recursively along with anything inside it.
    bundle.getFile().deleteRecursively();
}

TEST_F (PluginManagerTableTest, ClearingThePicturesAsksFirstAndOnlyOkEmptiesTheFolder)
{
    PluginManagerComp manager (types(), juce::File ("/nonexistent/scanner"));
    const auto picture = thumbnails().getChildFile ("abc-def.jpg");
    ASSERT_TRUE (picture.replaceWithText ("jpeg"));

    struct Case { const char* answer; bool pictureKept; };

    // "Cancel" has to come first: it leaves the picture in place for the "OK" round, which deletes
    // it.
    for (auto c : { Case { "Cancel", true }, Case { "OK", false } })
    {
        manager.performOptionsMenuItem (PluginManagerComp::clearImagesItem);
        auto* box = pluginmenutest::waitForAlert ("Clear Plugin Thumbnails");
        ASSERT_NE (box, nullptr) << c.answer;
        EXPECT_EQ (pluginmenutest::getAlertMessage (*box), "Do you want to clear the plugin images in the plugin menu?");
        // The pointer turns null when the alert is deleted, which is how the wait below learns
        // that the box has gone. A plain pointer would dangle.
        juce::Component::SafePointer<juce::AlertWindow> answered (box);
        // The click is posted as a message rather than handled here, so the loop has to run before
        // the answer takes effect.
        box->triggerButtonClick (c.answer);

        // The answer is acted on as the box goes.
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return answered == nullptr; }, 5000));
        deliverPendingMessages();
        EXPECT_EQ (picture.exists(), c.pictureKept) << c.answer;
    }

    // Clearing empties the folder but leaves the folder itself in place.
    EXPECT_TRUE (thumbnails().isDirectory());
    EXPECT_EQ (thumbnails().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
