// Where the frames of an audio server's cycles land on the program's clock, when the server's callbacks
// run late, the server loses frames for good, its frame time wraps or its rate changes.

#include "engine/MidiFrameClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace
{
    constexpr double rate = 48000.0;
    constexpr std::uint32_t period = 256;
    constexpr double periodSeconds = period / rate;
    constexpr int cycles = 2000;                // about 10.7 s
    constexpr int eventCycle = 1000;            // where a scenario's event happens
    const int lossSettleCycles = (int) std::ceil (2.0 * MidiFrameClock::lossWindowSeconds / periodSeconds) + 1;

    /** A pseudo-random lateness of up to 30 ms, and once in 50 cycles a quiet stretch of seven. */
    double busyLateness (int cycle)
    {
        if (cycle % 50 < 7)
            return 0.0;

        const auto hash = (std::uint32_t) cycle * 2654435761u;
        return (hash >> 8) % 30000 * 1.0e-6;
    }
}

TEST (MidiFrameClock, StampsFollowTheFramesHoweverLateTheCallbacksRun)
{
    struct Scenario
    {
        const char* what;
        std::function<double (int)> lateness;           // seconds the callback runs after its cycle began
        double lostSeconds = 0.0;                       // frames lost for good from the event cycle on
        std::uint32_t firstFrameTime = 123456;
        double maxErrorMs = 0.001;                      // everywhere but while a loss settles
        double maxLagWhileSettlingMs = 0.0;
        std::function<double (int)> rateOf = [] (int) { return rate; };
    };

    const Scenario scenarios[] = {
        { "callbacks on time", [] (int) { return 0.0; } },
        { "one callback 40 ms late", [] (int c) { return c == eventCycle ? 0.040 : 0.0; }, 0.0, 123456, 0.05 },
        { "callbacks up to 30 ms late, now and then a few on time", busyLateness, 0.0, 123456, 0.2 },
        { "every callback 5 ms late for two seconds", [] (int c) { return c >= eventCycle && c < eventCycle + 375 ? 0.005 : 0.0; },
          0.0, 123456, 1.1 },
        { "50 ms of frames lost for good", [] (int) { return 0.0; }, 0.050, 123456, 0.001, 50.001 },
        { "300 ms of frames lost for good", [] (int) { return 0.0; }, 0.300, 123456, 0.001,
          MidiFrameClock::maximumLagSeconds * 1000.0 + 0.001 },
        { "the frame time wraps at 32 bits", [] (int) { return 0.0; }, 0.0, 0xffffffffu - 100 * period },
        { "the rate changes", [] (int) { return 0.0; }, 0.0, 123456, 0.001, 0.0,
          [] (int c) { return c < eventCycle ? rate : 96000.0; } },
    };

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.what);
        MidiFrameClock clock;
        const auto startSeconds = 1000.0;
        auto frameTime = s.firstFrameTime;
        auto callbackAt = 0.0;

        for (int c = 0; c < cycles; ++c)
        {
            const auto cycleRate = s.rateOf (c);
            const auto cycleFrames = (std::uint32_t) std::lround (periodSeconds * cycleRate);
            const auto cycleStart = startSeconds + c * periodSeconds;

            if (c == eventCycle)
                frameTime -= (std::uint32_t) std::lround (s.lostSeconds * cycleRate);

            // A cycle's callback runs after the one before it has finished.
            callbackAt = std::max (cycleStart + s.lateness (c), callbackAt + 50.0e-6);
            const auto stamp = clock.getFirstFrameSeconds (frameTime, cycleFrames, cycleRate, callbackAt);
            const auto errorMs = (stamp - (cycleStart - periodSeconds)) * 1000.0;
            const auto settling = s.lostSeconds > 0.0 && c >= eventCycle && c < eventCycle + lossSettleCycles;

            if (settling)
            {
                ASSERT_LE (errorMs, 0.001) << "cycle " << c << ": never later than the callback";
                ASSERT_GE (errorMs, -s.maxLagWhileSettlingMs) << "cycle " << c;
            }
            else
            {
                ASSERT_NEAR (errorMs, 0.0, s.maxErrorMs) << "cycle " << c;
            }

            frameTime += cycleFrames;
        }
    }
}
