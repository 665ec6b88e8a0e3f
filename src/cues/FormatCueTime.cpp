#include "cues/FormatCueTime.h"

#include <cmath>
#include <limits>

namespace
{
    juce::String twoDigits (int value)
    {
        return value <= 9 ? "0" + juce::String (value) : juce::String (value);
    }
}

juce::String formatCueTime (juce::int64 milliseconds)
{
    // A negative time is its size behind a minus sign: taken apart as it is, its fields came out as
    // "59:0-5:00" for -5 s.
    if (milliseconds < 0)
        return "-" + formatCueTime (milliseconds == std::numeric_limits<juce::int64>::min() ? std::numeric_limits<juce::int64>::max()
                                                                                            : -milliseconds);

    // The seconds pass through single precision: that step is part of the format, so 1010 ms shows
    // as 00:01:00. The seconds of the minute are taken in floating point, where no size overflows.
    const double seconds = (float) milliseconds / 1000.0f;
    const auto wholeSeconds = std::floor (seconds);
    const auto hours = std::floor (seconds / 3600.0);
    const auto secondsOfMinute = (int) std::fmod (wholeSeconds, 60.0);
    const auto minutesOfHour = (int) std::floor ((seconds - hours * 3600.0) / 60.0);
    const auto hundredths = (int) std::floor ((seconds - wholeSeconds) * 100.0);

    return twoDigits (minutesOfHour) + ":" + twoDigits (secondsOfMinute) + ":" + twoDigits (hundredths);
}
