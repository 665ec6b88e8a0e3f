/*
 * Reads single values out of a ValueTree or a raw block of floats and checks which are taken,
 * clamped or left out. A missing, non-finite or wrongly typed value gives an empty optional, so a
 * caller can tell it from a real zero. For parameter blocks the number of usable floats is worked
 * out first, then a value is read by its index.
 */
#include "redundancy/MirroredValue.h"

#include <gtest/gtest.h>

#include <limits>

TEST (MirroredValueTest, NumbersAreSkippedWhenMissingClampedAndNeverNonFinite)
{
    juce::ValueTree tree ("ProcessorState");
    tree.setProperty ("ok", 0.5, nullptr);
    tree.setProperty ("high", 1.0e9, nullptr);
    tree.setProperty ("low", -1.0e9, nullptr);
    tree.setProperty ("nan", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.setProperty ("inf", std::numeric_limits<double>::infinity(), nullptr);
    // A string is refused even where its text would parse as a number.
    tree.setProperty ("text", "0.5", nullptr);

    EXPECT_EQ (MirroredValue::number (tree, "ok", 0.0, 4.0), 0.5);
    EXPECT_EQ (MirroredValue::number (tree, "high", 0.0, 4.0), 4.0);
    EXPECT_EQ (MirroredValue::number (tree, "low", 0.0, 4.0), 0.0);

    for (auto name : { "nan", "inf", "text", "missing" })
        EXPECT_FALSE (MirroredValue::number (tree, name, 0.0, 4.0).has_value()) << name;
}

TEST (MirroredValueTest, IdsFlagsAndTextsAreTakenOnlyWhenPresentAndOfTheirType)
{
    juce::ValueTree tree ("ProcessorState");
    tree.setProperty ("id", 123456, nullptr);
    // 2 to the power 40 is above 0x7fffffff; where number() would clamp, integer() gives nothing.
    tree.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("on", true, nullptr);
    tree.setProperty ("name", "Reverb", nullptr);

    EXPECT_EQ (MirroredValue::integer (tree, "id", 0, 0x7fffffff), 123456);
    EXPECT_FALSE (MirroredValue::integer (tree, "big", 0, 0x7fffffff).has_value()) << "never clamped onto another id";
    EXPECT_FALSE (MirroredValue::integer (tree, "name", 0, 0x7fffffff).has_value());
    EXPECT_EQ (MirroredValue::flag (tree, "on"), true);
    EXPECT_FALSE (MirroredValue::flag (tree, "missing").has_value());
    EXPECT_EQ (MirroredValue::text (tree, "name"), juce::String ("Reverb"));
    EXPECT_FALSE (MirroredValue::text (tree, "id").has_value());
}

TEST (MirroredValueTest, ParameterBlocksAreBoundedByCountBlockAndPlugin)
{
    // The smallest of announced count, whole floats in the block and plug-in parameters wins,
    // never below 0: 22 bytes hold 22 / 4 = 5 floats.
    struct Case { juce::int64 count; size_t bytes; int params; int expected; };
    const Case cases[] = {
        { 10, 40, 10, 10 },
        { 20, 40, 10, 10 },     // more announced than the plug-in has
        { 10, 20, 10, 5 },      // short block
        { 10, 22, 10, 5 },      // a partial float is not read
        { -5, 40, 10, 0 },
        { 10, 40, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MirroredValue::numParameterValues (c.count, c.bytes, c.params), c.expected)
            << c.count << " " << c.bytes << " " << c.params;

    // Finite values are clamped to 0..1, while NaN has no nearer end and stays empty.
    const float values[] = { 0.25f, 7.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f };
    const juce::MemoryBlock block (values, sizeof (values));
    EXPECT_EQ (MirroredValue::parameterValue (block, 0), 0.25f);
    EXPECT_EQ (MirroredValue::parameterValue (block, 1), 1.0f);
    EXPECT_FALSE (MirroredValue::parameterValue (block, 2).has_value());
    EXPECT_EQ (MirroredValue::parameterValue (block, 3), 0.0f);
}
