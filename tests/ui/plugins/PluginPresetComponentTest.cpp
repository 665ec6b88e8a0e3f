/*
 * Checks the preset browser against the processor that is selected. The tests write programs and
 * preset files into the library's ValueTree under the plug-in type's key, select a processor, and
 * read the browser's tree back as one line of text. Double clicks are passed straight to the
 * tree's callback, and their effect is read from the gain parameter, the current program or the
 * dialogs shown. The library is filled before the selection, as the listing is checked right after
 * it.
 */
#include "SnapshotPanelFixture.h"

#include "app/PresetLibraryIDs.h"
#include "app/ScriptedDialogs.h"
#include "processors/LibraryController.h"
#include "processors/SnapshotListBase.h"
#include "ui/plugins/PluginPresetComponent.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using snapshotpaneltest::SnapshotPanelFixture;
using velmora::test::dispatchMessages;

namespace
{
    /** A VST3 plug-in's present state as a preset file's bytes. */
    juce::MemoryBlock presetOf (juce::AudioPluginInstance& instance)
    {
        // getExtensions calls the visitor method that fits the plug-in's format before it returns.
        // For a plug-in that is not VST3 the method below is not called and the block stays empty.
        struct Reader  : public juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override    { preset = client.getPreset(); }
            juce::MemoryBlock preset;
        };

