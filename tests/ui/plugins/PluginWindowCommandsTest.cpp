/*
 * Runs the window manager's commands through the main component and checks what they leave behind:
 * windows in the current view set, flags on the selected processor, or a new selection. The tests
 * that act on a processor select it first, perform a command id and read the result back from the
 * manager or the processor. Those steps complete within the call; only the delayed opening of an
 * added plug-in's window needs the message loop to run. The fixture turns that opening off in its
 * own settings, so the two tests about it turn it on first.
 */
#include "PluginWindowFixture.h"

#include "app/AwaitTimers.h"
#include "controllers/GlobalOscController.h"

using namespace viewsettest;
using velmora::test::ChangeCounter;

namespace
{
    struct PluginWindowCommandsTest  : public PluginWindowFixture
    {
        /** Through the main component, which hands the window manager's commands on. */
        bool perform (juce::CommandID id)
        {
            // The result is false when nothing on this route handles the id, so a test expecting
            // true checks the forwarding as well as the command.
            return main->perform (juce::ApplicationCommandTarget::InvocationInfo (id));
        }

        // Gives 0 when nothing is selected, which the navigation cases below compare against when
        // they expect a cleared selection.
        juce::uint32 selected()         { return windows().getSelection().getSelectedItem (0); }

        bool isOpen (const std::shared_ptr<PluginContainer>& plugin)
        {
            // An item outlives its window: a hidden plug-in, or one in a closed set, still has its
            // item. Both the item and its window must therefore be there, and only the current set
            // is searched.
            auto* item = current().findItem (plugin->getUid());
            return item != nullptr && item->hasWindow();
        }
    };
}

//==============================================================================
TEST_F (PluginWindowCommandsTest, ListsItsCommandsInOrderWithTheirNamesKeysAndOscAddresses)
{
    juce::Array<juce::CommandID> ids;
    windows().getAllCommands (ids);

    // Arrays compare element by element, so a command moved to another position fails here even if
    // the same ids are listed.
    juce::Array<juce::CommandID> expected { 0x100600, 0x100807, 0x100808, 0x100809, 0x10080a, 0x10080b, 0x100800,
                                            0x100802, 0x100801, 0x1001650, 0x100660, 0x100661, 0x100662, 0x100803,
                                            0x100804, 0x100805, 0x100806 };

    // The recall commands come last, with consecutive ids: 0x100651 to 0x10065a inclusive is ten,
    // one for each of View Set 1 to View Set 10.
    for (int id = 0x100651; id <= 0x10065a; ++id)
        expected.add (id);

    EXPECT_EQ (ids, expected);

    juce::Array<juce::CommandID> mainIds;
    main->getAllCommands (mainIds);

    // The main component may list further commands, so this asks only that the manager's are among
    // them, in whatever order.
    for (auto id : expected)
        EXPECT_TRUE (mainIds.contains (id)) << std::hex << id << ": listed by the main component";

    struct Case { juce::CommandID id; const char* name; const char* category; juce::KeyPress key; };

    const auto cmd = juce::ModifierKeys::commandModifier;

    // A sample of the commands, not the whole list. An empty key stands for a command without a
    // default key press.
    const Case cases[] =
    {
        { 0x100600,  "Show/Hide selected plugin",  "Plugin Windows",  juce::KeyPress ('e', cmd, 0) },
        { 0x100660,  "Toggle Plugin Windows",      "Plugin Windows",  juce::KeyPress ('t', cmd, 0) },
        { 0x100661,  "Send all to back",           "Plugin Windows",  {} },
        { 0x1001650, "Add a new ViewSet",          "Selected Plugin", {} },
        { 0x100802,  "Create New Plugin Snapshot", "Selected Plugin", juce::KeyPress ('m', cmd | juce::ModifierKeys::shiftModifier, 0) },
        { 0x100804,  "Select Previous Chain",      "Plugin Windows",  juce::KeyPress (juce::KeyPress::upKey, cmd, 0) },
        { 0x10080b,  "Enable ISO-Mode on selected plugin", "Selected Plugin", {} },
        { 0x100651,  "Recall View Set 1",          "View Sets",       juce::KeyPress ('1', cmd, 0) },
        { 0x10065a,  "Recall View Set 10",         "View Sets",       juce::KeyPress ('0', cmd, 0) },
    };

    for (const auto& c : cases)
    {
        juce::ApplicationCommandInfo info (c.id);
        main->getCommandInfo (c.id, info);

        EXPECT_EQ (info.shortName, c.name) << std::hex << c.id;
        EXPECT_EQ (info.categoryName, c.category) << std::hex << c.id;
        // Zero means neither disabled nor ticked, although nothing was selected by this test.
        EXPECT_EQ (info.flags, 0) << std::hex << c.id;

        // A default-constructed KeyPress is not valid, so the rows with an empty key require the
        // list of default keys to be empty too.
        if (c.key.isValid())
            EXPECT_EQ (info.defaultKeypresses, juce::Array<juce::KeyPress> (c.key)) << std::hex << c.id;
        else
            EXPECT_TRUE (info.defaultKeypresses.isEmpty()) << std::hex << c.id;
    }

    // Registering the window manager alone means the addresses below come from its own command
    // infos. An address joins category and name without spaces or slashes: "Show/Hide selected
    // plugin" in "Plugin Windows" gives /Command/PluginWindows/ShowHideselectedplugin.
    juce::ApplicationCommandManager manager;
    manager.registerAllCommandsForTarget (&windows());
    const auto addresses = GlobalOscController::createOscCommandAddresses (manager);

    for (const auto* address : { "/Command/PluginWindows/ShowHideselectedplugin", "/Command/SelectedPlugin/AddanewViewSet",
                                 "/Command/ViewSets/RecallViewSet10", "/Command/PluginWindows/SelectNextPlugin" })
        EXPECT_TRUE (addresses.contains (address)) << address;
}

