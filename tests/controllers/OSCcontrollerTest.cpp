/*
 * Drives the program's OSC controllers over UDP on the loopback address and checks both
 * directions: what incoming messages do to controls and the program, and what the program reports
 * back. Each fixture test has its own data module, a controller, a client that sends to the
 * controller's input port and an inbox that receives its output. Messages arrive asynchronously,
 * so a test sends, then polls for the view sets or dispatches messages until a state holds, and
 * reads recorders or the inbox after that. Set-up and polls send output of their own, so the inbox
 * is emptied before an action whose reports are measured.
 */
#include "OscTestKit.h"
#include "ControllerTestKit.h"

#include "app/ApiController.h"
#include "app/AppGlobals.h"
#include "app/VmOSCcommand.h"
#include "controllers/CompanionController.h"
#include "controllers/ControlAssignment.h"
#include "controllers/ControlListener.h"
#include "controllers/ControllerManager.h"
#include "controllers/OSCcontroller.h"
#include "controllers/OscWorkQueue.h"
#include "controllers/ProgramActionControl.h"
#include "cues/Cue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/shell/UiComponent.h"

#include <thread>

using namespace osctest;
using velmora::test::deliverPendingMessages;

namespace
{
    /** Records the values a control hands to its listeners. */
    struct OSCcontrollerValueRecorder  : public ControlListener
    {
        void controlValueChanged (VmControl&, float value) override  { values.push_back (value); }
        juce::String getAssignedParameterName() override             { return name; }

        // Keeps repeats and order, so a test can tell one delivery from two and not just see the
        // final value.
        std::vector<float> values;
        // Empty unless a test sets it. The Companion test puts "Gain" here and expects that text
        // to be sent as the control's name.
        juce::String name;
    };

    /** An OSC controller of the running program on a free port of 127.0.0.1, its output going to an
        inbox; the main component and the facade are in place for its remote commands. */
    class OscControllerFixture  : public ::testing::Test
    {
    protected:
        // The output is connected and pending messages are delivered before the final take, so
        // what the set-up itself sends is thrown away and a test starts with an empty inbox.
        OscControllerFixture()
        {
            // A global that points at a member of this fixture, so it is valid just as long as the
            // fixture is; the destructor resets it.
            apiController = &api;
            controller = static_cast<OSCcontroller*> (manager().addController (std::make_unique<OSCcontroller> (*dataModule)));
            controller->setInputPort (findFreeUdpPort());
            controller->setOutputTarget ("127.0.0.1", inbox.getPort());
            // Needs the port chosen two steps earlier, so the client cannot be made before
            // setInputPort has run.
            client = std::make_unique<OscClient> (controller->getInputPort());
            deliverPendingMessages();
            inbox.take();
        }

        // The controllers go while the inbox, the facade and the main component still exist, since
        // members are destroyed after this body. The global is cleared before the facade it points
        // at is gone.
        ~OscControllerFixture() override
        {
            manager().clear();
            apiController = nullptr;
        }

        ControllerManager& manager()              { return dataModule->getControllerManager(); }

        /** A control at the address whose transform passes input unchanged from 0 to 100. */
        OSCcontrol& addControl (const juce::String& address, OSCcontrollerValueRecorder& recorder)
        {
            auto& control = *static_cast<OSCcontrol*> (controller->addControl (VmControl::knob));
            control.setAddress (address);
            // Input and output maximum must stay equal for the pass-through to hold: 42 in gives
            // 42 out. Tests that send values above 100 see 100.
            control.getTransform().MaxInpValue = control.getTransform().MaxOpValue = 100.0f;
            control.addControlListener (&recorder);
            return control;
        }

        /** Sends, then waits until the controller has handled it: a poll for the view sets comes back
            after it. */
        void sendAndWait (const juce::OSCMessage& message)
        {
            // The poll goes out after the message, so its answer shows that the message has been
            // dealt with. The closing take also discards reports the message caused; a test that
            // wants to read those has to wait on the inbox itself.
            client->sender.send (message);
            EXPECT_TRUE (pollViewSets()) << "no answer to a view-set poll";
            inbox.take();
        }

        bool pollViewSets()                       { return osctest::pollViewSets (*client, inbox, *dataModule->getProgramWindow()); }

        // The main component and the facade are built from this module, so it is declared first:
        // members are constructed in this order and destroyed in reverse.
        DataModule::Ptr dataModule { new DataModule() };
        std::unique_ptr<UiComponent> main { std::make_unique<UiComponent> (dataModule) };
        ApiController api { dataModule };
        OscInbox inbox;
        // Owned by the manager, which was handed the unique_ptr. It dangles once the controller is
        // removed or the manager cleared.
        OSCcontroller* controller = nullptr;
        std::unique_ptr<OscClient> client;
    };
}

