#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Bounds the time that the messages of one OSC sender take on the message thread, so that a stream
    of costly messages from outside cannot hold the window, the other senders or the other receivers.

    The time spent drains away at maxShare of the time passing (a leaky bucket): a burst of up to
    burstMs is handled at once, a steady stream gets maxShare of the message thread, and a message that
    comes while the bucket is full is dropped, with a line in the log at most every ten seconds.
    The time a message takes is the message thread's processor time, so that a busy machine, which
    makes every message take longer by the clock, drops nothing that an idle one would handle.

    @code
    void oscMessageReceived (const juce::OSCMessage& message) override
    {
        const ReceiverWorkBudget::Work work (budget);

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

    static constexpr double maxShare = 0.2;
    static constexpr double burstMs = 100.0;

    /** The handling of one message: allowed or not when it starts, its time counted when it ends. */
    class Work
    {
    public:
        explicit Work (ReceiverWorkBudget&);
        ~Work();

        bool isAllowed() const noexcept             { return allowed; }

    private:
        ReceiverWorkBudget& budget;
        const bool allowed;
        const double startedMs;

        JUCE_DECLARE_NON_COPYABLE (Work)
    };

    /** Counts messages dropped before they reached the budget (they came faster than they could wait
        for the message thread), logged as the budget's own drops are. */
    void countDropped (int numMessages);

    /** The messages dropped so far. */
    int getNumDropped() const noexcept              { return numDropped; }

    /** True once all the time spent has drained away: the budget is as new. */
    bool isIdle() const;

private:
    bool begin (double now);
    void drop (int numMessages, double now);

    const juce::String name;
    const Clock clock, workClock;
    double spentMs = 0.0, lastMs = 0.0, lastLogMs = 0.0;
    int numDropped = 0;

    JUCE_DECLARE_NON_COPYABLE (ReceiverWorkBudget)
};
