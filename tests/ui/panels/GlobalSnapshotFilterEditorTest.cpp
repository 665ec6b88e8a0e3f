#include "SnapshotFilterFixture.h"

#include "app/AlertAnswerer.h"
#include "app/AppSupportFolder.h"
#include "app/PerUserXmlFile.h"
#include "../shell/MenuAnswerer.h"
#include "app/SnapshotFilterIDs.h"
#include "ui/panels/FilterPresetsFile.h"
#include "ui/panels/GlobalSnapshotFilterDialog.h"
#include "ui/panels/GlobalSnapshotFilterEditor.h"
#include "ui/panels/GlobalSnapshotTree.h"

using filtertest::clickAt;
using velmora::test::deliverPendingMessages;
using velmora::test::dispatchMessagesUntil;

namespace
{
    juce::Component* findChild (juce::Component& parent, const juce::String& testId)
    {
        for (auto* child : parent.getChildren())
            if (child->getProperties()["test-id"].toString() == testId)
                return child;

        return nullptr;
    }

    juce::StringArray allFlags()
    {
        return { "pluginSettings", "chainSettings", "chainName", "chainOrder", "chainEffectType", "bypassProcessing",
                 "pluginGain", "midiMute", "audioMute", "midiPatch", "audioPatch", "midiModifers", "midiFilter",
                 "midiKeyZone", "controllerMap", "workspace", "viewSet", "tempoSync", "pluginProgramChunk" };
    }

    /** The items of a menu and its submenus as "id text" lines, submenus as "> text". */
    juce::StringArray itemsOf (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                items.add (indent + "> " + item.text);
                items.addArray (itemsOf (*item.subMenu, indent + "  "));
            }
            else
            {
                items.add (indent + juce::String (item.itemID) + " " + item.text);
            }
        }

        return items;
    }

    class GlobalSnapshotFilterEditorTest  : public filtertest::SnapshotFilterFixture
    {
    protected:
        GlobalSnapshotFilterEditorTest()
        {
            getAppSupportFolder().createDirectory();
            presetsFile.deleteFile();
        }

        GlobalSnapshotFilterEditor& makeEditor (GlobalSnapshot* snapshot = nullptr)
        {
            editor = std::make_unique<GlobalSnapshotFilterEditor> (snapshot, *dataModule);
            return *editor;
        }

        GsFilterTree& categoryTree()             { return *dynamic_cast<GsFilterTree*> (findChild (*editor, "filterCategoryTree")); }
        GSFilterProcessorsTree& processorTree()  { return *dynamic_cast<GSFilterProcessorsTree*> (findChild (*editor, "pluginTree")); }

        /** Presses the button as the user does; its click arrives through the message loop. */
        void press (const juce::String& testId)
        {
            auto* button = dynamic_cast<juce::Button*> (findChild (*editor, testId));
            ASSERT_NE (button, nullptr) << testId;
            button->triggerClick();
            ASSERT_TRUE (deliverPendingMessages());
        }

        /** "Save New Preset", answering the name prompt with the name (OK) or with Cancel. */
        void savePreset (const juce::String& name, bool ok = true)
        {
            velmora::test::AlertAnswerer answerer ({ ok ? "OK" : "Cancel" });
            answerer.beforeAnswer = [name] (juce::AlertWindow& prompt)
            {
                EXPECT_EQ (prompt.getName(), "Filter Preset");
                EXPECT_EQ (prompt.getTextEditorContents ("NameBox"), "Preset");
                prompt.getTextEditor ("NameBox")->setText (name);
            };

            editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::saveNewPresetItem);
            EXPECT_TRUE (answerer.awaitAnswers());
            EXPECT_EQ (answerer.titles.size(), 1);
        }

        juce::StringArray presetNames() const
        {
            juce::StringArray names;

            for (auto* preset : editor->getPresets())
                names.add (preset->name);

            return names;
        }

        static bool flagsAll (const SnapshotFilter& filter, bool set)
        {
            for (const auto& flag : allFlags())
                if (filter.isFlagSet (flag) != set)
                    return false;

            return true;
        }

        juce::File presetsFile { FilterPresetsFile::getFile() };
        std::unique_ptr<GlobalSnapshotFilterEditor> editor;
    };
}