//==============================================================================
TEST (OSCcontrol, TypedAddressesAreCleanedAndInvalidOnesFallBack)
{
    // Typing is forgiving about slashes and wildcards: "fader1/" gains a leading slash and loses
    // the trailing one, and the characters * ? { } [ ] are dropped. A space or # makes the whole
    // text fall back to "/Velmora". Empty text falls back too, but text of slashes alone gives an
    // empty address.
    struct Case { const char* typed; const char* address; };
    const Case cases[] = { { "", "/Velmora" }, { "fader1/", "/fader1" }, { "/a/*b?", "/a/b" }, { "/x/{y}[z]", "/x/yz" },
                           { "/my fader", "/Velmora" }, { "/ch#1", "/Velmora" }, { "/", "" }, { "///", "" } };

    for (auto& c : cases)
        EXPECT_EQ (OSCcontrol::cleanAddress (c.typed, OSCcontrol::typedFallback).toString(), juce::String (c.address)) << c.typed;
}

TEST_F (OscControllerFixture, ControlAddressesGoIntoTheTreeAndMissingOrInvalidOnesComeBackAsError)
{
    OSCcontrollerValueRecorder recorder;
    auto& control = addControl ("/", recorder);
    juce::ValueTree tree ("HardwareControl");
    control.writeToTree (tree);
    // The key is matched exactly as spelled here. With another spelling, a stored address would
    // count as missing and come back as "/error".
    EXPECT_EQ (tree["OSCAddressPatern"].toString(), "");

    // Restoring follows other rules than typing: wildcards are kept, and an empty text gives
    // "/error" and not the typed fallback. An empty address therefore does not survive a round
    // trip through the tree.
    struct Case { juce::var stored; const char* address; };
    const Case cases[] = { { "", "/error" }, { "/mix/*", "/mix/*" }, { "/bad address", "/error" }, { juce::var(), "/error" } };

    for (auto& c : cases)
    {
        // A void value stands for a missing property, so the property is taken out instead of
        // being set to void.
        if (c.stored.isVoid())
            tree.removeProperty ("OSCAddressPatern", nullptr);
        else
            tree.setProperty ("OSCAddressPatern", c.stored, nullptr);

        control.restoreFromTree (tree);
        EXPECT_EQ (control.address.toString(), juce::String (c.address)) << c.stored.toString();
    }
}

TEST_F (OscControllerFixture, MessagesDriveMatchingControlsWithTheirValue)
{
    OSCcontrollerValueRecorder fader, other, pattern;
    addControl ("/mixer/fader/3", fader);
    addControl ("/mixer/fader/4", other);
    // Made with a plain address first, because setAddress strips wildcards; the pattern has to be
    // assigned to the field directly.
    auto& stored = addControl ("/x", pattern);
    stored.address = juce::OSCAddressPattern ("/mix/*");

    // A single float is taken as it is, while the integer 0 arrives as 1. Text is read as a
    // leading whole number: "42abc" gives 42, "0.7" gives 0 and "abc" gives 0, and a number far
    // too long ends at the upper limit of 100. A message with no argument or with two still drives
    // the control, with 0.
    struct Case { juce::OSCMessage message; float value; };
    const Case cases[] = {
        { { "/mixer/fader/3", 0.25f }, 0.25f },
        { { "/mixer/fader/3", 0 }, 1.0f },
        { { "/mixer/fader/3", juce::String ("42abc") }, 42.0f },
        { { "/mixer/fader/3", juce::String ("0.7") }, 0.0f },
        { { "/mixer/fader/3", juce::String ("abc") }, 0.0f },
        { { "/mixer/fader/3", juce::String ("99999999999999999999") }, 100.0f },
        { { "/mixer/fader/3", 0.5f, 0.6f }, 0.0f },
        { { "/mixer/fader/3" }, 0.0f } };

    for (auto& c : cases)
    {
        // Cleared for each case, so the comparison below also demands exactly one value per
        // message.
        fader.values.clear();
        sendAndWait (c.message);
        EXPECT_EQ (fader.values, std::vector<float> ({ c.value })) << describe (c.message);
    }

    // Not finite: refused.
    fader.values.clear();
    sendAndWait ({ "/mixer/fader/3", std::numeric_limits<float>::quiet_NaN() });
    // An empty list means something here because the poll's answer has come back: the message was
    // handled and is not still on its way.
    EXPECT_TRUE (fader.values.empty());

    // A pattern drives every control it matches; a control whose stored address is itself a pattern
    // matches nothing, and the others still get the message.
    sendAndWait ({ "/mixer/fader/*", 0.5f });
    EXPECT_EQ (fader.values, std::vector<float> ({ 0.5f }));
    // This recorder was never cleared, so a single 0.5 also shows that none of the messages above
    // for fader 3 reached fader 4.
    EXPECT_EQ (other.values, std::vector<float> ({ 0.5f }));
    sendAndWait ({ "/mix/a", 0.5f });
    EXPECT_TRUE (pattern.values.empty());
}

