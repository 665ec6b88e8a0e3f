#pragma once

#include <juce_osc/juce_osc.h>

#include <bitset>
#include <string>
#include <vector>

/**
    Matches a received OSC address pattern against plain OSC addresses, in time that grows with the
    pattern's length times the address's and no faster.

    A pattern comes from outside, in one datagram; the framework's own matcher backtracks and takes
    time exponential in the number of "*", so a single message could hold the message thread for
    minutes. This one reads the pattern once and then follows every way through it at the same time:
    for each element of the pattern, the set of address positions reached so far.

    Within a part (between "/"): "?" is one character, "*" any run of characters, "[abc]", "[a-z]" and
    "[!abc]" one character of the set or not of it ("-" first or last is itself), "{foo,bar}" one of
    the strings. Pattern and address must have as many parts. A part with an unclosed "[" or "{"
    matches nothing. A pattern without wildcards matches the address with the same text only.

    A pattern with more than maxWildcards wildcards, or longer than the longest address it will be
    matched against by more than maxCharactersPerWildcard for each wildcard (the room "[a-z]" or
    "{Play,Stop}" take), matches nothing and is not even parsed: a stream of long patterns would
    otherwise hold the message thread, each one costing time with its length times every address's.

        OscAddressMatcher matcher (message.getAddressPattern(), OscAddressMatcher::longestOf (addresses));

        for (auto& address : addresses)
            if (matcher.matches (address))
                ...

    Any thread; one matcher is read-only after construction.
*/
class OscAddressMatcher
{
public:
    /** A matcher for addresses of at most longestAddress characters. */
    OscAddressMatcher (const juce::OSCAddressPattern&, int longestAddress);

    /** The length of the longest of the addresses. */
    static int longestOf (const juce::StringArray& addresses);

    /** Whether the pattern was refused for its length or its number of wildcards. */
    bool isRefused() const noexcept                 { return refused; }

    static constexpr int maxWildcards = 64;
    static constexpr int maxCharactersPerWildcard = 16;

    /** Whether the pattern matches the address. Text that is no plain OSC address (empty, without the
        leading "/", with wildcards or characters that OSC does not allow) matches nothing. */
    bool matches (const juce::String& address) const;

private:
    /** One step of a pattern part. */
    struct Element
    {
        enum Kind { literal, anyCharacter, anyRun, characterSet, stringSet };

        Kind kind = literal;
        char character = 0;
        std::bitset<128> members;
        bool negated = false;
        std::vector<std::string> strings;
    };

    using Part = std::vector<Element>;

    static bool parsePart (const std::string& text, Part& part);
    static bool matchesPart (const Part&, const std::string& target);

    juce::String plainText;
    bool hasWildcards = false, valid = true, refused = false;
    std::vector<Part> parts;

    JUCE_DECLARE_NON_COPYABLE (OscAddressMatcher)
};
