// The two pages of a plug-in snapshot cue: "Plugin Snapshot Settings" (plug-in, snapshot, chunks, fade
// time) and "Snapshot Filter" (the parameters the recall leaves alone), over a project of in-tree gain
// plug-ins holding snapshots.

#include "ProcessorCuePageFixture.h"

#include "cues/FormatCueTime.h"
#include "cues/PluginSnapshotCue.h"
#include "processors/PluginSnapshot.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/PluginSnapshotCueContent.h"
#include "ui/cues/PluginSnapshotFilterEditor.h"

namespace
{
    /** Snapshots "Loud" and "Soft" of "Solo" and "Warm" of "Lead", a plug-in snapshot cue of the saved and
        reopened project, and both its pages in windows. */
    struct PluginSnapshotCuePagesTest  : public cueeditortest::ProcessorCuePageFixture
    {
        // The snapshots and the cue are made in the project the base fixture builds, which is then
        // saved and reopened, so the pages edit a cue as it comes back from a file. The order
        // matters: both pages are constructed from the cue and data module, so they come only
        // after the project is open again.
        void SetUp() override
        {
            cueeditortest::ProcessorCuePageFixture::SetUp();

            // GTEST_SKIP leaves only the base SetUp. Without this check the code below would go on
            // with ids still 0 and a null list.
            if (IsSkipped())
                return;

            // Solo gets two snapshots and Lead one, so the tests can tell which plug-in's
            // snapshots a box shows by their number as well as by their names.
            addSnapshot (soloId, "Loud", 0.8f);
            addSnapshot (soloId, "Soft", 0.4f);
            addSnapshot (leadId, "Warm", 0.6f);
            addCue<PluginSnapshotCue>();
            ASSERT_TRUE (openProject (save ("Snapshots"), false));
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            // The tests that expect the changed flag after an edit depend on this starting point.
            // Pending messages are delivered first, so that nothing left over from loading sets
            // the flag later.
            ASSERT_FALSE (project().changed);

            // The pointer set by the base fixture came from the project before it was reopened, so
            // the list is fetched again before cue() reads through it.
            list = cues().getCueList (0);
            settings = std::make_unique<PluginSnapshotCueContent> (&cue(), *dataModule);
            filter = std::make_unique<PluginSnapshotFilterEditor> (&cue(), *dataModule);
            window = std::make_unique<widgettest::Window> (*settings, juce::Rectangle<int> (0, 0, 600, 400));
            filterWindow = std::make_unique<widgettest::Window> (*filter, juce::Rectangle<int> (0, 0, 600, 400),
                                                                 juce::Point<int> (750, 100));
        }

        // Looks the cue up through list on each call, so a test that reopens the project only has
        // to fetch list again. The cast is not checked: the first child of the list must be the
        // plug-in snapshot cue.
        PluginSnapshotCue& cue()            { return *dynamic_cast<PluginSnapshotCue*> (list->getChild (0)); }
        PluginContainer& plugin (int id)    { return *processors().getPluginById ((juce::uint32) id); }
        SnapshotListBase& snapshots (int id) { return plugin (id).getSnapshotList(); }
        juce::ComboBox& box (const char* n) { return *cueeditortest::find<juce::ComboBox> (*settings, n); }
        juce::ToggleButton& chunks()        { return *cueeditortest::find<juce::ToggleButton> (*settings, "chunkModeNoChunk"); }
        juce::TextEditor& fadeTime()        { return *cueeditortest::find<juce::TextEditor> (*settings, "editFadeTime"); }
        juce::ListBox& rows()               { return *cueeditortest::find<juce::ListBox> (*filter, "filterList"); }
        juce::Button& filterButton (const char* n) { return *cueeditortest::find<juce::Button> (*filter, n); }

        // The index is the position in getParametersOf, which is also the row number in the filter
        // list and the key in excludedParameters. Index 0 is the gain.
        juce::AudioProcessorParameter& parameter (int id, int index)
        {
            return *PluginSnapshot::getParametersOf (plugin (id))[index];
        }

        // The gain is set first because the snapshot takes the values the plug-in has at that
        // moment. The plug-in keeps the gain afterwards, so after "Loud" and "Soft" Solo stands at
        // 0.4.
        void addSnapshot (int id, juce::String name, float gain)
        {
            parameter (id, 0).setValue (gain);
            snapshots (id).addNewSnapshot (name);
        }