TEST_F (PluginWindowCommandsTest, EveryCommandIsHandledEvenWithNothingSelected)
{
    juce::Array<juce::CommandID> ids;
    windows().getAllCommands (ids);
    ids.removeFirstMatchingValue (0x1001650);   // adds a set: checked on its own below

    // True means the command was handled, not that it changed something. The recalls for sets 2 to
    // 10 are among these ids while only one set exists.
    for (auto id : ids)
        if (id != 0x100802 && id != 0x100800 && id != 0x100801)   // would ask for a name with a selection
            EXPECT_TRUE (perform (id)) << std::hex << id;

    EXPECT_EQ (windows().getNumViewSets(), 1) << "recalls of sets that do not exist do nothing";
    // Asked of the manager directly, so that no other command target can answer for it.
    EXPECT_FALSE (windows().perform (juce::ApplicationCommandTarget::InvocationInfo (0x100010))) << "not its command";

    // Created only now, so that messages sent by the commands above are not recorded.
    ActionRecorder actions (windows());
    EXPECT_TRUE (perform (0x1001650));
    EXPECT_EQ (windows().getNumViewSets(), 2);
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 1);
    EXPECT_EQ (actions.take(), juce::StringArray ("ViewSetRecalled", "ViewSetAdded"));

    // The command's name counts sets from one and the index from zero: "Recall View Set 1" makes
    // index 0 current.
    perform (0x100651);
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 0);
}

//==============================================================================
TEST_F (PluginWindowCommandsTest, ShowHideAndStateCommandsActOnTheSelectedProcessor)
{
    auto a = addPlugin ("Alpha");
    auto chain = addChain();

    // With no selection to move on from, the command takes the head of the manager's own processor
    // list, so the expectation reads that list instead of assuming it is Alpha.
    perform (0x100805);
    ASSERT_EQ (selected(), processors().getProcessors().getFirst()->getUid()) << "selects the first processor when none is";

    windows().selectProcessor (a->getUid());
    perform (0x100600);
    EXPECT_TRUE (isOpen (a));
    perform (0x100600);
    EXPECT_FALSE (isOpen (a));
    // Hiding closes the window but keeps the item with its flag set, so the plug-in's place in the
    // set is not lost.
    EXPECT_TRUE (current().findItem (a->getUid())->hidden);

    // Pairs a command with a reader for the flag it toggles, so one loop can test plug-ins and
    // chains alike.
    struct Case { juce::CommandID id; std::function<bool (VmProcessorBase&)> state; };

    const Case cases[] =
    {
        { 0x100807, [] (VmProcessorBase& p) { return p.isProcessingEnabled(); } },
        { 0x100808, [] (VmProcessorBase& p) { return p.isBypassed(); } },
        { 0x100809, [] (VmProcessorBase& p) { return p.isAudioMuted(); } },
        { 0x10080a, [] (VmProcessorBase& p) { return p.isMidiMuted(); } },
        { 0x10080b, [] (VmProcessorBase& p) { return p.isIsolated(); } },
    };

    // The casts give both entries the same type, which the braced list needs to be deduced.
    for (const auto& processor : { std::static_pointer_cast<VmProcessorBase> (a), std::static_pointer_cast<VmProcessorBase> (chain) })
    {
        windows().selectProcessor (processor->getUid());

        for (const auto& c : cases)
        {
            // Only the inversion is checked, so the flag's starting value does not matter. The
            // flags stay toggled afterwards.
            const auto before = c.state (*processor);
            EXPECT_TRUE (perform (c.id));
            EXPECT_EQ (c.state (*processor), ! before) << std::hex << c.id << " on " << processor->getName();
        }
    }

    processors().getChainManager().removeChain (chain);
}

