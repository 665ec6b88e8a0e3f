/*
 * Tests the table of plug-ins that a project could not load, and the replacement of their
 * placeholders. Entries recorded in the project's load logger become the rows of a
 * MissingPluginsView, and each replacement test has placeholder containers in the processor
 * manager under the uids its entries name. A replacement runs through the dialog, its row button
 * and the plug-in menu, or straight through resolveMissingPlugin(). The tests then look up the
 * same uid and check what became of the container, its chain, windows, connections and buses.
 * Tests that need a real plug-in skip themselves when it is not built.
 */
#include "app/ProjectFixture.h"
#include "PluginMenuDriver.h"
#include "../../processors/ChainRig.h"
#include "../../processors/TestPluginTypes.h"
#include "../../processors/ChangeCounter.h"

#include "app/Project.h"
#include "app/ProjectIDs.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/library/MissingPluginsView.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/plugins/PluginHeaderWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ViewSet.h"

#include <map>

using velmora::test::ProjectWithWindowsFixture;
using velmora::test::dispatchMessagesUntil;

namespace
{
    constexpr int waitMs = 10000;

    // The typeKnown value decides the error text of the row: 1 is listed as "Failed to load", 0 as
    // "Not found". The uid ties the entry to its placeholder container; a test that makes the
    // container later passes 0 and fills the uid in before logging the entry.
    ProjectLoadLogger::MissingPluginInfo makeMissing (const juce::String& name, const juce::String& format,
                                                     const juce::String& chain, int typeKnown, juce::uint32 uid)
    {
        ProjectLoadLogger::MissingPluginInfo info;
        info.description.name = info.description.descriptiveName = name;
        info.description.pluginFormatName = format;
        info.chainName = chain;
        info.typeKnown = typeKnown;
        info.pluginUid = uid;
        return info;
    }

    struct MissingPluginsViewTest  : public ProjectWithWindowsFixture
    {
        ~MissingPluginsViewTest() override
        {
            // Runs before the base fixture's destructor, so dialogs a test left open go while the
            // project still exists. findDialogs() returns an array of its own, so deleting windows
            // does not disturb the loop.
            for (auto* w : findDialogs())
                delete w;
        }

        ProjectLoadLogger& logger()     { return project().getLoadLogger(); }

        // Recognises the dialogs by their "window-id" property and returns all that are open,
        // since every opening makes another one.
        static juce::Array<juce::DialogWindow*> findDialogs()
        {
            juce::Array<juce::DialogWindow*> found;

            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (w->getProperties()["window-id"] == "Missing Plugins")
                        found.add (w);

            return found;
        }

        // Null both when there is no dialog and when its content is of another type, so callers
        // need a single check.
        static MissingPluginsView* viewOf (juce::DialogWindow* dialog)
        {
            return dialog != nullptr ? dynamic_cast<MissingPluginsView*> (dialog->getContentComponent()) : nullptr;
        }

        /** Opens the dialog as the main window does and presses the first row's "Replace"; its view. */
        MissingPluginsView* pressFirstReplace()
        {
            main->viewMissingPlugins();
            // juce::Array gives a null pointer for an index out of range, so with no dialog open
            // viewOf() gets null and the method returns null.
            auto* view = viewOf (findDialogs()[0]);

            if (view == nullptr)
                return nullptr;

            // The button is asked for directly instead of being looked up in the table. With no
            // existing component to reuse, the view makes a new one, which belongs to the caller,
            // here the fixture.
            replaceButton.reset (view->refreshComponentForCell (0, MissingPluginsView::replaceColumn, false, nullptr));

            if (auto* button = dynamic_cast<juce::Button*> (replaceButton.get()))
            {
                view->addAndMakeVisible (*button);
                // triggerClick() only posts the click: the menu opens once messages run, after
                // this method has returned, so the button has to stay alive until then.
                button->triggerClick();
            }

            return view;
        }

        // Members go after the destructor's body, so this button outlives the dialogs deleted
        // there. A JUCE component detaches its children when it is destroyed and does not delete
        // them itself.
        std::unique_ptr<juce::Component> replaceButton;
    };
}

