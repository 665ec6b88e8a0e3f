#pragma once

#include "controllers/ReceiverWorkBudget.h"

#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>

/**
    The OSC messages that wait for the message thread, from every receiver of the program (the global
    OSC remote, each OSC controller and the Companion bridge) and from every sender, and the order in
    which the message thread takes them.

    All of that work together keeps to a share of the message thread (ReceiverWorkBudget), and within
    it each sender (address and port) is served fairly by what its messages cost, match and action, in
    the message thread's processor time: the sender whose messages have taken the least goes next, and
    one that falls quiet and sends again starts level with the others, not with credit saved up. So a
    person's GO among a flood from hundreds of senders runs at once, and a tablet that streams faders
    still gets its commands through after one of them took 600 ms.

    A value still waiting (a control's or a parameter's, as the receiver tells) is replaced by a later
    value from the same sender to the same address, so a fader's stream keeps its latest value; a
    command (a GO, a recall, a button that toggles) is never merged. Nothing is dropped until the
    waiting work passes a bound (its estimated time, its count or its size): then the sender with the
    most waiting loses first its values that a later one replaces, then its latest messages. A sender
    with no more than its fair part of the bound waiting loses nothing. Drops are logged at the first and
    then at most every ten seconds, with the sender.

    Shared by every receiver through a juce::SharedResourcePointer. Receivers add messages on their own
    threads; everything else happens on the message thread.
*/
class OscWorkQueue  : private juce::AsyncUpdater,
                      private juce::Timer
{
public:
    /** Where waiting messages go, on the message thread. */
    class Receiver
    {
    public:
        virtual ~Receiver() = default;

        /** The message, with its address as the sender wrote it. */
        virtual void handleWaitingMessage (const juce::OSCMessage&, const juce::String& addressAsSent) = 0;

        /** Whether a later message to the same address from the same sender makes this one's handling
            redundant: it only sets values that the later one sets again. */
        virtual bool isValue (const juce::OSCMessage&) = 0;

        /** The name the log gives the receiver. */
        virtual juce::String getReceiverName() const = 0;
    };

    OscWorkQueue();
    ~OscWorkQueue() override;

    /** A message the receiver read from the sender ("address:port"). Any thread. */
    void add (Receiver&, const juce::String& sender, const juce::OSCMessage&, const juce::String& addressAsSent);

    /** Forgets every message waiting for the receiver. */
    void removeAll (Receiver&);

    /** Counts a message of the sender that the receiver dropped before it could wait here. Any thread. */
    void countDropped (Receiver&, const juce::String& sender);

    /** The messages dropped so far, and those replaced by a later value. */
    int getNumDropped() const noexcept              { return numDropped; }
    int getNumReplaced() const noexcept             { return numReplaced; }

    /** Bounds of what may wait. */
    static constexpr double maxWaitingMs = 1000.0;
    static constexpr int maxWaitingMessages = 16384;
    static constexpr size_t maxWaitingBytes = 32 * 1024 * 1024;

    /** The longest the message thread spends on OSC before it lets its other work run. */
    static constexpr double sliceMs = 10.0;

private:
    struct Item;
    struct Flow;
    struct Taken;

    void handleAsyncUpdate() override;
    void timerCallback() override;
    void deliver();

    bool takeNext (Taken&);
    bool isReplacedByLaterValue (Flow&, const Item&);
    void keepWithinBounds();
    void drop (Flow&, size_t position);
    void forget (Flow&, size_t position);
    void popSpent (Flow&);
    void forgetIdleFlows();
    void logDrops();

    juce::CriticalSection lock;
    std::map<juce::String, std::unique_ptr<Flow>> flows;
    ReceiverWorkBudget budget;

    double waitingMs = 0.0, virtualMs = 0.0, typicalCostMs = 0.05;
    size_t waitingBytes = 0;
    int numWaiting = 0;
    juce::uint64 numAdded = 0;
    std::atomic<int> numDropped { 0 }, numReplaced { 0 };
    int numDroppedLogged = 0;
    double lastLogMs = 0.0;
    std::atomic<bool> deliveryScheduled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscWorkQueue)
};