// A pattern with many wildcards, in one datagram from outside, leaves the controller answering the next
// message at once; a backtracking matcher took minutes. However long, it drives what it names: one of
// 48 KB asked for so many steps over a hundred controls that it drove none. Companion receives through the
// same path.
TEST_F (OscControllerFixture, PatternsWithManyWildcardsLeaveTheControllerAnsweringAtOnce)
{
    // One recorder serves all hundred fader controls. None of the patterns below matches them, so
    // a single value in it fails the check at the end.
    OSCcontrollerValueRecorder recorder, others;

    for (int i = 0; i < 100; ++i)
        addControl ("/mixer/fader" + juce::String (i), others);

    addControl ("/mixer/RecallWorkspaceBeforeTheShow", recorder);

    // Each "{,a}{,b}" is eight characters, so 6000 of them make 48,000, which still fits in one
    // UDP datagram. They hold 12,000 groups with two choices each, so a matcher that tries every
    // combination would face 2 to the power 12,000 of them.
    const auto stars = juce::String::repeatedString ("*", 11);
    const auto optional = "*?" + juce::String::repeatedString ("{,a}{,b}", 6000);

    struct Case { juce::String address; std::vector<float> values; };
    // Patterns ending in "Z" or "Shaw" fail at the very end of the name, which makes a matcher use
    // up all its alternatives. Those ending in "Show" must still find the one long address.
    const Case cases[] = {
        { "/mixer/" + stars + "Z", {} },
        { "/mixer/" + juce::String::repeatedString ("*?", 12) + "Z", {} },
        { "/mixer/" + stars + "Show", { 40.0f } },
        { "/*/R*e*c*a*l*l*W*o*r*k*s*p*a*c*e*", { 40.0f } },
        { "/mixer/" + optional + "?*Show", { 40.0f } },
        { "/mixer/" + optional + "?*Shaw", {} } };

    for (auto& c : cases)
    {
        recorder.values.clear();
        // The time covers sending, matching against all 101 controls and the round trip of the
        // poll. The difference is unsigned, so it stays right if the counter wraps in between.
        const auto start = juce::Time::getMillisecondCounter();
        sendAndWait ({ juce::OSCAddressPattern (c.address), 40.0f });
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u) << c.address.substring (0, 60);
        EXPECT_EQ (recorder.values, c.values) << c.address.substring (0, 60);
    }

    EXPECT_TRUE (others.values.empty());
}

// A tablet that streamed a fader above 5 messages a second counted as a flood: after one command of
// 600 ms its own messages, a GO among them, were dropped for about 2.5 s. A tablet streaming 8 faders at
// 60 a second gets every command through, each fader's last value lands, in the order sent, and a
// button's presses are never merged, while the values that waited behind the long command are.
TEST_F (OscControllerFixture, AStreamingTabletsCommandsAllRunAndEachFadersLastValueLands)
{
    // At 60 ticks a second the stream lasts 2 s. The recall goes out at tick 30 (0.5 s) and takes
    // 600 ms; the cue command at tick 31 and the nine presses at ticks 32 to 40 (up to about 0.67
    // s) are therefore sent while it is still running.
    constexpr int numFaders = 8, numTicks = 120, recallTick = 30, numPresses = 9;

    // Controls keep a pointer to their recorder. Holding each one by unique_ptr keeps its address
    // fixed while the vector grows.
    std::vector<std::unique_ptr<OSCcontrollerValueRecorder>> faders;

    for (int f = 1; f <= numFaders; ++f)
        addControl ("/fader/" + juce::String (f), *faders.emplace_back (std::make_unique<OSCcontrollerValueRecorder>()));

    OSCcontrollerValueRecorder button;
    addControl ("/button", button).getTransform().Toggle = true;

    auto* list = dataModule->getCueListManager().addCueList();
    auto* cue = new Cue (0);
    list->insertCue (cue, 0, false);

    juce::String name ("Large");
    dataModule->getGlobalSnapshotList()->addNewSnapshot (name);
    SlowRecalls slow ({ { "Large", 600.0 } });
    dataModule->getGlobalSnapshotList()->addGlobalSnapshotListener (&slow);
    deliverPendingMessages();

    // The queue is shared across the process, so its counters may already hold counts from earlier
    // work. Only the difference from these starting values is compared.
    const juce::SharedResourcePointer<OscWorkQueue> queue;
    const auto droppedBefore = queue->getNumDropped();
    const auto replacedBefore = queue->getNumReplaced();
    // Rises with each tick and differs by 0.01 between faders, so a value tells which fader and
    // moment it belongs to: tick 119 of fader 3 gives 59.53. The highest is 59.58, inside the 0 to
    // 100 range that passes unchanged.
    const auto faderValue = [] (int tick, int fader) { return (float) tick * 0.5f + (float) fader * 0.01f; };

    // Sends from a thread of its own so that this one is free to dispatch messages. It captures
    // locals by reference and must be joined before they go out of scope.
    std::thread tablet ([&]
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int tick = 0; tick < numTicks; ++tick)
        {
            // Waits for a time counted from the start, not from the previous tick: tick 60 is due
            // at 1000 ms, and one late tick does not delay those after it.
            while (juce::Time::getMillisecondCounterHiRes() < start + tick * 1000.0 / 60.0)
                juce::Thread::sleep (1);

            for (int f = 1; f <= numFaders; ++f)
                client->send ("/fader/" + juce::String (f), faderValue (tick, f));

            if (tick == recallTick)
                client->send (VmOSCcommand::OSC_GlobalSnapshotRecall, name);
            else if (tick == recallTick + 1)
                client->send (VmOSCcommand::OSC_CueRecall);
            else if (tick > recallTick + 1 && tick <= recallTick + 1 + numPresses)
            {
                // A press and its release make two values, so nine presses must give 18.
                client->send ("/button", 1.0f);
                client->send ("/button", 0.0f);
            }
        }
    });

    const auto landed = [&]
    {
        // The tolerance of 0.001 is a tenth of the step between neighbouring faders, so another
        // fader's value cannot pass for the right one.
        for (int f = 1; f <= numFaders; ++f)
            if (faders[(size_t) f - 1]->values.empty() || std::abs (faders[(size_t) f - 1]->values.back() - faderValue (numTicks - 1, f)) > 0.001f)
                return false;

        // The exact counts matter: a merged press would leave the button short of 18 values, and
        // the wait below would run out.
        return slow.recalled.size() == 1 && list->getCurrentCue() == cue && button.values.size() == 2 * numPresses;
    };

    const auto arrived = dispatchMessagesUntil (landed, 30000);
    // Joined whether or not everything landed, and before the checks, because the thread still
    // uses the client and the locals.
    tablet.join();
    EXPECT_TRUE (arrived) << slow.recalled.size() << " recalls, " << button.values.size() << " button values, cue fired "
                          << (list->getCurrentCue() == cue);

    // Nothing more comes later: what landed stays.
    std::vector<size_t> counts;

    for (auto& fader : faders)
        counts.push_back (fader->values.size());

    // The condition is never true, so messages are dispatched for the full 300 ms and a late
    // leftover would show up in the counts.
    dispatchMessagesUntil ([] { return false; }, 300);
    EXPECT_TRUE (landed());

    for (int f = 1; f <= numFaders; ++f)
    {
        const auto& values = faders[(size_t) f - 1]->values;
        EXPECT_EQ (values.size(), counts[(size_t) f - 1]) << f;
        // Sorted with no equal neighbours means strictly rising. Merged values may leave gaps, but
        // one that came late or twice breaks this.
        EXPECT_TRUE (std::is_sorted (values.begin(), values.end()) && std::adjacent_find (values.begin(), values.end()) == values.end())
            << "fader " << f << ": its values land in the order sent, each once";
    }

    EXPECT_EQ (queue->getNumDropped(), droppedBefore) << "nothing of the tablet is dropped";
    EXPECT_GT (queue->getNumReplaced(), replacedBefore) << "values that waited behind the recall are replaced by later ones";
    // The listener is a local, while the data module lives on until the fixture is destroyed, so
    // it has to be taken off here.
    dataModule->getGlobalSnapshotList()->removeGlobalSnapshotListener (&slow);
}