TEST_F (MissingPluginsViewTest, ListsTheRecordedPluginsWithFormatChainAndReasonInItsFiveColumns)
{
    logger().addMissingPlugin (makeMissing ("Retired Reverb", "VST3", "Vocals", 1, 11));
    logger().addMissingPlugin (makeMissing ("Old Synth", "LV2", "", 0, 12));

    MissingPluginsView view (*dataModule);

    EXPECT_EQ (view.getWidth(), 600);
    EXPECT_EQ (view.getHeight(), 400);
    ASSERT_EQ (view.getNumRows(), 2);

    struct Row { const char* plugin; const char* format; const char* chain; const char* error; };
    const Row rows[] = { { "Retired Reverb", "VST3", "Vocals", "Failed to load" }, { "Old Synth", "LV2", "", "Not found" } };

    for (int r = 0; r < 2; ++r)
    {
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::pluginColumn), rows[r].plugin);
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::formatColumn), rows[r].format);
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::chainColumn), rows[r].chain);
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::errorColumn), rows[r].error);
    }

    // Columns in the order added: header text, id, width, minimum, maximum.
    struct Column { const char* name; int id, width, minimum, maximum; };
    // The ids do not follow the visible order: index 1 holds id 5, for example. The loop therefore
    // turns each index into an id before it asks the header for anything. A maximum of -1 means no
    // upper limit.
    const Column columns[] = { { "Plugin", 1, 200, 100, -1 }, { "Fromat", 5, 50, 30, -1 }, { "Chain", 2, 100, 100, -1 },
                               { "Error", 3, 90, 90, -1 }, { "", 4, 96, 60, 96 } };

    auto& header = view.getTable().getHeader();
    ASSERT_EQ (header.getNumColumns (true), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto id = header.getColumnIdOfIndex (i, true);
        EXPECT_EQ (id, columns[i].id) << i;
        EXPECT_EQ (header.getColumnName (id), columns[i].name) << i;
        EXPECT_EQ (header.getColumnWidth (id), columns[i].width) << i;

        // The header keeps a column within its limits.
        header.setColumnWidth (id, 1);
        EXPECT_EQ (header.getColumnWidth (id), columns[i].minimum) << i;

        if (columns[i].maximum > 0)
        {
            // Only the last column has an upper limit: asked for 1000 it stops at 96, as it
            // stopped at 60 when asked for 1.
            header.setColumnWidth (id, 1000);
            EXPECT_EQ (header.getColumnWidth (id), columns[i].maximum) << i;
        }
    }

    // Each row has its replace button in the last column.
    auto* button = dynamic_cast<juce::Button*> (view.refreshComponentForCell (1, MissingPluginsView::replaceColumn, false, nullptr));
    ASSERT_NE (button, nullptr);
    // A button handed back for the same kind of cell must be reused, not replaced by another.
    EXPECT_EQ (view.refreshComponentForCell (1, MissingPluginsView::replaceColumn, false, button), button);
    // The chain column has no component of its own. By JUCE's rule a component that is passed in
    // and not returned is deleted by the method called, so the button counts as gone after this
    // call.
    EXPECT_EQ (view.refreshComponentForCell (1, MissingPluginsView::chainColumn, false, button), nullptr);
}

TEST_F (MissingPluginsViewTest, ShowsTheTwoLineMessageAboveTheTableAndCloseBelowIt)
{
    MissingPluginsView view (*dataModule);

    juce::Label* message = nullptr;
    juce::Button* close = nullptr;

    // The children are told apart by type. The table is neither a label nor a button; of several
    // labels or buttons the last one would be taken.
    for (auto* child : view.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
            message = label;
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            close = button;
    }

    ASSERT_NE (message, nullptr);
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (message->getText(), "The project contains plugins that failed to load on this system.\n"
                                   "To resolve the issue and load the plugins, please install and activate the listed "
                                   "plugins on this system or replace them with similar ones.");
    EXPECT_EQ (close->getButtonText(), "Close");
    EXPECT_EQ (view.getNumRows(), 0);

    // In a view of 600 by 400 with a margin of 8, the width left is 600 - 16 = 584. The message
    // ends at 8 + 64 = 72, where the table begins; the table ends at 72 + 272 = 344, which leaves
    // a gap of 8 above the button. The button's right edge is 496 + 96 = 592, again 8 from the
    // side.
    EXPECT_EQ (message->getBounds(), juce::Rectangle<int> (8, 8, 584, 64));
    EXPECT_EQ (view.getTable().getBounds(), juce::Rectangle<int> (8, 72, 584, 272));
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (496, 352, 96, 36));
}

