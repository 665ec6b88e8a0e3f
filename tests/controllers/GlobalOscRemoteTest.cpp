#include "OscTestKit.h"

#include "app/ApiController.h"
#include "app/AppGlobals.h"
#include "app/ProjectFixture.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"
#include "app/VmOSCcommand.h"
#include "controllers/GlobalOscController.h"
#include "controllers/ReceiverWorkBudget.h"
#include "cues/Cue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "cues/CueOscTrigger.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "processors/ChainManager.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/shell/UiComponent.h"

#include <thread>

using namespace osctest;
using velmora::test::deliverPendingMessages;
using velmora::test::dispatchMessages;

namespace
{
    /** The program's remote switched on, on a free port, with its feedback going to an inbox, the
        main component (view sets, global snapshots), the facade and a command manager in place. */
    class GlobalOscRemote  : public ::testing::Test
    {
    protected:
        GlobalOscRemote()
        {
            commandManager = &commands;
            commands.registerAllCommandsForTarget (&target);
            commands.setFirstCommandTarget (&target);
            apiController = &api;

            remote().commandAddresses = GlobalOscController::createOscCommandAddresses (commands);
            remote().setInputPort (inputPort);
            remote().setOutputTarget ("127.0.0.1", inbox.getPort());
            remote().setEnabled (true);
            deliverPendingMessages();
            inbox.take();
        }

        ~GlobalOscRemote() override
        {
            remote().setEnabled (false);
            apiController = nullptr;
            commands.setFirstCommandTarget (nullptr);
            commandManager = nullptr;
        }

        GlobalOscController& remote()             { return dataModule->getGlobalOscController(); }
        GlobalSnapshotList& snapshots()           { return *dataModule->getGlobalSnapshotList(); }
        GraphProcessor& transport()               { return dataModule->getAudioCore().getGraphProcessor(); }

        void addSnapshots (std::initializer_list<const char*> names)
        {
            for (auto* n : names)
            {
                juce::String name (n);
                snapshots().addNewSnapshot (name);
            }

            deliverPendingMessages();
        }

        /** Everything the remote sent in answer to the messages sent so far (and to the change messages
            they caused): two view-set polls, one before and one after the pending messages were
            delivered, mark the end; their answers are left out. */
        juce::StringArray settle()
        {
            const auto marker = VmOSCcommand::OSC_ViewSetUpdate;

            EXPECT_TRUE (pollViewSets (client, inbox, *dataModule->getProgramWindow())) << "no answer to a view-set poll";
            deliverPendingMessages();
            EXPECT_TRUE (pollViewSets (client, inbox, *dataModule->getProgramWindow())) << "no answer to a view-set poll";

            juce::StringArray result;

            for (auto& m : inbox.take())
                if (m.getAddressPattern().toString() != marker)
                    result.add (describe (m));

            return result;
        }

        DataModule::Ptr dataModule { new DataModule() };
        std::unique_ptr<UiComponent> main { std::make_unique<UiComponent> (dataModule) };
        ApiController api { dataModule };
        juce::ApplicationCommandManager commands;
        CommandsTarget target { { { 0x2001, "Tempo Tap", "Transport & Tempo" },
                                  { 0x2002, "Recall View Set 1", "View Sets" },
                                  { 0x2003, "Recall View Set 2", "View Sets" },
                                  { 0x2004, "Add New Global Snapshot", "Global Snapshots" },
                                  { 0x2005, "Recall Workspace Before The Show", "Workspaces" },
                                  { 0x100803, "Select Next Chain", "Chains" },
                                  { 0x100804, "Select Previous Chain", "Chains" },
                                  { 0x2006, "Recall Next Global Snapshot", "Global Snapshots" } } };
        OscInbox inbox;
        const int inputPort = findFreeUdpPort();
        OscClient client { inputPort };
    };
}

TEST_F (GlobalOscRemote, TempoIsTakenAsAWholeNumberAndReportedBackOnceForEachChange)
{
    transport().setTempo (100.0);
    deliverPendingMessages();
    settle();

    struct Case { juce::OSCArgument argument; double expected; };
    const Case cases[] = { { 120.9f, 120.0 }, { 130, 130.0 }, { 5.0f, 5.0 }, { 1500, 1500.0 }, { 2.0e9f, 2.0e9 }, { 128.0f, 128.0 } };

    for (auto& c : cases)
    {
        client.send (VmOSCcommand::OSC_Tempo, c.argument);
        inbox.waitForAddress ("/Velmora/TempoChange");
        const auto tempo = juce::String ((float) c.expected);
        EXPECT_EQ (transport().tempoBpm.load(), c.expected);
        EXPECT_EQ (settle(), juce::StringArray ("/Transport/Tempo f" + tempo, "/Velmora/TempoChange f" + tempo));
    }

    // The client echoes the feedback: the same tempo does not act again, so no ping-pong starts.
    client.send (VmOSCcommand::OSC_Tempo, 128.0f);
    client.send (VmOSCcommand::OSC_Tempo, 128);
    EXPECT_TRUE (settle().isEmpty());
}

// With several view sets a poll is answered by one update for each: a client that reads the answer
// to a message up to the end of a poll's answer must see the whole of it, else the rest comes ahead of
// the answer to the next message.
TEST_F (GlobalOscRemote, APollOfSeveralViewSetsIsAnsweredWholeBeforeTheNextMessage)
{
    auto& windows = main->getPluginWindowManager();

    for (int i = 0; i < 3; ++i)
        windows.addNewViewSet (false);

    settle();

    for (auto bpm : { 101, 102, 103 })
    {
        client.send (VmOSCcommand::OSC_Tempo, bpm);
        inbox.waitForAddress ("/Velmora/TempoChange");
        const auto tempo = juce::String ((float) bpm);
        EXPECT_EQ (describe (inbox.take()).joinIntoString (" | "), "/Transport/Tempo f" + tempo + " | /Velmora/TempoChange f" + tempo);
        settle();
    }
}