TEST_F (PluginWindowCommandsTest, ToggleTwiceReopensTheWindowsAtTheirPlacesAndShowingEndsIt)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");
    auto hidden = addPlugin ("Hidden");
    windows().showPluginWindow (a->getUid());
    windows().showPluginWindow (b->getUid());
    // Shown and then hidden, this plug-in has an item whose hidden flag is set. Toggling the
    // windows back on must leave it closed.
    current().setWindowVisible (hidden->getUid(), true);
    current().setWindowVisible (hidden->getUid(), false);
    current().findItem (a->getUid())->getWindow()->setTopLeftPosition (150, 160);

    // The first toggle closes the whole set and the manager remembers that it did; the second one
    // reopens what was not hidden.
    perform (0x100660);
    EXPECT_TRUE (windows().areWindowsToggledOff());
    EXPECT_TRUE (current().isClosed());
    EXPECT_FALSE (isOpen (a));
    EXPECT_FALSE (isOpen (b));

    perform (0x100660);
    EXPECT_FALSE (windows().areWindowsToggledOff());
    EXPECT_FALSE (current().isClosed());
    ASSERT_TRUE (isOpen (a));
    EXPECT_TRUE (isOpen (b));
    EXPECT_FALSE (isOpen (hidden));
    EXPECT_EQ (current().findItem (a->getUid())->getWindow()->getPosition(), juce::Point<int> (150, 160));

    // Toggled off a third time, then Beta is shown by hand. That counts as windows being on again,
    // so the following toggle closes Beta; had the state survived, it would have reopened the set
    // instead.
    perform (0x100660);
    windows().showPluginWindow (b->getUid());
    EXPECT_FALSE (windows().areWindowsToggledOff()) << "showing one window ends the toggled-off state";
    perform (0x100660);
    EXPECT_FALSE (isOpen (b)) << "so the next toggle closes again";
}

TEST_F (PluginWindowCommandsTest, SendAllToBackAndFrontChangeOnlyTheHeaderWindows)
{
    auto a = addPlugin ("Alpha");
    windows().showPluginWindow (a->getUid());
    auto* header = current().findItem (a->getUid())->getWindow();
    auto* pluginWindow = header->getPluginWindow();
    auto* editor = pluginWindow->getContentComponent();
    // JUCE can replace a window's peer when its always-on-top flag changes and the platform cannot
    // alter it in place. The editor is embedded in that native window, so the peer and editor are
    // kept here for comparison afterwards.
    auto* peer = pluginWindow->getPeer();

    perform (0x100661);
    EXPECT_FALSE (header->isAlwaysOnTop());
    EXPECT_TRUE (pluginWindow->isAlwaysOnTop());

    perform (0x100662);
    EXPECT_TRUE (header->isAlwaysOnTop());
    EXPECT_EQ (pluginWindow->getPeer(), peer) << "the plug-in's native window is never recreated";
    EXPECT_EQ (pluginWindow->getContentComponent(), editor);
}