TEST_F (MissingPluginsViewTest, EveryOpeningIsAnotherDialogWhoseRowsStayAsTheyWereWhenItOpened)
{
    logger().addMissingPlugin (makeMissing ("First", "VST3", "A", 0, 21));
    main->viewMissingPlugins();

    // Recorded while the first dialog is open: that one must keep its single row, and the next
    // dialog shows two.
    logger().addMissingPlugin (makeMissing ("Second", "VST3", "B", 0, 22));
    main->viewMissingPlugins();

    const auto dialogs = findDialogs();
    ASSERT_EQ (dialogs.size(), 2);

    juce::Array<int> rowCounts;

    for (auto* d : dialogs)
    {
        ASSERT_NE (viewOf (d), nullptr);
        rowCounts.add (viewOf (d)->getNumRows());
        EXPECT_EQ (d->getName(), "Missing Plugins");
        EXPECT_FALSE (d->isUsingNativeTitleBar());
    }

    // The order in which top-level windows are listed need not be the order of opening, so the
    // counts are compared sorted.
    rowCounts.sort();
    EXPECT_EQ (rowCounts, juce::Array<int> ({ 1, 2 }));
}

TEST_F (MissingPluginsViewTest, CloseAndEscapeBothCloseTheDialogAndDeleteTheView)
{
    // Each round has to end with no dialog left, as the next one expects to find exactly one.
    for (auto useEscape : { false, true })
    {
        main->viewMissingPlugins();
        ASSERT_EQ (findDialogs().size(), 1);

        auto* dialog = findDialogs()[0];
        // A SafePointer turns null when its component is deleted, which tells a deleted view from
        // one that is merely hidden.
        juce::Component::SafePointer<MissingPluginsView> view (viewOf (dialog));
        ASSERT_NE (view.getComponent(), nullptr);

        if (useEscape)
        {
            // Called through the Component base, where keyPressed() is public; being virtual, the
            // call still reaches the dialog's own handler.
            static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }
        else
        {
            for (auto* child : view->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Close")
                    button->triggerClick();
        }

        // The button's click is only posted, so the result is waited for: the window must be gone
        // and the view deleted too.
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return findDialogs().isEmpty() && view == nullptr; }, waitMs)) << useEscape;
    }
}

TEST_F (MissingPluginsViewTest, ReplacePutsTheChosenPluginInTheMissingOnesPlace)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    const auto monoType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestMono");

    if (gainType == nullptr || monoType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto& processors = dataModule->getProcessorManager();
    // The uid is 0 for now, because it is known only once the placeholder container has been made.
    auto missing = makeMissing ("Retired Gain", "VST3", "", 0, 0);
    missing.description.fileOrIdentifier = "/nowhere/RetiredGain.vst3";
    // The path leads nowhere, and with the last argument true the call gives a placeholder, marked
    // by a missing flag of 1, instead of a plug-in.
    auto stand = processors.createPlugin (missing.description, 0, nullptr, true);
    ASSERT_NE (stand, nullptr);
    ASSERT_EQ (stand->getMissingPluginFlag(), 1);
    // The entry has to carry the container's uid, since that is the link from a row to the
    // placeholder it stands for.
    const auto uid = missing.pluginUid = stand->getUid();
    // Gives up the test's own reference; from here on the container is looked up by uid, as the
    // replacement must keep that uid.
    stand.reset();

    // Its places in two view sets, with its window open in the current one.
    auto* other = windows().addNewViewSet (false);
    // A place in a set that is not the current one, with a value that can be recognised
    // afterwards.
    other->getOrCreateItem (uid)->x = 40;
    auto& current = *windows().getCurrentViewSet();
    current.setWindowVisible (uid, true);
    auto* item = current.findItem (uid);
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (item->hasWindow());
    // An arbitrary position, so that a window reopened at some other place would be noticed.
    item->getWindow()->setTopLeftPosition (321, 234);

    // Logged before the dialog opens, because the dialog takes its rows at that moment.
    logger().addMissingPlugin (missing);
    auto* view = pressFirstReplace();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (pluginmenutest::chooseType (*monoType));
    // The replacement runs from the message loop, so the uid is looked up afresh on each try. A
    // placeholder has a hosted instance as well; only the name of that instance shows that the
    // chosen plug-in has taken its place.
    EXPECT_TRUE (dispatchMessagesUntil ([&]
    {
        auto plugin = processors.getPluginById (uid);
        return plugin != nullptr && plugin->getHostedInstance() != nullptr
            && plugin->getHostedInstance()->getPluginDescription().name == monoType->name;
    }, waitMs));

    // The replaced row leaves the open dialog's table.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return view->getNumRows() == 0; }, waitMs));
    EXPECT_EQ (processors.getPluginById (uid)->getMissingPluginFlag(), 0);

    // The same plug-in: its places stay in every set, and its window opens again where it stood.
    ASSERT_EQ (current.findItem (uid), item);
    ASSERT_TRUE (item->hasWindow());
    EXPECT_EQ (item->getWindow()->getPosition(), juce::Point<int> (321, 234));
    EXPECT_EQ (&item->getWindow()->getPlugin(), processors.getPluginById (uid).get());
    ASSERT_NE (other->findItem (uid), nullptr);
    EXPECT_EQ (other->findItem (uid)->x, 40);
}

