/*
 * Drives a plug-in's options menu and checks what each choice does to the plug-in, its chain, its
 * window, the settings clipboard or a file. A PluginOptionsMenu is built from the data module and
 * a plug-in's uid, and a test then reads the entries of the juce menu it creates or calls perform,
 * exportSettings or importSettings on it. Helpers that answer alerts, menus and file choosers have
 * to exist before the action that opens them, and removal is awaited by dispatching messages. The
 * settings tests move a parameter away from its saved value before restoring it, so an import or
 * paste that did nothing would fail.
 */
#include <gtest/gtest.h>

#include "processors/FakePluginFormat.h"
#include "processors/StatefulPlugin.h"
#include "processors/TestPluginTypes.h"

#include "app/AlertAnswerer.h"
#include "app/DispatchMessages.h"
#include "app/ScriptedDialogs.h"
#include "processors/ChainManager.h"
#include "processors/PluginSnapshot.h"
#include "processors/ProcessorChain.h"
#include "processors/vmProcessorListener.h"
#include "PluginWindowFixture.h"
#include "ui/plugins/PluginOptionsMenu.h"
#include "ui/shell/MenuAnswerer.h"

using velmora::test::AlertAnswerer;

namespace
{
    /** A fresh data module per test (the settings clipboard lasts the whole run of one), with its main
        component for the plug-in windows. */
    struct PluginOptionsMenuTest  : public viewsettest::PluginWindowFixture
    {
        // Runs before the base fixture is torn down, so processors() can still be used here.
        // Plug-ins go first, then the chains.
        ~PluginOptionsMenuTest() override
        {
            // The list is asked for anew in each round because a removal changes it. The loop ends
            // only if removeProcessor shortens the list at once.
            while (! processors().getPlugins().isEmpty())
                processors().removeProcessor (processors().getPlugins().getLast());

            processors().getChainManager().removeAllChains();
        }

        // The menu gets the uid and not the pointer, which is why a test can also build one for a
        // plug-in that does not exist. Each call makes a new menu object, so nothing is carried
        // from one action to the next except what the data module and the plug-in hold.
        PluginOptionsMenu menuFor (const std::shared_ptr<PluginContainer>& plugin)
        {
            return PluginOptionsMenu (*dataModule, plugin->getUid());
        }

        /** A real instance of the in-tree gain plug-in, whose state chunk holds its gain. */
        std::shared_ptr<PluginContainer> addGainPlugin()
        {
            // Gives null when the test plug-ins were not built. The test then fails, and the
            // caller gets an empty pointer it has to check before going on.
            auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

            if (type == nullptr)
            {
                // A method that returns a value cannot use the ASSERT macros, which return
                // nothing, so the failure is recorded and the return written out.
                ADD_FAILURE() << "The in-tree test plug-ins are not built";
                return {};
            }

            return processors().createPlugin (*type, 0, nullptr, false);
        }

        // Parameter 0 of the hosted instance, with its value in juce's normalised range 0 to 1.
        // The reference belongs to the instance and is good only as long as the plug-in lives.
        static juce::AudioProcessorParameter& gainOf (PluginContainer& plugin)
        {
            return *plugin.getHostedInstance()->getParameters()[0];
        }

        // Returns its own copy of the state, so a chunk taken early keeps the bytes of that moment
        // while the gain moves on, and two chunks can be compared byte by byte.
        static juce::MemoryBlock chunkOf (PluginContainer& plugin)
        {
            juce::MemoryBlock chunk;
            plugin.getHostedInstance()->getStateInformation (chunk);
            return chunk;
        }

        // A value copy of what the tests compare in a menu item. It stays usable after the menu it
        // was read from is gone, as with the temporary menus the tests pass to entriesOf.
        struct Entry
        {
            int id;
            juce::String text;
            bool enabled, ticked;
            bool operator== (const Entry& other) const
            {
                return id == other.id && text == other.text && enabled == other.enabled && ticked == other.ticked;
            }
        };

