#include "engine/TempoTapper.h"
#include "engine/Tempo.h"

TempoTapper::TempoTapper() = default;

TempoTapper::~TempoTapper()
{
    stopTimer();
}

std::optional<double> TempoTapper::registerTap (double nowMs, int maxTapCount, bool useAllTaps)
{
    // Key bounce or a double-triggered controller: the interval would be a tempo beyond any music.
    if (lastTapMs != 0.0 && nowMs - lastTapMs < Tempo::minTapIntervalMs)
        return std::nullopt;

    startTimer (juce::jmax (1, tapTimeoutMs));
    tapping = true;

    if (lastTapMs == 0.0)
    {
        sendChangeMessage();
        lastTapMs = nowMs;
        return std::nullopt;
    }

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