//==============================================================================
// The editor's layout, its disabled state without a snapshot, and the legend's squares.
TEST_F (GlobalSnapshotFilterEditorTest, LayoutAndSnapshotState)
{
    auto& e = makeEditor();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 450, 500));
    EXPECT_FALSE (e.isEnabled());
    EXPECT_EQ (categoryTree().getFilter(), nullptr);

    struct Case { const char* text; juce::Rectangle<int> bounds; float fontHeight; };
    const Case labels[] = {
        { "Global Snapshot Filter:", { 0, 0, 184, 24 },   18.0f },
        { "Recalled",                { 13, 18, 80, 24 },  15.0f },
        { "Not Recalled",            { 91, 18, 88, 24 },  15.0f },
        { "Functions",               { 0, 38, 150, 18 },  17.0f },
        { "Plugins",                 { 229, 38, 150, 18 }, 17.0f },
    };

    for (const auto& c : labels)
    {
        juce::Label* found = nullptr;

        for (auto* child : e.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == c.text)
                found = label;

        ASSERT_NE (found, nullptr) << c.text;
        EXPECT_EQ (found->getBounds(), c.bounds) << c.text;
        EXPECT_FLOAT_EQ (found->getFont().getHeight(), c.fontHeight) << c.text;
        EXPECT_EQ (found->findColour (juce::Label::textColourId), juce::Colours::white) << c.text;
        EXPECT_FALSE (found->isEditable()) << c.text;
    }

    EXPECT_EQ (categoryTree().getBounds(), juce::Rectangle<int> (4, 56, 220, 437));
    EXPECT_EQ (processorTree().getBounds(), juce::Rectangle<int> (233, 56, 207, 437));
    EXPECT_EQ (findChild (e, "filterAllButton")->getBounds(), juce::Rectangle<int> (292, 4, 49, 24));
    EXPECT_EQ (findChild (e, "filterNoneButton")->getBounds(), juce::Rectangle<int> (344, 4, 49, 24));
    EXPECT_EQ (dynamic_cast<juce::Button*> (findChild (e, "filterAllButton"))->getButtonText(), "All");
    EXPECT_EQ (dynamic_cast<juce::Button*> (findChild (e, "filterNoneButton"))->getButtonText(), "None");

    auto* presets = dynamic_cast<IconButton*> (findChild (e, "presetsButton"));
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getName(), "presetsButton");
    EXPECT_EQ (presets->getTooltip(), "Filter Presets");
    EXPECT_EQ (presets->getBounds(), juce::Rectangle<int> (397, 4, 49, 25));

    // The legend squares, on a see-through editor.
    EXPECT_FALSE (e.isOpaque());
    juce::Image image (juce::Image::ARGB, 450, 500, true);
    {
        juce::Graphics g (image);
        e.paint (g);
    }
    const auto recalledSquare = image.getPixelAt (10, 31);
    EXPECT_NEAR (recalledSquare.getAlpha(), 0xeb, 1);
    EXPECT_NEAR (recalledSquare.getRed(), 0x99, 2);
    EXPECT_NEAR (recalledSquare.getGreen(), 0xff, 2);
    EXPECT_EQ (recalledSquare.getBlue(), 0);
    EXPECT_EQ (image.getPixelAt (88, 31), juce::Colour (0xffff097a));
    EXPECT_EQ (image.getPixelAt (50, 31).getAlpha(), 0);

    auto* snapshot = addSnapshot ("S");
    e.setSnapshot (snapshot);
    EXPECT_TRUE (e.isEnabled());
    EXPECT_EQ (categoryTree().getFilter(), &snapshot->getFilter());
    EXPECT_EQ (processorTree().getSnapshot(), snapshot);

    // Another row's filter button: both trees switch to that snapshot, and edits reach only it.
    auto* other = addSnapshot ("T");
    e.setSnapshot (other);
    EXPECT_EQ (categoryTree().getFilter(), &other->getFilter());
    EXPECT_EQ (processorTree().getSnapshot(), other);
    categoryTree().findItem ("tempoSync")->itemClicked (clickAt (categoryTree(), 40.0f));
    EXPECT_TRUE (other->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));
    EXPECT_FALSE (snapshot->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));

    e.setSnapshot (nullptr);
    EXPECT_FALSE (e.isEnabled());
    EXPECT_EQ (categoryTree().getFilter(), nullptr);
    EXPECT_EQ (processorTree().getSnapshot(), nullptr);
}

