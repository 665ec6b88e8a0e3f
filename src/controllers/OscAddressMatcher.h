#pragma once

#include <juce_osc/juce_osc.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

/**
    A fixed list of plain OSC addresses (the program's command addresses, a controller's controls) that
    received address patterns are matched against, all of them at once.

    Within a part (between "/"): "?" is one character, "*" any run of characters, "[abc]", "[a-z]" and
    "[!abc]" one character of the set or not of it ("-" first or last is itself), "{foo,bar}" one of
    the strings. Pattern and address must have as many parts. A part with an unclosed "[" or "{"
    matches nothing. A pattern without wildcards matches the address with the same text only. Text in
    the list that is no plain OSC address (empty, without the leading "/", with wildcards or characters
    that OSC does not allow) keeps its position but matches nothing.

    A pattern comes from outside, in one datagram, and every pattern is matched exactly, however long and
    however many wildcards it holds: "/mixer/{fader1,fader2,fader3}" is longer than every address it
    drives. What keeps the work small is that the list is read once: for each part, its distinct texts
    are laid side by side, one bit for each place in them, and the pattern's part is followed through
    all of them together, one step of the pattern at a time. Runs of "*" and what a "*" makes void
    ("*{}", "*{,x}") fold into one "*", alternatives longer than every text are left out, and a part that
    needs more characters than the longest text fails at once. A datagram's pattern of 6 KB is matched
    against the program's commands in well under a millisecond; the most recent patterns are
    remembered, as a controller sends the same ones again and again.

    @code
    OscAddressMatcher matcher (addresses);

    for (auto index : matcher.findMatches (message.getAddressPattern()))
        ...
    @endcode

    Any thread; one matcher is used by one thread at a time.
*/
class OscAddressMatcher
{
public:
    explicit OscAddressMatcher (const juce::StringArray& addresses);
    ~OscAddressMatcher();

    const juce::StringArray& getAddresses() const noexcept     { return addresses; }

    /** The positions in the list of the addresses the pattern matches, in the list's order. */
    const std::vector<int>& findMatches (const juce::OSCAddressPattern&) const;

    /** Whether the pattern matches the one address. */
    static bool matches (const juce::OSCAddressPattern&, const juce::String& address);

    /** Patterns whose results are remembered, and the longest one that is. */
    static constexpr size_t numRemembered = 64, longestRemembered = 1024;

private:
    struct Texts;
    struct Shape;
    class PartPattern;

    std::vector<int> matchWildcards (const juce::String& pattern) const;

    juce::StringArray addresses;
    std::unordered_map<std::string, std::vector<int>> plainAddresses;
    std::vector<std::unique_ptr<Shape>> shapes;

    // The most recent patterns with wildcards, the latest first.
    using Remembered = std::list<std::pair<std::string, std::vector<int>>>;
    mutable Remembered remembered;
    mutable std::unordered_map<std::string, Remembered::iterator> rememberedByPattern;
    mutable std::vector<int> lastResult;

    JUCE_DECLARE_NON_COPYABLE (OscAddressMatcher)
};