TEST_F (OscControllerFixture, LearningTakesTheNextPlainAddressAndItsLastPartAsName)
{
    OSCcontrollerValueRecorder first, second;
    auto& a = addControl ("/a", first);
    auto& b = addControl ("/b", second);
    // One message ends the learning of both controls: each takes the address, clears its own flag
    // and is then driven by that same message.
    a.learning = b.learning = true;

    // A pattern is not learned: the plain address after it is.
    client->send ("/mixer/*", 0.5f);
    sendAndWait ({ "/mixer/fader/3", 0.75f });
    for (auto* c : { &a, &b })
    {
        EXPECT_FALSE (c->learning);
        EXPECT_EQ (c->address.toString(), "/mixer/fader/3");
        EXPECT_EQ (c->name, "3");
    }

    // Just 0.75 is recorded; the 0.5 sent with the pattern drove nothing.
    EXPECT_EQ (first.values, std::vector<float> ({ 0.75f })) << "the learned message drives the control at once";
    EXPECT_EQ (second.values, std::vector<float> ({ 0.75f }));
}

TEST_F (OscControllerFixture, FeedbackPingsAndStatesGoToTheOutput)
{
    OSCcontrollerValueRecorder recorder;
    auto& control = addControl ("/mixer/fader/3", recorder);
    float value = 0.5f;
    control.setFeedbackValue (value);
    // In these descriptions each argument follows the address with its type letter: f for a float,
    // i for an integer, s for a string.
    EXPECT_EQ (describe (inbox.waitForAddress ("/mixer/fader/3")), "/mixer/fader/3 f" + juce::String (0.5f));

    auto& ping = controller->getPingSender();

    // Type 0 sends the address alone, type 1 the start value as a float, and type 2 the value
    // rounded to an integer with halves going to the even neighbour: 0.5 gives 0, while both 1.5
    // and 2.5 give 2.
    struct Case { int type; float start; const char* expected; };
    const Case cases[] = { { 0, 1.5f, "/alive" }, { 1, 1.5f, "/alive f1.5" }, { 2, 0.5f, "/alive i0" }, { 2, 1.5f, "/alive i2" },
                           { 2, 2.5f, "/alive i2" } };

    for (auto& c : cases)
    {
        ping.MessageType = c.type;
        ping.StartValue = c.start;
        // The ping address is cleaned like a typed one, so "alive/" is sent as "/alive".
        controller->setPingAddress ("alive/");
        inbox.take();
        controller->sendPing();
        EXPECT_EQ (describe (inbox.waitForAddress ("/alive")), juce::String (c.expected));
    }

    // Both texts leave the ping without an address, unlike a control's address, where empty text
    // gives the "/Velmora" fallback.
    for (auto* empty : { "", "/" })
    {
        controller->setPingAddress (empty);
        EXPECT_EQ (controller->getPingAddress().toString(), "");
    }

    inbox.take();
    controller->sendPing();
    // Serves as a marker: its report is sent after the ping would have been, so once it has
    // arrived alone, no ping went out. The second toggle below switches the mode off again.
    manager().toggleQuickAssign();
    EXPECT_EQ (describe (inbox.waitForAddress ("/Controller/QuickAssign")), "/Controller/QuickAssign i1");
    EXPECT_EQ (inbox.addresses(), juce::StringArray ("/Controller/QuickAssign")) << "no ping to an empty address";
    manager().toggleQuickAssign();
}