// "All" and "None" decide what a real recall touches: with "All" a changed plug-in is left alone, with
// "None" it is put back; a filtered-out category or processor alone keeps only that out. "All" is one
// undo step and tells the listeners.
TEST_F (GlobalSnapshotFilterEditorTest, AllAndNoneDecideWhatARecallTouches)
{
    // As in the program, the editor is there before the processors are.
    makeEditor();
    auto chain = addChain ("A");
    auto inChain = addPlugin ("A1", chain.get());
    auto free = addPlugin ("P");
    auto* snapshot = addSnapshot ("S");
    editor->setSnapshot (snapshot);
    undo.clearUndoHistory();
    changeLog.take();

    const auto bypassBoth = [&]
    {
        inChain->setBypassed (true, false);
        free->setBypassed (true, false);
    };

    press ("filterAllButton");
    EXPECT_TRUE (flagsAll (snapshot->getFilter(), true));
    for (auto* p : { (VmProcessorBase*) chain.get(), (VmProcessorBase*) inChain.get(), (VmProcessorBase*) free.get() })
        EXPECT_EQ (stateOf (*snapshot, *p), 1) << p->getName();
    EXPECT_GT (changeLog.take(), 0);

    bypassBoth();
    list().recallSnapshot (snapshot);
    EXPECT_TRUE (inChain->isBypassed());
    EXPECT_TRUE (free->isBypassed());

    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (snapshot->getFilter().isFlagSet (SnapshotFilterIDs::bypassProcessing)) << "one step undoes it all";
    EXPECT_EQ (stateOf (*snapshot, *free), 0);

    press ("filterNoneButton");
    EXPECT_TRUE (flagsAll (snapshot->getFilter(), false));
    list().recallSnapshot (snapshot);
    EXPECT_FALSE (inChain->isBypassed());
    EXPECT_FALSE (free->isBypassed());

    // One processor filtered out through its row: only that one is left alone.
    auto* freeItem = dynamic_cast<GSFilterProcessorsTree::gsTreeItem*> (processorTree().findItemFor (free.get()));
    ASSERT_NE (freeItem, nullptr);
    freeItem->itemClicked (clickAt (processorTree(), 40.0f));
    bypassBoth();
    list().recallSnapshot (snapshot);
    EXPECT_FALSE (inChain->isBypassed());
    EXPECT_TRUE (free->isBypassed());

    // One category filtered out through its row: it is left alone on every processor.
    press ("filterNoneButton");
    categoryTree().findItem ("bypassProcessing")->itemClicked (clickAt (categoryTree(), 40.0f));
    bypassBoth();
    list().recallSnapshot (snapshot);
    EXPECT_TRUE (inChain->isBypassed());
    EXPECT_TRUE (free->isBypassed());
}

// When the edited snapshot is deleted, or the list cleared, the editor lets go of its filter: both trees
// are cleared, the editor is disabled, and clicks on the rows do nothing.
TEST_F (GlobalSnapshotFilterEditorTest, DeletedSnapshotReleasesTheEditor)
{
    for (const auto removeAll : { false, true })
    {
        auto* kept = addSnapshot ("Kept");
        auto* edited = addSnapshot ("Edited");
        auto& e = makeEditor (edited);

        if (removeAll)
            list().clear();
        else
            list().removeSnapshot (edited);

        EXPECT_FALSE (e.isEnabled()) << removeAll;
        EXPECT_EQ (e.getSnapshot(), nullptr);
        EXPECT_EQ (categoryTree().getFilter(), nullptr);
        EXPECT_EQ (processorTree().getSnapshot(), nullptr);

        categoryTree().findItem ("tempoSync")->itemClicked (clickAt (categoryTree(), 40.0f));
        press ("filterAllButton");

        if (! removeAll)
        {
            EXPECT_FALSE (kept->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));
            e.setSnapshot (kept);
            EXPECT_TRUE (e.isEnabled());
            list().removeSnapshot (kept);
            EXPECT_FALSE (e.isEnabled()) << "another snapshot, deleted in turn";
        }

        list().clear();
    }
}

