/*
 * Swaps a stored value that no float can hold for the caller's fallback.
 */
#include "app/StoredNumber.h"

#include <cmath>
#include <limits>

double StoredNumber::read (const juce::var& stored, double fallback)
{
    const auto number = (double) stored;
    // Comparisons with NaN are false, so NaN takes the fallback, as does 1e39, beyond the float
    // limit of about 3.4e38.
    return std::abs (number) <= (double) std::numeric_limits<float>::max() ? number : fallback;
}
