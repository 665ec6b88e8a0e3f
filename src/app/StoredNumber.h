#pragma once

#include <juce_core/juce_core.h>

/**
    A number read from a project, chain or map file that reaches the audio as a float (a gain, a level,
    a control's range). Text reads "nan" and "inf" as numbers, and a double may lie beyond every float:
    such a number would reach the audio as no number.
*/
struct StoredNumber
{
    /** The stored number, or the fallback when it is no number or lies beyond every float. Other numbers
        stay as stored, outside the ranges the controls offer too. */
    static double read (const juce::var& stored, double fallback);
};