        // Gives the id of the first snapshot of that name, or 0 if there is none. As 0 also means
        // "nothing selected" to a ComboBox, a misspelt name passed on to choose() selects nothing.
        juce::uint32 snapshotId (int id, const juce::String& name)
        {
            for (auto* s : snapshots (id).getSnapshots())
                if (s->name == name)
                    return s->uId;

            return 0;
        }

        static juce::StringArray strings (std::initializer_list<juce::String> texts)
        {
            juce::StringArray result;

            for (auto& text : texts)
                result.add (text);

            return result;
        }

        /** The box's items as "text=id". */
        static juce::StringArray items (juce::ComboBox& b)
        {
            juce::StringArray result;

            for (int i = 0; i < b.getNumItems(); ++i)
                result.add (b.getItemText (i) + "=" + juce::String (b.getItemId (i)));

            return result;
        }

        // Selects by item id, not by position. The synchronous notification runs the page's
        // handler before the call returns, and the dispatch then delivers what that handler
        // posted. Choosing the id already selected notifies nobody.
        void choose (const char* boxName, int id)
        {
            box (boxName).setSelectedId (id, juce::sendNotificationSync);
            velmora::test::dispatchMessages();
        }

        /** The row's background as painted, sampled at its right end where no text is. */
        juce::uint32 rowColour (int row, bool selected = false)
        {
            // The image starts out transparent, so the sampled pixel has a row colour only if the
            // painting filled it.
            juce::Image image (juce::Image::ARGB, 200, 20, true);
            juce::Graphics g (image);
            // Calls the list model directly, so the row need not be scrolled into view or even be
            // on screen.
            filter->paintListBoxItem (row, g, 200, 20, selected);
            return image.getPixelAt (198, 10).getARGB();
        }

        // Members are destroyed in reverse order of declaration, so at the end of a test the
        // windows go before the pages they show.
        std::unique_ptr<PluginSnapshotCueContent> settings;
        std::unique_ptr<PluginSnapshotFilterEditor> filter;
        std::unique_ptr<widgettest::Window> window, filterWindow;
    };
}

//==============================================================================
TEST_F (PluginSnapshotCuePagesTest, ANewCueShowsEveryPluginNothingChosenChunksLoadedAndNoFade)
{
    // Item ids are the plug-ins' own ids, which is what lets choose() take soloId or leadId
    // directly.
    EXPECT_EQ (items (box ("comboPlugin")), strings ({ "Solo=" + juce::String (soloId), "Lead=" + juce::String (leadId) }))
        << "free plug-ins and those in chains, but no chain";
    EXPECT_EQ (box ("comboPlugin").getSelectedId(), 0);
    EXPECT_EQ (box ("comboSnapshot").getNumItems(), 0);
    // The button says "Don't Load", so it shows the opposite of the cue's loadChunks: off means
    // that chunks are loaded.
    EXPECT_FALSE (chunks().getToggleState());
    EXPECT_EQ (chunks().getButtonText(), "Don't Load Chunks");
    EXPECT_EQ (fadeTime().getText(), formatCueTime (0));
    EXPECT_EQ (box ("comboPlugin").getTooltip(), "Select Plugin To Recall");
    EXPECT_EQ (box ("comboSnapshot").getTooltip(), "Select Snapshot To Recall");
    EXPECT_EQ (rows().getModel()->getNumRows(), 0);

    // The joined names check the number and the order of the tabs in a single comparison.
    CueEditorBase inspector (&cue(), *dataModule);
    EXPECT_EQ (inspector.getTabbedButtonBar().getTabNames().joinIntoString ("|"),
               "Plugin Snapshot Settings|Snapshot Filter|Cue");
}

TEST_F (PluginSnapshotCuePagesTest, ChoosingPluginAndSnapshotStoresTheirIdsAndAnotherPluginKeepsTheSnapshotId)
{
    choose ("comboPlugin", soloId);
    EXPECT_EQ (cue().getPluginId(), (juce::uint32) soloId);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (items (box ("comboSnapshot")),
               strings ({ "Loud=" + juce::String ((int) snapshotId (soloId, "Loud")),
                          "Soft=" + juce::String ((int) snapshotId (soloId, "Soft")) }));

    const auto soft = snapshotId (soloId, "Soft");
    choose ("comboSnapshot", (int) soft);
    EXPECT_EQ (cue().getSnapshotId(), soft);
    EXPECT_EQ (cue().getResolvedSnapshot()->name, "Soft");
    EXPECT_EQ (box ("comboSnapshot").getText(), "Soft");

    // The cue now pairs Lead with the id of Solo's "Soft". The box offers only "Warm", finds no
    // item for the stored id and so shows no selection.
    choose ("comboPlugin", leadId);
    EXPECT_EQ (cue().getPluginId(), (juce::uint32) leadId);
    EXPECT_EQ (cue().getSnapshotId(), soft) << "the snapshot id stays";
    EXPECT_EQ (items (box ("comboSnapshot")), juce::StringArray ("Warm=" + juce::String ((int) snapshotId (leadId, "Warm"))));
    EXPECT_EQ (box ("comboSnapshot").getSelectedId(), 0) << "Lead has no snapshot of that id";
}

