#include <gtest/gtest.h>

#include "controllers/ReceiverWorkBudget.h"

namespace
{
    /** A budget on a clock the test moves: each message starts at its arrival and takes its cost. */
    struct Stream
    {
        double now = 0.0;
        ReceiverWorkBudget budget { "test receiver", [this] { return now; }, [this] { return now; } };

        /** Messages every intervalMs for durationMs, each costing costMs; how many were handled. */
        int run (double intervalMs, double costMs, double durationMs)
        {
            int handled = 0;

            for (const auto end = now + durationMs; now < end;)
            {
                const auto arrival = now;

                {
                    const ReceiverWorkBudget::Work work (budget);

                    if (work.isAllowed())
                    {
                        ++handled;
                        now += costMs;
                    }
                }

                now = juce::jmax (now, arrival + intervalMs);
            }

            return handled;
        }
    };
}

// Twenty patterns a second of 180 ms each held the window's answers for seconds. A receiver gets a
// burst, then its share of the message thread, and what comes beyond is dropped.
TEST (ReceiverWorkBudget, AStreamOfCostlyMessagesGetsItsShareOfTheMessageThreadAndCheapOnesAllPass)
{
    constexpr auto share = ReceiverWorkBudget::maxShare;
    constexpr auto burst = ReceiverWorkBudget::burstMs;

    struct Case { const char* what; double intervalMs, costMs, durationMs; double minBusyMs, maxBusyMs; bool drops; };
    const Case cases[] = {
        // 3.6 s of work asked for each second, for 10 s: at most the burst and the share.
        { "20 a second of 180 ms",  50.0, 180.0, 10000.0, share * 10000.0 - 180.0, share * 10000.0 + burst + 180.0, true },
        { "1,000 a second of 1 ms", 1.0,  1.0,   10000.0, share * 10000.0 - 1.0,   share * 10000.0 + burst + 1.0,   true },
        // Within the share nothing is dropped.
        { "10 a second of 5 ms",    100.0, 5.0,  10000.0, 500.0 - 5.0,             500.0 + 5.0,                     false },
    };

    for (const auto& c : cases)
    {
        Stream stream;
        const auto handled = stream.run (c.intervalMs, c.costMs, c.durationMs);
        const auto busyMs = handled * c.costMs;

        EXPECT_GE (busyMs, c.minBusyMs) << c.what;
        EXPECT_LE (busyMs, c.maxBusyMs) << c.what;
        EXPECT_EQ (stream.budget.getNumDropped() > 0, c.drops) << c.what;
    }
}

TEST (ReceiverWorkBudget, AfterAStreamStopsTheNextMessageIsHandledOnceTheBurstHasDrained)
{
    Stream stream;
    stream.run (50.0, 180.0, 10000.0);
    ASSERT_GT (stream.budget.getNumDropped(), 0);

    // The bucket holds at most the burst and one message's cost, and drains at the share.
    const auto drainMs = (ReceiverWorkBudget::burstMs + 180.0) / ReceiverWorkBudget::maxShare;
    stream.now += drainMs;

    const auto dropped = stream.budget.getNumDropped();
    EXPECT_EQ (stream.run (1000.0, 1.0, 5000.0), 5);
    EXPECT_EQ (stream.budget.getNumDropped(), dropped);
}

// On a busy machine each message takes longer by the clock while the message thread waits for a
// processor: only the thread's own processor time counts as work.
TEST (ReceiverWorkBudget, TimeTheMessageThreadSpendsWaitingForAProcessorIsNoWork)
{
    double wallMs = 0.0, processorMs = 0.0;
    ReceiverWorkBudget budget ("test receiver", [&] { return wallMs; }, [&] { return processorMs; });
    int handled = 0;

    for (int i = 0; i < 1000; ++i)
    {
        const ReceiverWorkBudget::Work work (budget);

        if (work.isAllowed())
        {
            ++handled;
            wallMs += 10.0;
            processorMs += 0.05;
        }
    }

    EXPECT_EQ (handled, 1000);
    EXPECT_EQ (budget.getNumDropped(), 0);

    // The thread's own clock runs while it works.
    const auto before = ReceiverWorkBudget::getThreadProcessorMs();
    for (volatile int spin = 0; spin < 20000000; ++spin) {}
    EXPECT_GT (ReceiverWorkBudget::getThreadProcessorMs(), before);
}