TEST_F (OscControllerFixture, RemoteCommandsWorkOnTheControllersPortsAndSnapshotChangesAreReported)
{
    OSCcontrollerValueRecorder recorder;
    addControl (VmOSCcommand::OSC_Tempo, recorder);

    // Both: the control takes the value and the remote command sets the tempo.
    sendAndWait ({ VmOSCcommand::OSC_Tempo, 97.0f });
    // 97 is within the control's 0 to 100 range, so the recorder sees the same number that becomes
    // the tempo.
    EXPECT_EQ (recorder.values, std::vector<float> ({ 97.0f }));
    EXPECT_EQ (dataModule->getAudioCore().getGraphProcessor().tempoBpm.load(), 97.0);

    juce::String name ("Verse");
    dataModule->getGlobalSnapshotList()->addNewSnapshot (name);
    EXPECT_EQ (describe (inbox.waitForAddress (VmOSCcommand::OSC_SnapshotAdded)), "/GlobalSnapshots/Added sVerse i0");

    // The echo of that report adds nothing.
    sendAndWait ({ VmOSCcommand::OSC_SnapshotAdded, name, 0 });
    // A device may send back what it was told. If the echo were taken as a request, a second
    // "Verse" would be added here, and its report could be echoed in turn.
    EXPECT_EQ (dataModule->getGlobalSnapshotList()->getNumSnapshots(), 1);
}

// What the controller tells its device when snapshots, view sets, cues or the touch'n turn target change.
TEST_F (OscControllerFixture, ChangesInTheProgramAreReportedToTheDevice)
{
    auto& snapshots = *dataModule->getGlobalSnapshotList();
    auto& windows = main->getPluginWindowManager();
    auto& cues = dataModule->getCueListManager();
    auto* list = cues.addCueList();
    auto* first = new Cue (0);
    auto* second = new Cue (0);
    list->insertCue (first, 0, false);
    list->insertCue (second, 1, false);

    OSCcontrollerValueRecorder recorder;
    auto& turner = addControl ("/turn", recorder);
    // The last case below reads the name of assignment 0 of the active map, so this has to be the
    // first assignment made there.
    manager().getActiveMap()->addAssignment (&turner, ControllerManager::programActionsId, ControllerManager::touchAndTurnParameterId);

    for (auto* n : { "A", "B", "C" })
    {
        juce::String name (n);
        snapshots.addNewSnapshot (name);
    }

    // Everything sent for the action, up to the answer to a view-set poll sent after it.
    const auto reportsOf = [this] (const std::function<void()>& action)
    {
        // Delivering and then emptying clears reports left over from the previous case. The second
        // delivery lets the action's reports go out before the poll is sent.
        deliverPendingMessages();
        inbox.take();
        action();
        deliverPendingMessages();
        EXPECT_TRUE (pollViewSets()) << "no answer to a view-set poll";

        juce::StringArray reports;

        // Answers to the poll itself are left out, so a view-set update caused by the action would
        // not be seen here either.
        for (auto& m : inbox.take())
            if (m.getAddressPattern().toString() != VmOSCcommand::OSC_ViewSetUpdate)
                reports.add (describe (m));

        return reports;
    };

    // The expected texts are built with the array, before the first action runs. The id in the
    // rename case is therefore read from snapshot "B", which keeps it when renamed to "Bridge".
    struct Case { const char* what; std::function<void()> action; juce::StringArray expected; };
    // The cases run in order on the same state. Moving index 0 to 2 turns A, Bridge, C into
    // Bridge, C, A, which is why the next case removes "A" at index 2. Recalling view set 1
    // likewise needs the one added just before.
    const Case cases[] = {
        { "recall", [&] { snapshots.recallSnapshot (snapshots.getSnapshot (1)); }, { "/GlobalSnapshots/Recalled sB i1" } },
        { "rename", [&] { juce::String name ("Bridge"); snapshots.renameSnapshot (snapshots.getSnapshot (1), name); },
          { "/GlobalSnapshots/Name sBridge i" + juce::String ((int) snapshots.getSnapshot (1)->getId()) } },
        { "move", [&] { snapshots.moveSnapshot (snapshots.getSnapshot (0), 2); }, { "/GlobalSnapshots/Moved" } },
        { "remove", [&] { snapshots.removeSnapshot (snapshots.getSnapshot (2)); }, { "/GlobalSnapshots/Removed sA i2" } },
        { "clear", [&] { snapshots.clear(); }, { "/GlobalSnapshots/Cleared" } },
        { "view set added", [&] { windows.addNewViewSet (false); }, { "/ViewSets/Changed" } },
        { "view set recalled", [&] { windows.recallViewSet (1); }, { "/ViewSets/Recall i1" } },
        { "view set removed", [&] { windows.removeViewSet (*windows.getViewSet (0)); }, { "/ViewSets/Changed" } },
        { "cue fired", [&] { list->fireCue (first, true); },
          { "/CueLists/NextCue s" + second->getDisplayName(), "/CueLists/ActiveCue s" + first->getDisplayName() } },
        { "touch'n turn", [&] { manager().parameterTouched (nullptr, 5, 0.5f); },
          { "/Command/General/TouchAndTurnChange s" + manager().getActiveMap()->getAssignments()[0]->getAssignedParameterName() } } };

    for (auto& c : cases)
    {
        const auto reports = reportsOf (c.action);

        // Each expected report has to be present, but further reports are allowed.
        for (auto& expected : c.expected)
            EXPECT_TRUE (reports.contains (expected)) << c.what << ": " << expected << " not in " << reports.joinIntoString (" | ");
    }
}