// The boxes were filled before a plug-in was removed elsewhere: the choice is the plug-in shown, by
// its id, not whatever now stands at the item's position in the list.
TEST_F (PluginSnapshotCuePagesTest, AChoiceTakesThePluginShownAlthoughThePluginListChangedMeanwhile)
{
    // The box still lists Solo and then Lead, so Lead is at index 1 there, while it is the only
    // plug-in left in the project. A lookup by the item's index would miss it.
    processors().removePluginById ((juce::uint32) soloId);
    velmora::test::dispatchMessages();
    // If the removal had refilled the box, item and plug-in positions would agree again and the
    // choice below would prove nothing.
    ASSERT_EQ (box ("comboPlugin").getNumItems(), 2) << "the box is refilled only by a refresh";

    choose ("comboPlugin", leadId);
    EXPECT_EQ (cue().getPluginId(), (juce::uint32) leadId);

    const auto warm = snapshotId (leadId, "Warm");
    choose ("comboSnapshot", (int) warm);
    EXPECT_EQ (cue().getSnapshotId(), warm);
}

TEST_F (PluginSnapshotCuePagesTest, TwoClicksOnDontLoadChunksRestoreIt)
{
    widgettest::click (chunks(), { 10, 12 });
    EXPECT_FALSE (cue().loadChunks);
    EXPECT_TRUE (chunks().getToggleState());
    EXPECT_TRUE (project().changed);

    widgettest::click (chunks(), { 10, 12 });
    EXPECT_TRUE (cue().loadChunks);
    EXPECT_FALSE (chunks().getToggleState());
}

TEST_F (PluginSnapshotCuePagesTest, ATypedFadeTimeIsStoredOnReturn)
{
    // The text is typed in seconds and stored in milliseconds, so "2.5" becomes 2500. Return also
    // rewrites the field in the cue time format.
    fadeTime().grabKeyboardFocus();
    cueeditortest::retype (fadeTime(), "2.5");
    cueeditortest::pressKey (fadeTime(), juce::KeyPress::returnKey);
    EXPECT_EQ (cue().getFadeTime(), 2500);
    EXPECT_EQ (fadeTime().getText(), formatCueTime (2500));
}

// The page follows the snapshot list of the plug-in it shows, and only that one. A refresh would
// overwrite the uncommitted text of the fade time field, which shows whether one came.
TEST_F (PluginSnapshotCuePagesTest, TheSnapshotListOfTheShownPluginRefreshesThePageAndNoOtherDoes)
{
    choose ("comboPlugin", soloId);
    addSnapshot (soloId, "Bright", 0.9f);
    velmora::test::dispatchMessages();
    EXPECT_EQ (box ("comboSnapshot").getNumItems(), 3) << "the new snapshot shows without reselecting the cue";

    choose ("comboPlugin", leadId);
    // Passing false sends no change notification, so "9" stays in the field without reaching the
    // cue, whose fade time is still 0.
    fadeTime().setText ("9", false);
    addSnapshot (soloId, "Dark", 0.1f);
    velmora::test::dispatchMessages();
    EXPECT_EQ (fadeTime().getText(), "9") << "Solo's list no longer refreshes the page";

    // Lead now has "Warm" and "Cold", hence two items. The same refresh replaces the "9" with the
    // cue's stored time of 0.
    addSnapshot (leadId, "Cold", 0.3f);
    velmora::test::dispatchMessages();
    EXPECT_EQ (box ("comboSnapshot").getNumItems(), 2);
    EXPECT_EQ (fadeTime().getText(), formatCueTime (0));

    // The page is deleted while it follows Lead's list. The next snapshot and the dispatch would
    // reach it if its destructor had left it registered.
    window = nullptr;
    settings = nullptr;
    addSnapshot (leadId, "Last", 0.3f);
    velmora::test::dispatchMessages();
    EXPECT_EQ (snapshots (leadId).getSnapshots().size(), 3) << "a deleted page is not called";
}

