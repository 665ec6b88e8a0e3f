#pragma once

#include <juce_core/juce_core.h>

/** A cue time as the cue editors and list rows show it: "MM:SS:CC" (minutes of the hour, seconds,
    hundredths); whole hours are not shown. A negative time shows as "-" and the text of its size. */
juce::String formatCueTime (juce::int64 milliseconds);