//==============================================================================
// The presets menu: fixed items and two submenus, always there; saved presets appear in both, same
// names coexist, deleting removes only the chosen one, Cancel and an empty name behave.
TEST_F (GlobalSnapshotFilterEditorTest, PresetsMenuSavesAndDeletes)
{
    auto* snapshot = addSnapshot ("S");
    makeEditor (snapshot);

    EXPECT_EQ (itemsOf (editor->createPresetsMenu()),
               juce::StringArray ({ "1 Use as Default Filter", "2 Save New Preset", "> Load Preset", "> Delete Preset" }));

    savePreset ("A");
    snapshot->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
    savePreset ("A");
    EXPECT_EQ (itemsOf (editor->createPresetsMenu()),
               juce::StringArray ({ "1 Use as Default Filter", "2 Save New Preset",
                                    "> Load Preset", "  100 A", "  101 A",
                                    "> Delete Preset", "  1000 A", "  1001 A" }));

    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::deletePresetBase);
    ASSERT_EQ (presetNames(), juce::StringArray ({ "A" }));
    EXPECT_TRUE (editor->getPresets()[0]->isFlagSet (SnapshotFilterIDs::tempoSync)) << "the second one stays";

    savePreset ("B", false);
    EXPECT_EQ (presetNames(), juce::StringArray ({ "A" })) << "Cancel";

    savePreset ("");
    EXPECT_EQ (presetNames(), juce::StringArray ({ "A", "" }));

    // Unknown items and "nothing chosen" do nothing; without a snapshot only deleting acts.
    editor->performPresetsMenuItem (0);
    editor->performPresetsMenuItem (102);
    editor->performPresetsMenuItem (1002);
    editor->setSnapshot (nullptr);
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::saveNewPresetItem);
    EXPECT_EQ (presetNames(), juce::StringArray ({ "A", "" }));

    // What was saved is what a new editor reads.
    editor.reset();
    makeEditor();
    EXPECT_EQ (presetNames(), juce::StringArray ({ "A", "" }));
}

// The name prompt outlives what it asks for: when the snapshot is deleted or the editor closed while it
// is open, "OK" saves nothing.
TEST_F (GlobalSnapshotFilterEditorTest, APresetNamedAfterItsSnapshotOrEditorWentIsNotSaved)
{
    for (const auto closeEditor : { false, true })
    {
        auto* snapshot = addSnapshot ("S");
        makeEditor (snapshot);

        velmora::test::AlertAnswerer answerer ({ "OK" });
        answerer.beforeAnswer = [&] (juce::AlertWindow&)
        {
            if (closeEditor)
                editor.reset();
            else
                list().removeSnapshot (snapshot);
        };

        editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::saveNewPresetItem);
        EXPECT_TRUE (answerer.awaitAnswers());

        makeEditor();
        EXPECT_TRUE (presetNames().isEmpty()) << closeEditor;
        EXPECT_FALSE (presetsFile.existsAsFile()) << closeEditor;
    }
}

// Loading a preset replaces the whole filter: its flags and the processor states it names, and the
// processors it does not name are recalled again.
TEST_F (GlobalSnapshotFilterEditorTest, LoadingAPresetReplacesTheWholeFilter)
{
    auto named = addPlugin ("Named");
    auto other = addPlugin ("Other");
    auto* snapshot = addSnapshot ("S");
    makeEditor (snapshot);

    snapshot->getFilter().setFilterTree (SnapshotFilter().getFilterTree());
    snapshot->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
    snapshot->getFilter().setProcessorFilterState (named->getUid(), 1);
    savePreset ("Saved");

    snapshot->getFilter().setFilterTree (SnapshotFilter().getFilterTree());
    snapshot->getFilter().setProcessorFilterState (other->getUid(), 1);
    changeLog.take();

    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::loadPresetBase);
    EXPECT_TRUE (snapshot->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync));
    EXPECT_EQ (stateOf (*snapshot, *named), 1);
    EXPECT_EQ (stateOf (*snapshot, *other), 0);
    EXPECT_GT (changeLog.take(), 0);

    // The preset stays as it was when the snapshot's filter is edited afterwards.
    snapshot->getFilter().setProcessorFilterState (named->getUid(), 0);
    EXPECT_EQ (SnapshotFilter::getProcessorFilterState (editor->getPresets()[0]->getFilterTree(), named->getUid()), 1);
}