//==============================================================================
TEST_F (PluginSnapshotCuePagesTest, WithoutPluginAndSnapshotTheFilterShowsNothingAndItsButtonsOnlyAnnounce)
{
    processortest::ChangeCounter changes;
    cue().addChangeListener (&changes);
    // No row is shown, so index 7 stands for an entry the page cannot display: "All" has to leave
    // it alone and "Clear" has to remove it.
    cue().excludedParameters[7] = true;

    widgettest::click (filterButton ("btnAll"), { 10, 10 });
    // Messages are dispatched after each click because change messages arrive asynchronously and
    // several pending ones can merge into one, which would spoil the counts of 1 and 2.
    velmora::test::dispatchMessages();
    EXPECT_EQ (changes.changes, 1);
    EXPECT_EQ (cue().excludedParameters.size(), 1u);
    EXPECT_EQ (rows().getModel()->getNumRows(), 0);

    widgettest::click (filterButton ("btnClear"), { 10, 10 });
    velmora::test::dispatchMessages();
    EXPECT_EQ (changes.changes, 2);
    EXPECT_TRUE (cue().excludedParameters.empty()) << "also indices that are not shown";
    // The counter is a local variable and the cue outlives it, so it has to be removed before the
    // test ends.
    cue().removeChangeListener (&changes);

    EXPECT_EQ (filterButton ("btnClear").getTooltip(), "Clear the filter");
    EXPECT_EQ (filterButton ("btnAll").getTooltip(), "Filter All Parameters");
    // Each one-pixel snapshot samples a legend swatch at a fixed place on the page, so moving the
    // legend means changing these coordinates.
    EXPECT_EQ (filter->createComponentSnapshot ({ 115, 7, 1, 1 }).getPixelAt (0, 0).getARGB(), PluginSnapshotFilterEditor::excludedLegendColour);
    EXPECT_EQ (filter->createComponentSnapshot ({ 229, 7, 1, 1 }).getPixelAt (0, 0).getARGB(), PluginSnapshotFilterEditor::recalledLegendColour);
}

TEST_F (PluginSnapshotCuePagesTest, AClickTogglesARowBetweenRecalledAndExcluded)
{
    choose ("comboPlugin", soloId);
    choose ("comboSnapshot", (int) snapshotId (soloId, "Loud"));
    const auto count = PluginSnapshot::getParametersOf (plugin (soloId)).size();
    ASSERT_EQ (rows().getModel()->getNumRows(), count);
    ASSERT_GE (count, 2);

    for (int i = 0; i < count; ++i)
        EXPECT_EQ (rowColour (i), PluginSnapshotFilterEditor::recalledRowColour) << i;

    // Choosing the plug-in and snapshot has already marked the project as changed. Saving resets
    // that, so the flag checked below can only come from the click on the row.
    ASSERT_TRUE (saveProject());
    cueeditortest::clickRow (rows(), 1);
    EXPECT_EQ (cue().excludedParameters.at (1), true);
    EXPECT_EQ (rowColour (1), PluginSnapshotFilterEditor::excludedRowColour);
    EXPECT_EQ (rowColour (0), PluginSnapshotFilterEditor::recalledRowColour);
    EXPECT_TRUE (project().changed);

    cueeditortest::clickRow (rows(), 1);
    ASSERT_EQ (cue().excludedParameters.count (1), 1u);
    EXPECT_EQ (cue().excludedParameters.at (1), false) << "the entry stays, as false";
    EXPECT_EQ (rowColour (1), PluginSnapshotFilterEditor::recalledRowColour);

    // Row 0 has now been clicked once and row 1 twice, so the file should hold "0=1" for excluded
    // and "1=0" for the entry set back to false.
    cueeditortest::clickRow (rows(), 0);
    ASSERT_TRUE (saveProject());
    // The cue's own filter: the project's global snapshot defaults are a "SnapshotFilter" too.
    const auto savedCue = cueeditortest::findTree (readTree (projectFile ("Snapshots")), "VMCue");
    const auto saved = cueeditortest::findTree (savedCue, "SnapshotFilter");
    ASSERT_EQ (saved.getNumChildren(), 2) << saved.toXmlString();
    EXPECT_EQ (saved.getChild (0)["id"].toString() + "=" + saved.getChild (0)["state"].toString(), "0=1");
    EXPECT_EQ (saved.getChild (1)["id"].toString() + "=" + saved.getChild (1)["state"].toString(), "1=0");

    // The row's text: the parameter's name, at most 30 characters, in black.
    juce::Image image (juce::Image::ARGB, 400, 20, true);
    juce::Graphics g (image);
    filter->paintListBoxItem (0, g, 400, 20, false);
    bool blackText = false;
    // Looks for one fully opaque black pixel and stops at the first. Unpainted pixels are
    // transparent and do not count.
    for (int x = 0; x < 100 && ! blackText; ++x)
        for (int y = 0; y < 20 && ! blackText; ++y)
            blackText = image.getPixelAt (x, y).getARGB() == 0xff000000;
    EXPECT_TRUE (blackText);
}

