// Measures how the program's OSC input shares the message thread when senders flood it. Run by hand:
//   velmora_osc_flood_bench [seconds a flood]        (default: 10)
//
// 1. What matching one costly address pattern of 6 KB against the program's command addresses takes.
// 2. A quiet sender's GO ("/Cue/Recall" "1" to the global OSC remote on 127.0.0.1) to the start of its
//    cue's action on the message thread, one every 250 ms, while 1, 64 or 200 local senders flood the
//    remote with such patterns, each new; beside it the longest pause of a 20 ms timer on the message
//    thread (what the window's answers wait for), and how long after the flood a GO takes.
// 3. A tablet on an OSC controller streams 8 faders at 60 messages a second each, sends a command that
//    holds the message thread 600 ms (a global snapshot recall) and then a GO: whether each runs and
//    when, and whether every fader's last value lands.

#include "BenchSession.h"
#include "Percentile.h"

#include "app/ApiController.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/VmOSCcommand.h"
#include "controllers/ControlListener.h"
#include "controllers/ControllerManager.h"
#include "controllers/GlobalOscController.h"
#include "controllers/OSCcontroller.h"
#include "controllers/OscAddressMatcher.h"
#include "controllers/OscWorkQueue.h"
#include "controllers/ReceiverWorkBudget.h"
#include "cues/Cue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/shell/ApplicationCommandTable.h"

#include <juce_osc/juce_osc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

using velmora::test::dispatchMessagesUntil;

double now()    { return juce::Time::getMillisecondCounterHiRes(); }

