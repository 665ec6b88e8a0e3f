/*
 * Checks the id arithmetic with a chosen clock, a seeded random source and a predicate for ids in
 * use, then the version that takes no arguments. Two generators with equal seeds give equal draws,
 * so one can predict what the function gets from the other.
 */
#include <gtest/gtest.h>

#include "app/UniqueId.h"

#include <set>

namespace
{
    const std::function<bool (juce::uint32)> nothingInUse = [] (juce::uint32) { return false; };
}

TEST (UniqueId, IsTheClockPlusARandomPartPlus100000)
{
    juce::Random random (7), same (7);
    const auto r = (juce::uint32) same.nextInt (100000);

    EXPECT_EQ (createUniqueId (5000, random, nothingInUse), 5000 + r + 100000);
}

TEST (UniqueId, IsHalvedWhenTheTopBitIsSet)
{
    juce::Random random (11), same (11);
    const auto r = (juce::uint32) same.nextInt (100000);
    // The sum keeps its top bit here, so the id becomes 0x40000000 plus half of r + 100000.
    const juce::uint32 clock = 0x80000000u;

    EXPECT_EQ (createUniqueId (clock, random, nothingInUse), (clock + r + 100000) >> 1);
}

TEST (UniqueId, NearTheCountersWrapIdsStayAtLeast100000AndBelow2Pow31)
{
    // Any clock in the last 100000 ms before the wrap makes the first draw fall short of 100000.
    for (juce::uint32 clock : { 0xFFFFFFFFu - 99999u, 0xFFFFFFFFu - 150000u, 0xFFFFFFFFu })
    {
        juce::Random random (3);

        for (int i = 0; i < 1000; ++i)
        {
            const auto id = createUniqueId (clock, random, nothingInUse);
            ASSERT_GE (id, 100000u) << clock;
            ASSERT_LT (id, 0x80000000u) << clock;
        }
    }
}

TEST (UniqueId, IdsInUseAreDrawnAgain)
{
    // The probe finds the id that seed 19 yields first, which the predicate below then reports as
    // taken.
    juce::Random probe (19);
    const auto first = createUniqueId (1000, probe, nothingInUse);

    std::set<juce::uint32> asked;
    juce::Random random (19);
    const auto id = createUniqueId (1000, random, [&] (juce::uint32 candidate)
    {
        asked.insert (candidate);
        return candidate == first;
    });

    EXPECT_NE (id, first);
    EXPECT_TRUE (asked.count (first) == 1 && asked.count (id) == 1);
    EXPECT_GE (id, 100000u);
}

TEST (UniqueId, TwoIdsInTheSameMillisecondDiffer)
{
    std::set<juce::uint32> ids;

    for (int i = 0; i < 100; ++i)
        ids.insert (createUniqueId());

    // Equal draws may happen by chance: 100 draws from 100000 values make 4950 pairs, about 0.05
    // expected matches.
    EXPECT_GT (ids.size(), 95u);

    for (auto id : ids)
        EXPECT_TRUE (id >= 100000u && id < 0x80000000u);
}