        /** The menu's entries in order; a separator is id 0 with the text "-". */
        static std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
        {
            std::vector<Entry> entries;

            // Without its second argument the iterator stays on the top level, so a submenu would
            // count as one entry and its contents would not be listed.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                // Separators get fixed values, so whatever id or flags juce gives them does not
                // enter the comparison.
                entries.push_back (item.isSeparator ? Entry { 0, "-", true, false }
                                                    : Entry { item.itemID, item.text, item.isEnabled, item.isTicked });
            }

            return entries;
        }

        // Supplies a path with an unused name in the temporary folder; whatever is written there
        // is deleted together with the fixture.
        juce::TemporaryFile settingsFile { ".xml" };
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace that
    // encloses Entry. Only the unusual states are spelled out: a greyed paste item prints as 13
    // "Paste settings" disabled.
    void PrintTo (const PluginOptionsMenuTest::Entry& e, std::ostream* os)
    {
        *os << e.id << " \"" << e.text << "\"" << (e.enabled ? "" : " disabled") << (e.ticked ? " ticked" : "");
    }
}

//==============================================================================
// The items in their order with their ids, the remove text by where the plug-in lives, the buttons item
// ticked for a new plug-in and "Paste settings" enabled only once settings were copied.
TEST_F (PluginOptionsMenuTest, ListsTheItemsInOrderWithTheirIdsAndStates)
{
    auto chain = addChain();
    auto inChain = addPluginTo (*chain, "Chained");
    auto free = addPlugin ("Free");

    // Only the remove text and the state of the paste item differ between the menus compared here;
    // all other rows must match exactly.
    auto expected = [] (const juce::String& removeText, bool canPaste)
    {
        // Nearly all ids are written as numbers, so renumbering an item fails here. The rows are
        // in the order shown, which the ids do not follow: 1, 5, 6, 2 and so on.
        return std::vector<Entry> {
            { 1, "Rename plugin", true, false },
            { 5, "Replace plugin", true, false },
            { 6, "Duplicate Plugin", true, false },
            { 2, removeText, true, false },
            { 0, "-", true, false },
            { 7, "Show buttons in plugin window", true, true },
            { 9, "Center plugin window on screen", true, false },
            { 14, "Update thumbnail image", true, false },
            { 0, "-", true, false },
            { 10, "Export settings to file", true, false },
            { 11, "Import settings from file", true, false },
            { 12, "Copy settings", true, false },
            { 13, "Paste settings", canPaste, false },
            { PluginOptionsMenu::notHighDpiAwareItem, "Plugin is not High-DPI aware", true, false } };
    };

    EXPECT_EQ (entriesOf (menuFor (inChain).createMenu()), expected ("Remove plugin from chain", false));
    EXPECT_EQ (entriesOf (menuFor (free).createMenu()), expected ("Remove plugin from project", false));

    // Copying from the free plug-in enables paste in the chained one's menu, so the clipboard is
    // shared and not kept per plug-in. The checks for a disabled paste item have to come before
    // this line, since the clipboard stays filled afterwards.
    menuFor (free).perform (PluginOptionsMenu::copySettingsItem, {});
    EXPECT_EQ (entriesOf (menuFor (inChain).createMenu()), expected ("Remove plugin from chain", true));

    EXPECT_TRUE (entriesOf (PluginOptionsMenu (*dataModule, 424242).createMenu()).empty()) << "no such plug-in";
}

// Each choice flips the flag; every listener hears processorChanged, the last registered first.
TEST_F (PluginOptionsMenuTest, ShowButtonsTogglesTheMinimalViewAndTellsTheListenersLastFirst)
{
    auto plugin = addPlugin ("Plug");

    // Writes its own name to a log shared by both listeners, so the log shows who was called, how
    // often and in which order.
    struct Listener  : public vmProcessorListener
    {
        Listener (juce::String n, juce::StringArray& l) : name (std::move (n)), log (l) {}
        void processorChanged (VmProcessorBase*) override  { log.add (name); }
        juce::String name;
        juce::StringArray& log;
    };

    juce::StringArray log;
    Listener first ("first", log), second ("second", log);
    plugin->addListener (&first);
    plugin->addListener (&second);

    // A new plug-in shows its buttons, so the first choice turns the minimal view on and the
    // second turns it off again.
    for (const auto expectedMinimal : { true, false })
    {
        // Emptied for each round, so the comparison below also fails if a listener is told twice
        // for one choice.
        log.clear();
        menuFor (plugin).perform (PluginOptionsMenu::showButtonsItem, {});
        EXPECT_EQ (plugin->useMinimalView, expectedMinimal);
        EXPECT_EQ (log, juce::StringArray ("second", "first"));

        const auto entries = entriesOf (menuFor (plugin).createMenu());
        // Index 5 is the buttons item, as the separator before it counts as an entry. The tick is
        // the opposite of the flag: with useMinimalView true the item is unticked.
        EXPECT_EQ (entries[5].ticked, ! expectedMinimal);
    }

    // The listeners are locals, while the data module keeps the plug-in beyond this test body, so
    // they have to be taken off before they go out of scope.
    plugin->removeListener (&first);
    plugin->removeListener (&second);
}