TEST_F (GlobalOscRemote, TempoRefusesNumbersThatAreNotUsable)
{
    transport().setTempo (121.0);
    deliverPendingMessages();
    settle();

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    client.send (VmOSCcommand::OSC_Tempo, nan);
    client.send (VmOSCcommand::OSC_Tempo, inf);
    client.send (VmOSCcommand::OSC_Tempo, -inf);
    client.send (VmOSCcommand::OSC_Tempo, 0);
    client.send (VmOSCcommand::OSC_Tempo, -140);
    client.send (VmOSCcommand::OSC_Tempo, 0.9f);          // 0 as a whole number
    client.send (VmOSCcommand::OSC_Tempo, 1.0e30f);       // no whole number of an int32
    client.send (VmOSCcommand::OSC_Tempo, -1.0e30f);
    client.send (VmOSCcommand::OSC_Tempo, juce::String ("140"));
    client.send (VmOSCcommand::OSC_Tempo, 140, 141);
    client.send (VmOSCcommand::OSC_Tempo);

    EXPECT_TRUE (settle().isEmpty());
    EXPECT_EQ (transport().tempoBpm.load(), 121.0);
}

TEST_F (GlobalOscRemote, RecallTakesAPositionFromZeroOrANameAndReportsTheRecall)
{
    addSnapshots ({ "A", "B", "C" });
    settle();

    struct Case { std::vector<juce::OSCArgument> arguments; const char* expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { { 0 }, "/GlobalSnapshots/Recalled sA i0" },
        { { 1.5f }, "/GlobalSnapshots/Recalled sC i2" },
        { { 2.5f }, "/GlobalSnapshots/Recalled sC i2" },
        { { juce::String ("B") }, "/GlobalSnapshots/Recalled sB i1" },
        { { -1 }, nullptr }, { { 3 }, nullptr }, { { nan }, nullptr }, { { 3.0e9f }, nullptr }, { { -3.0e9f }, nullptr },
        { { juce::String ("b") }, nullptr }, { {}, nullptr }, { { 0, 1 }, nullptr } };

    // The remote's own "Recalled" holds the recall's address: with one argument it recalls as well; as
    // the remote sends it, with two, it does nothing.
    for (auto& address : { VmOSCcommand::OSC_GlobalSnapshotRecall, VmOSCcommand::OSC_SnapshotRecalled })
    for (auto& c : cases)
    {
        juce::OSCMessage message (address);

        for (auto& a : c.arguments)
            message.addArgument (a);

        // Clearing reports a change of the list; that report is taken first.
        snapshots().clearActiveSnapshot();
        settle();

        client.sender.send (message);
        juce::StringArray answers;

        // A recall also marks the active snapshot in the list and sets the transport; both report it.
        for (auto& a : settle())
            if (! a.contains ("Tempo") && a != VmOSCcommand::OSC_SnapshotChanged)
                answers.add (a);

        if (c.expected != nullptr)
            EXPECT_EQ (answers.joinIntoString (", "), juce::String (c.expected)) << describe (message);
        else
            EXPECT_TRUE (answers.isEmpty() && snapshots().getActiveSnapshot() == nullptr) << describe (message) << " " << answers.joinIntoString (", ");
    }
}

// After a recall that held the message thread 600 ms, the client's next messages were dropped for about
// 2.5 s: a tempo or a GO sent a second later was lost. A client at a human pace loses nothing.
TEST_F (GlobalOscRemote, AMessageASecondAfterASlowRecallFromTheSameClientIsHandled)
{
    addSnapshots ({ "Large", "Small" });
    settle();

    SlowRecalls slow ({ { "Large", 600.0 } });
    snapshots().addGlobalSnapshotListener (&slow);

    for (int round = 1; round <= 2; ++round)
    {
        client.send (VmOSCcommand::OSC_GlobalSnapshotRecall, juce::String ("Large"));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return slow.recalled.size() == 2 * round - 1; }, 20000)) << round;

        dispatchMessagesUntil ([] { return false; }, 1000);
        const auto tempo = 120.0 + round;
        // A recall sets the snapshot's tempo: the tempo comes after it.
        client.send (VmOSCcommand::OSC_GlobalSnapshotRecall, juce::String ("Small"));
        client.send (VmOSCcommand::OSC_Tempo, (float) tempo);

        EXPECT_TRUE (dispatchMessagesUntil ([&] { return slow.recalled.size() == 2 * round && transport().tempoBpm.load() == tempo; }, 10000))
            << round << ": " << slow.recalled.joinIntoString (", ") << ", tempo " << transport().tempoBpm.load();
    }

    EXPECT_EQ (slow.recalled, juce::StringArray ({ "Large", "Small", "Large", "Small" }));
    snapshots().removeGlobalSnapshotListener (&slow);
}

TEST_F (GlobalOscRemote, AddNamesTheSnapshotAfterTheCountWithoutAskingAndReportsIt)
{
    addSnapshots ({ "A", "B", "C" });
    settle();

    client.send (VmOSCcommand::OSC_GlobalSnapshotAdd);
    client.send (VmOSCcommand::OSC_GlobalSnapshotAdd, 7);
    client.send (VmOSCcommand::OSC_GlobalSnapshotAdd, juce::String ("Verse"));
    // The command's address holds the add row's: it adds the same way and asks nobody for a name.
    client.send ("/Command/GlobalSnapshots/AddNewGlobalSnapshot");
    client.send ("/Command/GlobalSnapshots/AddNewGlobalSnapshot", 1.0f);

    const auto received = settle();
    // A new snapshot takes a copy of the default filter, which the list reports as a change first.
    EXPECT_EQ (received, juce::StringArray ({ "/GlobalSnapshots/Changed", "/GlobalSnapshots/Added sSnapshot 4 i3",
                                              "/GlobalSnapshots/Changed", "/GlobalSnapshots/Added sSnapshot 5 i4",
                                              "/GlobalSnapshots/Changed", "/GlobalSnapshots/Added sVerse i5",
                                              "/GlobalSnapshots/Changed", "/GlobalSnapshots/Added sSnapshot 7 i6",
                                              "/GlobalSnapshots/Changed", "/GlobalSnapshots/Added sSnapshot 8 i7" }))
        << received.joinIntoString (" | ");
    EXPECT_EQ (snapshots().getNumSnapshots(), 8);
    EXPECT_TRUE (target.performed.empty()) << "the command, which asks for a name, did not run";
}

TEST_F (GlobalOscRemote, ReportsARemovedSnapshotWithItsPlaceAndAClearedList)
{
    addSnapshots ({ "A", "B", "C" });
    snapshots().clearActiveSnapshot();
    settle();

    snapshots().removeSnapshot (snapshots().getSnapshot (1));
    EXPECT_EQ (settle(), juce::StringArray ({ "/GlobalSnapshots/Removed sB i1" }));

    snapshots().clear();
    EXPECT_EQ (settle(), juce::StringArray ({ "/GlobalSnapshots/Cleared" }));
    EXPECT_EQ (snapshots().getNumSnapshots(), 0);
}