// "Use as Default Filter" through the real button and menu: new snapshots take the edited filter, and
// the file starts with it.
TEST_F (GlobalSnapshotFilterEditorTest, UseAsDefaultFilterFromTheButton)
{
    auto* snapshot = addSnapshot ("S");
    makeEditor (snapshot);
    snapshot->getFilter().setFilterTree (SnapshotFilter().getFilterTree());
    snapshot->getFilter().setGlobalFilterFlag (SnapshotFilterIDs::viewSet, 1);

    widgettest::MenuAnswerer menus ("Use as Default Filter");
    press ("presetsButton");
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return list().getDefaultFilter().isFlagSet (SnapshotFilterIDs::viewSet); }, 20000));
    // The submenus' entries are no plain items; createPresetsMenu's own test shows them.
    EXPECT_EQ (menus.menus.joinIntoString ("|"), "Use as Default Filter, Save New Preset");

    EXPECT_TRUE (list().getDefaultFilter().getFilterTree().isEquivalentTo (snapshot->getFilter().getFilterTree()));
    EXPECT_TRUE (addSnapshot ("New")->getFilter().isFlagSet (SnapshotFilterIDs::viewSet));

    SnapshotFilter readBack;
    juce::OwnedArray<SnapshotFilter> presets;
    FilterPresetsFile::read (presetsFile, readBack, presets);
    EXPECT_TRUE (readBack.getFilterTree().isEquivalentTo (snapshot->getFilter().getFilterTree()));
    EXPECT_TRUE (presets.isEmpty());
}

//==============================================================================
// The file, byte by byte, in the framework's default form: declaration, CR LF, lines wrapped once their
// attributes pass 60 characters, the default filter first, then the presets in order, with processor
// states named by the processor's decimal id (above the signed range too). Read back, every filter is
// the same, and written again the file is the same to the byte.
TEST_F (GlobalSnapshotFilterEditorTest, PresetsFileBytes)
{
    SnapshotFilter defaultFilter;
    defaultFilter.name = "";
    defaultFilter.setGlobalFilterFlag (SnapshotFilterIDs::workspace, 1);

    juce::OwnedArray<SnapshotFilter> presets;
    presets.add (new SnapshotFilter());
    presets[0]->name = "Verse & Chorus";
    presets[0]->setProcessorFilterState (4000000000u, 1);
    presets[0]->setProcessorFilterState (12345u, 0);
    presets.add (new SnapshotFilter());
    presets[1]->name = "Odd 5=\"x\" <name>";

    for (juce::uint32 id = 4000000001u; id <= 4000000006u; ++id)
        presets[1]->setProcessorFilterState (id, (int) (id % 2));

    ASSERT_TRUE (FilterPresetsFile::write (presetsFile, defaultFilter, presets));

    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<GlobalSnapshotFilterPresets>\r\n"
        "  <GlobalSnapshotFilter name=\"\">\r\n"
        "    <SnapshotFilter>\r\n"
        "      <GlobalFilter workspace=\"1\"/>\r\n"
        "      <PluginFilter/>\r\n"
        "    </SnapshotFilter>\r\n"
        "  </GlobalSnapshotFilter>\r\n"
        "  <GlobalSnapshotFilter name=\"Verse &amp; Chorus\">\r\n"
        "    <SnapshotFilter>\r\n"
        "      <GlobalFilter/>\r\n"
        "      <PluginFilter 4000000000=\"1\" 12345=\"0\"/>\r\n"
        "    </SnapshotFilter>\r\n"
        "  </GlobalSnapshotFilter>\r\n"
        "  <GlobalSnapshotFilter name=\"Odd 5=&quot;x&quot; &lt;name&gt;\">\r\n"
        "    <SnapshotFilter>\r\n"
        "      <GlobalFilter/>\r\n"
        "      <PluginFilter 4000000001=\"1\" 4000000002=\"0\" 4000000003=\"1\" 4000000004=\"0\" 4000000005=\"1\"\r\n"
        "                    4000000006=\"0\"/>\r\n"
        "    </SnapshotFilter>\r\n"
        "  </GlobalSnapshotFilter>\r\n"
        "</GlobalSnapshotFilterPresets>\r\n";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetsFile.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), expected);

    // Read back, every name, flag and state survives, in its order.
    SnapshotFilter readDefault;
    juce::OwnedArray<SnapshotFilter> readPresets;
    FilterPresetsFile::read (presetsFile, readDefault, readPresets);
    EXPECT_EQ (readDefault.name, "");
    EXPECT_TRUE (readDefault.getFilterTree().isEquivalentTo (defaultFilter.getFilterTree()));
    ASSERT_EQ (readPresets.size(), presets.size());

    for (int i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (readPresets[i]->name, presets[i]->name);
        EXPECT_TRUE (readPresets[i]->getFilterTree().isEquivalentTo (presets[i]->getFilterTree()))
            << readPresets[i]->getFilterTree().toXmlString();
    }

    EXPECT_EQ (SnapshotFilter::getProcessorFilterState (readPresets[0]->getFilterTree(), 4000000000u), 1);
    EXPECT_EQ (readPresets[1]->getFilterTree().getChildWithName (SnapshotFilterIDs::pluginFilter).getPropertyName (5).toString(), "4000000006");

    // What was read, written again, gives the same bytes.
    ASSERT_TRUE (FilterPresetsFile::write (presetsFile, readDefault, readPresets));
    juce::MemoryBlock again;
    ASSERT_TRUE (presetsFile.loadFileAsData (again));
    EXPECT_EQ (again, bytes);

    // A write that cannot happen leaves the file as it was.
    const auto missingFolder = presetsFile.getSiblingFile ("missing").getChildFile ("filterPresets.xml");
    EXPECT_FALSE (FilterPresetsFile::write (missingFolder, defaultFilter, presets));
    EXPECT_FALSE (missingFolder.getParentDirectory().exists()) << "the folder is not created";
}