// "Next" renames and goes on to the next plug-in's dialog; OK there ends the walk.
TEST_F (PluginOptionsMenuTest, RenameNextRenamesAndOpensTheNextPluginsDialog)
{
    auto a = addPlugin ("A");
    auto b = addPlugin ("B");
    auto c = addPlugin ("C");

    // Answers the first dialog with "Next" and the second with "OK".
    AlertAnswerer answerer ({ "Next", "OK" });
    juce::StringArray shownNames;
    // Runs for each box before its button is pressed. The name the box offers is logged first and
    // then overwritten; as the log has one entry in the first box and two in the second, A becomes
    // "First" and B becomes "Second".
    answerer.beforeAnswer = [&] (juce::AlertWindow& box)
    {
        shownNames.add (box.getTextEditorContents ("NameBox"));
        box.getTextEditor ("NameBox")->setText (shownNames.size() == 1 ? "First" : "Second");
    };

    menuFor (a).perform (PluginOptionsMenu::renameItem, {});
    ASSERT_TRUE (answerer.awaitAnswers (2));

    // Two titles and no third: OK must not lead on to C.
    EXPECT_EQ (answerer.titlesAfterNextLook(), juce::StringArray ("Rename Plugin", "Rename Plugin"));
    EXPECT_EQ (shownNames, juce::StringArray ("A", "B"));
    EXPECT_EQ (a->getName(), "First");
    EXPECT_EQ (b->getName(), "Second");
    EXPECT_EQ (c->getName(), "C");
}

// The manager asks first; Yes removes the plug-in whether it lives in a chain or free.
TEST_F (PluginOptionsMenuTest, RemoveAsksAndThenRemovesFromChainOrProject)
{
    auto chain = addChain();
    // These shared pointers keep the objects alive after the removal, so the failure message can
    // still ask for the name. Whether a plug-in is gone is judged by looking up its uid.
    const std::shared_ptr<PluginContainer> plugins[] = { addPluginTo (*chain, "Chained"), addPlugin ("Free") };

    for (const auto& plugin : plugins)
    {
        const auto uid = plugin->getUid();
        // A new answerer for each round, so the count of titles below covers one removal only.
        AlertAnswerer answerer ({ "Yes" });
        menuFor (plugin).perform (PluginOptionsMenu::removeItem, {});

        // The removal follows the answer to the question and is not finished when perform returns,
        // so messages are dispatched until the uid is no longer found or the wait runs out.
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return processors().getPluginById (uid) == nullptr; }, 20000))
            << plugin->getName();
        EXPECT_EQ (answerer.titles.size(), 1);
    }

    EXPECT_EQ (chain->getNumProcessors(), 0);
}