TEST_F (GlobalOscRemote, UpdateCapturesTheNamedOrTheActiveSnapshotAndTellsTheListListeners)
{
    struct UpdateLog  : public GlobalSnapshotListener
    {
        void globalSnapshotRemoved (GlobalSnapshot*) override               {}
        void globalSnapshotsChanged() override                              {}
        void globalSnapshotsCleared() override                              {}
        void globalSnapshotRecalled (GlobalSnapshot*, int) override         {}
        void globalSnapshotUpdated (int id) override                        { ids.push_back (id); }

        std::vector<int> ids;
    };

    addSnapshots ({ "A", "B", "C" });
    UpdateLog log;
    snapshots().addGlobalSnapshotListener (&log);
    auto* active = snapshots().getActiveSnapshot();
    const auto idOf = [this] (int index) { return (int) snapshots().getSnapshot (index)->getId(); };

    struct Case { std::vector<juce::OSCArgument> arguments; std::vector<int> updated; };
    const Case cases[] = {
        { { juce::String ("A") }, { idOf (0) } },
        { {}, { idOf (2) } },
        { { 1 }, { idOf (2) } },
        { { juce::String ("B"), juce::String ("A") }, { idOf (2) } },
        { { juce::String ("none") }, {} },
    };

    for (auto& c : cases)
    {
        juce::OSCMessage message (VmOSCcommand::OSC_GlobalSnapshotUpdate);

        for (auto& a : c.arguments)
            message.addArgument (a);

        log.ids.clear();
        client.sender.send (message);
        settle();

        EXPECT_EQ (log.ids, c.updated) << describe (message);
        EXPECT_EQ (snapshots().getActiveSnapshot(), active) << "an update does not change the active snapshot";
    }

    snapshots().removeGlobalSnapshotListener (&log);
}

TEST_F (GlobalOscRemote, EchoedFeedbackDoesNothingAndAnAddressHoldingAnIncomingOneActsAsIt)
{
    auto& windows = main->getPluginWindowManager();
    windows.addNewViewSet (false);
    windows.addNewViewSet (false);
    main->recallViewSet (1);
    addSnapshots ({ "A", "B" });
    snapshots().clearActiveSnapshot();
    transport().setTempo (100.0);
    deliverPendingMessages();
    settle();

    // What a client that echoes the remote's messages sends back; a recall without an argument goes on
    // to the second stage, which takes nothing of this address.
    client.send (VmOSCcommand::OSC_SnapshotAdded, juce::String ("A"), 0);
    client.send (VmOSCcommand::OSC_SnapshotRecalled, juce::String ("A"), 0);
    client.send (VmOSCcommand::OSC_SnapshotDeleted, juce::String ("A"), 0);
    client.send (VmOSCcommand::OSC_GlobalSnapshotName, juce::String ("A"), 0, 1);
    client.send ("/Velmora/TempoChange", 90.0f);
    client.send ("/DSPmeter", 50.0f);
    client.send ("/GlobalSnapshots/Recall/1");

    EXPECT_TRUE (settle().isEmpty());
    EXPECT_EQ (snapshots().getNumSnapshots(), 2);
    EXPECT_EQ (snapshots().getActiveSnapshot(), nullptr);
    EXPECT_EQ (transport().tempoBpm.load(), 100.0);
    EXPECT_EQ (windows.getCurrentViewSetIndex(), 1);
    EXPECT_TRUE (target.performed.empty());

    // An address holding an incoming one anywhere in its text acts as that one.
    client.send ("/Echo/GlobalSnapshots/Add");
    client.send ("/GlobalSnapshots/AddMore", juce::String ("More"));
    EXPECT_EQ (settle(), juce::StringArray ({ "/GlobalSnapshots/Changed", "/GlobalSnapshots/Added sSnapshot 3 i2",
                                              "/GlobalSnapshots/Changed", "/GlobalSnapshots/Added sMore i3" }));

    client.send ("/ViewSets/Recall/x");
    settle();
    EXPECT_EQ (windows.getCurrentViewSetIndex(), 0) << "no number at the end: position 0";

    client.send ("/Transport/Tempo/Fast", 90.0f);
    EXPECT_EQ (settle(), juce::StringArray ("/Transport/Tempo f" + juce::String (90.0f), "/Velmora/TempoChange f" + juce::String (90.0f)));
    EXPECT_EQ (transport().tempoBpm.load(), 90.0);

    // A cue recall goes on to the second stage: the same message also sets the tempo.
    client.send ("/Cue/Recall/Transport/Tempo", 95);
    settle();
    EXPECT_EQ (transport().tempoBpm.load(), 95.0);
    EXPECT_TRUE (target.performed.empty());
}

TEST_F (GlobalOscRemote, RefreshAndInitSendTheListsWithPositionsAndIds)
{
    addSnapshots ({ "A", "B" });
    settle();

    const auto id = [this] (int i) { return "i" + juce::String ((juce::int32) snapshots().getSnapshot (i)->getId()); };
    const juce::StringArray names { "/GlobalSnapshots/Name sA i0 " + id (0), "/GlobalSnapshots/Name sB i1 " + id (1) };

    client.send (VmOSCcommand::OSC_GlobalSnapshotRefresh);
    EXPECT_EQ (settle(), names);

    client.send (VmOSCcommand::OSC_Init);
    inbox.waitFor (3);
    const auto viewSet = describe (inbox.messages.front());
    EXPECT_TRUE (viewSet.startsWith ("/ViewSets/Update s")) << viewSet;
    EXPECT_TRUE (viewSet.endsWith (" i0")) << viewSet;
    EXPECT_EQ (settle(), names) << "the view sets before the snapshots";
}

