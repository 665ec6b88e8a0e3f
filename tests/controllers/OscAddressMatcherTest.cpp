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

// "/mixer/{fader1,fader2,fader3,fader4}" drove none of the four faders: patterns longer than the
// longest address by 16 characters a wildcard, or with more than 64 wildcards, were refused. Every
// pattern is matched, however long; only the work is bounded.
TEST (OscAddressMatcher, LongPatternsAndManyWildcardsMatchWhatTheyName)
{
    juce::StringArray addresses { "/mixer/fader1", "/mixer/fader2", "/mixer/fader3", "/mixer/fader4", "/mixer/fader5",
                                  "/Command/Show/Play", "/Command/Show/PlayZ" };

    for (int i = 1; i <= 1000; ++i)
        addresses.add ("/cue/" + juce::String (i));

    juce::StringArray numbers;

    for (int i = 1; i <= 10000; i += 3)
        numbers.add (juce::String (i));

    const auto faders = [] (int first, int last)
    {
        juce::StringArray named;

        for (int i = first; i <= last; ++i)
            named.add ("/mixer/fader" + juce::String (i));

        return named;
    };

    struct Case { const char* what; juce::String pattern; juce::StringArray matched; };
    const Case cases[] = {
        { "alternatives longer than every address", "/mixer/{fader1,fader2,fader3,fader4}", faders (1, 4) },
        { "an alternative longer than every address beside short ones",
          "/mixer/{fader2," + juce::String::repeatedString ("x", 100) + "}", faders (2, 2) },
        { "200 wildcards", "/mixer/" + juce::String::repeatedString ("*", 100) + "fader[1-5]" + juce::String::repeatedString ("*", 99), faders (1, 5) },
        { "a list of every third cue number", "/cue/{" + numbers.joinIntoString (",") + "}", [] {
              juce::StringArray cues;
              for (int i = 1; i <= 1000; i += 3) cues.add ("/cue/" + juce::String (i));
              return cues; }() },
        { "15,000 \"*{}\" take no more than one \"*\"",
          "/Command/*/" + juce::String::repeatedString ("*{}", 15000) + "Z", { "/Command/Show/PlayZ" } },
        { "what a \"*\" makes void", "/Command/Show/{,x}*{,y}{,z}*Pla{,q}y*{,Z}", { "/Command/Show/Play", "/Command/Show/PlayZ" } },
        { "a part longer than every address", "/Command/Show/Play" + juce::String::repeatedString ("?", 2000), {} },
    };

    for (const auto& c : cases)
    {
        const OscAddressMatcher matcher (juce::OSCAddressPattern (c.pattern), OscAddressMatcher::longestOf (addresses));
        juce::StringArray matched;

        for (auto& address : addresses)
            if (matcher.matches (address))
                matched.add (address);

        EXPECT_EQ (matched, c.matched) << c.what;
        EXPECT_FALSE (matcher.isExhausted()) << c.what;
    }
}

// A stream of patterns such as "/Command/*/" followed by 15,000 "*{}" held the message thread for
// seconds. A pattern that still asks for more work than any a peer writes stops matching there.
TEST (OscAddressMatcher, APatternThatAsksForTooMuchWorkStopsMatching)
{
    juce::StringArray addresses;

    for (int i = 0; i < 300; ++i)
        addresses.add ("/Command/Category/" + juce::String::repeatedString ("a", 12) + juce::String (i));

    // Each optional string may or may not be taken: every position stays reached, element after element.
    const auto pattern = "/Command/*/" + juce::String::repeatedString ("{,a}{,b}", 8000);
    const OscAddressMatcher matcher (juce::OSCAddressPattern (pattern), OscAddressMatcher::longestOf (addresses));

    int numMatched = 0, numTried = 0;

    for (auto& address : addresses)
    {
        numMatched += matcher.matches (address) ? 1 : 0;
        ++numTried;

        if (matcher.isExhausted())
            break;
    }

    EXPECT_TRUE (matcher.isExhausted());
    EXPECT_LT (numTried, addresses.size()) << "the work bound is reached before the last address";
    EXPECT_GT (numTried, 1) << "one address alone is within the bound";
    EXPECT_EQ (numMatched, 0);
    EXPECT_FALSE (matcher.matches (addresses[0]));

    // The same kind of pattern at a writable length matches at once.
    const OscAddressMatcher shortOne (juce::OSCAddressPattern ("/Command/*/{,a}{,b}{,a}{,b}*"), OscAddressMatcher::longestOf (addresses));
    EXPECT_TRUE (shortOne.matches (addresses[299]));
}

// A flood of such patterns, one per datagram, does not flood the log: the first is told, then at most
// one line every ten seconds, with the count so far.
TEST (OscAddressMatcher, AFloodOfPatternsAskingForTooMuchWorkLogsOneLineInTenSeconds)
{
    struct Capture  : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            if (message.contains ("asks for too much work"))
                lines.add (message);
        }

        juce::StringArray lines;
    };

    Capture capture;
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&capture);

    juce::StringArray addresses;

    for (int i = 0; i < 300; ++i)
        addresses.add ("/Command/Category/" + juce::String::repeatedString ("a", 12) + juce::String (i));

    const auto pattern = "/Command/*/" + juce::String::repeatedString ("{,a}{,b}", 8000);
    const auto start = juce::Time::getMillisecondCounter();
    int numStopped = 0;

    for (int i = 0; i < 20; ++i)
    {
        const OscAddressMatcher matcher (juce::OSCAddressPattern (pattern), OscAddressMatcher::longestOf (addresses));

        for (int j = 0; j < addresses.size() && ! matcher.isExhausted(); ++j)
            EXPECT_FALSE (matcher.matches (addresses[j]));

        numStopped += matcher.isExhausted() ? 1 : 0;
    }

    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    juce::Logger::setCurrentLogger (previous);

    EXPECT_EQ (numStopped, 20);

    // A pattern stopped by an earlier test of this run within ten seconds took the first line.
    if (elapsed < 10000)
        EXPECT_LE (capture.lines.size(), 1) << capture.lines.joinIntoString ("\n");

    for (auto& line : capture.lines)
        EXPECT_TRUE (line.endsWith (" such patterns so far)")) << line;
}
