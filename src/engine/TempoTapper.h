#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/**
    The state of one run of tempo taps. Each tap measures the interval since the previous one and
    averages the newest intervals; a run ends tapTimeoutMs after its last tap. Every tap and the end
    of a run send a change message, which is also the message of every transport change of the graph
    processor that this is a base of. Message thread only.
*/
class TempoTapper  : public juce::Timer,
                     public juce::ChangeBroadcaster
{
public:
    TempoTapper();
    ~TempoTapper() override;

    /** One tap at the given time on the high-resolution millisecond counter. Returns the averaged
        tempo when this tap sets the tempo: not for the first tap of a run, not before maxTapCount − 1
        intervals while useAllTaps is set, and never for a tap at the same moment as the previous one
        (no interval to measure: ignored altogether).
    */
    std::optional<double> registerTap (double nowMs, int maxTapCount, bool useAllTaps);

    double getTapAverage() const noexcept           { return tapAverage; }
    bool isTapping() const noexcept                 { return tapping; }

private:
    void timerCallback() override;

    double tapAverage = 120.0;
    double lastTapMs = 0.0;         // 0: no run in progress
    bool tapping = false;
    int tapTimeoutMs = 2000;
    juce::Array<double> tapBpms;    // the tempo of each interval of the run, oldest first
    int tapIntervals = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoTapper)
};