TEST_F (GlobalOscRemote, CommandAddressesRunOnlyTheirCommand)
{
    addSnapshots ({ "A" });
    const auto viewSet = main->getPluginWindowManager().getCurrentViewSetIndex();
    settle();

    struct Case { const char* address; std::vector<juce::CommandID> performed; };
    const Case cases[] = {
        { "/Command/Transport&Tempo/TempoTap", { 0x2001 } },
        // Recall commands whose names hold a recall row's address: still only the command, whatever
        // the name's digits or the argument (a button's 1.0) say.
        { "/Command/ViewSets/RecallViewSet1", { 0x2002 } },
        { "/Command/GlobalSnapshots/RecallNextGlobalSnapshot", { 0x2006 } },
        // A pattern: the first command in the manager's order.
        { "/Command/ViewSets/RecallViewSet*", { 0x2002 } },
        { "/command/Transport&Tempo/TempoTap", {} },
        { "/Command/Nothing/Here", {} },
        { "/Command/StatusPoll", {} },
        { "/Chains/Select/Next", { 0x100803 } },
        { "/Chains/Select/Previous", { 0x100804 } } };

    for (auto& c : cases)
    {
        target.performed.clear();
        client.send (c.address, 1);
        EXPECT_TRUE (settle().isEmpty()) << c.address;
        EXPECT_EQ (target.performed, c.performed) << c.address;
    }

    EXPECT_EQ (snapshots().getNumSnapshots(), 1);
    EXPECT_EQ (main->getPluginWindowManager().getCurrentViewSetIndex(), viewSet);
}

// One datagram from outside must not hold the message thread: a matcher that backtracks takes minutes
// over a dozen stars. The remote answers the next message at once, and patterns still run commands,
// however long: one of 56 KB that asked for many steps matched nothing.
TEST_F (GlobalOscRemote, PatternsWithManyWildcardsLeaveTheRemoteAnsweringAtOnce)
{
    settle();
    const auto stars = [] (int n) { return juce::String::repeatedString ("*", n); };

    struct Case { juce::String address; std::vector<juce::CommandID> performed; };
    const Case cases[] = {
        { "/Command/*/" + stars (11) + "Z", {} },
        { "/Command/" + stars (20) + "Z/*", {} },
        { "/Command/" + juce::String::repeatedString ("*?", 12) + "Z/*", {} },
        { "/Command/Workspaces/R*e*c*a*l*l*W*o*r*k*s*p*a*c*e*", { 0x2005 } },
        { "/Command/*/" + stars (11) + "Show", { 0x2005 } },
        { "/Command/*/*?" + juce::String::repeatedString ("{,a}{,b}", 7000) + "?*Show", { 0x2005 } },
        { "/Command/*/*?" + juce::String::repeatedString ("{,a}{,b}", 7000) + "?*Shaw", {} } };

    for (auto& c : cases)
    {
        target.performed.clear();
        client.send (c.address);

        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (settle().isEmpty()) << c.address.substring (0, 60);
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u) << c.address.substring (0, 60);
        EXPECT_EQ (target.performed, c.performed) << c.address.substring (0, 60);
    }
}

// What a client sends to fire cues, recall view sets and select chains, and what each must change.
TEST_F (GlobalOscRemote, CueViewSetAndChainMessagesActOnWhatTheyName)
{
    auto& cues = dataModule->getCueListManager();
    auto* armed = cues.addCueList();
    auto* other = cues.addCueList();
    other->setListNumber ("7");
    ASSERT_EQ (cues.getArmedList(), armed);

    const auto addCue = [] (CueList& list, const char* number)
    {
        auto* cue = new Cue (0);
        list.insertCue (cue, list.getNumChildren(), false);
        cue->setCueNumber (number);
        return cue;
    };

    Cue* armedCues[] = { addCue (*armed, "1"), addCue (*armed, "2"), addCue (*armed, "3.5") };
    Cue* otherCues[] = { addCue (*other, "1"), addCue (*other, "2") };

    auto& windows = main->getPluginWindowManager();
    windows.addNewViewSet (false);
    windows.addNewViewSet (false);
    windows.addNewViewSet (false);

    auto& chains = dataModule->getProcessorManager().getChainManager();
    const auto drums = chains.addChain ("Drums", false, {}, false, nullptr);
    const auto keys = chains.addChain ("Keys", false, {}, false, nullptr);
    const auto chainIndex = [&] (const std::shared_ptr<ProcessorChain>& c) { return chains.getChains().indexOf (c); };
    const auto selected = [&windows] { return windows.getSelection().getNumSelected() == 1 ? windows.getSelection().getSelectedItem (0) : 0u; };
    settle();

    struct State { Cue* armedCue; Cue* otherCue; int viewSet; juce::uint32 chain; };
    const auto now = [&] { return State { armed->getCurrentCue(), other->getCurrentCue(), windows.getCurrentViewSetIndex(), selected() }; };

    struct Case { juce::String address; std::vector<juce::OSCArgument> arguments; std::function<void (State&)> change; };
    const Case cases[] = {
        // Without an argument: GO in the armed list, as a cue desk sends it.
        { VmOSCcommand::OSC_CueRecall, {}, [&] (State& s) { s.armedCue = armedCues[0]; } },
        { VmOSCcommand::OSC_CueRecall, {}, [&] (State& s) { s.armedCue = armedCues[1]; } },
        { VmOSCcommand::OSC_CueRecall, { juce::String ("2") }, [&] (State& s) { s.armedCue = armedCues[1]; } },
        { VmOSCcommand::OSC_CueRecall, { 1 }, [&] (State& s) { s.armedCue = armedCues[0]; } },
        { VmOSCcommand::OSC_CueRecall, { 3.5f }, [&] (State& s) { s.armedCue = armedCues[2]; } },
        { VmOSCcommand::OSC_CueRecall, { juce::String ("9") }, [] (State&) {} },
        { VmOSCcommand::OSC_CueRecall, { juce::String ("7"), juce::String ("2") }, [&] (State& s) { s.otherCue = otherCues[1]; } },
        { VmOSCcommand::OSC_CueRecall, { 7, 1 }, [&] (State& s) { s.otherCue = otherCues[0]; } },
        { VmOSCcommand::OSC_CueRecall, { juce::String ("8"), juce::String ("1") }, [] (State&) {} },
        { VmOSCcommand::OSC_CueRecall, { std::numeric_limits<float>::quiet_NaN() }, [] (State&) {} },
        { VmOSCcommand::OSC_ViewSetRecall, { 2 }, [] (State& s) { s.viewSet = 2; } },
        { VmOSCcommand::OSC_ViewSetRecall, { 0.6f }, [] (State& s) { s.viewSet = 1; } },
        { VmOSCcommand::OSC_ViewSetRecall + "/3", {}, [] (State& s) { s.viewSet = 3; } },
        { VmOSCcommand::OSC_ViewSetRecall + "/0", {}, [] (State& s) { s.viewSet = 0; } },
        { VmOSCcommand::OSC_ViewSetRecall, { 9 }, [] (State&) {} },
        { VmOSCcommand::OSC_ViewSetRecall, { juce::String ("2") }, [] (State&) {} },
        { VmOSCcommand::OSC_ChainSelect, { chainIndex (keys) + 1 }, [&] (State& s) { s.chain = keys->getUid(); } },
        { VmOSCcommand::OSC_ChainSelect, { juce::String ("Drums") }, [&] (State& s) { s.chain = drums->getUid(); } },
        { VmOSCcommand::OSC_ChainSelect, { 0 }, [] (State&) {} },
        { VmOSCcommand::OSC_ChainSelect, { juce::String ("drums") }, [] (State&) {} },
        { VmOSCcommand::OSC_ChainSelect, { 1.0f }, [] (State&) {} },
        { VmOSCcommand::OSC_ChainSelect, {}, [] (State&) {} } };

    for (auto& c : cases)
    {
        juce::OSCMessage message { juce::OSCAddressPattern (c.address) };

        for (auto& a : c.arguments)
            message.addArgument (a);

        auto expected = now();
        c.change (expected);
        client.sender.send (message);
        settle();

        const auto actual = now();
        EXPECT_EQ (actual.armedCue, expected.armedCue) << describe (message);
        EXPECT_EQ (actual.otherCue, expected.otherCue) << describe (message);
        EXPECT_EQ (actual.viewSet, expected.viewSet) << describe (message);
        EXPECT_EQ (actual.chain, expected.chain) << describe (message);
    }

    chains.removeChain (keys);
    chains.removeChain (drums);
}