namespace
{
    /** A placeholder of the missing plug-in in a new chain of that name, behind a real plug-in, with the
        given state stored; its uid. */
    juce::uint32 addPlaceholderInChain (DataModule& dm, const juce::String& chainName, const juce::PluginDescription& missing,
                                        const juce::PluginDescription& before, const juce::MemoryBlock& state)
    {
        // Any failure comes back as 0, because the fatal ASSERT macros of GoogleTest cannot be
        // used in a function that returns a value. Callers must check for 0 before they use the
        // uid.
        auto& processors = dm.getProcessorManager();
        auto chain = processors.getChainManager().addChain (chainName, false, {}, false, nullptr);

        if (chain == nullptr)
            return 0;

        auto first = processors.createPlugin (before, 0, chain.get(), false);
        auto placeholder = processors.createPlugin (missing, 0, chain.get(), true);

        if (first == nullptr || placeholder == nullptr || placeholder->getMissingPluginFlag() == 0)
            return 0;

        // The real plug-in takes index 0 and the placeholder index 1, so a replacement appended or
        // inserted elsewhere can be told from one made in place.
        chain->addProcessor (first, 0);
        chain->addProcessor (placeholder, 1);
        // The state goes to the placeholder's hosted instance, which holds it until a replacement
        // of the same plug-in takes it over.
        placeholder->getHostedInstance()->setStateInformation (state.getData(), (int) state.getSize());
        return placeholder->getUid();
    }

    float firstParameterOf (DataModule& dm, juce::uint32 uid)
    {
        auto plugin = dm.getProcessorManager().getPluginById (uid);
        auto* instance = plugin != nullptr ? plugin->getHostedInstance() : nullptr;
        // Parameter values in JUCE are normalised to 0 to 1, so -1 cannot be mistaken for one. It
        // stands for no plug-in, no instance or no parameters.
        return instance != nullptr && ! instance->getParameters().isEmpty() ? instance->getParameters()[0]->getValue() : -1.0f;
    }
}

