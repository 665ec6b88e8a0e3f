#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/**
    Reads the values of a mirroring message before a backup applies them. The message comes from the
    network: a missing property is skipped rather than applied as 0, numbers are clamped to what the
    model accepts, and anything that is not a finite number is refused.

    Stateless; any thread.
*/
class MirroredValue
{
public:
    /** The number under name clamped to [minimum, maximum]; nothing when it is missing, no number or
        not finite. */
    static std::optional<double> number (const juce::ValueTree& tree, const juce::Identifier& name,
                                         double minimum, double maximum);

    /** The integer under name; nothing when missing, not a whole number or outside [minimum, maximum]
        (an id is never clamped onto another object). */
    static std::optional<juce::int64> integer (const juce::ValueTree& tree, const juce::Identifier& name,
                                               juce::int64 minimum, juce::int64 maximum);

    /** The flag under name; nothing when missing or not a bool or number. */
    static std::optional<bool> flag (const juce::ValueTree& tree, const juce::Identifier& name);

    /** The text under name; nothing when missing or not a text. */
    static std::optional<juce::String> text (const juce::ValueTree& tree, const juce::Identifier& name);

    /** How many parameter values of a block may be applied: no more than the message announces, than
        the block holds whole floats and than the plug-in has parameters. A negative count gives 0. */
    static int numParameterValues (juce::int64 announcedCount, size_t blockBytes, int numParameters);

    /** Parameter value i of a block of little-endian floats, or nothing when it is not finite; the value
        is clamped to the normalised range. i must be below numParameterValues. */
    static std::optional<float> parameterValue (const juce::MemoryBlock& block, int i);
};
