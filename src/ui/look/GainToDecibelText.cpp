/*
 * Turns a linear gain into decibel text, catching 0 and below before the logarithm.
 */
#include "ui/look/GainToDecibelText.h"

#include <cmath>

juce::String gainToDecibelText (double gain)
{
    if (gain <= 0.0)
        return "-oodB";

    return juce::String (20.0 * std::log10 (gain), 2) + "dB";
}
