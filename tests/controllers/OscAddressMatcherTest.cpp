/*
 * Checks OscAddressMatcher against fixed tables, very long patterns and thousands of random ones.
 * Single pairs go through the static matches call; the other tests build one matcher over a list
 * of addresses and ask it with findMatches, which answers with indexes into that list. Expected
 * answers are either written out by hand or computed by referenceMatchAddress, a slow recursive
 * matcher kept in this file so that the two can be compared. Since the index lists are compared
 * whole, a matcher must also return them in ascending order. The last tests repeat patterns on the
 * same matcher, so an answer kept from an earlier call is checked too.
 */
#include <gtest/gtest.h>

#include "controllers/OscAddressMatcher.h"

#include <numeric>
#include <string_view>

namespace
{
    // The address stays a plain string, so the tables can hold text such as "" or "mix/fader" that
    // juce::OSCAddress would refuse by throwing. The pattern is parsed by JUCE and has to start
    // with a slash.
    bool patternMatches (const juce::String& pattern, const juce::String& address)
    {
        return OscAddressMatcher::matches (juce::OSCAddressPattern (pattern), address);
    }
}

TEST (OscAddressMatcher, FollowsTheOscWildcardsWithinEachPart)
{
    struct Case { juce::String pattern, address; bool matches; };
    // The less obvious rows: "[]" is an empty set and still needs a character, so "a[]b" does not
    // match "ab". "{fa,fad}der" on "fadder" must go on to "fad" after "fa" leaves "dder". An
    // unclosed "[" or "{" matches nothing. An address holding "*" or a space, or lacking its
    // leading slash, is no plain address and is not matched even by a fitting "*".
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
        { "/mix/{,a}b{,a}", "/mix/ba", true },
        { "/mix/{,a}b{,a}", "/mix/aba", true },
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
    // Each pattern ends in "Z", which the text of 60 "T" lacks, so it can fail only once every way
    // of sharing out the text is ruled out. Trying those ways one by one would take exponential
    // time.
    const juce::String patterns[] = { "/" + stars + "Z", "/" + juce::String::repeatedString ("*?", 30) + "Z",
                                      "/" + juce::String::repeatedString ("[TT]*", 30) + "Z",
                                      "/" + juce::String::repeatedString ("{T,TT}*", 30) + "Z" };

    for (auto& pattern : patterns)
    {
        EXPECT_FALSE (patternMatches (pattern, "/" + longPart)) << pattern;
        // Without the "Z" each pattern fits: the repeated elements need at most 30 characters, and
        // the stars take up the rest of the 60.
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

    // Runs 1, 4, 7 up to 10000, well past the last cue, 1000. The alternatives above 1000 name no
    // address and must simply add nothing.
    for (int i = 1; i <= 10000; i += 3)
        numbers.add (juce::String (i));

    const auto faders = [] (int first, int last)
    {
        juce::StringArray named;

        for (int i = first; i <= last; ++i)
            named.add ("/mixer/fader" + juce::String (i));

        return named;
    };

    // The expected addresses are compared in order, so they must be listed as they stand in the
    // address list.
    struct Case { const char* what; juce::String pattern; juce::StringArray matched; };
    // "{}" holds one empty alternative and takes no text, so "*{}" repeated equals a single "*"
    // and the final "Z" selects PlayZ alone. Likewise an optional "{,x}" beside a "*" changes
    // nothing. The 2000 "?" each need a character, so no address is long enough.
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

    const OscAddressMatcher matcher (addresses);

    for (const auto& c : cases)
    {
        juce::StringArray matched;

        for (auto index : matcher.findMatches (juce::OSCAddressPattern (c.pattern)))
            matched.add (addresses[index]);

        EXPECT_EQ (matched, c.matched) << c.what;
    }
}

// A pattern such as "/Command/*/" followed by 8,000 "{,a}{,b}" took so many steps that the matcher
// stopped and matched nothing, though a controller may send it. Every pattern is matched exactly.
TEST (OscAddressMatcher, PatternsThatTakeTheMostWorkStillMatchExactly)
{
    juce::StringArray addresses;

    for (int i = 0; i < 300; ++i)
        addresses.add ("/Command/Category/" + juce::String::repeatedString ("a", 12) + juce::String (i));

    // Each of the 8000 pairs may take "a", "b", "ab" or nothing, so the twelve "a" of an address
    // can be spread over them in an enormous number of ways, all leading to the same answer.
    const auto optional = juce::String::repeatedString ("{,a}{,b}", 8000);
    const OscAddressMatcher matcher (addresses);

    struct Case { juce::String pattern; std::vector<int> matched; };
    // An address's index equals the number it ends with. The optional pairs can take the twelve
    // "a" but no digit: "[0-9]*" then fits all 300 addresses, "299" just the last, and the pairs
    // alone none, since the digits are left over. "b299" fails because no address has a "b".
    const Case cases[] = {
        { "/Command/*/" + optional + "[0-9]*", [] { std::vector<int> all (300); std::iota (all.begin(), all.end(), 0); return all; }() },
        { "/Command/*/" + optional + "299", { 299 } },
        { "/Command/*/" + optional + "b299", {} },
        { "/Command/*/" + optional, {} },
        { "/Command/{" + juce::String::repeatedString ("x,", 5000) + "Category}/*7", { 7, 17, 27, 37, 47, 57, 67, 77, 87, 97, 107, 117, 127, 137,
                                                                                        147, 157, 167, 177, 187, 197, 207, 217, 227, 237, 247, 257,
                                                                                        267, 277, 287, 297 } },
    };

    // The pattern is cut to 60 characters in the message because some run to more than 64,000.
    for (const auto& c : cases)
        EXPECT_EQ (matcher.findMatches (juce::OSCAddressPattern (c.pattern)), c.matched) << c.pattern.substring (0, 60);
}

namespace
{
    /** The OSC rules for one part, followed the plain way: trying every split, one at a time. */
    bool referenceMatch (std::string_view pattern, std::string_view text)
    {
        // The recursion ends here: a used-up pattern matches only if the text is used up as well,
        // so the whole part has to fit and not just its beginning.
        if (pattern.empty())
            return text.empty();

        const auto rest = [&] (size_t used) { return pattern.substr (used); };

        switch (pattern[0])
        {
            case '*':
                // The bound includes text.size(), so a "*" can take nothing or everything. Stars
                // multiply the splits, which is why this matcher is given short parts only.
                for (size_t taken = 0; taken <= text.size(); ++taken)
                    if (referenceMatch (rest (1), text.substr (taken)))
                        return true;

                return false;

            case '?':
                // The emptiness test must come first, as substr (1) on an empty view throws.
                return ! text.empty() && referenceMatch (rest (1), text.substr (1));

            case '[':
            {
                // The first "]" closes the set, so "[]" is an empty set. With no "]" at all the
                // part cannot match.
                const auto end = pattern.find (']');

                if (end == std::string_view::npos || text.empty())
                    return false;

                auto set = pattern.substr (1, end - 1);
                const bool negated = ! set.empty() && set[0] == '!';

                if (negated)
                    set.remove_prefix (1);

                // Starting from false settles the empty sets: "[]" matches no character, while
                // "[!]" matches any one character.
                bool member = false;

                // "a-z" is one range of three characters; a "-" first or last is itself.
                for (size_t i = 0; i < set.size(); ++i)
                {
                    if (set[i] == '-' && i > 0 && i + 1 < set.size())
                    {
                        member = member || (text[0] >= set[i - 1] && text[0] <= set[i + 1]);
                        // The upper end is already covered by the range. For "a-c" the loop tests
                        // "a" at 0 and the range at 1, then leaves the set.
                        ++i;
                    }
                    else
                        member = member || text[0] == set[i];
                }

                return member != negated && referenceMatch (rest (end + 1), text.substr (1));
            }

            case '{':
            {
                const auto end = pattern.find ('}');

                if (end == std::string_view::npos)
                    return false;

                for (size_t start = 1;;)
                {
                    // Without a further comma, or with one only after the brace, the minimum falls
                    // back to end. For "{,a}" the first alternative is empty (start 1, comma 1)
                    // and the second is "a" (start 2, end 3).
                    const auto comma = std::min (pattern.find (',', start), end);
                    const auto alternative = pattern.substr (start, comma - start);

                    // substr clips the length when the text is shorter than the alternative, so
                    // the comparison just fails. Only after it succeeds is it valid to drop that
                    // many characters.
                    if (text.substr (0, alternative.size()) == alternative && referenceMatch (rest (end + 1), text.substr (alternative.size())))
                        return true;

                    if (comma == end)
                        return false;

                    start = comma + 1;
                }
            }

            default:
                return ! text.empty() && text[0] == pattern[0] && referenceMatch (rest (1), text.substr (1));
        }
    }

    // Empty tokens are removed, so leading, trailing and doubled slashes do not count: "/a//b/"
    // gives "a" and "b".
    std::vector<std::string> parts (const std::string& text)
    {
        std::vector<std::string> result;
        juce::StringArray tokens;
        tokens.addTokens (juce::String (text), "/", {});
        tokens.removeEmptyStrings();

        for (auto& t : tokens)
            result.push_back (t.toStdString());

        return result;
    }

    bool referenceMatchAddress (const juce::String& pattern, const juce::String& address)
    {
        // Without wildcards the strings are compared whole, apart from slashes at the end. A
        // doubled slash inside therefore still counts here, unlike in the comparison by parts
        // below.
        if (! juce::OSCAddressPattern (pattern).containsWildcards())
            return pattern.trimCharactersAtEnd ("/") == address.trimCharactersAtEnd ("/");

        const auto patternParts = parts (pattern.toStdString()), addressParts = parts (address.toStdString());

        // A wildcard never reaches across a slash, so the numbers of parts must agree.
        if (patternParts.size() != addressParts.size())
            return false;

        for (size_t i = 0; i < patternParts.size(); ++i)
            if (! referenceMatch (patternParts[i], addressParts[i]))
                return false;

        return true;
    }
}

// The matcher follows every pattern through all the addresses at once; whatever the pattern, it must
// find what trying each address the plain way finds.
TEST (OscAddressMatcher, MatchesWhatThePlainWayOfMatchingFinds)
{
    // The fixed seed gives the same addresses and patterns on every run, so a failure can be
    // repeated.
    juce::Random random (20261);
    const auto pick = [&random] (std::initializer_list<const char*> choices) { return juce::String (choices.begin()[random.nextInt ((int) choices.size())]); };

    juce::StringArray addresses;

    for (int i = 0; i < 120; ++i)
    {
        juce::String address;

        for (int p = 0, n = 1 + random.nextInt (3); p < n; ++p)
        {
            address << "/";

            for (int c = 0, length = 1 + random.nextInt (7); c < length; ++c)
                address << pick ({ "a", "b", "c", "-", "1" });
        }

        // Short random addresses can coincide. Repeats are left out, so the list may hold fewer
        // than 120.
        addresses.addIfNotAlreadyThere (address);
    }

    const OscAddressMatcher matcher (addresses);
    int numMatched = 0;

    // "[a" and "{b" are left open on purpose of the mix: a later token may close them, as "[a"
    // then "[ab]" reads as one set of "a[ab", or nothing does and the part fails.
    const juce::StringArray tokens { "a", "b", "c", "1", "-", "?", "*", "**", "[ab]", "[!a]", "[a-c]", "[-a]", "[b-]", "[]", "[!]",
                                     "{a,bc}", "{,a}", "{ab,}", "{}", "{,}", "{c,a-,ba}", "[a", "{b" };

    for (int i = 0; i < 6000; ++i)
    {
        // A few of the tokens for each pattern, so that the same ones come again within it.
        juce::StringArray few;

        for (int t = 0; t < 4; ++t)
            few.add (tokens[random.nextInt (tokens.size())]);

        juce::String pattern;

        for (int p = 0, n = 1 + random.nextInt (3); p < n; ++p)
        {
            pattern << "/";

            // The length can be 0, which leaves an empty part and so patterns with doubled or
            // trailing slashes.
            for (int e = 0, length = random.nextInt (9); e < length; ++e)
                pattern << few[random.nextInt (few.size())];
        }

        const juce::OSCAddressPattern compiled (pattern);
        std::vector<int> expected;

        for (int a = 0; a < addresses.size(); ++a)
            if (referenceMatchAddress (pattern, addresses[a]))
                expected.push_back (a);

        // Asked twice: the second answer is the one remembered.
        EXPECT_EQ (matcher.findMatches (compiled), expected) << pattern;
        EXPECT_EQ (matcher.findMatches (compiled), expected) << pattern;
        numMatched += expected.empty() ? 0 : 1;
    }

    // Counts patterns with at least one match. Without this floor the comparison could pass on
    // empty answers alone.
    EXPECT_GT (numMatched, 500) << "the patterns match often enough to tell";

    // Text in the list that is no plain address never matches, whatever the pattern.
    const OscAddressMatcher withOthers ({ "/a/b", "", "a/b", "/a/*", "/a/b c", "/a,b" });
    EXPECT_EQ (withOthers.findMatches (juce::OSCAddressPattern ("/a/*")), std::vector<int> { 0 });
    EXPECT_EQ (withOthers.findMatches (juce::OSCAddressPattern ("/*")), std::vector<int> {});
}

// A controller sends the same patterns again and again; those remembered must give their own answer,
// however many other patterns came between.
TEST (OscAddressMatcher, RememberedPatternsKeepTheirOwnAnswers)
{
    juce::StringArray addresses;

    for (int i = 0; i < 200; ++i)
        addresses.add ("/fader/" + juce::String (i));

    const OscAddressMatcher matcher (addresses);

    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < (int) OscAddressMatcher::numRemembered * 2; ++i)
        {
            // The answers overlap but differ: "/fader/1*" finds 1, 10 to 19 and 100 to 199, while
            // "/fader/12*" finds 12 and 120 to 129. An answer given to the wrong pattern would
            // show.
            const auto pattern = "/fader/" + juce::String (i) + "*";
            std::vector<int> expected;

            // A plain prefix test is enough for the expected list, since the only wildcard is at
            // the end and no address has a slash after its number.
            for (int a = 0; a < addresses.size(); ++a)
                if (addresses[a].startsWith ("/fader/" + juce::String (i)))
                    expected.push_back (a);

            EXPECT_EQ (matcher.findMatches (juce::OSCAddressPattern (pattern)), expected) << pattern << " in round " << round;
        }
}