TEST_F (MissingPluginsViewTest, OneReplaceFillsEveryPlaceholderOfThatPluginInPlaceWithItsStoredStateWhenTheSamePlugin)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    const auto monoType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestMono");

    if (gainType == nullptr || monoType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto& processors = dataModule->getProcessorManager();

    // The state a gain plug-in stores with its parameter set away from the default.
    juce::MemoryBlock storedState;
    {
        auto donor = processors.createPlugin (*gainType, 0, nullptr, false);
        ASSERT_NE (donor, nullptr);
        donor->getHostedInstance()->getParameters()[0]->setValueNotifyingHost (0.2f);
        donor->getHostedInstance()->getStateInformation (storedState);
        // The donor was needed only for its state and is removed, so that it is not among the
        // project's plug-ins during the replacement.
        processors.removePluginById (donor->getUid());
    }

    // Only the path differs from the installed plug-in, so the replacement counts as the same
    // plug-in and receives the stored state. The second description differs from the first just in
    // its descriptive name, which is enough to make it a separate plug-in that the first
    // replacement must leave alone.
    auto missing = *gainType;
    missing.fileOrIdentifier = "/nowhere/VelmoraTestGain.vst3";
    auto otherName = missing;
    otherName.descriptiveName = "Gain Of Another Name";

    juce::Array<juce::uint32> sameUids;

    for (auto chainName : { "Keys", "Pads", "Bass" })
        sameUids.add (addPlaceholderInChain (*dataModule, chainName, missing, *monoType, storedState));

    const auto otherUid = addPlaceholderInChain (*dataModule, "Lead", otherName, *monoType, storedState);
    ASSERT_FALSE (sameUids.contains (0u));
    ASSERT_NE (otherUid, 0u);

    // The chain name stays empty here although each placeholder sits in a chain: the replacement
    // must find the right place from the description and uid.
    for (auto uid : sameUids)
        logger().addMissingPlugin ({ missing, "", 0, uid });

    logger().addMissingPlugin ({ otherName, "Lead", 0, otherUid });

    MissingPluginsView view (*dataModule);
    ASSERT_EQ (view.getNumRows(), 4);

    // Plain pointers kept for comparing identity later; they do not keep the containers alive.
    std::map<juce::uint32, PluginContainer*> containers;

    for (auto uid : sameUids)
        containers[uid] = processors.getPluginById (uid).get();

    // Started from the second entry, yet all three equal ones are filled. The result is the number
    // of placeholders replaced: Keys, Pads and Bass make 3, and Lead is not counted because of its
    // other name.
    EXPECT_EQ (MissingPluginsView::resolveMissingPlugin (*dataModule, view.getMissingPlugins()[1], *gainType), 3);
    // Called by hand so that the view takes its rows from the logger again at once, without
    // messages having to run.
    view.changeListenerCallback (nullptr);

    ASSERT_EQ (view.getNumRows(), 1);
    EXPECT_EQ (view.getCellText (0, MissingPluginsView::pluginColumn), "Gain Of Another Name");

    for (auto uid : sameUids)
    {
        auto plugin = processors.getPluginById (uid);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin.get(), containers[uid]) << "the same container";
        EXPECT_EQ (plugin->getMissingPluginFlag(), 0);
        EXPECT_EQ (plugin->getHostedInstance()->getPluginDescription().name, gainType->name);
        // The value set in the donor has come through the stored state; the tolerance allows for
        // rounding on the way.
        EXPECT_NEAR (firstParameterOf (*dataModule, uid), 0.2f, 0.001f);

        // Same place in its chain, behind the plug-in it followed.
        auto chain = plugin->findLiveParentChain();
        ASSERT_NE (chain, nullptr);
        ASSERT_EQ (chain->getProcessors().size(), 2);
        EXPECT_EQ (chain->getProcessors()[1], plugin);
    }

    // Another plug-in chosen does not get the state stored for the missing one.
    const auto monoDefault = [&]
    {
        auto fresh = processors.createPlugin (*monoType, 0, nullptr, false);
        const auto value = firstParameterOf (*dataModule, fresh->getUid());
        processors.removePluginById (fresh->getUid());
        return value;
    }();

    const auto* otherContainer = processors.getPluginById (otherUid).get();
    // One row is left after the first replacement, so index 0 now means the plug-in of the other
    // name.
    EXPECT_EQ (MissingPluginsView::resolveMissingPlugin (*dataModule, view.getMissingPlugins()[0], *monoType), 1);
    EXPECT_EQ (processors.getPluginById (otherUid).get(), otherContainer) << "the same container";
    // A result near the stored 0.2 would mean that the state of one plug-in had been given to
    // another.
    EXPECT_NEAR (firstParameterOf (*dataModule, otherUid), monoDefault, 0.001f);
    EXPECT_FALSE (logger().hasMissingPlugins());
}

