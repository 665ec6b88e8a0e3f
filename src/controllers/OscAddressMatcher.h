#pragma once

#include <juce_osc/juce_osc.h>

#include <bitset>
#include <string>
#include <vector>

/**
    Matches a received OSC address pattern against plain OSC addresses, in time that grows with the
    pattern's length times the address's and no faster, and within a bound of work for all the
    addresses one message is matched against.

    A pattern comes from outside, in one datagram; the framework's own matcher backtracks and takes
    time exponential in the number of "*", so a single message could hold the message thread for
    minutes. This one reads the pattern once and then follows every way through it at the same time:
    for each element of the pattern, the set of address positions reached so far.

    Within a part (between "/"): "?" is one character, "*" any run of characters, "[abc]", "[a-z]" and
    "[!abc]" one character of the set or not of it ("-" first or last is itself), "{foo,bar}" one of
    the strings. Pattern and address must have as many parts. A part with an unclosed "[" or "{"
    matches nothing. A pattern without wildcards matches the address with the same text only.

    A pattern of any length and with any number of wildcards is matched: "/mixer/{fader1,fader2,fader3}"
    is longer than every address it drives. What is bounded is the work. Reading the pattern, runs of
    "*" and what a "*" makes void ("*{}", "*{,x}") fold into one "*", and alternatives longer than the
    longest address are left out; a part that needs more characters than an address part has fails at
    once, and alternatives are looked up, not compared one by one. A pattern that still asks for more
    than maxWork steps over all the addresses of one message (far beyond any a person or a program
    writes to name controls) stops matching there, so that no single datagram holds the message thread;
    the log tells the first such pattern and then at most one every ten seconds, with their count.

        OscAddressMatcher matcher (message.getAddressPattern(), OscAddressMatcher::longestOf (addresses));

        for (auto& address : addresses)
            if (matcher.matches (address))
                ...

    Any thread; one matcher is used by one thread at a time.
*/
class OscAddressMatcher
{
public:
    /** A matcher for addresses of at most longestAddress characters. */
    OscAddressMatcher (const juce::OSCAddressPattern&, int longestAddress);

    /** The length of the longest of the addresses. */
    static int longestOf (const juce::StringArray& addresses);

    /** Whether the matcher stopped for the work it was asked for: it matches nothing more. */
    bool isExhausted() const noexcept               { return workLeft < 0; }

    /** The steps one matcher takes at most, some tens of milliseconds; a list of 3,000 alternatives
        matched against 1,000 addresses takes less than a tenth of it. */
    static constexpr juce::int64 maxWork = juce::int64 (1) << 22;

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
        std::vector<std::string> strings;    // sorted, each once
        std::vector<size_t> lengths;         // of the strings, each once
        bool matchesEmpty = false;

        /** Whether the element may take no character at all. */
        bool isVoidable() const noexcept    { return kind == anyRun || (kind == stringSet && matchesEmpty); }
    };

    struct Part
    {
        std::vector<Element> elements;
        int minLength = 0;          // the fewest characters the part takes
        bool possible = true;       // false when no address part can match it
    };

    bool parsePart (const std::string& text, Part& part) const;
    static void append (Part&, Element&&);
    bool matchesPart (const Part&, const std::string& target) const;

    juce::String plainText;
    int longest = 0;
    bool hasWildcards = false, valid = true;
    std::vector<Part> parts;
    mutable juce::int64 workLeft = maxWork;

    JUCE_DECLARE_NON_COPYABLE (OscAddressMatcher)
};
