#pragma once

#include <juce_core/juce_core.h>

/** A gain as the gain editors show it: 20 log10 (gain) with two decimals and "dB" ("6.02dB"), or
    "-oodB" for a gain that is not above 0. */
juce::String gainToDecibelText (double gain);