// Chosen in the menu of the "Replace" button, a plug-in that cannot be made leaves the placeholder and
// the row, and no message comes.
TEST_F (MissingPluginsViewTest, APluginThatCannotBeMadeChangesNothingAndShowsNoMessage)
{
    const auto monoType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestMono");

    if (monoType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto missing = *monoType;
    missing.fileOrIdentifier = "/nowhere/Missing.vst3";
    const auto uid = addPlaceholderInChain (*dataModule, "Keys", missing, *monoType, {});
    ASSERT_NE (uid, 0u);
    logger().addMissingPlugin ({ missing, "Keys", 0, uid });

    // A copy of a working type whose path leads nowhere, with a name of its own so that it can be
    // told from the real one. It is added to the known plug-ins so that it can be chosen in the
    // menu.
    auto unmakeable = *monoType;
    unmakeable.fileOrIdentifier = "/nowhere/Unmakeable.vst3";
    unmakeable.name = unmakeable.descriptiveName = "Unmakeable";
    dataModule->getPluginTypeManager().getKnownPlugins().addType (unmakeable);

    auto* view = pressFirstReplace();
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->getNumRows(), 1);
    ASSERT_TRUE (pluginmenutest::chooseType (unmakeable));
    // Nothing is expected to change, so the test must first make sure that the attempt has taken
    // place: the menu has closed and the messages posted by the choice have been delivered.
    // Without this the checks below would also pass if nothing had been tried.
    ASSERT_TRUE (dispatchMessagesUntil ([] { return pluginmenutest::findOpenMenu() == nullptr; }, waitMs)) << "the choice was made";
    ASSERT_TRUE (velmora::test::deliverPendingMessages());

    const auto anyAlert = []
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)) != nullptr)
                return true;

        return false;
    };

    // When the test passes, this wait runs to its full length, hence the short 500 instead of
    // waitMs.
    EXPECT_FALSE (dispatchMessagesUntil (anyAlert, 500)) << "a message box came";
    EXPECT_EQ (dataModule->getProcessorManager().getPluginById (uid)->getMissingPluginFlag(), 1);
    EXPECT_TRUE (logger().hasMissingPlugins());
    EXPECT_EQ (view->getNumRows(), 1) << "the row stays";
}

TEST_F (MissingPluginsViewTest, AReplacementWithFewerChannelsKeepsOnlyTheConnectionsThatStillFit)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    const auto monoType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestMono");

    if (gainType == nullptr || monoType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto& processors = dataModule->getProcessorManager();
    auto& router = dataModule->getAudioCore().getRouter();

    auto missing = *gainType;
    missing.fileOrIdentifier = "/nowhere/StereoGain.vst3";
    auto placeholder = processors.createPlugin (missing, 0, nullptr, true);
    auto destination = processors.createPlugin (*gainType, 0, nullptr, false);
    ASSERT_NE (placeholder, nullptr);
    ASSERT_NE (destination, nullptr);

    // The router names its nodes by int, while containers have unsigned uids, so both are
    // converted once here.
    const auto uid = (int) placeholder->getUid();
    const auto destinationId = (int) destination->getUid();
    placeholder.reset();

    // Looks only at connections from the placeholder's uid to the destination and gives their
    // source channels, sorted because the router's order does not matter here.
    auto connectedChannels = [&]
    {
        juce::Array<int> channels;

        for (auto& c : router.getConnections())
            if (c.sourceNodeId == uid && c.destNodeId == destinationId)
                channels.add (c.sourceChannel);

        channels.sort();
        return channels;
    };

    // Channel 0 to 0 and channel 1 to 1, which uses both channels of the stereo placeholder.
    router.addConnection (uid, destinationId, 0, 0, false);
    router.addConnection (uid, destinationId, 1, 1, false);
    ASSERT_EQ (connectedChannels(), juce::Array<int> ({ 0, 1 })) << "the placeholder is stereo";

    logger().addMissingPlugin ({ missing, "", 0, (juce::uint32) uid });
    ASSERT_EQ (MissingPluginsView::resolveMissingPlugin (*dataModule, logger().getMissingPlugins()[0], *monoType), 1);

    // The mono plug-in still has channel 0, so 0 to 0 stays; 1 to 1 has lost its source channel
    // and must go.
    EXPECT_EQ (connectedChannels(), juce::Array<int> ({ 0 }));

    // Checks the whole router, so that no connection of any node is left pointing to a channel
    // that does not exist.
    for (auto& c : router.getConnections())
        EXPECT_TRUE (router.isConnectionValid (c));
}

namespace
{
    /** Counts what the processor manager tells its listeners. */
    struct AddRemoveCounter  : public ProcessorAddRemoveListener
    {
        void processorAdded (std::shared_ptr<VmProcessorBase>) override     { ++added; }
        void processorRemoved (VmProcessorBase&) override                   { ++removed; }
        int added = 0, removed = 0;
    };
}