//==============================================================================
// The navigation commands over two chains (the second with plug-ins P1 and P2) and two plug-ins
// outside chains (F1, F2).
TEST_F (PluginWindowCommandsTest, NavigationFollowsChainsAndPlugins)
{
    // Creation order matters: F1 and F2 must be neighbours in the plug-in list, and the first
    // chain stays empty for the case that clears the selection.
    auto f1 = addPlugin ("F1");
    auto f2 = addPlugin ("F2");
    auto c1 = addChain();
    auto c2 = addChain();
    auto p1 = addPluginTo (*c2, "P1");
    auto p2 = addPluginTo (*c2, "P2");

    constexpr juce::CommandID nextChain = 0x100803, previousChain = 0x100804, nextPlugin = 0x100805, previousPlugin = 0x100806;

    // A null expected processor means the command must leave nothing selected.
    struct Case { const char* what; std::shared_ptr<VmProcessorBase> from; juce::CommandID command; std::shared_ptr<VmProcessorBase> expected; };

    // Inside a chain, next wraps from P2 to P1, but previous from P1 goes up to the chain itself.
    // From a plug-in in a chain, both chain commands select that chain, not its neighbour. Outside
    // chains the plug-in list does not wrap: leaving it at either end clears the selection.
    const Case cases[] =
    {
        { "next chain wraps",                       c2, nextChain,      c1 },
        { "next chain",                             c1, nextChain,      c2 },
        { "previous chain",                         c2, previousChain,  c1 },
        { "previous chain from the first: the last", c1, previousChain, c2 },
        { "chain from a plug-in in it",             p2, nextChain,      c2 },
        { "chain from a plug-in in it, previous",   p1, previousChain,  c2 },
        { "plug-in outside chains: no chain",       f1, nextChain,      f1 },
        { "next plug-in of a chain: its first",     c2, nextPlugin,     p1 },
        { "an empty chain clears",                  c1, nextPlugin,     {} },
        { "next plug-in in the chain",              p1, nextPlugin,     p2 },
        { "next plug-in in the chain wraps",        p2, nextPlugin,     p1 },
        { "previous plug-in in the chain",          p2, previousPlugin, p1 },
        { "previous from the first: the chain",     p1, previousPlugin, c2 },
        { "next plug-in of the list",               f1, nextPlugin,     f2 },
        { "previous plug-in of the list",           f2, previousPlugin, f1 },
        { "previous from the first clears",         f1, previousPlugin, {} },
    };

    for (const auto& c : cases)
    {
        // Selecting the start again for each case keeps the cases independent of one another's
        // result.
        windows().selectProcessor (c.from->getUid());
        EXPECT_TRUE (perform (c.command));
        EXPECT_EQ (selected(), c.expected != nullptr ? c.expected->getUid() : 0u) << c.what;
    }

    // After the last plug-in of the list the selection is cleared.
    auto f3 = addPlugin ("F3");
    // F3 was added last and so ends the list.
    windows().selectProcessor (f3->getUid());
    perform (nextPlugin);
    EXPECT_EQ (windows().getSelection().getNumSelected(), 0);

    processors().getChainManager().removeAllChains();
}

//==============================================================================
TEST_F (PluginWindowCommandsTest, OnlyTheLastOfTwoPluginsAddedWithin500msOpens)
{
    appSettings->setValue (SettingsKeys::openPluginWindowWhenAddingPlugin, true);
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");

    // Both requests are made without running the message loop in between, so the second arrives
    // while the first is still waiting and replaces it.
    windows().pluginCreatedByUser (a->getUid());
    windows().pluginCreatedByUser (b->getUid());

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return isOpen (b); }, 10000));
    EXPECT_FALSE (isOpen (a));
    // Without even an item, Alpha's window was not opened and closed again: its request was
    // dropped.
    EXPECT_EQ (current().findItem (a->getUid()), nullptr);
}

TEST_F (PluginWindowCommandsTest, APluginRemovedBeforeItsWindowOpensOpensNoWindowForTheNextWithItsUid)
{
    appSettings->setValue (SettingsKeys::openPluginWindowWhenAddingPlugin, true);
    auto added = addPlugin ("Alpha");
    const auto uid = added->getUid();

    // A project load: the plug-in goes, another takes its uid, before the window's half second is up.
    processors().removePluginById (uid);
    added = nullptr;
    // The old uid is passed explicitly here, where addPlugin passes 0, so both plug-ins answer to
    // the same uid.
    auto loaded = processors().createPlugin (placeholderType ("Beta"), uid, nullptr, true);
    ASSERT_NE (loaded, nullptr);

    // Lets a timer left over from adding Alpha fire, if there is one; checking earlier would pass
    // without proving anything.
    ASSERT_TRUE (velmora::test::awaitTimersDueWithin (500));
    // A pending request that was matched by uid alone would find Beta and open its window.
    EXPECT_FALSE (isOpen (loaded));
    EXPECT_EQ (current().findItem (uid), nullptr);
}