// Processor states as a hand or an earlier version wrote them: comments and quoted values that look like
// attributes, single quotes, spaces around "=", and states named "digitName_" and the id, which read as
// the id in their place. A "digitName_" without a digit after it is no such name.
TEST_F (GlobalSnapshotFilterEditorTest, ProcessorStatesReadInEveryFormTheyWereWritten)
{
    struct Case { const char* name; const char* element; const char* expectedNames; const char* expectedStates; };
    const Case cases[] = {
        { "written by hand", "<!-- 9=\"no\" --><PluginFilter 123 = '1' 4000000001=\"0\" note='a 7=\"b\"'/>",
          "123 4000000001 note", "1 0 a 7=\"b\"" },
        { "marked names", "<PluginFilter digitName_123=\"1\" 77=\"1\" digitName_4000000001=\"0\" digitName_x=\"1\"/>",
          "123 77 4000000001 digitName_x", "1 1 0 1" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (presetsFile.replaceWithText (juce::String ("<?xml version=\"1.0\"?>\n<GlobalSnapshotFilterPresets>"
                                                                "<GlobalSnapshotFilter name='D 7=b'><SnapshotFilter><GlobalFilter audioPatch = \"1\"/>")
                                                  + c.element + "</SnapshotFilter></GlobalSnapshotFilter></GlobalSnapshotFilterPresets>"));

        SnapshotFilter read;
        juce::OwnedArray<SnapshotFilter> presets;
        FilterPresetsFile::read (presetsFile, read, presets);

        EXPECT_EQ (read.name, "D 7=b") << c.name;
        EXPECT_TRUE (read.isFlagSet (SnapshotFilterIDs::audioPatch)) << c.name;

        juce::StringArray names, states;
        const auto stored = read.getFilterTree().getChildWithName (SnapshotFilterIDs::pluginFilter);

        for (int i = 0; i < stored.getNumProperties(); ++i)
        {
            names.add (stored.getPropertyName (i).toString());
            states.add (stored[stored.getPropertyName (i)].toString());
        }

        EXPECT_EQ (names.joinIntoString (" "), c.expectedNames) << c.name;
        EXPECT_EQ (states.joinIntoString (" "), c.expectedStates) << c.name;
        EXPECT_EQ (SnapshotFilter::getProcessorFilterState (read.getFilterTree(), 123), 1) << c.name;
        EXPECT_EQ (SnapshotFilter::getProcessorFilterState (read.getFilterTree(), 4000000001u), 0) << c.name;
    }

    // A preset file of one filter naming 200,000 processors held the program for 45 s: refused at once
    // and set aside.
    juce::MemoryOutputStream many;
    many << "<GlobalSnapshotFilterPresets><GlobalSnapshotFilter><SnapshotFilter><PluginFilter";

    for (int i = 0; i < 200000; ++i)
        many << " " << i << "=\"1\"";

    many << "/></SnapshotFilter></GlobalSnapshotFilter></GlobalSnapshotFilterPresets>";
    ASSERT_TRUE (presetsFile.replaceWithText (many.toString()));

    SnapshotFilter untouched;
    untouched.name = "kept";
    juce::OwnedArray<SnapshotFilter> presets;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    FilterPresetsFile::read (presetsFile, untouched, presets);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0);
    EXPECT_EQ (untouched.name, "kept");
    EXPECT_TRUE (presets.isEmpty());
    EXPECT_FALSE (presetsFile.exists()) << "kept aside";
}