// Free placeholders of one plug-in are filled in place: the same containers, with their settings,
// snapshots, global snapshot entries and the connection between them, and neither the processor
// manager's listeners nor the router hear of a change.
TEST_F (MissingPluginsViewTest, FreePlaceholdersOfOnePluginAreAllFilledInPlace)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

    if (gainType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto& processors = dataModule->getProcessorManager();
    auto& router = dataModule->getAudioCore().getRouter();
    auto missing = *gainType;
    // The missing plug-in has another name than the one chosen, so what survives here does not
    // depend on both being the same plug-in.
    missing.name = missing.descriptiveName = "Long Gone Reverb";
    missing.fileOrIdentifier = "/nowhere/LongGoneReverb.vst3";

    juce::Array<PluginContainer*> containers;

    for (int i = 0; i < 2; ++i)
    {
        auto placeholder = processors.createPlugin (missing, 0, nullptr, true);
        ASSERT_NE (placeholder, nullptr);
        // Different names, "Room 0" and "Room 1", show later that each container kept its own
        // settings.
        placeholder->setName ("Room " + juce::String (i), false);
        juce::String snapshotName ("Verse");
        placeholder->getSnapshotList().addNewSnapshot (snapshotName);
        logger().addMissingPlugin ({ missing, "", 0, placeholder->getUid() });
        // Plain pointers for the comparison at the end. The processor manager keeps the containers
        // alive after the local reference goes, and filling in place must not exchange them.
        containers.add (placeholder.get());
    }

    const auto first = (int) containers[0]->getUid(), second = (int) containers[1]->getUid();
    ASSERT_TRUE (router.addConnection (first, second, 0, 0, false));
    // Held by value, so that the later comparison is with the state before the replacement.
    const auto connectionsBefore = router.getConnections();

    auto* globalSnapshots = dataModule->getGlobalSnapshotList();
    ASSERT_NE (globalSnapshots, nullptr);
    juce::String globalName ("Show");
    // Made once both placeholders exist, so that the global snapshot has an entry for each of
    // them.
    globalSnapshots->addNewSnapshot (globalName);
    auto* global = globalSnapshots->getActiveSnapshot();
    ASSERT_NE (global, nullptr);

    AddRemoveCounter counter;
    // Listening starts after the setup, so that making the placeholders is not counted as a
    // change.
    processors.addListener (&counter);
    processortest::ChangeCounter routerChanges;
    router.addChangeListener (&routerChanges);

    ASSERT_EQ (processors.getPlugins().size(), 2);
    EXPECT_EQ (MissingPluginsView::resolveMissingPlugin (*dataModule, logger().getMissingPlugins()[0], *gainType), 2);
    // Change messages arrive asynchronously; they are delivered before the listeners are removed,
    // or a change of the router could go unnoticed.
    velmora::test::deliverPendingMessages();

    processors.removeListener (&counter);
    router.removeChangeListener (&routerChanges);

    EXPECT_FALSE (logger().hasMissingPlugins());
    ASSERT_EQ (processors.getPlugins().size(), 2);
    // Neither count can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ (counter.added + counter.removed, 0);
    EXPECT_EQ (routerChanges.changes, 0);
    EXPECT_EQ (router.getConnections(), connectionsBefore);

    for (int i = 0; i < 2; ++i)
    {
        auto plugin = processors.getPluginById (containers[i]->getUid());
        ASSERT_EQ (plugin.get(), containers[i]) << "the same container";
        EXPECT_EQ (plugin->getMissingPluginFlag(), 0);
        EXPECT_EQ (plugin->getHostedInstance()->getPluginDescription().name, gainType->name);
        EXPECT_EQ (plugin->getName(), "Room " + juce::String (i));
        ASSERT_EQ (plugin->getSnapshotList().getSnapshots().size(), 1);
        EXPECT_TRUE (global->hasEntryFor (plugin->getUid()));
    }
}

