#include <gtest/gtest.h>

#include "controllers/OscAddressMatcher.h"

namespace
{
    /** Matching as a receiver does that knows addresses of up to 1,024 characters. */
    bool patternMatches (const juce::String& pattern, const juce::String& address)
    {
        return OscAddressMatcher (juce::OSCAddressPattern (pattern), 1024).matches (address);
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

// A stream of patterns such as "/Command/*/" followed by 15,000 "*{}" held the message thread for
// seconds. Patterns with more wildcards than any real one, or longer than the longest address a
// receiver knows by more than the room their wildcards take, are refused without being parsed.
TEST (OscAddressMatcher, PatternsLongerThanTheLongestAddressOrWithTooManyWildcardsAreRefused)
{
    const juce::StringArray addresses { "/Command/Play", "/Command/Stop", "/Command/ToggleFullScreen" };
    const auto longest = OscAddressMatcher::longestOf (addresses);
    ASSERT_EQ (longest, 25);

    const auto manyWildcards = "/Command/" + juce::String::repeatedString ("?", OscAddressMatcher::maxWildcards);

    struct Case { juce::String pattern; bool refused; const char* matches; };
    const Case cases[] = {
        { "/Command/*/" + juce::String::repeatedString ("*{}", 15000) + "Z", true,  nullptr },
        { "/Command/ToggleFullScreen*",                                      false, "/Command/ToggleFullScreen" },
        { "/Command/ToggleFullScreen" + juce::String::repeatedString ("x", 15) + "*", false, nullptr },
        { "/Command/ToggleFullScreen" + juce::String::repeatedString ("x", 16) + "*", true,  nullptr },
        { "/Command/T*o*g*g*l*e*F*u*l*l*S*c*r*e*e*n",                         false, "/Command/ToggleFullScreen" },
        { manyWildcards.substring (0, 9 + 16),                                false, "/Command/ToggleFullScreen" },
        { "/Command/{Play,Pause}",                                           false, "/Command/Play" },
    };

    for (const auto& c : cases)
    {
        const OscAddressMatcher matcher (juce::OSCAddressPattern (c.pattern), longest);
        EXPECT_EQ (matcher.isRefused(), c.refused) << c.pattern.substring (0, 60);

        juce::StringArray matched;

        for (auto& address : addresses)
            if (matcher.matches (address))
                matched.add (address);

        EXPECT_EQ (matched, c.matches != nullptr ? juce::StringArray (c.matches) : juce::StringArray()) << c.pattern.substring (0, 60);
    }

    // However long the addresses, a few dozen wildcards is the most.
    for (const auto wildcard : { "?", "*", "[ab]", "{a,b}" })
    {
        const auto atMost = "/" + juce::String::repeatedString (wildcard, OscAddressMatcher::maxWildcards);
        EXPECT_FALSE (OscAddressMatcher (juce::OSCAddressPattern (atMost), 1024).isRefused()) << wildcard;
        EXPECT_TRUE (OscAddressMatcher (juce::OSCAddressPattern (atMost + wildcard), 1024).isRefused()) << wildcard;
    }
}
