#include <gtest/gtest.h>

#include "controllers/OscAddressMatcher.h"

namespace
{
    bool patternMatches (const juce::String& pattern, const juce::String& address)
    {
        return OscAddressMatcher (juce::OSCAddressPattern (pattern)).matches (address);
    }
}

TEST (OscAddressMatcher, FollowsTheOscWildcardsWithinEachPart)
{
    struct Case { juce::String pattern, address; bool matches; };
    const Case cases[] = {
        { "/mix/fader/3", "/mix/fader/3", true },
        { "/mix/fader/3", "/mix/fader/3/", true },
        { "/mix/fader/3", "/mix/fader/4", false },
        { "/mix/fader/3", "/Mix/fader/3", false },
        { "/mix/fader/?", "/mix/fader/7", true },
        { "/mix/fader/?", "/mix/fader/17", false },
        { "/mix/*/3", "/mix/fader/3", true },
        { "/mix/*", "/mix/fader/3", false },
        { "/*/*/*", "/mix/fader/3", true },
        { "/mix/f*r*/3", "/mix/fader/3", true },
        { "/mix/f*x*/3", "/mix/fader/3", false },
        { "/mix/fader*", "/mix/fader", true },
        { "/mix/**der", "/mix/fader", true },
        { "/mix/fader/[123]", "/mix/fader/2", true },
        { "/mix/fader/[123]", "/mix/fader/4", false },
        { "/mix/fader/[1-5]", "/mix/fader/4", true },
        { "/mix/fader/[1-5]", "/mix/fader/6", false },
        { "/mix/fader/[!1-5]", "/mix/fader/6", true },
        { "/mix/fader/[!1-5]", "/mix/fader/3", false },
        { "/mix/a[-x]b", "/mix/a-b", true },
        { "/mix/a[x-]b", "/mix/a-b", true },
        { "/mix/a[]b", "/mix/ab", false },
        { "/mix/{fader,knob}/1", "/mix/knob/1", true },
        { "/mix/{fader,knob}/1", "/mix/button/1", false },
        { "/mix/{fa,fad}der", "/mix/fadder", true },
        { "/mix/x{,y}z", "/mix/xz", true },
        { "/mix/fader/[12", "/mix/fader/1", false },
        { "/mix/{fader,knob", "/mix/fader", false },
        { "/mix/*", "/mix/a*", false },
        { "/mix/*", "/mix/a b", false },
        { "/mix/*", "mix/fader", false },
        { "/mix/*", "", false },
        { "/*", "/" + juce::String::repeatedString ("a", 200) + "b", true },
        { "/*b", "/" + juce::String::repeatedString ("a", 200) + "b", true },
        { "/*a", "/" + juce::String::repeatedString ("a", 200) + "b", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (patternMatches (c.pattern, c.address), c.matches) << c.pattern << " on " << c.address;
}

TEST (OscAddressMatcher, PatternsWithManyWildcardsStillMatchCorrectly)
{
    const auto longPart = juce::String::repeatedString ("T", 60);
    const auto stars = juce::String::repeatedString ("*", 30);
    const juce::String patterns[] = { "/" + stars + "Z", "/" + juce::String::repeatedString ("*?", 30) + "Z",
                                      "/" + juce::String::repeatedString ("[TT]*", 30) + "Z",
                                      "/" + juce::String::repeatedString ("{T,TT}*", 30) + "Z" };

    for (auto& pattern : patterns)
    {
        EXPECT_FALSE (patternMatches (pattern, "/" + longPart)) << pattern;
        EXPECT_TRUE (patternMatches (pattern.dropLastCharacters (1), "/" + longPart)) << pattern;
    }
}
