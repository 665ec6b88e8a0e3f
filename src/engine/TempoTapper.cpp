/*
 * Turns tap times into an average tempo, with a timer that each accepted tap restarts and whose
 * expiry clears the run but keeps the last average.
 */
#include "engine/TempoTapper.h"

TempoTapper::TempoTapper() = default;

TempoTapper::~TempoTapper()
{
    stopTimer();
}

std::optional<double> TempoTapper::registerTap (double nowMs, int maxTapCount, bool useAllTaps)
{
    // A tap in the same millisecond as the last measures no interval: its tempo would be infinite.
    if (lastTapMs != 0.0 && nowMs <= lastTapMs)
        return std::nullopt;

    startTimer (juce::jmax (1, tapTimeoutMs));
    tapping = true;

    if (lastTapMs == 0.0)
    {
        sendChangeMessage();
        lastTapMs = nowMs;
        return std::nullopt;
    }

    // Tempi are averaged, not intervals: gaps of 500 and 1000 ms give 120 and 60, so 90.
    tapBpms.add (60000.0 / (nowMs - lastTapMs));

    if (tapBpms.size() > maxTapCount)
        tapBpms.remove (0);

    if (! tapBpms.isEmpty())
    {
        double sum = 0.0;

        for (auto bpm : tapBpms)
            sum += bpm;

        tapAverage = sum / tapBpms.size();
    }

    ++tapIntervals;
    lastTapMs = nowMs;
    sendChangeMessage();

    // With maxTapCount 4 and useAllTaps, the fourth tap, closing the third interval, is the first
    // to return a tempo.
    if ((tapIntervals < maxTapCount - 1 && useAllTaps) || tapBpms.isEmpty() || tapAverage <= 0.0)
        return std::nullopt;

    return tapAverage;
}

void TempoTapper::timerCallback()
{
    stopTimer();
    lastTapMs = 0.0;
    tapping = false;
    tapBpms.clear();
    tapIntervals = 0;
    sendChangeMessage();
}