TEST_F (GlobalOscRemote, StatusPollAnswersTheLoadInPercentOnlyWhenThereIsLoad)
{
    auto& tracker = dataModule->getAudioCore().getProcessingTimeTracker();
    tracker.stopTimer();

    tracker.load = 0.0;
    client.send (VmOSCcommand::OSC_StatusPoll);
    EXPECT_TRUE (settle().isEmpty());

    tracker.load = 0.456;
    client.send (VmOSCcommand::OSC_StatusPoll);
    EXPECT_EQ (settle(), juce::StringArray ("/DSPmeter f" + juce::String (46.0f)));
}

TEST_F (GlobalOscRemote, ListensOnTheLoopbackAddressOnlyWhileSwitchedOnAndRebindsANewPort)
{
    EXPECT_EQ (udpBindAddress (inputPort), "127.0.0.1");
    EXPECT_TRUE (remote().isInputConnected());

    const int newPort = findFreeUdpPort();
    remote().setInputPort (newPort);
    EXPECT_EQ (udpBindAddress (inputPort), "");
    EXPECT_EQ (udpBindAddress (newPort), "127.0.0.1");

    velmora::test::ChangeCounter changes (remote());
    remote().setEnabled (false);
    remote().setEnabled (false);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (udpBindAddress (newPort), "");
    EXPECT_FALSE (remote().isInputConnected());
    EXPECT_FALSE (remote().isOutputConnected());

    // Switched off, a new port is only stored.
    remote().setInputPort (inputPort);
    EXPECT_EQ (udpBindAddress (inputPort), "");

    // A port another program holds is not shared.
    juce::DatagramSocket other (false);
    ASSERT_TRUE (other.bindToPort (inputPort, "127.0.0.1"));
    remote().setEnabled (true);
    EXPECT_FALSE (remote().isInputConnected());
}

TEST_F (GlobalOscRemote, FeedbackNeedsAHostAndAnOutputPortFrom1000)
{
    struct Case { const char* host; int port; bool connected; };
    // A host that does not resolve connects all the same: connecting contacts nobody.
    const Case cases[] = { { "", 5000, false }, { "127.0.0.1", 999, false }, { "127.0.0.1", 1000, true },
                           { "no such host.invalid", 5000, true },
                           { "127.0.0.1", 70000, false }, { "localhost", inbox.getPort(), true } };

    for (auto& c : cases)
    {
        remote().setOutputTarget (c.host, c.port);
        EXPECT_EQ (remote().isOutputConnected(), c.connected) << c.host << ":" << c.port;
    }

    // "localhost" is sent to over IPv4.
    transport().setTempo (111.0);
    EXPECT_EQ (describe (inbox.waitForAddress (VmOSCcommand::OSC_Tempo)), "/Transport/Tempo f" + juce::String (111.0f));
}

TEST_F (GlobalOscRemote, AnOscToolOnTheLoopbackAddressSetsTheTempoAndHearsTheFeedback)
{
    // oscdump prints one line per message (address, type tags, values) into a file.
    const int dumpPort = findFreeUdpPort();
    const auto dumpFile = juce::File::createTempFile ("oscdump");
    juce::ChildProcess dump;
    ASSERT_TRUE (dump.start (juce::StringArray { "sh", "-c", "exec oscdump -L " + juce::String (dumpPort) + " > '" + dumpFile.getFullPathName() + "'" }));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return isUdpPortBound (dumpPort); }, 20000));
    remote().setOutputTarget ("127.0.0.1", dumpPort);

    juce::ChildProcess send;
    ASSERT_TRUE (send.start (juce::StringArray { "oscsend", "127.0.0.1", juce::String (inputPort), "/Transport/Tempo", "f", "128.5" }));
    send.waitForProcessToFinish (20000);
    EXPECT_EQ (send.getExitCode(), 0u);

    EXPECT_TRUE (dispatchMessagesUntil ([&] { return transport().tempoBpm.load() == 128.0; }, 20000));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return dumpFile.loadFileAsString().contains ("/Velmora/TempoChange"); }, 20000));
    dump.kill();

    const auto dumped = dumpFile.loadFileAsString();
    dumpFile.deleteFile();
    EXPECT_TRUE (dumped.contains ("/Transport/Tempo f 128")) << dumped;
    EXPECT_LT (dumped.indexOf ("/Transport/Tempo"), dumped.indexOf ("/Velmora/TempoChange")) << dumped;
}

TEST_F (GlobalOscRemote, CueListsWithOscTriggersHearTheRemotesMessages)
{
    auto& cues = dataModule->getCueListManager();
    CueList* lists[2] = { cues.addCueList(), cues.addCueList() };
    Cue* fired[2];

    for (int i = 0; i < 2; ++i)
    {
        fired[i] = new Cue (0);
        lists[i]->insertCue (fired[i], 0, false);
        fired[i]->getOscTrigger().setAddress ("/go");
        fired[i]->getOscTrigger().setActive (true);
    }

    lists[0]->setOscActive (true);
    client.send ("/go");

    EXPECT_TRUE (dispatchMessagesUntil ([&] { return lists[0]->getCurrentCue() == fired[0]; }, 20000));
    settle();
    EXPECT_EQ (lists[1]->getCurrentCue(), nullptr) << "a list with its OSC triggers off hears nothing";
}

