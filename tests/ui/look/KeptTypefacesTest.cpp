/*
 * Checks the typeface store against a maker that keeps a record of its calls. The first test asks
 * for three fonts before, during and after a descriptor shortage, and follows which typeface comes
 * back and whether the maker ran. The second starts the shortage before anything has been made, so
 * there is no kept typeface to fall back on.
 */
#include <gtest/gtest.h>

#include "support/DescriptorShortage.h"
#include "ui/look/KeptTypefaces.h"

using velmora::test::DescriptorShortage;

namespace
{
    // Every call returns a new object, so two equal pointers mean that the typeface was reused and
    // not made again.
    struct CountingMaker
    {
        juce::Typeface::Ptr operator() (const juce::Font& font)
        {
            made.add (font.getTypefaceName() + " " + font.getTypefaceStyle());
            return new juce::CustomTypeface();
        }

        juce::StringArray made;
    };
}

TEST (KeptTypefaces, EachIsMadeOnceAndAKeptOneStandsInWhileNoFileCanBeOpened)
{
    KeptTypefaces typefaces;
    CountingMaker maker;
    // Captures `maker` by reference, so that the calls are recorded in the object the test
    // inspects.
    const auto make = [&] (const juce::Font& f) { return maker (f); };

    const juce::Font regular ("Liberation Sans", 15.0f, juce::Font::plain);
    const auto bold = regular.withTypefaceStyle ("Bold");
    const juce::Font mono ("Liberation Mono", 12.0f, juce::Font::plain);

    const auto regularFace = typefaces.get (regular, make);
    EXPECT_EQ (typefaces.get (regular.withHeight (30.0f), make), regularFace) << "a second height is no second typeface";
    EXPECT_EQ (maker.made, juce::StringArray ("Liberation Sans Regular"));

    {
        // The shortage lasts until the end of this block; the requests after it need files to be
        // available again.
        DescriptorShortage shortage (0, 0);
        ASSERT_TRUE (shortage.apply());

        // Of the same family where one is kept, else the first made; nothing is opened meanwhile.
        EXPECT_EQ (typefaces.get (bold, make), regularFace);
        EXPECT_EQ (typefaces.get (mono, make), regularFace);
        EXPECT_EQ (maker.made.size(), 1);
    }

    const auto boldFace = typefaces.get (bold, make);
    EXPECT_NE (boldFace, regularFace) << "made once a file can be opened again";
    EXPECT_EQ (typefaces.get (bold, make), boldFace);
    EXPECT_EQ (maker.made, juce::StringArray ({ "Liberation Sans Regular", "Liberation Sans Bold" }));
}

TEST (KeptTypefaces, WithNothingMadeYetAnEmptyTypefaceStandsIn)
{
    KeptTypefaces typefaces;
    CountingMaker maker;

    DescriptorShortage shortage (0, 0);
    ASSERT_TRUE (shortage.apply());
    const auto standIn = typefaces.get (juce::Font (15.0f), [&] (const juce::Font& f) { return maker (f); });

    ASSERT_NE (standIn, nullptr);
    EXPECT_TRUE (maker.made.isEmpty());
}