// Binding to port 0 lets the system pick a free UDP port. The probe closes on return, which
// releases the port for the caller to bind; run() then checks that the remote's input is
// connected.
int findFreePort()
{
    juce::DatagramSocket probe (false);
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

// Keeps the message thread dispatching for ms milliseconds. The limit passed on lies a second
// beyond the end time, so the condition normally ends the wait: 250 ms gets a limit of 1250.
void dispatchFor (double ms)
{
    const auto end = now() + ms;
    dispatchMessagesUntil ([end] { return now() >= end; }, (int) ms + 1000);
}

/** The main component's commands, as the program registers them, performing nothing. */
struct ProgramCommands  : public juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override           { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override          { ids.addArray (ApplicationCommandTable::getCommandIds()); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { ApplicationCommandTable::fillApplicationCommandInfo (id, info); }
    // Returning true reports the command as handled, so a matched command costs its dispatch and
    // nothing more.
    bool perform (const InvocationInfo&) override                             { return true; }
};

/** Records when its action ran. */
struct TimedCue  : public Cue
{
    // The GOs sent below carry the string "1", which must be this cue's number.
    TimedCue() : Cue (0)    { setCueNumber ("1"); }

    bool perform (CueListManager&, DataModule&) override
    {
        actionMs = now();
        ++numActions;
        return true;
    }

    double actionMs = 0.0;
    // Senders note this count before a GO and wait for it to rise; only then is actionMs the time
    // of a new action.
    int numActions = 0;
};

/** Holds the message thread 600 ms of its processor time at the recall of "Large". */
struct SlowRecall  : public GlobalSnapshotListener
{
    void globalSnapshotRemoved (GlobalSnapshot*) override {}
    void globalSnapshotsChanged() override {}
    void globalSnapshotsCleared() override {}

    void globalSnapshotRecalled (GlobalSnapshot* snapshot, int) override
    {
        // Other snapshots return at once, so only the tablet's command, which names "Large", holds
        // the thread.
        if (snapshot == nullptr || snapshot->getName() != "Large")
            return;

        startedMs = now();

        // Spins on the thread's processor time, not the clock: on a busy machine the hold lasts
        // longer than 600 ms, but the work stays the same.
        for (const auto started = ReceiverWorkBudget::getThreadProcessorMs(); ReceiverWorkBudget::getThreadProcessorMs() - started < 600.0;) {}

        // Counted after the hold, so a risen count means the recall has finished, while startedMs
        // tells when it began.
        ++numRecalls;
    }

    double startedMs = 0.0;
    int numRecalls = 0;
};

/** Address patterns of 6 KB that match no command but ask a matcher for much work; each is new. */
const std::vector<std::pair<const char*, juce::String>>& costlyShapes()
{
    // Each repeat count gives 6000 characters (2 x 3000, 8 x 750, 16 x 375, 2 x 3000, 20 x 300, 6
    // x 1000), so the shapes compare at equal length. The list is built once, at the first call.
    static const std::vector<std::pair<const char*, juce::String>> shapes {
        { "\"*a\" x 3000", juce::String::repeatedString ("*a", 3000) },
        { "\"{,a}{,b}\" x 750", juce::String::repeatedString ("{,a}{,b}", 750) },
        { "\"{,e}{,l}{,c}{,t}\" x 375", juce::String::repeatedString ("{,e}{,l}{,c}{,t}", 375) },
        { "\"?*\" x 3000", juce::String::repeatedString ("?*", 3000) },
        { "\"{,ab,cd,ef,gh,ij,kl}\" x 300", juce::String::repeatedString ("{,ab,cd,ef,gh,ij,kl}", 300) },
        { "\"*{a,b}\" x 1000", juce::String::repeatedString ("*{a,b}", 1000) },
    };

    return shapes;
}

// Cycles through the shapes by n and ends the pattern with n, so that no two numbers give the same
// text. With six shapes, n = 8 takes shape 8 % 6 = 2 and ends in "Z8".
juce::String costlyPattern (int n)
{
    const auto& shapes = costlyShapes();
    return "/Command/*/" + shapes[(size_t) n % shapes.size()].second + "Z" + juce::String (n);
}

/** One OSC message without arguments, as a client writes it. */
juce::MemoryBlock oscMessage (const juce::String& address)
{
    juce::MemoryOutputStream out;

    // The second string is the type tag string; a lone comma declares that no arguments follow.
    for (const auto& text : { address, juce::String (",") })
    {
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // OSC strings end in at least one zero byte and fill a multiple of four. The comma (1
        // byte) gets 3 zeros; a text of 8 bytes gets 4, never none.
        out.writeRepeatedByte (0, 4 - text.getNumBytesAsUTF8() % 4);
    }

    return out.getMemoryBlock();
}

// Takes the times by value, so sorting leaves the caller's order alone. The empty case must return
// early because percentile() and back() need at least one element.
void printTimes (const char* what, std::vector<double> times)
{
    if (times.empty())
    {
        std::printf ("  %s: none\n", what);
        return;
    }

    std::sort (times.begin(), times.end());
    std::printf ("  %s (ms): p50 %.2f  p90 %.2f  max %.2f\n", what, percentile (times, 50), percentile (times, 90), times.back());
}

//==============================================================================
void measureMatching (const juce::StringArray& commands)
{
    std::printf ("Matching one pattern of 6 KB against the %d command addresses (200 patterns, each new; processor time):\n", commands.size());
    // Built once, outside the timed part: the figures show the matching alone.
    const OscAddressMatcher matcher (commands);

    for (size_t s = 0; s < costlyShapes().size(); ++s)
    {
        std::vector<double> times;

        for (int n = 0; n < 200; ++n)
        {
            // n * 6 + s keeps the shape at s while the number is always new: s = 2, n = 3 gives
            // 20, and 20 % 6 = 2. The pattern is constructed before the clock is read, so its
            // parsing isn't counted.
            const juce::OSCAddressPattern pattern (costlyPattern (n * (int) costlyShapes().size() + (int) s));
            const auto started = ReceiverWorkBudget::getThreadProcessorMs();
            matcher.findMatches (pattern);
            times.push_back (ReceiverWorkBudget::getThreadProcessorMs() - started);
        }

        std::sort (times.begin(), times.end());
        // Of 200 sorted times, p99 is the element at index 198, the second largest.
        std::printf ("  %-32s p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", costlyShapes()[s].first, percentile (times, 50), percentile (times, 99), times.back());
    }
}

//==============================================================================
struct Flood
{
    const char* what;
    int numSenders;
    double perSenderPerSecond;
};

// Runs one flood from a thread of its own while this thread, the message thread, dispatches and
// sends one GO at a time. The remote must already be enabled, and the cue must be in a cue list.
void measureFlood (DataModule& dataModule, TimedCue& cue, const Flood& flood, double seconds)
{
    auto& remote = dataModule.getGlobalOscController();
    const juce::SharedResourcePointer<OscWorkQueue> queue;
    // The queue is shared with the program and its counter runs on from flood to flood, so only
    // the difference belongs to this one.
    const auto droppedBefore = queue->getNumDropped();

    std::atomic<bool> flooding { true };
    std::atomic<int> numSent { 0 };

    std::thread flooder ([&]
    {
        // One socket a sender, each with its own source port, so that the remote sees separate
        // senders. Datagram n goes out through socket n % numSenders.
        std::vector<std::unique_ptr<juce::DatagramSocket>> senders;

        for (int i = 0; i < flood.numSenders; ++i)
            senders.push_back (std::make_unique<juce::DatagramSocket> (false));

        const auto perMs = flood.numSenders * flood.perSenderPerSecond / 1000.0;
        const auto started = now();

        // The inner loop sends until the count has caught up with the time passed, so late
        // wake-ups don't lower the rate: at 10 a millisecond, 25 ms after the start n goes up to
        // 250. It tests the flag too, so a backlog can't delay the join.
        for (int n = 0; flooding; juce::Thread::sleep (1))
            for (; flooding && n < (now() - started) * perMs; ++n)
            {
                const auto datagram = oscMessage (costlyPattern (n));
                senders[(size_t) n % senders.size()]->write ("127.0.0.1", remote.inputPort, datagram.getData(), (int) datagram.getSize());
                numSent = n + 1;
            }
    });

    // Keeps every gap between two callbacks; printTimes() finds the longest. A gap includes the
    // timer's own interval, so about 20 ms means an undisturbed thread.
    struct LongestGap  : public juce::Timer
    {
        LongestGap()                { startTimer (20); }
        ~LongestGap() override      { stopTimer(); }

        void timerCallback() override
        {
            const auto t = now();
            gaps.push_back (t - lastMs);
            lastMs = t;
        }

        double lastMs = now();
        std::vector<double> gaps;
    };

    juce::OSCSender quiet;
    quiet.connect ("127.0.0.1", remote.inputPort);

    std::vector<double> goTimes;
    int numLost = 0;
    const auto floodStart = now();
    LongestGap window;

    // Each round dispatches 250 ms before its GO and then waits for the action, so GOs never
    // overlap on purpose and 10 seconds hold at most 40 of them.
    while (now() - floodStart < seconds * 1000.0)
    {
        dispatchFor (250.0);
        const auto actions = cue.numActions;
        const auto sent = now();
        quiet.send (VmOSCcommand::OSC_CueRecall, juce::String ("1"));

        // A GO without an action within 10 seconds counts as lost and adds no time to the
        // distribution.
        if (dispatchMessagesUntil ([&] { return cue.numActions > actions; }, 10000))
            goTimes.push_back (cue.actionMs - sent);
        else
            ++numLost;
    }

    // Copied before the flood stops, since the timer runs on until this function returns and the
    // later gaps would mix in.
    const auto gaps = window.gaps;
    // Must come before the join: the flooder's loops end only through this flag.
    flooding = false;
    flooder.join();
    const auto floodMs = now() - floodStart;

    // The first GO after the flood: what still waited is what it waits for.
    const auto actions = cue.numActions;
    const auto sent = now();
    quiet.send (VmOSCcommand::OSC_CueRecall, juce::String ("1"));
    // Allows 60 seconds, as the GO may have to wait behind the flood's backlog. -1 marks a GO
    // whose action never came.
    const auto after = dispatchMessagesUntil ([&] { return cue.numActions > actions; }, 60000) ? cue.actionMs - sent : -1.0;

    std::printf ("%s: %d datagrams in %.1f s, %d dropped\n", flood.what, numSent.load(), floodMs / 1000.0, queue->getNumDropped() - droppedBefore);
    printTimes ("quiet sender's GO to its cue's action", goTimes);
    std::printf ("  GOs lost: %d\n", numLost);
    printTimes ("pauses of a 20 ms timer on the message thread", gaps);
    std::printf ("  the first GO after the flood: %.2f ms\n", after);
    // Gives the rest of the backlog time to run before the next flood takes its starting counts.
    dispatchFor (3000.0);
}

//==============================================================================
/** Keeps the last value its control hands on and when it came. */
struct LastValue  : public ControlListener
{
    void controlValueChanged (VmControl&, float v) override     { value = v; atMs = now(); ++count; }
    juce::String getAssignedParameterName() override            { return {}; }

    // No fader sends a negative value, so -1 can't pass for a landed one.
    float value = -1.0f;
    double atMs = 0.0;
    int count = 0;
};

void measureTablet (DataModule& dataModule, TimedCue& cue, SlowRecall& slow)
{
    // 180 ticks at 60 a second last 3 seconds. The command goes out after 1 second, so the faders
    // keep streaming during the 600 ms hold and well after it.
    constexpr int numFaders = 8, numTicks = 180, commandTick = 60;

    auto& manager = dataModule.getControllerManager();
    auto* controller = static_cast<OSCcontroller*> (manager.addController (std::make_unique<OSCcontroller> (dataModule)));
    const auto port = findFreePort();
    controller->setInputPort (port);

    std::vector<std::unique_ptr<LastValue>> faders;

    for (int f = 1; f <= numFaders; ++f)
    {
        auto& control = *static_cast<OSCcontrol*> (controller->addControl (VmControl::knob));
        control.setAddress ("/fader/" + juce::String (f));
        // Input and output share one maximum, above the highest value sent (179 * 0.5 + 8 * 0.01 =
        // 89.58), because the check below compares the received values with the sent ones
        // directly.
        control.getTransform().MaxInpValue = control.getTransform().MaxOpValue = 100.0f;
        // The control gets a raw pointer. The listeners sit behind unique_ptr, so their addresses
        // hold while the vector grows.
        control.addControlListener (faders.emplace_back (std::make_unique<LastValue>()).get());
    }

    const juce::SharedResourcePointer<OscWorkQueue> queue;
    const auto droppedBefore = queue->getNumDropped(), replacedBefore = queue->getNumReplaced();
    const auto recallsBefore = slow.numRecalls, actionsBefore = cue.numActions;
    // Each pair of tick and fader has its own value: tick 60 on fader 3 gives 30.03. Neighbouring
    // faders differ by 0.01, well above the tolerance of 0.001 used below.
    const auto faderValue = [] (int tick, int fader) { return (float) tick * 0.5f + (float) fader * 0.01f; };
    std::atomic<double> commandSentMs { 0.0 }, goSentMs { 0.0 }, lastSentMs { 0.0 };

    std::thread tablet ([&]
    {
        juce::OSCSender sender;
        sender.connect ("127.0.0.1", port);
        const auto start = now();

        for (int tick = 0; tick < numTicks; ++tick)
        {
            // Each tick is due at a time counted from the start, so oversleeping once doesn't
            // shift the later ticks.
            while (now() < start + tick * 1000.0 / 60.0)
                juce::Thread::sleep (1);

            for (int f = 1; f <= numFaders; ++f)
                sender.send ("/fader/" + juce::String (f), faderValue (tick, f));

            if (tick == commandTick)
            {
                commandSentMs = now();
                sender.send (VmOSCcommand::OSC_GlobalSnapshotRecall, juce::String ("Large"));
                goSentMs = now();
                // Sent directly behind the command, so that the GO is likely to arrive while the
                // message thread is still held.
                sender.send (VmOSCcommand::OSC_CueRecall, juce::String ("1"));
            }
        }

        lastSentMs = now();
    });

    // True once each fader holds the value of the last tick, so values in between may be skipped
    // but the final one may not.
    const auto landed = [&]
    {
        for (int f = 1; f <= numFaders; ++f)
            if (std::abs (faders[(size_t) f - 1]->value - faderValue (numTicks - 1, f)) > 0.001f)
                return false;

        return true;
    };

    // This thread must keep dispatching, as the values, the recall and the cue all run on it.
    // After 30 seconds the results are printed as they stand.
    dispatchMessagesUntil ([&] { return landed() && slow.numRecalls > recallsBefore && cue.numActions > actionsBefore; }, 30000);
    tablet.join();

    double lastLandedMs = 0.0;
    int numLanded = 0, numValues = 0;

    // Counted afresh, since the wait may have ended by its time limit with only some faders
    // landed.
    for (int f = 1; f <= numFaders; ++f)
    {
        numLanded += std::abs (faders[(size_t) f - 1]->value - faderValue (numTicks - 1, f)) <= 0.001f ? 1 : 0;
        lastLandedMs = juce::jmax (lastLandedMs, faders[(size_t) f - 1]->atMs);
        numValues += faders[(size_t) f - 1]->count;
    }

    std::printf ("A tablet streaming %d faders at 60 a second, a 600 ms command, then a GO:\n", numFaders);
    std::printf ("  the command ran: %s, %.2f ms after it was sent\n", slow.numRecalls > recallsBefore ? "yes" : "no",
                 slow.numRecalls > recallsBefore ? slow.startedMs - commandSentMs : -1.0);
    std::printf ("  the GO ran: %s, its action %.2f ms after it was sent\n", cue.numActions > actionsBefore ? "yes" : "no",
                 cue.numActions > actionsBefore ? cue.actionMs - goSentMs : -1.0);
    // lastSentMs is taken after the last send has returned, so a value handled at once can give a
    // time slightly below 0.
    std::printf ("  every fader's last value landed: %d of %d, the last %.2f ms after the last was sent\n", numLanded, numFaders,
                 lastLandedMs - lastSentMs);
    std::printf ("  fader values sent %d, handled %d, replaced by later ones %d, dropped %d\n", numTicks * numFaders, numValues,
                 queue->getNumReplaced() - replacedBefore, queue->getNumDropped() - droppedBefore);

    // The controls point to the listeners in faders, so they have to go before that vector does.
    manager.clear();
}

// Sets up the program's data without its window, points the globals at local objects, runs the
// three measurements in turn and clears the globals before those objects are destroyed.
int run (double seconds)
{
    DataModule::Ptr dataModule (new DataModule());
    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
    ApiController api (dataModule);
    apiController = &api;

    juce::ApplicationCommandManager commands;
    ProgramCommands target;
    commands.registerAllCommandsForTarget (&target);
    commands.setFirstCommandTarget (&target);
    commandManager = &commands;

    auto& list = *dataModule->getCueListManager().addCueList();
    auto* cue = new TimedCue();
    list.insertCue (cue, 0, false);

    juce::String large ("Large");
    // The name must equal the one SlowRecall tests for and the tablet sends.
    dataModule->getGlobalSnapshotList()->addNewSnapshot (large);
    SlowRecall slow;
    dataModule->getGlobalSnapshotList()->addGlobalSnapshotListener (&slow);

    auto& remote = dataModule->getGlobalOscController();
    // Built from the registered commands, so the registration above has to come first.
    remote.commandAddresses = GlobalOscController::createOscCommandAddresses (commands);

    remote.setInputPort (findFreePort());
    remote.setEnabled (true);

    if (! remote.isInputConnected())
    {
        std::printf ("could not bind the remote's port\n");
        return 1;
    }

    measureMatching (remote.commandAddresses);

    // In total 288, 288, 900 and 10000 patterns a second. The first two differ only in how many
    // senders share the same load.
    const Flood floods[] = {
        { "1 sender, 288 patterns a second", 1, 288.0 },
        { "64 senders, 4.5 patterns a second each", 64, 4.5 },
        { "200 senders, 4.5 patterns a second each", 200, 4.5 },
        { "200 senders, 50 patterns a second each", 200, 50.0 },
    };

    for (const auto& flood : floods)
        measureFlood (*dataModule, *cue, flood, seconds);

    measureTablet (*dataModule, *cue, slow);

    // Closes the remote first, so that no further message comes in while the listener and the
    // globals are taken away.
    remote.setEnabled (false);
    dataModule->getGlobalSnapshotList()->removeGlobalSnapshotListener (&slow);
    commandManager = nullptr;
    apiController = nullptr;
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    BenchSession session;

    if (! session.start (false))
        return 1;

    // At least one second a flood; an argument that isn't a number reads as 0 and so becomes 1.
    return run (argc > 1 ? std::max (1.0, std::atof (argv[1])) : 10.0);
}