namespace
{
    struct FiredCues  : public CueListListener
    {
        void cueListChanged (int type, int value) override
        {
            if (type == CueListListener::cueFired)
                fired.add ((juce::uint32) value);
        }

        int count (const Cue* cue) const     { return (int) std::count (fired.begin(), fired.end(), cue->getUid()); }

        juce::Array<juce::uint32> fired;
    };
}

/** A cue list hearing the remote, with a cue triggered by "/go" and one by "/marker", and a client
    that writes raw datagrams to the remote's socket. */
class GlobalOscRemoteCueTriggers  : public GlobalOscRemote
{
protected:
    void SetUp() override
    {
        auto& cues = dataModule->getCueListManager();
        list = cues.addCueList();
        list->setOscActive (true);
        go = addTriggeredCue ("/go");
        marker = addTriggeredCue ("/marker");
        cues.addCueListListener (&fired);
    }

    Cue* addTriggeredCue (const juce::String& address)
    {
        auto* cue = new Cue (0);
        list->insertCue (cue, list->getNumChildren(), false);
        cue->getOscTrigger().setAddress (address);
        cue->getOscTrigger().setActive (true);
        return cue;
    }

    void TearDown() override
    {
        dataModule->getCueListManager().removeCueListListener (&fired);
    }

    void send (const juce::MemoryBlock& datagram)
    {
        EXPECT_EQ (rawClient.write ("127.0.0.1", inputPort, datagram.getData(), (int) datagram.getSize()), (int) datagram.getSize());
    }

    /** Sends a marker until it has fired: everything sent before it is handled. A flood may fill the
        socket's buffer, which then drops a marker, so it is sent again; each wait has a marker cue of
        its own, so that a marker sent again and handled late is not taken for a later one. */
    bool sendMarkerAndAwaitIt()
    {
        const auto address = "/awaited/" + juce::String (++numAwaited);
        auto* awaited = addTriggeredCue (address);

        for (int attempt = 0; attempt < 20; ++attempt)
        {
            send (oscElement (address));

            if (dispatchMessagesUntil ([&] { return fired.count (awaited) > 0; }, 1000))
                return true;
        }

        return false;
    }

    CueList* list = nullptr;
    Cue* go = nullptr;
    Cue* marker = nullptr;
    int numAwaited = 0;
    FiredCues fired;
    juce::DatagramSocket rawClient { false };
};

// The cue lists match an address as the client sent it through the remote's socket, alone or in a
// bundle: a trigger "/go" does not fire for "/go/", which the framework's message would show as "/go".
TEST_F (GlobalOscRemoteCueTriggers, CueTriggersMatchTheAddressAsSent)
{
    send (oscElement ("/go/"));
    EXPECT_TRUE (sendMarkerAndAwaitIt());
    EXPECT_EQ (fired.count (go), 0);

    const auto markers = fired.count (marker);
    send (oscBundle ({ oscElement ("/go/"), oscElement ("/go"), oscElement ("/marker") }));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return fired.count (marker) > markers; }, 20000));
    EXPECT_EQ (fired.count (go), 1);
}

// Datagrams the framework's receiver refuses leave nothing behind: one addressed "/go/" made the valid
// "/go" after it read as "/go/", and 4,096 of them filled the notes for good, after which "/go/" fired
// the cue of "/go".
TEST_F (GlobalOscRemoteCueTriggers, DatagramsTheReceiverRefusesNeitherPoisonNorFillTheAddressesAsSent)
{
    // An address and an unknown type tag: the framework refuses the datagram.
    auto unreadable = [] (const juce::String& address)
    {
        auto datagram = oscElement (address);
        static_cast<char*> (datagram.getData())[datagram.getSize() - 3] = 'x';
        return datagram;
    };

    send (unreadable ("/go/"));
    send (oscElement ("/go"));
    EXPECT_TRUE (sendMarkerAndAwaitIt());
    EXPECT_EQ (fired.count (go), 1) << "the valid \"/go\" took the note of the refused \"/go/\"";

    // Far more than the 4,096 notes there were room for, as some may be dropped on the way; then a few
    // "/go/", as the flood may have filled the socket's buffer.
    for (int i = 0; i < 10000; ++i)
        send (unreadable ("/refused/" + juce::String (i)));

    for (int i = 0; i < 3; ++i)
        send (oscElement ("/go/"));

    EXPECT_TRUE (sendMarkerAndAwaitIt());
    EXPECT_EQ (fired.count (go), 1) << "\"/go/\" fired the cue of \"/go\"";
}

// The remote's socket passes each datagram on to the framework's receiver through a private loopback
// socket, which took "/go" or "/go/" from any local process past every check of the remote's port.
TEST_F (GlobalOscRemoteCueTriggers, OnlyTheRemotesPortTakesDatagrams)
{
    const auto ports = ownLoopbackUdpPorts();
    ASSERT_TRUE (ports.contains (inputPort));
    ASSERT_GE (ports.size(), 3) << "the remote's port, its private one, the inbox's";

    for (auto port : ports)
        if (port != inputPort)
            for (auto* address : { "/go", "/go/" })
            {
                const auto datagram = oscElement (address);
                rawClient.write ("127.0.0.1", port, datagram.getData(), (int) datagram.getSize());
            }

    EXPECT_TRUE (sendMarkerAndAwaitIt());
    EXPECT_EQ (fired.count (go), 0);
}

