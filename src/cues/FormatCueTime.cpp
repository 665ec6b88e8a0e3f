#include "cues/FormatCueTime.h"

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

    // Whole milliseconds throughout: a time passed through floating point shows one hundredth less
    // whenever its binary form falls short (30 ms would read 00:00:02).
    const auto secondsOfMinute = (int) (milliseconds / 1000 % 60);
    const auto minutesOfHour = (int) (milliseconds / 60000 % 60);
    const auto hundredths = (int) (milliseconds % 1000 / 10);

    return twoDigits (minutesOfHour) + ":" + twoDigits (secondsOfMinute) + ":" + twoDigits (hundredths);
}
