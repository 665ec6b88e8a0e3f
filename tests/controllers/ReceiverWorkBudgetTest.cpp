#include <gtest/gtest.h>

#include "controllers/ReceiverWorkBudget.h"

namespace
{
    /** A budget on a clock the test moves: messages that each cost costMs always wait, and the message
        thread takes one whenever the budget lets it. Returns the share of the time they took. */
    double shareOfAStream (double costMs, double durationMs)
    {
        double now = 0.0, busyMs = 0.0;
        ReceiverWorkBudget budget ([&now] { return now; });

        while (now < durationMs)
        {
            if (! budget.mayStart())
            {
                const auto waitMs = budget.getMsUntilStart();
                EXPECT_GT (waitMs, 0.0);
                now += juce::jmax (0.01, waitMs);
                continue;
            }

            now += costMs;
            busyMs += costMs;
            budget.spend (costMs);
        }

        return busyMs / now;
    }
}

// 64 senders of costly patterns held the message thread for 16 to 27 s. Whatever the messages cost,
// OSC work that keeps coming takes its share of the message thread; the rest goes to the window.
TEST (ReceiverWorkBudget, WorkThatKeepsComingTakesItsShareOfTheMessageThread)
{
    constexpr auto share = ReceiverWorkBudget::maxShare;

    for (auto costMs : { 0.05, 1.0, 10.0, 40.0 })
    {
        const auto taken = shareOfAStream (costMs, 60000.0);
        EXPECT_LE (taken, share + 0.01) << costMs << " ms a message";
        EXPECT_GE (taken, share - 0.01) << costMs << " ms a message";
    }

    // A stream of recalls of 600 ms each: every one runs, the window gets a pause after each.
    const auto longOnes = shareOfAStream (600.0, 60000.0);
    const auto pauseMs = ReceiverWorkBudget::maxDebtMs / share;
    EXPECT_LE (longOnes, 600.0 / (600.0 + pauseMs) + 0.01);
    EXPECT_GE (longOnes, share);
}

// After one command of 600 ms the sender's next messages were dropped for about 2.5 s. The debt a long
// command leaves is made up within a fraction of a second; a quiet time saves only a short burst.
TEST (ReceiverWorkBudget, ALongCommandHoldsBackTheNextWorkOnlyBriefly)
{
    double now = 0.0;
    ReceiverWorkBudget budget ([&now] { return now; });

    ASSERT_TRUE (budget.mayStart());
    now += 600.0;
    budget.spend (600.0);

    EXPECT_FALSE (budget.mayStart());
    const auto waitMs = budget.getMsUntilStart();
    EXPECT_GT (waitMs, 0.0);
    EXPECT_LE (waitMs, ReceiverWorkBudget::maxDebtMs / ReceiverWorkBudget::maxShare + 1.0);

    now += waitMs + 0.01;
    EXPECT_TRUE (budget.mayStart());

    // An hour of quiet saves no more than the burst: the next flood is held back as soon.
    now += 3600.0 * 1000.0;
    double spentMs = 0.0;

    while (budget.mayStart())
    {
        budget.spend (1.0);
        spentMs += 1.0;
    }

    EXPECT_LE (spentMs, ReceiverWorkBudget::burstMs + 1.0);
    EXPECT_GE (spentMs, ReceiverWorkBudget::burstMs);
}

// A sender's messages cost what they take of the message thread's processor: on a busy machine, where
// they take longer by the clock, no sender looks costlier than it is.
TEST (ReceiverWorkBudget, TheThreadsOwnProcessorTimeIsTheWork)
{
    const auto before = ReceiverWorkBudget::getThreadProcessorMs();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (50);
    const auto sleptMs = ReceiverWorkBudget::getThreadProcessorMs() - before;
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - wallBefore, 49.0);
    EXPECT_LT (sleptMs, 20.0) << "a thread that sleeps does no work";

    const auto spinning = ReceiverWorkBudget::getThreadProcessorMs();
    for (volatile int spin = 0; spin < 20000000; ++spin) {}
    EXPECT_GT (ReceiverWorkBudget::getThreadProcessorMs(), spinning);
}
