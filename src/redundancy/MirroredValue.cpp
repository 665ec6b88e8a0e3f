/*
 * Turns loosely typed tree properties into checked values. The readers look the property up by
 * pointer, which tells a missing one from a stored 0, test its stored type before converting, and
 * return an empty optional on refusal. The two parameter functions work as a pair: the first
 * bounds the index that the second may be given.
 */
#include "redundancy/MirroredValue.h"

#include <cmath>

namespace
{
    bool isNumber (const juce::var& v)
    {
        // Strings are left out on purpose: juce::var would convert a text to a number, with 0 for
        // text that holds none.
        return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
    }
}

std::optional<double> MirroredValue::number (const juce::ValueTree& tree, const juce::Identifier& name,
                                             double minimum, double maximum)
{
    jassert (minimum <= maximum);
    const auto* v = tree.getPropertyPointer (name);

    if (v == nullptr || ! isNumber (*v))
        return std::nullopt;

    const auto value = (double) *v;

    // Must come before the clamp: NaN compares false with both bounds and would pass through, and
    // infinity would turn into a bound.
    if (! std::isfinite (value))
        return std::nullopt;

    return juce::jlimit (minimum, maximum, value);
}

std::optional<juce::int64> MirroredValue::integer (const juce::ValueTree& tree, const juce::Identifier& name,
                                                   juce::int64 minimum, juce::int64 maximum)
{
    const auto* v = tree.getPropertyPointer (name);

    // A double is refused even when whole, so 4.0 does not count as 4.
    if (v == nullptr || ! (v->isInt() || v->isInt64()))
        return std::nullopt;

    const auto value = (juce::int64) *v;

    if (value < minimum || value > maximum)
        return std::nullopt;

    return value;
}

std::optional<bool> MirroredValue::flag (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto* v = tree.getPropertyPointer (name);

    // Integers count as flags, any non-zero one being true; doubles and texts do not.
    if (v == nullptr || ! (v->isBool() || v->isInt() || v->isInt64()))
        return std::nullopt;

    return (bool) *v;
}

std::optional<juce::String> MirroredValue::text (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto* v = tree.getPropertyPointer (name);

    if (v == nullptr || ! v->isString())
        return std::nullopt;

    return v->toString();
}

int MirroredValue::numParameterValues (juce::int64 announcedCount, size_t blockBytes, int numParameters)
{
    const auto wholeFloats = (juce::int64) (blockBytes / sizeof (float));
    const auto n = juce::jmin (announcedCount, wholeFloats, (juce::int64) numParameters);
    return (int) juce::jmax ((juce::int64) 0, n);
}

std::optional<float> MirroredValue::parameterValue (const juce::MemoryBlock& block, int i)
{
    jassert (i >= 0 && (size_t) (i + 1) * sizeof (float) <= block.getSize());
    // Assembles the bits in little-endian order whatever the host's order, then copies them into
    // the float, as a pointer cast would break aliasing rules.
    const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + (size_t) i * sizeof (float));
    float value;
    std::memcpy (&value, &bits, sizeof (float));

    if (! std::isfinite (value))
        return std::nullopt;

    return juce::jlimit (0.0f, 1.0f, value);
}
