#include "engine/CueSampleLimit.h"

bool CueSampleLimit::applyTo (float* samples, int numSamples) noexcept
{
    bool changed = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto held = apply (samples[i]);

        // A NaN compares unequal to everything, itself included, so it counts as changed too.
        if (! (held == samples[i]))
        {
            samples[i] = held;
            changed = true;
        }
    }

    return changed;
}