// Reading at start, when the snapshot tree makes the dialog, whose editor reads the file: whatever the
// root's name, the first element is the default filter and the others presets. A missing file, or one
// that holds nothing (no bytes, or only white space), changes nothing and is neither kept aside nor
// told; a broken one changes nothing, is kept aside (so that a later save cannot overwrite it) and told.
TEST_F (GlobalSnapshotFilterEditorTest, ReadingThePresetsFile)
{
    const auto builtInDefault = list().getDefaultFilter().getFilterTree().createCopy();

    // Reports that earlier tests left waiting go first.
    PerUserXmlFile::setReportHandler ([] (const juce::String&) {});
    velmora::test::dispatchMessages();
    juce::StringArray reports;
    PerUserXmlFile::setReportHandler ([&reports] (const juce::String& message) { reports.add (message); });

    struct Case { const char* name; const char* text; bool changesDefault; const char* presets; bool keptAside; };
    const Case cases[] = {
        { "missing", nullptr, false, "", false },
        { "empty", "", false, "", false },
        { "blank", " \r\n\t \n", false, "", false },
        { "broken", "<GlobalSnapshotFilterPresets><GlobalSnapshotFilter", false, "", true },
        { "one element, other root",
          "<Other><GlobalSnapshotFilter name=\"D\"><SnapshotFilter><GlobalFilter tempoSync=\"1\"/><PluginFilter/>"
          "</SnapshotFilter></GlobalSnapshotFilter></Other>", true, "", false },
        { "presets without names",
          "<GlobalSnapshotFilterPresets><GlobalSnapshotFilter name=\"\"><SnapshotFilter><GlobalFilter tempoSync=\"1\"/>"
          "<PluginFilter/></SnapshotFilter></GlobalSnapshotFilter><GlobalSnapshotFilter><SnapshotFilter><GlobalFilter/>"
          "<PluginFilter/></SnapshotFilter></GlobalSnapshotFilter><GlobalSnapshotFilter name=\"X\"><SnapshotFilter>"
          "<GlobalFilter/><PluginFilter/></SnapshotFilter></GlobalSnapshotFilter></GlobalSnapshotFilterPresets>", true, "Filter,X", false },
    };

    const auto damagedCopies = [this]
    {
        return presetsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "filterPresets.xml.damaged-*");
    };

    for (const auto& c : cases)
    {
        list().getDefaultFilter().setFilterTree (builtInDefault);

        for (auto& copy : damagedCopies())
            copy.deleteFile();

        presetsFile.deleteFile();
        reports.clear();

        if (c.text != nullptr)
            ASSERT_TRUE (*c.text == 0 ? presetsFile.create().wasOk() : presetsFile.replaceWithText (c.text)) << c.name;

        // The program's start: the snapshot tree makes the dialog, whose editor reads the file.
        GlobalSnapshotTree atStart (*dataModule);
        auto& startEditor = atStart.getFilterDialog().getEditor();
        velmora::test::dispatchMessages();

        EXPECT_EQ (list().getDefaultFilter().getFilterTree().isEquivalentTo (builtInDefault), ! c.changesDefault) << c.name;
        EXPECT_EQ (list().getDefaultFilter().isFlagSet (SnapshotFilterIDs::tempoSync), c.changesDefault) << c.name;

        juce::StringArray names;

        for (auto* preset : startEditor.getPresets())
            names.add (preset->name);

        EXPECT_EQ (names.joinIntoString (","), c.presets) << c.name;
        EXPECT_EQ (damagedCopies().size(), c.keptAside ? 1 : 0) << c.name;
        EXPECT_EQ (presetsFile.exists(), c.text != nullptr && ! c.keptAside) << c.name;
        EXPECT_EQ (reports.size(), c.keptAside ? 1 : 0) << c.name << ": " << reports.joinIntoString ("|");
    }

    PerUserXmlFile::setReportHandler (nullptr);
}

