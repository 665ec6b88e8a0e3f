#pragma once

#include <juce_core/juce_core.h>

/** A cue time as the cue editors and list rows show it: "MM:SS:CC" (minutes of the hour, seconds,
    hundredths); whole hours are not shown. The seconds are taken in single precision, so a time whose
    binary form falls short shows one hundredth less (1010 ms as 00:01:00). A negative time shows as "-"
    and the text of its size. */
juce::String formatCueTime (juce::int64 milliseconds);