// A chained plug-in's copy goes to the end of its chain; a free plug-in's copy is a new free plug-in.
TEST_F (PluginOptionsMenuTest, DuplicateAppendsToTheChainOrMakesAFreePlugin)
{
    auto chain = addChain();
    auto first = addPluginTo (*chain, "First");
    addPluginTo (*chain, "Second");
    auto free = addPlugin ("Free");

    // The first of two plug-ins is copied on purpose: a copy put right behind its original would
    // land in the middle, and getLast would then give "Second".
    menuFor (first).perform (PluginOptionsMenu::duplicateItem, {});
    ASSERT_EQ (chain->getNumProcessors(), 3);
    auto copy = chain->getProcessors().getLast();
    EXPECT_NE (copy->getUid(), first->getUid());
    EXPECT_EQ (copy->getTypeName(), "First");

    // Counted just before the action, so the check does not depend on what else the list holds.
    const auto numPlugins = processors().getPlugins().size();
    menuFor (free).perform (PluginOptionsMenu::duplicateItem, {});
    ASSERT_EQ (processors().getPlugins().size(), numPlugins + 1);
    // The cast is unchecked; it relies on the last entry being the copy that was just made.
    auto freeCopy = std::static_pointer_cast<PluginContainer> (processors().getPlugins().getLast());
    EXPECT_NE (freeCopy->getUid(), free->getUid());
    EXPECT_EQ (freeCopy->getParentChain(), nullptr);
    EXPECT_EQ (chain->getNumProcessors(), 3);
}

// The window opens in the current set, in the middle of the main component, and the set keeps the place.
TEST_F (PluginOptionsMenuTest, CentreOpensTheWindowInTheMiddleOfTheMainComponent)
{
    main->setBounds (100, 80, 1200, 800);
    auto plugin = addPlugin ("Plug");
    windows().showPluginWindow (plugin->getUid());

    auto* item = current().findItem (plugin->getUid());
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (item->hasWindow());
    // Moved into a corner and then hidden, so the menu item has to bring the window back as well
    // as move it.
    item->getWindow()->setTopLeftPosition (5, 7);
    current().setWindowVisible (plugin->getUid(), false);

    menuFor (plugin).perform (PluginOptionsMenu::centreWindowItem, {});

    ASSERT_TRUE (item->hasWindow());
    auto* window = item->getWindow();
    const auto area = main->getScreenBounds();
    // Across, the whole window's width counts; down, only the height of the inner plug-in window.
    // With a main area of 1200 x 800 at (100, 80), a window 300 wide whose plug-in window is 200
    // high goes to x = 100 + 600 - 150 = 550 and y = 80 + 400 - 100 = 380.
    const juce::Point<int> centred (area.getX() + area.getWidth() / 2 - window->getWidth() / 2,
                                    area.getY() + area.getHeight() / 2 - window->getPluginWindow()->getHeight() / 2);
    EXPECT_EQ (window->getPosition(), centred);
    // The item's stored place has to agree with the real window, not only the window itself.
    EXPECT_EQ (juce::Point<int> (item->x, item->y), centred);
    EXPECT_FALSE (item->hidden);
}