        Reader reader;
        instance.getExtensions (reader);
        return reader.preset;
    }

    struct PluginPresetComponentTest  : public SnapshotPanelFixture
    {
        /** The library's node of the plug-in's type, emptied. */
        juce::ValueTree libraryEntryOf (PluginContainer& plugin)
        {
            // The key comes from the plug-in's description, so two instances of one type share one
            // node of the library.
            const auto key = LibraryController::getPluginTypeKey (plugin.getHostedInstance()->getPluginDescription());
            // A ValueTree is a handle on shared data, so what is added through this copy, or
            // through the entry returned, reaches the library itself.
            auto library = dataModule->getLibraryController().getLibraryData();
            auto entry = library.getChildWithName (key);

            if (! entry.isValid())
            {
                entry = juce::ValueTree (key);
                library.appendChild (entry, nullptr);
            }

            // Lets a test fill the same type several times without entries left from the round
            // before.
            entry.removeAllChildren (nullptr);
            return entry;
        }

        /** Last first, as the library keeps them. */
        static void addPrograms (juce::ValueTree entry, const juce::StringArray& names)
        {
            juce::ValueTree programs (PresetLibraryIDs::programs);

            // Each program is put in at index 0, which turns the order round: for "One" and "Two"
            // the node holds Two (number 1) and then One (number 0). The stored number stays the
            // index in names, and the browser is expected to show "One,Two".
            for (int i = 0; i < names.size(); ++i)
                programs.addChild ({ PresetLibraryIDs::program, { { PresetLibraryIDs::programName, names[i] },
                                                                     { PresetLibraryIDs::programNumber, i },
                                                                     { PresetLibraryIDs::dataType, PresetLibraryIDs::programDataType } } },
                                   0, nullptr);

            entry.appendChild (programs, nullptr);
        }

        // Files are appended in the order given, unlike the programs. The shown name drops the
        // extension, so "A.vstpreset" is listed as "A". Nothing is read from the disk here, so a
        // path may name a missing file or a folder.
        static void addFiles (juce::ValueTree entry, const juce::Array<juce::File>& files)
        {
            juce::ValueTree presets (PresetLibraryIDs::presetFiles);

            for (auto& file : files)
                presets.appendChild ({ "PresetFile", { { PresetLibraryIDs::programName, file.getFileNameWithoutExtension() },
                                                       { PresetLibraryIDs::filePath, file.getFullPathName() },
                                                       { PresetLibraryIDs::dataType, PresetLibraryIDs::fileDataType } } },
                                     nullptr);

            entry.appendChild (presets, nullptr);
        }

        /** The shown entries, folders as "name(open|closed)[entries]". */
        static juce::String describe (juce::TreeViewItem& item)
        {
            juce::StringArray parts;

            // Goes into closed folders as well, so their entries show up in the text without being
            // opened, as in "Programs(closed)[One,Two]".
            for (int i = 0; i < item.getNumSubItems(); ++i)
            {
                auto* sub = dynamic_cast<SimpleTreeView::SimpleTreeViewItem*> (item.getSubItem (i));
                auto text = sub->itemText;

                if (sub->hasSubItems)
                    text << (sub->isOpen() ? "(open)" : "(closed)") << "[" << describe (*sub) << "]";

                parts.add (text);
            }

            return parts.joinIntoString (",");
        }

        // The root item itself is left out, so an empty tree gives an empty text.
        juce::String shown()            { return describe (*browser.getTree().getRootItem()); }

        /** Double-clicks the entry with that text, as the tree reports it. */
        void doubleClick (const juce::String& text)
        {
            // A std::function because the lambda has to call itself by name. The search goes depth
            // first and the first match wins, so a folder is found before an entry of the same
            // text inside it.
            std::function<SimpleTreeView::SimpleTreeViewItem* (juce::TreeViewItem&)> find = [&] (juce::TreeViewItem& parent) -> SimpleTreeView::SimpleTreeViewItem*
            {
                for (int i = 0; i < parent.getNumSubItems(); ++i)
                {
                    auto* sub = dynamic_cast<SimpleTreeView::SimpleTreeViewItem*> (parent.getSubItem (i));

                    if (sub->itemText == text)
                        return sub;

                    if (auto* found = find (*sub))
                        return found;
                }

                return nullptr;
            };

            auto* item = find (*browser.getTree().getRootItem());
            // Ends only this method when the text is not found; the calling test runs on.
            ASSERT_NE (item, nullptr) << text.toStdString();
            // Calls the browser's handler directly, without a mouse event, so the tree item's own
            // reaction to a double click does not take place.
            browser.getTree().onItemDoubleClicked (item->itemTree, item->hasSubItems);
        }

        // Does its work only for tests that wrote a preset; in the others the folder was never
        // made.
        ~PluginPresetComponentTest() override       { presetFolder.deleteRecursively(); }

        /** Sets the test gain to 0.25 and writes its preset as "Warm.vstpreset" in presetFolder. */
        juce::File writeWarmPreset (PluginContainer& gain)
        {
            // The gain is left at 0.25, so a test has to move it away before it can see the preset
            // load.
            gainOf (gain).setValueNotifyingHost (0.25f);
            const auto preset = presetOf (*gain.getHostedInstance());
            EXPECT_GT (preset.getSize(), 0u);
            EXPECT_TRUE (presetFolder.createDirectory());
            const auto warm = presetFolder.getChildFile ("Warm.vstpreset");
            EXPECT_TRUE (warm.replaceWithData (preset.getData(), preset.getSize()));
            return warm;
        }

        // The base fixture is complete before this member is built and is torn down after it, so
        // the windows and the data module outlast the browser.
        PluginPresetComponent browser { windows(), *dataModule };
        // Only an unused name is chosen here; the folder itself is made by writeWarmPreset.
        const juce::File presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("presets", {});
    };
}

