#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Bounds the time that a flood from one OSC sender takes on the message thread, so that a stream of
    costly messages from outside cannot hold the window, the other senders or the other receivers,
    while a sender at a human pace never loses a message, whatever each of its messages costs.

    What makes a flood is what the sender sends: its messages are counted as they arrive, and the count
    drains at paceMessagesPerSecond (a leaky bucket of messages). Up to maxMessagesAtOnce beyond that
    pace, every message is handled and its cost is not counted: one snapshot recall of 600 ms, then a
    GO a second later, both run. Only the messages a flood sends beyond that count share a second bucket,
    of time: the time they spend drains away at maxShare of the time passing, a burst of up to burstMs is
    handled at once, and a flood's message that comes while that bucket is full is dropped, with a line
    in the log at most every ten seconds. The time a message takes is the message thread's processor
    time, so that a busy machine, which makes every message take longer by the clock, drops nothing that
    an idle one would handle.

    @code
    void handle (const juce::OSCMessage& message, double arrivedMs)
    {
        const ReceiverWorkBudget::Work work (budget, arrivedMs);

        if (work.isAllowed())
            handle (message);
    }
    @endcode

    Message thread only.
*/
class ReceiverWorkBudget
{
public:
    /** Milliseconds on a steady clock. */
    using Clock = std::function<double()>;

    explicit ReceiverWorkBudget (const juce::String& receiverName,
                                 Clock timeClock = juce::Time::getMillisecondCounterHiRes,
                                 Clock workClock = getThreadProcessorMs);

    /** The processor time of the calling thread. */
    static double getThreadProcessorMs();

    /** A sender is flooding once it has sent more than maxMessagesAtOnce beyond this pace. A person
        pressing buttons, or a show control script firing cues, stays below it; a controller's faders
        pass it, and their messages are cheap. */
    static constexpr double paceMessagesPerSecond = 5.0;
    static constexpr double maxMessagesAtOnce = 16.0;

    /** A flood's share of the message thread. */
    static constexpr double maxShare = 0.2;
    static constexpr double burstMs = 100.0;

    /** The handling of one message: allowed or not when it starts, its time counted when it ends when
        it belongs to a flood. */
    class Work
    {
    public:
        /** A message that arrived at arrivedMs on the budget's time clock. */
        Work (ReceiverWorkBudget&, double arrivedMs);

        /** A message that arrives now. */
        explicit Work (ReceiverWorkBudget&);

        ~Work();

        bool isAllowed() const noexcept             { return allowed; }

    private:
        ReceiverWorkBudget& budget;
        const bool flood, allowed;
        const double startedMs;

        JUCE_DECLARE_NON_COPYABLE (Work)
    };

    /** Counts messages dropped before they reached the budget (they came faster than they could wait
        for the message thread), logged as the budget's own drops are; they count as sent. */
    void countDropped (int numMessages);

    /** The messages dropped so far. */
    int getNumDropped() const noexcept              { return numDropped; }

    /** True once both the messages counted and the time spent have drained away: the budget is as new. */
    bool isIdle() const;

private:
    /** Counts a message sent at arrivedMs; true when it is part of a flood. */
    bool countSent (double arrivedMs, double numMessages = 1.0);
    bool begin (bool flood, double now);
    void drop (int numMessages, double now);

    const juce::String name;
    const Clock clock, workClock;
    double spentMs = 0.0, lastMs = 0.0, lastLogMs = 0.0;
    double sentLevel = 0.0, lastArrivedMs = 0.0;
    int numDropped = 0;

    JUCE_DECLARE_NON_COPYABLE (ReceiverWorkBudget)
};