// A flood from one local sender dropped another sender's cues: at 15,000 costly patterns a second only 1
// to 5 of 10 "/go" from another sender fired, at 100,000 datagrams of junk a second 1 of 5. And 64 local
// senders of costly messages, each at a pace of its own that no flood count took for a flood, held the
// message thread for 16 to 27 s, and a GO sent meanwhile ran 17 s late. All OSC work together keeps to
// its share of the message thread, every sender gets its fair part of it, and a quiet sender's GO runs
// at once; the window keeps answering, and once the flood ends the program answers at once again.
TEST_F (GlobalOscRemoteCueTriggers, AQuietSendersGoRunsAtOnceWhileOneOrManySendersFlood)
{
    // Every message is matched against each trigger: the flood's patterns cost the message thread.
    for (int i = 0; i < 1000; ++i)
        addTriggeredCue ("/trigger/" + juce::String (i));

    // The flood's recalls hold the message thread 5 ms each.
    addSnapshots ({ "Large" });
    SlowRecalls slow ({ { "Large", 5.0 } });
    snapshots().addGlobalSnapshotListener (&slow);

    const auto recall = [] (int)
    {
        juce::MemoryOutputStream out;

        for (const juce::String text : { "/GlobalSnapshots/Recall", ",s", "Large" })
        {
            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            out.writeRepeatedByte (0, 4 - text.getNumBytesAsUTF8() % 4);
        }

        return out.getMemoryBlock();
    };

    struct Case { const char* what; int numSenders; double perMs; std::function<juce::MemoryBlock (int)> datagram; bool recalls; };
    const Case cases[] = {
        { "costly patterns from one sender", 1, 15.0, [] (int n) { return oscElement ("/Command/*/Nothing" + juce::String (n)); }, false },
        { "junk from one sender", 1, 100.0, [] (int n) { return juce::MemoryBlock (("junk" + juce::String (n)).paddedRight ('x', 12).toRawUTF8(), 12); }, false },
        { "recalls from 64 senders, 20 a second each", 64, 1.28, recall, true },
    };

    struct LongestGap  : public juce::Timer
    {
        LongestGap()                { startTimer (20); }
        ~LongestGap() override      { stopTimer(); }

        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longestMs = juce::jmax (longestMs, now - lastMs);
            lastMs = now;
        }

        double lastMs = juce::Time::getMillisecondCounterHiRes(), longestMs = 0.0;
    };

    for (const auto& c : cases)
    {
        std::atomic<bool> flooding { true };
        std::atomic<int> numSent { 0 };
        const auto recallsBefore = slow.recalled.size();
        const auto spentBefore = slow.spentMs;
        const auto floodStart = juce::Time::getMillisecondCounterHiRes();

        // At the case's rate, or as fast as the machine sends, each datagram from the next of the
        // senders in turn: one too slow for the rate never catches up with the clock, so the flag is
        // read before each datagram.
        std::thread flooder ([&]
        {
            std::vector<std::unique_ptr<juce::DatagramSocket>> senders;

            for (int i = 0; i < c.numSenders; ++i)
                senders.push_back (std::make_unique<juce::DatagramSocket> (false));

            const auto started = juce::Time::getMillisecondCounterHiRes();

            for (int n = 0; flooding; juce::Thread::sleep (1))
                for (; flooding && n < (juce::Time::getMillisecondCounterHiRes() - started) * c.perMs; ++n)
                {
                    const auto datagram = c.datagram (n);
                    senders[(size_t) n % senders.size()]->write ("127.0.0.1", inputPort, datagram.getData(), (int) datagram.getSize());
                    numSent = n + 1;
                }
        });

        // A wait that the flood held long past its time-out would mean a message loop that never came
        // back to the test, nor to the window's own events (a busy machine may hold it a few seconds).
        const auto waitAtMost = [&c] (const std::function<bool()>& condition, int timeoutMs)
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto met = dispatchMessagesUntil (condition, timeoutMs);
            const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;
            EXPECT_LT (tookMs, timeoutMs + 10000.0) << c.what << ": the message loop was held by the flood";
            return met;
        };

        const auto fires = fired.count (go);
        const auto floodEnd = juce::Time::getMillisecondCounter() + 60000;
        int firedInTime = 0, sentAgain = 0;
        LongestGap window;

        // Each "/go" a fifth of a second of flood after the one before (and no sooner than a fifth of
        // a second), and it must fire within 2 s. A machine too busy to send the flood at all ends the
        // case within a minute.
        for (int i = 1; i <= 10; ++i)
        {
            const auto floodSoFar = numSent.load();
            const auto waitMs = juce::jmin (20000, (int) (floodEnd - juce::jmin (floodEnd, juce::Time::getMillisecondCounter())));
            const auto waitStart = juce::Time::getMillisecondCounterHiRes();

            if (! waitAtMost ([&] { return numSent >= floodSoFar + c.perMs * 200
                                             && juce::Time::getMillisecondCounterHiRes() - waitStart >= 200.0; }, waitMs))
            {
                ADD_FAILURE() << c.what << ": the flood sent " << numSent.load() << " datagrams in all, " << numSent.load() - floodSoFar
                              << " in the last " << waitMs << " ms, before \"/go\" " << i;
                break;
            }

            // A machine too busy to read the flood as fast as it comes lets it fill the socket's buffer,
            // and the system then drops whatever comes, "/go" too: sent again only when the system says
            // it dropped datagrams meanwhile, as a client that sees no cue fire would.
            for (int attempt = 0;; ++attempt)
            {
                const auto before = fired.count (go);
                const auto systemDropsBefore = ownLoopbackUdpDrops();
                send (oscElement ("/go"));

                if (waitAtMost ([&] { return fired.count (go) > before; }, 2000))
                {
                    ++firedInTime;
                    break;
                }

                if (attempt == 4 || ownLoopbackUdpDrops() == systemDropsBefore)
                    break;

                ++sentAgain;
            }
        }

        const auto longestGapMs = window.longestMs;
        flooding = false;
        flooder.join();
        const auto floodMs = juce::Time::getMillisecondCounterHiRes() - floodStart;

        EXPECT_EQ (firedInTime, 10) << c.what << ": every \"/go\" that reached the program fires within 2 s";
        EXPECT_GE (fired.count (go) - fires, 10) << c.what;
        EXPECT_LE (fired.count (go) - fires, 10 + sentAgain) << c.what << ": a \"/go\" fired more than once";
        EXPECT_LT (longestGapMs, 2000.0) << c.what << ": the window answers within 2 s";
        EXPECT_GE (numSent.load(), c.perMs * 2000) << c.what << ": the flood ran";

        if (c.recalls)
        {
            // The flood's work took no more than OSC's share of the message thread, and it got a part of
            // it: what the senders sent is neither all dropped nor all done.
            const auto spentMs = slow.spentMs - spentBefore;
            const auto numRecalled = slow.recalled.size() - recallsBefore;
            EXPECT_LE (spentMs, floodMs * ReceiverWorkBudget::maxShare + ReceiverWorkBudget::burstMs + ReceiverWorkBudget::maxDebtMs + 100.0)
                << c.what << ": " << numRecalled << " recalls in " << floodMs << " ms";
            EXPECT_GE (spentMs, floodMs * ReceiverWorkBudget::maxShare * 0.1) << c.what << ": " << numRecalled << " recalls in " << floodMs << " ms";
            EXPECT_LT (numRecalled, numSent.load()) << c.what;
        }

        // What still waits is bounded: a marker sent once the flood has ended fires within seconds.
        const auto markerStart = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (sendMarkerAndAwaitIt()) << c.what;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - markerStart, 10000.0) << c.what;
    }

    snapshots().removeGlobalSnapshotListener (&slow);
}

