#include "cues/FormatCueTime.h"

namespace
{
    juce::String twoDigits (int value)
    {
        return value <= 9 ? "0" + juce::String (value) : juce::String (value);
    }
}

juce::String formatCueTime (juce::int64 milliseconds)
{
    // Whole milliseconds throughout: a time passed through floating point shows one hundredth less
    // whenever its binary form falls short (30 ms would read 00:00:02).
    const auto floorDiv = [] (juce::int64 value, juce::int64 unit) { return value / unit - ((value % unit) < 0 ? 1 : 0); };

    const auto wholeSeconds = floorDiv (milliseconds, 1000);
    const auto hours = floorDiv (milliseconds, 3600000);

    const auto secondsOfMinute = (int) (wholeSeconds % 60);
    const auto minutesOfHour = (int) floorDiv (milliseconds - hours * 3600000, 60000);
    const auto hundredths = (int) ((milliseconds - wholeSeconds * 1000) / 10);

    return twoDigits (minutesOfHour) + ":" + twoDigits (secondsOfMinute) + ":" + twoDigits (hundredths);
}