TEST_F (PluginPresetComponentTest, ProgramsAndFilesAreListedFlatOrInClosedFolders)
{
    auto plugin = addPlaceholder ("Alpha");
    // Entries are listed by the names in the library, so nothing has to exist at these paths.
    const juce::File folder ("/presets/Alpha");

    struct Case { const char* what; juce::StringArray programs; juce::Array<juce::File> files; const char* expected; };
    // The two folders are expected only when the type has both programs and files; one kind alone
    // is listed flat.
    const Case cases[] =
    {
        { "nothing",            {},                     {},                                                 "" },
        { "programs only",      { "Halves", "Dark", "Cupboard" }, {},                                       "Halves,Dark,Cupboard" },
        { "files only",         {},                     { folder.getChildFile ("Warm.vstpreset") },          "Warm" },
        { "programs and files", { "One", "Two" },       { folder.getChildFile ("A.vstpreset"), folder.getChildFile ("B.vstpreset") },
                                "Programs(closed)[One,Two],Presets(closed)[A,B]" },
    };

    for (const auto& c : cases)
    {
        auto entry = libraryEntryOf (*plugin);

        if (! c.programs.isEmpty())
            addPrograms (entry, c.programs);

        if (! c.files.isEmpty())
            addFiles (entry, c.files);

        // The same plug-in is used in each round, so it is deselected first to make the next line
        // a real change of selection.
        select (nullptr);
        select (plugin.get());
        EXPECT_TRUE (browser.isEnabled()) << c.what;
        EXPECT_EQ (shown(), juce::String (c.expected)) << c.what;
    }

    // A double click on a folder opens it and loads nothing.
    doubleClick ("Presets");
    // Item 0 is "Programs" and item 1 is "Presets".
    auto* presets = browser.getTree().getRootItem()->getSubItem (1);
    // The helper above only told the browser, which must not load anything for a folder. Opening
    // is the item's own work, so it gets a mouse event with a click count of 2.
    presets->itemDoubleClicked (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                  &browser, &browser, juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_EQ (shown(), "Programs(closed)[One,Two],Presets(open)[A,B]");

    // Two plug-ins of one type show the same entries.
    auto twin = addPlaceholder ("Alpha");
    // The folder opened above is closed again, so the open state does not carry over to the new
    // selection.
    select (twin.get());
    EXPECT_EQ (shown(), "Programs(closed)[One,Two],Presets(closed)[A,B]");
}

TEST_F (PluginPresetComponentTest, ChainsNoSelectionAndARemovedPluginLeaveItDisabledAndEmpty)
{
    EXPECT_EQ (browser.getBounds().getWidth(), 233);
    EXPECT_EQ (browser.getBounds().getHeight(), 184);
    EXPECT_EQ (browser.getTree().getName(), "PresetsTree");
    EXPECT_FALSE (browser.getTree().isRootItemVisible());
    EXPECT_FALSE (browser.isEnabled());

    auto plugin = addPlaceholder ("Alpha");
    addPrograms (libraryEntryOf (*plugin), { "One" });
    auto chain = addChain ("Bus");

    struct Step { const char* what; VmProcessorBase* selected; bool enabled; const char* expected; };
    // The plug-in is selected again between the other steps, so each disabled step starts from a
    // filled and enabled browser.
    const Step steps[] =
    {
        { "plug-in",  plugin.get(), true,  "One" },
        { "chain",    chain.get(),  false, "" },
        { "plug-in",  plugin.get(), true,  "One" },
        { "nothing",  nullptr,      false, "" },
        { "plug-in",  plugin.get(), true,  "One" },
    };

    for (const auto& step : steps)
    {
        select (step.selected);
        EXPECT_EQ (browser.isEnabled(), step.enabled) << step.what;
        EXPECT_EQ (shown(), juce::String (step.expected)) << step.what;
    }

    // The plug-in is still selected from the last step. The local pointer keeps the object alive,
    // so the browser has to react to the removal and cannot wait for the object to be destroyed.
    processors().removePluginById (plugin->getUid());
    velmora::test::deliverPendingMessages();
    EXPECT_FALSE (browser.isEnabled());
    EXPECT_EQ (shown(), "");
}

TEST_F (PluginPresetComponentTest, AVst3PresetFileLoadsThroughThePluginsPresetInterfaceAndTouchesNoSnapshot)
{
    auto gain = addGain();

    if (gain == nullptr)
        GTEST_SKIP() << "the test gain plug-in was not built";

    auto& parameter = gainOf (*gain);
    const auto warm = writeWarmPreset (*gain);
    const auto& folder = presetFolder;

    // A large preset (a sampler's, with its samples) is read whole as well: the same preset padded to 5 MB.
    juce::MemoryBlock padded;
    ASSERT_TRUE (warm.loadFileAsData (padded));
    // The added bytes, up to 5,242,880 in all, are zeros, and the preset itself stays unchanged at
    // the front. Loading it must therefore give the same gain as "Warm".
    padded.setSize (5 * 1024 * 1024, true);
    const auto large = folder.getChildFile ("Large.vstpreset");
    ASSERT_TRUE (large.replaceWithData (padded.getData(), padded.getSize()));

    auto entry = libraryEntryOf (*gain);
    // "Gone" is never written and the last path is the preset folder itself, so these two entries
    // are listed but have nothing to load.
    addFiles (entry, { warm, large, folder.getChildFile ("Gone.vstpreset"), folder });

    // A path relative to the working directory names its file too.
    auto files = entry.getChildWithName (PresetLibraryIDs::presetFiles);
    // The node found above is a handle too, so the entry appended here lands in the library.
    files.appendChild ({ "PresetFile", { { PresetLibraryIDs::programName, "Relative" },
                                         { PresetLibraryIDs::filePath, warm.getRelativePathFrom (juce::File::getCurrentWorkingDirectory()) },
                                         { PresetLibraryIDs::dataType, PresetLibraryIDs::fileDataType } } },
                       nullptr);
    select (gain.get());

    struct Case { juce::String entry; float expected; };
    // An expected 0.75 means nothing was loaded, as that is the value set before each double
    // click; 0.25 is the gain stored in the preset.
    const Case cases[] =
    {
        { "Gone",                                   0.75f },
        { folder.getFileNameWithoutExtension(),     0.75f },    // a folder is no preset
        { "Warm",                                   0.25f },
        { "Large",                                  0.25f },
        { "Relative",                               0.25f },
    };

    for (const auto& c : cases)
    {
        // Set again for each entry, so a 0.25 left by the entry before cannot pass for a
        // successful load.
        parameter.setValueNotifyingHost (0.75f);
        doubleClick (c.entry);
        dispatchMessages();
        EXPECT_NEAR (parameter.getValue(), c.expected, 0.001f) << c.entry;
    }

    // Loading a preset file must neither add a snapshot nor make one active.
    EXPECT_TRUE (gain->getSnapshotList().getSnapshots().isEmpty());
    EXPECT_EQ (gain->getSnapshotList().getActiveSnapshot(), nullptr);
}

// A preset larger than the memory the program may still take (here: an address-space limit a little
// above what the process uses) loads nothing and says so; the program goes on, and a preset that fits
// loads as before.
TEST_F (PluginPresetComponentTest, APresetTooLargeForTheMemoryLeftIsReportedNotLoaded)
{
    auto gain = addGain();

    if (gain == nullptr)
        GTEST_SKIP() << "the test gain plug-in was not built";

    auto& parameter = gainOf (*gain);
    const auto warm = writeWarmPreset (*gain);

    // Sparse: it takes no room on the disk.
    const auto huge = presetFolder.getChildFile ("Huge.vstpreset");
    ASSERT_TRUE (huge.create());
    // Sets the file's length without writing data, so reading it whole would need that much memory
    // although the disk holds next to nothing.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) PluginPresetComponent::maximumPresetFileSize), 0);

    auto entry = libraryEntryOf (*gain);
    addFiles (entry, { warm, huge });
    select (gain.get());
    // Set up before the double click, so the message about the preset is caught here.
    velmora::test::ScriptedDialogs dialogs;

    parameter.setValueNotifyingHost (0.75f);
    {
        const auto pageSize = (rlim_t) ::sysconf (_SC_PAGESIZE);
        rlim_t usedPages = 0;
        // The first number in statm is the program's whole address space in pages, which is what
        // RLIMIT_AS limits; it has to be multiplied by the page size to get bytes.
        std::ifstream ("/proc/self/statm") >> usedPages;
        ASSERT_GT (usedPages, 0u);

        rlimit before {};
        ASSERT_EQ (::getrlimit (RLIMIT_AS, &before), 0);
        rlimit limited = before;
        // Leaves 512 MiB (536,870,912 bytes) above the present use. Only the soft limit is
        // lowered; the hard one stays, so the process may raise the soft limit again afterwards.
        limited.rlim_cur = usedPages * pageSize + ((rlim_t) 512 << 20);
        ASSERT_EQ (::setrlimit (RLIMIT_AS, &limited), 0);
        doubleClick ("Huge");
        // Put back straight after the double click, before messages are dispatched. An entry that
        // was not found ends only doubleClick, so this line is still reached.
        ASSERT_EQ (::setrlimit (RLIMIT_AS, &before), 0);
    }

    dispatchMessages();
    EXPECT_NEAR (parameter.getValue(), 0.75f, 0.001f);
    EXPECT_EQ (dialogs.titles, juce::StringArray (PluginPresetComponent::tooLargeTitle));
    EXPECT_EQ (dialogs.messages, juce::StringArray ("The preset \"Huge.vstpreset\" is too large to load."));

    doubleClick ("Warm");
    dispatchMessages();
    EXPECT_NEAR (parameter.getValue(), 0.25f, 0.001f);
    // Still the one title from the large preset: the load that fits shows no dialog.
    EXPECT_EQ (dialogs.titles.size(), 1);
}

TEST_F (PluginPresetComponentTest, TheProgramsOfAnLv2PluginAreListedInOrderAndADoubleClickSwitchesTheProgram)
{
    juce::LV2PluginFormat lv2;
    std::unique_ptr<juce::PluginDescription> mverb;

    for (const auto& identifier : lv2.searchPathsForPlugins (lv2.getDefaultLocationsToSearch(), true))
    {
        if (! identifier.containsIgnoreCase ("MVerb"))
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        lv2.findAllTypesForFile (found, identifier);

        // Copied, because the array deletes its descriptions at the end of each round. If several
        // identifiers match, the last one with a type is used.
        if (! found.isEmpty())
            mverb = std::make_unique<juce::PluginDescription> (*found.getFirst());
    }

    if (mverb == nullptr)
        GTEST_SKIP() << "the MVerb LV2 plug-in is not installed";

    auto plugin = processors().createPlugin (*mverb, 0, nullptr, false);
    ASSERT_NE (plugin, nullptr);
    auto* instance = plugin->getHostedInstance();
    // The double clicks below use names[0] and names[1], so two programs are the least this test
    // can work with.
    ASSERT_GE (instance->getNumPrograms(), 2);

    juce::StringArray names;

    for (int i = 0; i < instance->getNumPrograms(); ++i)
        names.add (instance->getProgramName (i));

    // MVerb brings five presets, which the framework lists as programs in the order the LV2 world
    // found them, which is not always the same.
    EXPECT_EQ (names.size(), 5);
    EXPECT_TRUE (names.contains ("Halves") && names.contains ("Stadium")) << names.joinIntoString (",");

    select (plugin.get());
    // The test writes no library entry for this type, so the list has to come from the plug-in's
    // own programs. It is compared with the order the instance reports, and there are no folders
    // as no preset files are listed.
    EXPECT_EQ (shown(), names.joinIntoString (","));

    // Program 1 comes first: an instance that already stands at 0 would pass the check for 0
    // without any switch. The second double click then shows that going back works too.
    doubleClick (names[1]);
    EXPECT_EQ (instance->getCurrentProgram(), 1);
    doubleClick (names[0]);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
}