// A control mapped to a program action runs the action when its message comes in from the device.
TEST_F (OscControllerFixture, ControlsMappedToProgramActionsRunThem)
{
    auto& windows = main->getPluginWindowManager();

    // The last two cases recall the view sets with index 10 and 11, so at least twelve must exist.
    while (windows.getNumViewSets() < 12)
        windows.addNewViewSet (false);

    auto& snapshots = *dataModule->getGlobalSnapshotList();

    for (auto* n : { "A", "B" })
    {
        juce::String name (n);
        snapshots.addNewSnapshot (name);
    }

    // Starting from the first snapshot, the "next" action has index 1 to go to and the "previous"
    // action leads back to 0.
    snapshots.recallSnapshot (snapshots.getSnapshot (0));

    auto* list = dataModule->getCueListManager().addCueList();
    Cue* listed[] = { new Cue (0), new Cue (0), new Cue (0) };

    for (int i = 0; i < 3; ++i)
        list->insertCue (listed[i], i, false);

    // Gives the step action a known start: one step down must make the second cue the next one.
    list->setNextCue (listed[0]);

    // The whole state is compared for each action, so one that also moved something it should
    // leave alone fails.
    struct State { bool quickAssign; GlobalSnapshot* snapshot; int viewSet; Cue* next; };
    const auto now = [&] { return State { manager().isQuickAssignMode(), snapshots.getActiveSnapshot(), windows.getCurrentViewSetIndex(), list->getNextCue() }; };

    // Each change edits a copy of the state read just before sending. The order counts: the first
    // quick-assign case switches the mode on, and the second, through the same action, switches it
    // off.
    struct Case { int parameterId; std::function<void (State&)> change; };
    const Case cases[] = {
        { UiComponent::quickAssign, [] (State& s) { s.quickAssign = true; } },
        { UiComponent::quickAssign, [] (State& s) { s.quickAssign = false; } },
        { UiComponent::recallNextGlobalSnapshot, [&] (State& s) { s.snapshot = snapshots.getSnapshot (1); } },
        { UiComponent::recallPreviousGlobalSnapshot, [&] (State& s) { s.snapshot = snapshots.getSnapshot (0); } },
        { UiComponent::stepDown, [&] (State& s) { s.next = listed[1]; } },
        { ProgramActionControl::firstViewSetRecallId, [] (State& s) { s.viewSet = 10; } },
        { ProgramActionControl::firstViewSetRecallId + 1, [] (State& s) { s.viewSet = 11; } } };

    for (auto& c : cases)
    {
        OSCcontrollerValueRecorder recorder;
        const auto address = "/action/" + juce::String::toHexString (c.parameterId);
        auto& control = addControl (address, recorder);
        manager().getActiveMap()->addAssignment (&control, ControllerManager::programActionsId, c.parameterId);

        auto expected = now();
        c.change (expected);
        sendAndWait ({ juce::OSCAddressPattern (address), 1.0f });

        // A step moves the next cue on the cue engine's tick: the state is awaited, not read at once.
        dispatchMessagesUntil ([&]
        {
            // The wait's result is not checked: if it times out, the separate comparisons below
            // show which part of the state is wrong.
            const auto state = now();
            return state.quickAssign == expected.quickAssign && state.snapshot == expected.snapshot
                && state.viewSet == expected.viewSet && state.next == expected.next;
        }, 20000);

        const auto actual = now();
        EXPECT_EQ (actual.quickAssign, expected.quickAssign) << address;
        EXPECT_EQ (actual.snapshot, expected.snapshot) << address;
        EXPECT_EQ (actual.viewSet, expected.viewSet) << address;
        EXPECT_EQ (actual.next, expected.next) << address;

        // Both quick-assign cases use the same address, as it is made from the action's id. A
        // control left from the first would answer the second message too and toggle the mode
        // twice. Its recorder also ends with this pass of the loop.
        controller->removeControl (&control);
    }

    if (manager().isQuickAssignMode())
        manager().toggleQuickAssign();
}