// A bus the user had disabled stays disabled under the replacement, and keeps the channels the new
// plug-in has for it, so that switching it on again gives the plug-in's own set: free or in a chain.
TEST_F (MissingPluginsViewTest, ADisabledBusStaysDisabledAndRemembersTheReplacementsChannels)
{
    const auto sidechainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestSidechain");

    if (sidechainType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto& processors = dataModule->getProcessorManager();

    // The plug-in as a project stores it with its side-chain bus switched off.
    juce::ValueTree stored (ProjectIDs::plugin);
    {
        // Letting a real plug-in write itself gives a tree in the form the loader reads; only the
        // properties that matter here are then changed.
        auto donor = processors.createPlugin (*sidechainType, 0, nullptr, false);
        ASSERT_NE (donor, nullptr);
        donor->writeToValueTree (stored);
        processors.removePluginById (donor->getUid());
    }

    // Index 1 is the side-chain, behind the main input at index 0. Asking an invalid ValueTree for
    // a child gives another invalid one, so the single check below covers every step of the
    // lookup. A ValueTree shares its data, so the changes made here are changes to the stored tree
    // itself.
    auto sidechainBus = stored.getChildWithName (ProjectIDs::bussesLayout).getChildWithName (ProjectIDs::inputBusses).getChild (1);
    ASSERT_TRUE (sidechainBus.isValid());
    sidechainBus.setProperty (ProjectIDs::busLayoutName, "", nullptr);
    sidechainBus.setProperty (ProjectIDs::channelCount, 0, nullptr);
    // An id and a name that belong to none of the known plug-ins, so the load has to fall back on
    // a placeholder.
    stored.setProperty (ProjectIDs::pluginTypeId, "VST3-Retired Sidechain-1-2", nullptr);
    stored.setProperty (ProjectIDs::pluginTypeName, "Retired Sidechain", nullptr);

    // One placeholder free, one in a chain, as a project load leaves them.
    auto chain = processortest::addStereoChain (processors.getChainManager(), "Keys");
    ASSERT_NE (chain, nullptr);
    juce::Array<juce::uint32> uids;

    // The null pointer gives the free placeholder. Its cast is needed because both elements of the
    // list must have one type.
    for (auto* inChain : { (ProcessorChain*) nullptr, chain.get() })
    {
        // The load is given the logger and records the missing plug-in itself, so this test adds
        // no entries by hand.
        auto placeholder = processors.loadPluginFromValueTree (stored, true, false, inChain, &logger());
        ASSERT_NE (placeholder, nullptr);
        ASSERT_EQ (placeholder->getMissingPluginFlag(), 1);

        if (inChain != nullptr)
            inChain->addProcessor (placeholder, -1);

        // Makes sure of the starting point: had the bus been loaded enabled, the checks at the end
        // would test nothing about keeping it off.
        ASSERT_FALSE (placeholder->getBus (true, 1)->isEnabled());
        uids.add (placeholder->getUid());
    }

    // Replaced from the dialog, as the user does: one choice for both.
    ASSERT_NE (pressFirstReplace(), nullptr);
    ASSERT_TRUE (pluginmenutest::chooseType (*sidechainType));
    // The logger is empty only when both entries have been resolved, so this also shows that one
    // choice served the free placeholder and the one in the chain.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! logger().hasMissingPlugins(); }, waitMs));

    for (const auto uid : uids)
    {
        auto plugin = processors.getPluginById (uid);
        ASSERT_NE (plugin, nullptr);
        SCOPED_TRACE (plugin->findLiveParentChain() != nullptr ? "in a chain" : "free");
        ASSERT_EQ (plugin->getMissingPluginFlag(), 0);

        // The container and the plug-in it hosts are separate processors with bus layouts of their
        // own, and both have to agree.
        for (auto* processor : { (juce::AudioProcessor*) plugin.get(), (juce::AudioProcessor*) plugin->getHostedInstance() })
        {
            SCOPED_TRACE (processor == plugin.get() ? "the container" : "the plug-in");
            auto* bus = processor->getBus (true, 1);
            ASSERT_NE (bus, nullptr);
            EXPECT_FALSE (bus->isEnabled());
            // This is the layout that a JUCE bus returns to when it is enabled again, so stereo
            // here means that switching on the side-chain gives the replacement's own channels.
            EXPECT_EQ (bus->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
            // The main input and output must not be affected by the side-chain being off.
            EXPECT_EQ (processor->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
            EXPECT_EQ (processor->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
        }
    }
}