// A preset element without a filter tree, or with only half of one, reads as a filter that recalls
// everything; loaded into a snapshot or used as default, its edits hold.
TEST_F (GlobalSnapshotFilterEditorTest, PresetWithoutAFilterTreeReadsAsAnEmptyFilter)
{
    auto plugin = addPlugin ("P");

    ASSERT_TRUE (presetsFile.replaceWithText (
        "<GlobalSnapshotFilterPresets><GlobalSnapshotFilter name=\"Bare default\"/>"
        "<GlobalSnapshotFilter name=\"Bare\"/>"
        "<GlobalSnapshotFilter name=\"Half\"><SnapshotFilter><GlobalFilter tempoSync=\"1\"/></SnapshotFilter></GlobalSnapshotFilter>"
        "</GlobalSnapshotFilterPresets>"));

    {
        // The program's start: the snapshot tree reads the default filter; the editor the presets.
        GlobalSnapshotTree atStart (*dataModule);
    }

    auto* snapshot = addSnapshot ("S");
    makeEditor (snapshot);
    ASSERT_EQ (presetNames(), juce::StringArray ({ "Bare", "Half" }));

    EXPECT_EQ (list().getDefaultFilter().name, "Bare default");
    EXPECT_TRUE (list().getDefaultFilter().getFilterTree().isEquivalentTo (SnapshotFilter().getFilterTree()));

    for (int index : { 0, 1 })
    {
        editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::loadPresetBase + index);
        EXPECT_EQ (snapshot->getFilter().isFlagSet (SnapshotFilterIDs::tempoSync), index == 1);

        categoryTree().findItem ("viewSet")->itemClicked (clickAt (categoryTree(), 40.0f));
        EXPECT_TRUE (snapshot->getFilter().isFlagSet (SnapshotFilterIDs::viewSet)) << index;

        press ("filterAllButton");
        EXPECT_EQ (stateOf (*snapshot, *plugin), 1) << index;
    }

    // The default read from the bare element: new snapshots' filters can be edited.
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::loadPresetBase);
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::useAsDefaultItem);
    auto* fresh = addSnapshot ("Fresh");
    fresh->getFilter().setProcessorFilterState (plugin->getUid(), 1);
    EXPECT_EQ (stateOf (*fresh, *plugin), 1);
}

//==============================================================================
// The dialog: its title, size and buttons; made hidden, its native window made at the first showing;
// Escape, the close button and the focus going into another window only hide it.
TEST_F (GlobalSnapshotFilterEditorTest, DialogHidesInsteadOfClosing)
{
    GlobalSnapshotFilterDialog dialog (*dataModule);
    EXPECT_EQ (dialog.getName(), "Global Snapshot Filter");
    EXPECT_FALSE (dialog.isOnDesktop());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isResizable());
    EXPECT_EQ (dialog.getBackgroundColour(), juce::Colour (0xff3b3b3b));
    EXPECT_EQ (dialog.getContentComponent(), &dialog.getEditor());
    EXPECT_EQ (dialog.getContentComponent()->getBounds().getWidth(), 450);
    EXPECT_EQ (dialog.getContentComponent()->getBounds().getHeight(), 500);
    EXPECT_NE (dialog.getCloseButton(), nullptr);
    EXPECT_EQ (dialog.getMinimiseButton(), nullptr);
    EXPECT_EQ (dialog.getMaximiseButton(), nullptr);
    EXPECT_FALSE (dialog.getEditor().isEnabled());

    const auto show = [&dialog]
    {
        dialog.setVisible (true);
        dialog.toFront (true);
        EXPECT_TRUE (dialog.isVisible());
    };

    show();
    EXPECT_TRUE (dialog.isOnDesktop());
    EXPECT_NE (dialog.getPeer(), nullptr);
    EXPECT_TRUE (static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (dialog.isOnDesktop()) << "hidden, the window stays for the next showing";

    show();
    dialog.closeButtonPressed();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (&dialog.getEditor(), dialog.getContentComponent()) << "hidden, not deleted";

    // A click into another window makes that one active.
    show();
    ASSERT_TRUE (dispatchMessagesUntil ([&dialog] { return dialog.isActiveWindow(); }, 20000));

    juce::DocumentWindow other ("Main", juce::Colours::black, 0, true);
    other.setBounds (600, 100, 200, 200);
    other.setVisible (true);
    other.toFront (true);
    EXPECT_TRUE (dispatchMessagesUntil ([&dialog] { return ! dialog.isVisible(); }, 20000));
}