TEST_F (OscControllerFixture, ListensOnTheLoopbackAddressAndIsRecreatedFromItsTree)
{
    EXPECT_EQ (udpBindAddress (controller->getInputPort()), "127.0.0.1");

    OSCcontrollerValueRecorder recorder;
    addControl ("/mixer/fader/3", recorder).removeControlListener (&recorder);
    controller->getPingSender().MessageType = 1;
    controller->getPingSender().StartValue = 0.25f;
    controller->setPingAddress ("/ping");

    juce::ValueTree tree ("VMController");
    controller->writeToTree (tree);
    // Read before the removal, which deletes the controller and leaves the fixture's pointer
    // dangling.
    const int port = controller->getInputPort();
    manager().removeController (controller);
    // The port has to be free again at this point, because the restored controller opens the same
    // one.
    EXPECT_EQ (udpBindAddress (port), "") << "a deleted controller closes its port";

    auto* restored = dynamic_cast<OSCcontroller*> (manager().createControllerFromTree (tree, true));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getInputPort(), port);
    EXPECT_TRUE (restored->isInputConnected());
    EXPECT_TRUE (restored->isOutputConnected());
    EXPECT_EQ (describe (restored->getPingMessage()), "/ping f" + juce::String (0.25f));
    ASSERT_EQ (restored->getControls().size(), 1);
    EXPECT_EQ (static_cast<OSCcontrol*> (restored->getControls()[0])->address.toString(), "/mixer/fader/3");

    // The remote state goes out after a restore: the view sets.
    inbox.waitForAddress (VmOSCcommand::OSC_ViewSetUpdate);
}

//==============================================================================
TEST_F (OscControllerFixture, CompanionHasItsControlsAndSendsNamesValuesAndTempo)
{
    auto* companion = static_cast<CompanionController*> (manager().addController (std::make_unique<CompanionController> (*dataModule)));
    EXPECT_EQ (companion->getInputPort(), 8010);
    EXPECT_EQ (companion->getOutputPort(), 8011);
    EXPECT_EQ (companion->getHostIp(), "127.0.0.1");
    EXPECT_EQ (companion->name, "Companion");

    const auto& controls = companion->getControls();
    ASSERT_EQ (controls.size(), 28);

    // Indexes 0 to 23 are the buttons 1 to 24, and indexes 24 to 27 the rotaries 1 to 4: index 6
    // is button 7 and index 25 is rotary 2. Buttons toggle, rotaries do not.
    for (int i = 0; i < 28; ++i)
    {
        auto* control = static_cast<OSCcontrol*> (controls[i]);
        const bool button = i < 24;
        const auto n = juce::String (button ? i + 1 : i - 23);
        EXPECT_EQ (control->name, (button ? "Generic Button " : "Rotary ") + n);
        EXPECT_EQ (control->tag, (button ? "GenericButton" : "Rotary") + n);
        EXPECT_EQ (control->address.toString(), (button ? "/Companion/GenericButtons/Button" : "/Companion/Rotary") + n);
        EXPECT_EQ (control->getTransform().Toggle, button);
    }

    // The port is fixed and another program may hold it, so the bind address is checked only if
    // the controller got it.
    if (companion->isInputConnected())
        EXPECT_EQ (udpBindAddress (8010), "127.0.0.1");

    // Aimed at the inbox instead of Companion's port for the test.
    companion->setOutputTarget ("127.0.0.1", inbox.getPort());
    inbox.take();

    OSCcontrollerValueRecorder recorder;
    recorder.name = "Gain";
    controls[6]->addControlListener (&recorder);
    // The notifications are called directly, so no assignment is needed; the name comes from the
    // recorder registered as the control's listener.
    companion->controlAssignmentChanged (*controls[6]);
    companion->controlValueTextChanged (*controls[6], "-3 dB");
    dataModule->getAudioCore().getGraphProcessor().setTempo (128.0);

    // The tempo was set last, so once it has arrived the name and the value text sent before it
    // can be expected in the inbox.
    inbox.waitForAddress ("/Velmora/TempoChange");
    juce::StringArray sent;

    // What every OSC controller sends as well (the quick-assign state) is left out.
    for (auto& m : describe (inbox.messages))
        if (m.startsWith ("/Companion/") || m.startsWith ("/Velmora/"))
            sent.add (m);

    EXPECT_EQ (sent.joinIntoString (", "), "/Companion/ControllerNames sGenericButton7 sGain, /Companion/ControllerValues sGenericButton7 s-3 dB, "
                                           "/Velmora/TempoChange f" + juce::String (128.0f)) << describe (inbox.messages).joinIntoString (", ");
    controls[6]->removeControlListener (&recorder);

    // A stored set-up replaces the built-in controls.
    juce::ValueTree tree ("VMController");
    // The tree names the kind but holds no controls and no ports, so neither the 28 built-in
    // controls nor port 8010 may appear in the restored controller.
    tree.setProperty ("ControllerType", "Companion", nullptr);
    auto* restored = dynamic_cast<CompanionController*> (manager().createControllerFromTree (tree, true));
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->getControls().isEmpty());
    EXPECT_EQ (restored->getInputPort(), 0);
}

