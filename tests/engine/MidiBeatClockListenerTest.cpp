#include "app/DispatchMessages.h"
#include "engine/MidiBeatClockListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    constexpr double start = 10000.0;
    constexpr double clockMs120 = 60000.0 / (120.0 * 24.0);     // 20.8333 ms

    /** A listener with its reports recorded as they reach the message thread. */
    struct RecordingClock
    {
        RecordingClock()
        {
            clock.onChange = [this] (MidiBeatClockListener::MBCtransportState state, double bpm)
            {
                reports.push_back ({ state, bpm });
            };
        }

        void send (const juce::MidiMessage& message, double atMs)   { clock.handleMessageAt (message, atMs); }

        /** Timing clocks every intervalMs from fromMs on; returns the time after the last. */
        double sendClocks (int count, double fromMs, double intervalMs)
        {
            for (int i = 0; i < count; ++i)
                send (juce::MidiMessage::midiClock(), fromMs + i * intervalMs);

            return fromMs + count * intervalMs;
        }

        /** The reports of everything sent so far: each send asks for its report with a message. */
        std::vector<std::pair<MidiBeatClockListener::MBCtransportState, double>> takeReports()
        {
            EXPECT_TRUE (velmora::test::deliverPendingMessages());
            return std::exchange (reports, {});
        }

        MidiBeatClockListener clock;
        std::vector<std::pair<MidiBeatClockListener::MBCtransportState, double>> reports;
    };
}

TEST (MidiBeatClockListener, IgnoresEverythingWhileInactive)
{
    RecordingClock r;
    r.send (juce::MidiMessage::midiStart(), start);
    r.sendClocks (20, start, clockMs120 / 2);

    EXPECT_TRUE (r.takeReports().empty());
    EXPECT_EQ (r.clock.getBpm(), 120.0);
    EXPECT_EQ (r.clock.getTransportState(), MidiBeatClockListener::Stop);
}

TEST (MidiBeatClockListener, MeasuresEverySixthClockAndReportsTheLastCommand)
{
    RecordingClock r;
    r.clock.setActive (true);
    r.send (juce::MidiMessage::midiStart(), start);

    // The first clock starts a measurement; six intervals later the tempo is known.
    r.sendClocks (6, start, clockMs120 * 1.25);
    EXPECT_EQ (r.clock.getBpm(), 120.0) << "nothing measured before the seventh clock";
    r.sendClocks (1, start + 6 * clockMs120 * 1.25, 0);
    EXPECT_NEAR (r.clock.getBpm(), 96.0, 1.0e-9) << "unrounded without averaging";

    const auto reports = r.takeReports();
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back().first, MidiBeatClockListener::Start);

    r.send (juce::MidiMessage::midiStop(), start + 1000);
    r.sendClocks (12, start + 1010, clockMs120);
    EXPECT_NEAR (r.clock.getBpm(), 120.0, 1.0e-9) << "clocks after a stop are still measured";
    EXPECT_EQ (r.takeReports().back().first, MidiBeatClockListener::Stop);

    r.clock.ignoreStartStop = true;
    r.send (juce::MidiMessage::midiContinue(), start + 2000);
    EXPECT_EQ (r.clock.getTransportState(), MidiBeatClockListener::Stop);
}

TEST (MidiBeatClockListener, AveragesRecentMeasurementsAndStartsAgainAfterAJump)
{
    struct AverageCase { const char* what; double bpm; std::vector<double> reported; };
    const AverageCase cases[] = {
        { "a steady 128 climbs from ten entries of 120", 128.0, { 121, 122, 122, 123 } },
        { "a jump of more than 10 starts the average again", 140.0, { 140, 140, 140 } },
    };

    for (const auto& c : cases)
    {
        RecordingClock r;
        r.clock.setApplyAverage (true);
        r.clock.setActive (true);
        SCOPED_TRACE (c.what);

        const auto interval = 60000.0 / (c.bpm * 24.0);
        auto now = r.sendClocks (1, start, 0);

        for (auto expected : c.reported)
        {
            now = r.sendClocks (6, now + interval, interval) - interval;
            EXPECT_EQ (r.clock.getBpm(), expected);
        }
    }
}

TEST (MidiBeatClockListener, SwitchingOnWithAveragingInEitherOrderStartsAFreshMeasurement)
{
    // The project loader and the empty project set both, one right after the other.
    struct Order { const char* what; bool activeFirst; };
    const Order orders[] = { { "active, then averaging", true }, { "averaging, then active", false } };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.what);
        RecordingClock r;
        r.clock.setActive (true);

        // A measurement left running from before: its first clock long ago.
        r.sendClocks (3, start, clockMs120);

        if (order.activeFirst)
        {
            r.clock.setActive (true);
            r.clock.setApplyAverage (true);
        }
        else
        {
            r.clock.setApplyAverage (true);
            r.clock.setActive (true);
        }

        // Seconds later a steady 128: measured from the first clock after the switch, not from before.
        const auto interval = 60000.0 / (128.0 * 24.0);
        r.sendClocks (7, start + 5000.0, interval);

        // Averaging emptied the history after the reset to ten entries of 120, or the reset came last.
        EXPECT_EQ (r.clock.getBpm(), order.activeFirst ? 128.0 : 121.0);
    }
}

// Starting the averaging over (switching following on, or averaging on) leaves the history's place
// where it was: twelve measurements in, ten entries of 120 take the next one as an eleventh; an emptied
// history fills from its start, and once the place passes its end its oldest entries go first.
TEST (MidiBeatClockListener, StartingOverKeepsTheHistorysPlace)
{
    struct Run { double bpm; int measurements; double reported; };
    struct StartOver
    {
        const char* what;
        std::function<void (MidiBeatClockListener&)> startOver;
        bool restartsMeasurement;   // the next clock starts a measurement rather than ending one
        std::vector<Run> then;
    };

    const StartOver cases[] = {
        { "following switched on again", [] (MidiBeatClockListener& c) { c.setActive (true); }, true, { { 125.0, 1, 120.0 } } },
        { "averaging switched on again", [] (MidiBeatClockListener& c) { c.setApplyAverage (true); }, false,
          { { 125.0, 9, 125.0 }, { 130.0, 9, 130.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingClock r;
        r.clock.setApplyAverage (true);
        r.clock.setActive (true);

        // One steady train of clocks; its first starts the measurement.
        auto last = start;
        r.send (juce::MidiMessage::midiClock(), last);

        const auto measure = [&] (double bpm, int numClocks)
        {
            const auto interval = 60000.0 / (bpm * 24.0);

            for (int i = 0; i < numClocks; ++i)
                r.send (juce::MidiMessage::midiClock(), last += interval);
        };

        measure (125.0, 6 * 12);
        ASSERT_EQ (r.clock.getBpm(), 125.0) << "twelve of 125 after ten of 120";

        c.startOver (r.clock);

        for (size_t i = 0; i < c.then.size(); ++i)
        {
            const auto& run = c.then[i];
            measure (run.bpm, 6 * run.measurements + (i == 0 && c.restartsMeasurement ? 1 : 0));
            EXPECT_EQ (r.clock.getBpm(), run.reported) << run.bpm;
        }
    }
}
