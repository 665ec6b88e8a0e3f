/*
 * Checks how TempoTapper turns tap times into a tempo and when it ends a run of taps. The first
 * test feeds made-up times from a table to a fresh tapper per row, the second fires the time-out
 * by hand, and the last leaves the end of the run to the real timer.
 */
#include "app/DispatchMessages.h"
#include "engine/TempoTapper.h"

#include <gtest/gtest.h>

using velmora::test::ChangeCounter;

namespace
{
    constexpr double tempoTapperStart = 10000.0;       // any time but 0, which means "no run"
    constexpr double none = -1.0;            // a tap that applies no tempo

    struct TapCase
    {
        const char* what;
        int maxTapCount;
        bool useAllTaps;
        std::vector<double> tapsMs;          // from the tempoTapperStart
        std::vector<double> applied;         // per tap
    };

    // The tempos are averaged, not the intervals: 500 ms gives 60000 / 500 = 120 and 600 ms gives
    // 100, so the third tap of the first row expects 110, where the mean interval of 550 ms would
    // give about 109.1.
    const TapCase tapCases[] = {
        { "averages the intervals so far", 4, false, { 0, 500, 1100, 1600 }, { none, 120, 110, 340.0 / 3 } },
        { "waits for MaxTapCount - 1 intervals with UseAllTaps", 4, true, { 0, 500, 1100, 1600 }, { none, none, none, 340.0 / 3 } },
        { "averages only the newest MaxTapCount intervals", 2, false, { 0, 500, 1000, 1600, 2200 }, { none, 120, 120, 110, 100 } },
        { "applies each interval with MaxTapCount 1", 1, true, { 0, 500, 1250 }, { none, 120, 80 } },
        { "applies nothing with MaxTapCount below 1", 0, false, { 0, 500, 1000 }, { none, none, none } },
        { "takes a tap however close to the last", 4, false, { 0, 30, 500 }, { none, 2000, (2000 + 60000.0 / 470) / 2 } },
        { "ignores two taps in the same millisecond", 4, false, { 0, 500, 500 }, { none, 120, none } },
    };
}

TEST (TempoTapper, AppliesTheAverageOfTheNewestIntervals)
{
    for (const auto& c : tapCases)
    {
        TempoTapper tapper;
        SCOPED_TRACE (c.what);

        for (size_t i = 0; i < c.tapsMs.size(); ++i)
        {
            const auto applied = tapper.registerTap (tempoTapperStart + c.tapsMs[i], c.maxTapCount, c.useAllTaps);

            // With value_or a missing tempo counts as -1 and fails the comparison, instead of
            // throwing out of the loop.
            if (c.applied[i] == none)
                EXPECT_FALSE (applied.has_value()) << "tap " << i;
            else
                EXPECT_NEAR (applied.value_or (none), c.applied[i], 1.0e-9) << "tap " << i;
        }
    }
}

TEST (TempoTapper, ARunEndsAfterItsTimeOutAndTheNextTapStartsAnother)
{
    TempoTapper tapper;
    ChangeCounter changes (tapper);

    EXPECT_FALSE (tapper.registerTap (tempoTapperStart, 4, false).has_value()) << "the first tap only starts the run";
    EXPECT_TRUE (tapper.isTapping());
    EXPECT_EQ (changes.take(), 1) << "but sends a change message";
    EXPECT_TRUE (tapper.registerTap (tempoTapperStart + 500, 4, false).has_value());
    EXPECT_TRUE (tapper.isTimerRunning());

    // Calling through the base class works whatever access TempoTapper gives its override, and
    // spares the test a real pause.
    static_cast<juce::Timer&> (tapper).timerCallback();
    EXPECT_FALSE (tapper.isTapping());
    EXPECT_FALSE (tapper.isTimerRunning());
    EXPECT_EQ (tapper.getTapAverage(), 120.0) << "the last average stays";
    EXPECT_GE (changes.take(), 1);

    // This tap comes only 200 ms after the last one, so a run still going would apply a tempo
    // here. The next interval of 600 ms must give exactly 100; an old 120 left in the average
    // would make it 110.
    EXPECT_FALSE (tapper.registerTap (tempoTapperStart + 700, 4, false).has_value()) << "a new run, only its start";
    EXPECT_NEAR (tapper.registerTap (tempoTapperStart + 1300, 4, false).value_or (0), 100.0, 1.0e-9) << "nothing of the old run is averaged";
}

TEST (TempoTapper, EndsARunByItselfAfterTwoSeconds)
{
    TempoTapper tapper;
    // JUCE timers call back from the message loop, so the wait below has to dispatch messages;
    // merely sleeping would never end the run.
    tapper.registerTap (juce::Time::getMillisecondCounterHiRes(), 4, false);

    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&tapper] { return ! tapper.isTapping(); }, 20000));
}