// Companion shows what each button and rotary drives: a change of map names every control again, a
// control that drives nothing in the new map with an empty name. Its remote state ends with the tempo.
TEST_F (OscControllerFixture, CompanionNamesEveryControlOnAMapChangeAndEndsItsStateWithTheTempo)
{
    auto processor = std::make_shared<controllertest::KnobProcessor> (*dataModule, 601);
    dataModule->getProcessorManager().processorAdded (processor);

    auto* companion = static_cast<CompanionController*> (manager().addController (std::make_unique<CompanionController> (*dataModule)));
    companion->setInputPort (findFreeUdpPort());
    companion->setOutputTarget ("127.0.0.1", inbox.getPort());
    auto* rotary = companion->getControls()[25];
    ASSERT_EQ (rotary->tag, "Rotary2");

    auto* withKnob = manager().getActiveMap();
    // Parameter 3 of the test processor is the one called "Knob3", the name expected when this map
    // is active.
    ASSERT_NE (withKnob->addAssignment (rotary, processor->getControllableId(), 3), nullptr);
    auto* empty = manager().addMap();

    // The name each control shows last after the change, up to the answer of a poll sent after it
    // (connecting an assignment may name its control once more before the map names them all).
    using Names = std::map<juce::String, juce::String>;

    const auto namesAfter = [&] (ControllerMap* map)
    {
        deliverPendingMessages();
        inbox.take();
        manager().setActiveMap (map);
        EXPECT_TRUE (pollViewSets()) << "no answer to a view-set poll";

        Names names;

        // A later name for the same tag overwrites an earlier one, which leaves the last name
        // shown. The size check comes first because two arguments are read.
        for (auto& m : inbox.take())
            if (m.getAddressPattern().toString() == "/Companion/ControllerNames" && m.size() == 2)
                names[m[0].getString()] = m[1].getString();

        return names;
    };

    const auto expectedNames = [&] (const juce::String& rotary2)
    {
        Names names;

        // Lists all controls, so the comparison of the maps also fails if a control was not named
        // at all, and not just if its name is wrong.
        for (auto* control : companion->getControls())
            names[control->tag] = control->tag == "Rotary2" ? rotary2 : juce::String();

        return names;
    };

    // The map with the knob is left first and then returned to, so the rotary's name must be both
    // cleared and set again.
    EXPECT_EQ (namesAfter (empty), expectedNames ({}));
    EXPECT_EQ (namesAfter (withKnob), expectedNames ("Knob3"));

    // The remote state a restored Companion sends: the lists, then the tempo last.
    juce::String snapshotName ("Intro");
    dataModule->getGlobalSnapshotList()->addNewSnapshot (snapshotName);
    dataModule->getAudioCore().getGraphProcessor().setTempo (96.0);
    juce::ValueTree tree ("VMController");
    companion->writeToTree (tree);
    // Removed before restoring, since the new controller takes the same input port from the tree.
    // Emptying the inbox afterwards leaves what is sent from the restore on.
    manager().removeController (companion);
    deliverPendingMessages();
    inbox.take();

    ASSERT_NE (manager().createControllerFromTree (tree, true), nullptr);
    inbox.waitForAddress ("/Velmora/TempoChange");
    // Gives messages that might follow the tempo a chance to arrive; without it, the check that
    // the tempo comes last would prove less.
    deliverPendingMessages();

    juce::StringArray state;

    for (auto& m : describe (inbox.take()))
        if (! m.startsWith ("/Controller/QuickAssign"))
            state.add (m);

    ASSERT_FALSE (state.isEmpty());
    EXPECT_TRUE (state.contains ("/GlobalSnapshots/Name sIntro i0 i" + juce::String ((juce::int32) dataModule->getGlobalSnapshotList()->getSnapshot (0)->getId())))
        << state.joinIntoString (" | ");
    EXPECT_EQ (state[state.size() - 1], "/Velmora/TempoChange f" + juce::String (96.0f)) << state.joinIntoString (" | ");
    // Equal first and last positions mean a single occurrence. Both would also be equal if it were
    // missing, which the check before this one rules out.
    EXPECT_EQ (state.joinIntoString ("|").indexOf ("/Velmora/TempoChange"), state.joinIntoString ("|").lastIndexOf ("/Velmora/TempoChange"))
        << "the tempo once";

    dataModule->getProcessorManager().processorRemoved (*processor);
}
