#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/**
    The bound of every sample an audio cue gives out: within +-4.0 (+12 dBFS), well above real program
    material (a float file may legitimately pass 1.0), and never a value that is not a number. A damaged
    file's infinities, NaNs and huge values would otherwise reach the speakers.

    Any thread, the audio thread included: no locks, no allocation, no waiting.
*/
struct CueSampleLimit
{
    static constexpr float maxMagnitude = 4.0f;

    /** A sample that is not a number becomes silence; any other is held within the bound. */
    static float apply (float sample) noexcept
    {
        return std::isfinite (sample) ? juce::jlimit (-maxMagnitude, maxMagnitude, sample) : 0.0f;
    }

    /** Applies the bound to a run of samples in place; true when any sample had to change. */
    static bool applyTo (float* samples, int numSamples) noexcept;
};
