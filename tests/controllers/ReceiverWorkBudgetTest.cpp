#include <gtest/gtest.h>

#include "controllers/ReceiverWorkBudget.h"

namespace
{
    /** A budget on a clock the test moves. A sender sends on its own clock, whatever the receiver does;
        the receiver handles the messages in the order they came, each as soon as it is free. */
    struct Stream
    {
        double now = 0.0;
        ReceiverWorkBudget budget { "test receiver", [this] { return now; }, [this] { return now; } };

        /** Handles a message sent at sentMs that costs costMs; whether it was handled. */
        bool handle (double sentMs, double costMs)
        {
            now = juce::jmax (now, sentMs);
            const ReceiverWorkBudget::Work work (budget, sentMs);

            if (work.isAllowed())
                now += costMs;

            return work.isAllowed();
        }

        /** Messages sent every intervalMs for durationMs from now, each costing costMs; the time spent
            handling those sent from countFromMs on. */
        double run (double intervalMs, double costMs, double durationMs, double countFromMs = 0.0)
        {
            double busyMs = 0.0;
            const auto start = now;

            for (auto sent = start; sent < start + durationMs; sent += intervalMs)
                if (handle (sent, costMs) && sent >= start + countFromMs)
                    busyMs += costMs;

            return busyMs;
        }
    };
}

// Twenty patterns a second of 180 ms each held the window's answers for seconds. A sender that floods
// gets its share of the message thread, and what it sends beyond is dropped; cheap floods all pass.
TEST (ReceiverWorkBudget, AFloodOfCostlyMessagesGetsItsShareOfTheMessageThreadAndCheapOnesAllPass)
{
    constexpr auto share = ReceiverWorkBudget::maxShare;
    constexpr auto burst = ReceiverWorkBudget::burstMs;

    struct Case { const char* what; double intervalMs, costMs; bool drops; };
    const Case cases[] = {
        { "20 a second of 180 ms",   50.0, 180.0, true },
        { "1,000 a second of 1 ms",  1.0,  1.0,   true },
        // Within the share nothing is dropped.
        { "100 a second of 0.5 ms",  10.0, 0.5,   false },
        { "10 a second of 5 ms",     100.0, 5.0,  false },
    };

    for (const auto& c : cases)
    {
        Stream stream;

        // Once the flood is told from its count, over the 10 s that follow.
        const auto busyMs = stream.run (c.intervalMs, c.costMs, 30000.0, 20000.0);
        const auto sentMs = 10000.0 * c.costMs / c.intervalMs;

        EXPECT_EQ (stream.budget.getNumDropped() > 0, c.drops) << c.what;
        EXPECT_LE (busyMs, juce::jmin (sentMs, share * 10000.0 + burst + c.costMs)) << c.what;
        EXPECT_GE (busyMs, juce::jmin (sentMs, share * 10000.0 - burst - c.costMs)) << c.what;
    }
}

// After one command of 600 ms (a large snapshot recall) the sender's next messages were dropped for
// about 2.5 s, so a GO sent a second later was lost. What counts is what a sender sends.
TEST (ReceiverWorkBudget, ASenderAtAHumanPaceNeverLosesAMessageWhateverEachCosts)
{
    struct Case { const char* what; std::vector<std::pair<double, double>> sentAndCost; };
    const Case cases[] = {
        { "a recall of 600 ms, a GO a second later",  { { 0.0, 600.0 }, { 1000.0, 1.0 } } },
        { "a recall of 5 s, then 16 presses at once", { { 0.0, 5000.0 }, { 100.0, 1.0 } } },
        { "a recall of 600 ms every second for a minute", {} },
    };

    for (const auto& c : cases)
    {
        Stream stream;
        auto messages = c.sentAndCost;

        if (messages.empty())
            for (int i = 0; i < 60; ++i)
                messages.push_back ({ i * 1000.0, 600.0 });
        else if (messages.back().first == 100.0)
            for (int i = 1; i < (int) ReceiverWorkBudget::maxMessagesAtOnce; ++i)
                messages.push_back ({ 100.0 + i, 1.0 });

        for (auto [sent, cost] : messages)
            EXPECT_TRUE (stream.handle (sent, cost)) << c.what << ": the message sent at " << sent << " ms";

        EXPECT_EQ (stream.budget.getNumDropped(), 0) << c.what;
    }
}

TEST (ReceiverWorkBudget, AfterAFloodStopsItsSenderIsAtAHumanPaceAgainWithinSeconds)
{
    Stream stream;
    stream.run (50.0, 180.0, 10000.0);
    ASSERT_GT (stream.budget.getNumDropped(), 0);
    ASSERT_FALSE (stream.budget.isIdle());

    // The time bucket holds at most the burst and one message's cost, and drains at the share; the
    // count of what the flood sent drains at the pace, however long the flood was.
    stream.now += juce::jmax ((ReceiverWorkBudget::burstMs + 180.0) / ReceiverWorkBudget::maxShare,
                              (ReceiverWorkBudget::maxMessagesAtOnce + 1.0) * 1000.0 / ReceiverWorkBudget::paceMessagesPerSecond);
    EXPECT_TRUE (stream.budget.isIdle());

    const auto dropped = stream.budget.getNumDropped();

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (stream.handle (stream.now + 1000.0, 600.0)) << i;

    EXPECT_EQ (stream.budget.getNumDropped(), dropped);
}

// On a busy machine each message takes longer by the clock while the message thread waits for a
// processor: only the thread's own processor time counts as work.
TEST (ReceiverWorkBudget, TimeTheMessageThreadSpendsWaitingForAProcessorIsNoWork)
{
    double wallMs = 0.0, processorMs = 0.0;
    ReceiverWorkBudget budget ("test receiver", [&] { return wallMs; }, [&] { return processorMs; });
    int handled = 0;

    // A flood by its count, sent as fast as it is handled.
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
