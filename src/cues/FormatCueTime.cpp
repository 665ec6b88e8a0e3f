#include "cues/FormatCueTime.h"

#include <cmath>

namespace
{
    juce::String twoDigits (int value)
    {
        return value <= 9 ? "0" + juce::String (value) : juce::String (value);
    }
}

juce::String formatCueTime (juce::int64 milliseconds)
{
    // Single precision on purpose: stored project times show as they always have (1010 ms is 00:01:00).
    const auto seconds = (double) ((float) milliseconds / 1000.0f);
    const auto hours = std::floor (seconds / 3600.0);
    const auto wholeSeconds = std::floor (seconds);

    const auto secondsOfMinute = (int) wholeSeconds % 60;
    const auto minutesOfHour = (int) std::floor ((seconds - hours * 3600.0) / 60.0);
    const auto hundredths = (int) std::floor ((seconds - wholeSeconds) * 100.0);

    return twoDigits (minutesOfHour) + ":" + twoDigits (secondsOfMinute) + ":" + twoDigits (hundredths);
}