//==============================================================================
// Export writes one "PluginSnapshot" element in the default XML text form; importing it brings back the
// parameters and the chunk of the moment of export.
TEST_F (PluginOptionsMenuTest, ExportThenImportRestoresParametersAndChunk)
{
    auto plugin = addGainPlugin();
    ASSERT_NE (plugin, nullptr);

    gainOf (*plugin).setValueNotifyingHost (0.25f);
    const auto exportedChunk = chunkOf (*plugin);
    const auto file = settingsFile.getFile();

    ASSERT_TRUE (menuFor (plugin).exportSettings (file));

    // The raw text is looked at before it is parsed, because a parser would accept other line ends
    // and hide a change of the text form.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n<PluginSnapshot")) << text;
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PluginSnapshot"));

    gainOf (*plugin).setValueNotifyingHost (0.9f);
    // Makes sure the chunk really follows the gain; if it did not, the comparison after the import
    // would prove nothing.
    ASSERT_NE (chunkOf (*plugin), exportedChunk);

    ASSERT_TRUE (menuFor (plugin).importSettings (file));
    EXPECT_NEAR (gainOf (*plugin).getValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (chunkOf (*plugin), exportedChunk);
}

// A plug-in with thousands of parameters imports its own export: every parameter is one attribute of
// the file's "parameters" element, far more than a per-user file's element may hold.
TEST_F (PluginOptionsMenuTest, APluginWithThousandsOfParametersImportsItsOwnExport)
{
    // Static, so the lambda below can use it without a capture.
    static constexpr int numParameters = 3000;
    const auto type = containertest::FakePluginFormat::addTo (*dataModule, [] { return std::make_unique<containertest::StatefulPlugin> (numParameters); });
    auto plugin = processors().createPlugin (type, 0, nullptr, false);
    ASSERT_NE (plugin, nullptr);
    // A cast to a reference throws if the hosted instance is of another class, so the test cannot
    // go on with the wrong object.
    auto& instance = dynamic_cast<containertest::StatefulPlugin&> (*plugin->getHostedInstance());
    ASSERT_EQ (instance.getParameters().size(), numParameters);

    const juce::String exported ("exported state");
    // Stores the 14 bytes of the text without a terminating zero, as the byte count leaves it out.
    instance.state.replaceAll (exported.toRawUTF8(), exported.getNumBytesAsUTF8());
    // The first and the last parameter are set to different values, so both ends of the long
    // attribute list are covered and a mix-up between them would show.
    instance.getParameters()[0]->setValue (0.1f);
    instance.getParameters()[numParameters - 1]->setValue (0.25f);

    const auto file = settingsFile.getFile();
    ASSERT_TRUE (menuFor (plugin).exportSettings (file));

    // Both the state and the two parameters are moved away from the exported values, so the checks
    // below hold only if the import brings back each of them.
    instance.state.replaceAll ("changed", 7);
    instance.getParameters()[0]->setValue (0.9f);
    instance.getParameters()[numParameters - 1]->setValue (0.9f);

    ASSERT_TRUE (menuFor (plugin).importSettings (file));
    EXPECT_EQ (instance.state.toString(), exported);
    EXPECT_NEAR (instance.getParameters()[0]->getValue(), 0.1f, 1.0e-6f);
    EXPECT_NEAR (instance.getParameters()[numParameters - 1]->getValue(), 0.25f, 1.0e-6f);
}

// The menu and the file choosers act when their answers come: the export item writes the chosen file,
// the import item reads one back, and a cancelled chooser changes nothing.
TEST_F (PluginOptionsMenuTest, TheFileItemsActOnTheChosenFile)
{
    auto plugin = addGainPlugin();
    ASSERT_NE (plugin, nullptr);
    gainOf (*plugin).setValueNotifyingHost (0.25f);

    const auto file = settingsFile.getFile();
    // Also succeeds when there is no such file yet. With the path empty, the check further down
    // shows that the export made the file.
    ASSERT_TRUE (file.deleteFile());
    // Three choosers open in turn and take these answers in order: the export, the import that is
    // cancelled and the import that goes through.
    velmora::test::ScriptedDialogs dialogs ({ file.getFullPathName(), {}, file.getFullPathName() });

    {
        widgettest::MenuAnswerer menu ("Export settings to file");
        juce::Component clicked;
        // The menu object is a temporary that is gone after this statement, so an answer that
        // comes during waitForMenus has to work without it. The clicked component lives until the
        // end of the block.
        menuFor (plugin).show (clicked);
        EXPECT_TRUE (menu.waitForMenus());
    }

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (juce::parseXML (file)->hasTagName ("PluginSnapshot"));

    // Tells the two imports apart: the cancelled one must leave 0.9, the second one must bring
    // back the exported 0.25.
    gainOf (*plugin).setValueNotifyingHost (0.9f);
    menuFor (plugin).perform (PluginOptionsMenu::importSettingsItem, {});
    EXPECT_NEAR (gainOf (*plugin).getValue(), 0.9f, 1.0e-6f) << "cancelled";

    menuFor (plugin).perform (PluginOptionsMenu::importSettingsItem, {});
    EXPECT_NEAR (gainOf (*plugin).getValue(), 0.25f, 1.0e-6f);

    // The cancelled import is in the list too, which shows that its chooser did open and the value
    // was not kept for some other reason.
    EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Export plugin settings", "Import plugin settings", "Import plugin settings" }));
}

// Files that are not settings files, and a plug-in that is gone, change nothing.
TEST_F (PluginOptionsMenuTest, ImportOfAForeignOrBrokenFileChangesNothing)
{
    auto plugin = addGainPlugin();
    ASSERT_NE (plugin, nullptr);
    gainOf (*plugin).setValueNotifyingHost (0.4f);

    const auto file = settingsFile.getFile();

    // Text that is no XML, an element that is cut off, and well-formed XML with another root tag,
    // which has to be refused by its name as it parses without trouble.
    for (const auto* content : { "not xml at all", "<PluginSnapshot", "<ChainSnapshot name=\"x\"/>" })
    {
        ASSERT_TRUE (file.replaceWithText (content));
        EXPECT_FALSE (menuFor (plugin).importSettings (file)) << content;
        EXPECT_NEAR (gainOf (*plugin).getValue(), 0.4f, 1.0e-6f) << content;
    }

    EXPECT_FALSE (menuFor (plugin).importSettings (file.getSiblingFile ("missing.xml")));

    // No plug-in has this uid, so both calls have to report false.
    PluginOptionsMenu gone (*dataModule, 424242);
    EXPECT_FALSE (gone.exportSettings (file));
    EXPECT_FALSE (gone.importSettings (file));
}

// Copy fills the manager's clipboard; paste recalls it into another plug-in of the type, chunk included,
// and keeps it for further pastes.
TEST_F (PluginOptionsMenuTest, CopyThenPasteCarriesSettingsToAnotherPlugin)
{
    auto source = addGainPlugin();
    auto target = addGainPlugin();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    gainOf (*target).setValueNotifyingHost (0.8f);
    // The clipboard is still empty here, so this check has to come before the copy below.
    menuFor (target).perform (PluginOptionsMenu::pasteSettingsItem, {});
    EXPECT_NEAR (gainOf (*target).getValue(), 0.8f, 1.0e-6f) << "nothing to paste yet";

    gainOf (*source).setValueNotifyingHost (0.1f);
    menuFor (source).perform (PluginOptionsMenu::copySettingsItem, {});
    ASSERT_NE (processors().getSettingsClipboard(), nullptr);
    const auto copiedChunk = chunkOf (*source);

    // The source moves on after the copy. A paste that read the live source would give the target
    // 0.6 and not the copied 0.1.
    gainOf (*source).setValueNotifyingHost (0.6f);
    menuFor (target).perform (PluginOptionsMenu::pasteSettingsItem, {});

    EXPECT_NEAR (gainOf (*target).getValue(), 0.1f, 1.0e-6f);
    EXPECT_EQ (chunkOf (*target), copiedChunk);
    EXPECT_NEAR (gainOf (*source).getValue(), 0.6f, 1.0e-6f) << "the source is not touched";
}

// Marking sets one "plug" + hash property to false and writes the list file each time.
TEST_F (PluginOptionsMenuTest, MarkingNotHighDpiAwareKeepsOnePropertyAndRewritesTheFile)
{
    auto plugin = addPlugin ("Plug");
    const auto file = PluginTypeManager::getNonHiDpiAwarePluginsFile();
    // The key is made from the plug-in's file or identifier and not from its uid, so it is the
    // same for each instance of that plug-in. The leading "plug" also keeps it a valid XML
    // attribute name when the hex digits begin with a number.
    const auto key = "plug" + juce::String::toHexString (plugin->getHostedInstance()->getPluginDescription().fileOrIdentifier.hashCode64());
    auto& list = dataModule->getPluginTypeManager().getNonHiDpiAwarePlugins();
    const auto numBefore = list.getNumProperties();

    // The second round marks the same plug-in again: the count has to stay at numBefore + 1 and
    // not grow to numBefore + 2.
    for (int i = 0; i < 2; ++i)
    {
        // Deleted in each round, so finding the file below proves it was written even when the
        // mark was already in the list.
        file.deleteFile();
        menuFor (plugin).perform (PluginOptionsMenu::notHighDpiAwareItem, {});

        EXPECT_EQ (list.getNumProperties(), numBefore + 1);
        EXPECT_EQ (list[juce::Identifier (key)], juce::var (false));

        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << "written again on mark " << i;
        EXPECT_TRUE (xml->hasTagName ("nonHiDpiAwarePluginsList"));
        // The property is an attribute of the root element under the same key, and false is
        // written as "0".
        EXPECT_EQ (xml->getStringAttribute (key), "0");
    }
}