//==============================================================================
namespace
{
    struct GlobalOscRemoteInProjects  : public velmora::test::ProjectFixture {};
}

// A project read takes the remote's ports and host; they reach the sockets only when the project's
// switch differs from the remote's state: a remote that stays on keeps its sockets until it is
// switched again.
TEST_F (GlobalOscRemoteInProjects, AProjectsPortsReachTheSocketsOnlyWhenItsSwitchChangesTheRemote)
{
    auto& remote = dataModule->getGlobalOscController();

    struct Case { bool storedOn, runningOn; };
    const Case cases[] = { { true, true }, { true, false }, { false, true }, { false, false } };

    for (const auto& c : cases)
    {
        const auto what = juce::String ("stored ") + (c.storedOn ? "on" : "off") + ", running " + (c.runningOn ? "on" : "off");
        const int storedPort = findFreeUdpPort();
        remote.setInputPort (storedPort);
        remote.setOutputTarget ("127.0.0.2", 9002);
        remote.setEnabled (c.storedOn);
        const auto file = save ("Remote");
        remote.setEnabled (false);

        const int runningPort = findFreeUdpPort();
        remote.setInputPort (runningPort);
        remote.setOutputTarget ("127.0.0.1", 9001);
        remote.setEnabled (c.runningOn);
        ASSERT_EQ (udpBindAddress (runningPort), c.runningOn ? "127.0.0.1" : "") << what;

        ASSERT_TRUE (openProject (file, false)) << what;
        dispatchMessages();

        // The project's values are the remote's now, whatever its sockets do.
        EXPECT_EQ (remote.enabled, c.storedOn) << what;
        EXPECT_EQ (remote.inputPort, storedPort) << what;
        EXPECT_EQ (remote.hostIp, "127.0.0.2") << what;
        EXPECT_EQ (remote.outputPort, 9002) << what;

        const bool rebound = c.storedOn && ! c.runningOn;
        EXPECT_EQ (udpBindAddress (storedPort), rebound ? "127.0.0.1" : "") << what;
        EXPECT_EQ (udpBindAddress (runningPort), c.storedOn && c.runningOn ? "127.0.0.1" : "") << what << ": a remote that stays on keeps its socket";

        // Switched again, the remote listens where the project says.
        remote.setEnabled (false);
        remote.setEnabled (true);
        EXPECT_EQ (udpBindAddress (storedPort), "127.0.0.1") << what;
        EXPECT_EQ (udpBindAddress (runningPort), "") << what;
        remote.setEnabled (false);
    }
}

TEST_F (GlobalOscRemoteInProjects, ACueListsOscSwitchSwitchesTheRemoteOnAndOffLeavesItOn)
{
    auto& remote = dataModule->getGlobalOscController();
    const int port = findFreeUdpPort();
    remote.setInputPort (port);
    ASSERT_FALSE (remote.enabled);

    auto* list = dataModule->getCueListManager().addCueList();
    auto* cue = new Cue (0);
    list->insertCue (cue, 0, false);
    cue->getOscTrigger().setAddress ("/go");
    cue->getOscTrigger().setActive (true);

    list->setOscActive (true);
    EXPECT_TRUE (remote.enabled);
    EXPECT_EQ (udpBindAddress (port), "127.0.0.1");

    OscClient client (port);
    client.send ("/go");
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return list->getCurrentCue() == cue; }, 20000));

    list->setOscActive (false);
    EXPECT_TRUE (remote.enabled);
    EXPECT_EQ (udpBindAddress (port), "127.0.0.1");

    remote.setEnabled (false);
}

// Older files kept the remote's port with a cue list that listened to OSC. Opening one puts that port
// into the remote's setting, which the next save writes and the next switching on binds, while the
// running remote goes on listening on the project's port.
TEST_F (GlobalOscRemoteInProjects, AnOlderListsOscPortIsTakenWithoutRebindingTheRunningRemote)
{
    auto& remote = dataModule->getGlobalOscController();
    const int projectPort = findFreeUdpPort();
    remote.setInputPort (projectPort);
    remote.setEnabled (true);
    ASSERT_EQ (udpBindAddress (projectPort), "127.0.0.1");
    dataModule->getCueListManager().addCueList();
    const auto file = save ("Older");

    // The list written as an older program wrote it.
    const int listPort = findFreeUdpPort();
    juce::ValueTree project;
    {
        juce::FileInputStream in (file);
        ASSERT_TRUE (in.openedOk());
        project = juce::ValueTree::readFromStream (in);
    }

    int lists = 0;
    std::function<void (juce::ValueTree)> makeOlder = [&] (juce::ValueTree node)
    {
        if (node.hasType (CueList::treeType))
        {
            node.setProperty ("OscActive", true, nullptr);
            node.setProperty ("OscPort", listPort, nullptr);
            ++lists;
        }

        for (auto child : node)
            makeOlder (child);
    };

    makeOlder (project);
    ASSERT_GT (lists, 0);
    {
        ASSERT_TRUE (file.deleteFile());
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        project.writeToStream (out);
    }

    ASSERT_TRUE (openProject (file, false));
    dispatchMessages();

    EXPECT_TRUE (remote.enabled);
    EXPECT_EQ (remote.inputPort, listPort);
    EXPECT_EQ (udpBindAddress (projectPort), "127.0.0.1") << "the running remote was rebound";
    EXPECT_EQ (udpBindAddress (listPort), "");

    juce::FileInputStream saved (save ("Saved"));
    ASSERT_TRUE (saved.openedOk());
    EXPECT_EQ ((int) juce::ValueTree::readFromStream (saved).getChildWithName (ProjectIDs::globalOscController)
                                                          .getProperty ("inputPort"), listPort) << "the list's port is the one saved";

    remote.setEnabled (false);
    remote.setEnabled (true);
    EXPECT_EQ (udpBindAddress (listPort), "127.0.0.1") << "switched on again, the remote listens on the list's port";
    EXPECT_EQ (udpBindAddress (projectPort), "");

    remote.setEnabled (false);
    EXPECT_EQ (udpBindAddress (listPort), "");
}
