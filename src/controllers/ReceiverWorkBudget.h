#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The share of the message thread that OSC work takes, summed over every receiver and every sender,
    so that the window, the test connection and the cue engine's actions go on however many senders
    send, and however much each of their messages costs.

    The share builds up at maxShare of the time passing, up to burstMs; work may start while some is
    left, and what it took by the clock is counted once it has ended: while it runs, nothing else on
    the message thread does. One command may take far more than is left (a large snapshot recall takes
    600 ms); the debt it leaves is held against the next messages only up to maxDebtMs, so that a GO
    sent after it waits a fraction of a second, not seconds.

    @code
    if (budget.mayStart())
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        handle (message);
        budget.spend (juce::Time::getMillisecondCounterHiRes() - started);
    }
    @endcode

    Message thread only.
*/
class ReceiverWorkBudget
{
public:
    /** Milliseconds on a steady clock. */
    using Clock = std::function<double()>;

    explicit ReceiverWorkBudget (Clock timeClock = juce::Time::getMillisecondCounterHiRes);

    /** The processor time of the calling thread, in milliseconds: what a message costs its sender,
        whatever else the machine is doing meanwhile. */
    static double getThreadProcessorMs();

    /** The share of the message thread that OSC work keeps to while messages keep coming. */
    static constexpr double maxShare = 0.5;

    /** Work a quiet moment saves up, and the most that one long message leaves to be made up. */
    static constexpr double burstMs = 50.0;
    static constexpr double maxDebtMs = 50.0;

    /** Whether work may start now. */
    bool mayStart();

    /** Counts work done. */
    void spend (double ms);

    /** How long until work may start again: 0 when it may now. */
    double getMsUntilStart();

private:
    void update();

    const Clock clock;
    double leftMs = burstMs, lastMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (ReceiverWorkBudget)
};