// "Filter All" marks the values the resolved snapshot stores; after a project load the cue has none
// resolved until a snapshot is chosen (or the cue fired), so it marks nothing.
TEST_F (PluginSnapshotCuePagesTest, FilterAllMarksTheStoredValuesOfTheResolvedSnapshotOnly)
{
    choose ("comboPlugin", soloId);
    choose ("comboSnapshot", (int) snapshotId (soloId, "Loud"));
    ASSERT_TRUE (saveProject());

    // Both pages were built on the cue of the project about to be replaced, so they are deleted
    // before the other one is opened.
    settings = nullptr;
    filter = nullptr;
    ASSERT_TRUE (openProject (projectFile ("Snapshots"), false));
    list = cues().getCueList (0);
    // Only the filter page is built again. The settings page is left out, so nothing chooses a
    // snapshot and the cue stays unresolved until begin() is called.
    filter = std::make_unique<PluginSnapshotFilterEditor> (&cue(), *dataModule);
    filterWindow = std::make_unique<widgettest::Window> (*filter, juce::Rectangle<int> (0, 0, 600, 400), juce::Point<int> (750, 100));
    EXPECT_GT (rows().getModel()->getNumRows(), 0) << "the list shows the parameters";

    widgettest::click (filterButton ("btnAll"), { 10, 10 });
    EXPECT_TRUE (cue().excludedParameters.empty()) << "no snapshot resolved yet";

    // Beginning the cue resolves its stored ids to a snapshot, after which the same button marks
    // one entry for each value that snapshot holds.
    cue().begin (*dataModule);
    auto* resolved = cue().getResolvedSnapshot();
    ASSERT_NE (resolved, nullptr);
    widgettest::click (filterButton ("btnAll"), { 10, 10 });
    EXPECT_EQ ((int) cue().excludedParameters.size(), resolved->getNumParameterValues());

    for (int i = 0; i < resolved->getNumParameterValues(); ++i)
        EXPECT_EQ (rowColour (i), PluginSnapshotFilterEditor::excludedRowColour) << i;
}

// The exclusions marked on the page reach the recall: fired with a fade, the excluded gain keeps the
// value it had while the others move to the snapshot's.
TEST_F (PluginSnapshotCuePagesTest, FiredWithAFadeAnExcludedParameterKeepsItsValue)
{
    choose ("comboPlugin", soloId);
    // The snapshot is to hold 0.7 for the gain and 1.0 for parameter 1, so both values are in
    // place before it is taken.
    parameter (soloId, 1).setValue (1.0f);
    addSnapshot (soloId, "Inverted", 0.7f);
    // The page refills its snapshot box when this message arrives. Before that the box has no item
    // with the new id to choose.
    velmora::test::dispatchMessages();
    choose ("comboSnapshot", (int) snapshotId (soloId, "Inverted"));
    cue().setFadeTime (12);
    velmora::test::dispatchMessages();

    cueeditortest::clickRow (rows(), 0);
    ASSERT_TRUE (cue().excludedParameters.at (0));

    // Both live values are moved away from the snapshot's. The gain should stay at 0.25 and not go
    // to 0.7, while parameter 1 should go from 0 to 1.
    parameter (soloId, 0).setValue (0.25f);
    parameter (soloId, 1).setValue (0.0f);
    cue().start (*dataModule);
    cue().begin (*dataModule);

    // Calls perform() until it returns true, but at most 100 times, so a fade that never finishes
    // fails the checks below and does not hang the run.
    for (int i = 0; i < 100 && ! cue().perform (cues(), *dataModule); ++i) {}

    EXPECT_NEAR (parameter (soloId, 0).getValue(), 0.25f, 1.0e-3) << "excluded";
    EXPECT_NEAR (parameter (soloId, 1).getValue(), 1.0f, 1.0e-3) << "recalled";
}
