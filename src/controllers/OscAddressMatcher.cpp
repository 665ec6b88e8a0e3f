#include "controllers/OscAddressMatcher.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

namespace
{
    /** Tells the log of a pattern that asked for too much work: a flood of them (one per datagram) is
        told at its first and then at most every ten seconds, with the count so far. Any thread. */
    void logTooMuchWork (const juce::String& pattern)
    {
        static std::mutex lock;
        static juce::int64 numStopped = 0;
        static juce::uint32 lastLogMs = 0;
        constexpr juce::uint32 logIntervalMs = 10000;

        const auto now = juce::Time::getMillisecondCounter();
        const std::lock_guard<std::mutex> guard (lock);

        if (++numStopped > 1 && now - lastLogMs < logIntervalMs)
            return;

        lastLogMs = now;
        juce::Logger::writeToLog ("OSC: the address pattern " + pattern.substring (0, 100).quoted()
                                  + " asks for too much work to match; the addresses left are not matched ("
                                  + juce::String (numStopped) + " such patterns so far)");
    }

    /** Positions 0 to length in an address part, one bit each, 64 to a word. */
    using Positions = std::vector<juce::uint64>;

    constexpr juce::uint64 one = 1;

    void setPosition (Positions& p, int i)          { p[(size_t) i >> 6] |= one << (i & 63); }
    bool hasPosition (const Positions& p, int i)    { return (p[(size_t) i >> 6] >> (i & 63)) & 1; }

    bool isEmpty (const Positions& p)
    {
        for (auto word : p)
            if (word != 0)
                return false;

        return true;
    }

    /** Every position moves on by one character; what passes the end of the part drops. */
    void advanceByOne (Positions& p, int length)
    {
        for (size_t w = p.size(); w-- > 0;)
            p[w] = (p[w] << 1) | (w > 0 ? p[w - 1] >> 63 : 0);

        const int lastWordBits = (length & 63) + 1;

        if (lastWordBits < 64)
            p.back() &= (one << lastWordBits) - 1;
    }

    /** Every position from the first one reached to the end. */
    void fillFromFirst (Positions& p, int length)
    {
        for (int i = 0; i <= length; ++i)
        {
            if (! hasPosition (p, i))
                continue;

            for (int j = i; j <= length; ++j)
                setPosition (p, j);

            return;
        }
    }

    std::vector<std::string> splitIntoParts (const juce::String& address)
    {
        std::vector<std::string> parts;
        juce::StringArray tokens;
        tokens.addTokens (address, "/", {});
        tokens.removeEmptyStrings (false);

        for (auto& token : tokens)
            parts.push_back (token.toStdString());

        return parts;
    }

    /** A plain OSC address: a leading "/", printable ASCII without spaces, "#" or wildcard characters. */
    bool isPlainAddress (const juce::String& address)
    {
        if (! address.startsWithChar ('/'))
            return false;

        for (auto c : address)
            if (c < ' ' || c > '~' || std::strchr (" #*,?[]{}", (int) c) != nullptr)
                return false;

        return true;
    }
}

OscAddressMatcher::OscAddressMatcher (const juce::OSCAddressPattern& pattern, int longestAddress)
    : plainText (pattern.toString()),
      longest (longestAddress),
      hasWildcards (pattern.containsWildcards())
{
    if (! hasWildcards)
        return;

    for (auto& text : splitIntoParts (plainText))
    {
        parts.emplace_back();

        if (! parsePart (text, parts.back()))
            valid = false;
    }
}

int OscAddressMatcher::longestOf (const juce::StringArray& addresses)
{
    int longest = 0;

    for (auto& address : addresses)
        longest = juce::jmax (longest, address.length());

    return longest;
}

bool OscAddressMatcher::parsePart (const std::string& text, Part& part) const
{
    for (size_t i = 0; i < text.size();)
    {
        Element element;
        const auto c = text[i++];

        if (c == '?')
        {
            element.kind = Element::anyCharacter;
        }
        else if (c == '*')
        {
            element.kind = Element::anyRun;
        }
        else if (c == '[')
        {
            element.kind = Element::characterSet;
            const auto end = text.find (']', i);

            if (end == std::string::npos)
                return false;

            if (i < end && text[i] == '!')
            {
                element.negated = true;
                ++i;
            }

            const auto first = i;

            for (; i < end; ++i)
            {
                const bool isRange = text[i] == '-' && i > first && i + 1 < end;

                if (! isRange)
                {
                    element.members.set ((size_t) (unsigned char) text[i] & 127);
                    continue;
                }

                // "a-z": the first end is in the set already.
                for (int member = (unsigned char) text[i - 1]; member <= (unsigned char) text[i + 1] && member < 128; ++member)
                    element.members.set ((size_t) member);

                ++i;
            }

            i = end + 1;
        }
        else if (c == '{')
        {
            element.kind = Element::stringSet;
            const auto end = text.find ('}', i);

            if (end == std::string::npos)
                return false;

            for (;;)
            {
                const auto comma = std::min (text.find (',', i), end);

                // An alternative longer than every address can match none of them.
                if (comma - i == 0)
                    element.matchesEmpty = true;
                else if (comma - i <= (size_t) longest)
                    element.strings.push_back (text.substr (i, comma - i));

                i = comma + 1;

                if (comma == end)
                    break;
            }

            std::sort (element.strings.begin(), element.strings.end());
            element.strings.erase (std::unique (element.strings.begin(), element.strings.end()), element.strings.end());

            for (auto& alternative : element.strings)
                element.lengths.push_back (alternative.size());

            std::sort (element.lengths.begin(), element.lengths.end());
            element.lengths.erase (std::unique (element.lengths.begin(), element.lengths.end()), element.lengths.end());

            // "{}" takes no character: it changes nothing.
            if (element.strings.empty() && element.matchesEmpty)
                continue;

            if (element.strings.empty())
                part.possible = false;
        }
        else
        {
            element.character = c;
        }

        append (part, std::move (element));
    }

    if (part.minLength > longest)
        part.possible = false;

    return true;
}

void OscAddressMatcher::append (Part& part, Element&& element)
{
    auto& elements = part.elements;

    // Beside a "*", an element that may take nothing adds nothing: "**", "*{,x}" and "{,x}*" are "*".
    if (! elements.empty() && elements.back().kind == Element::anyRun && element.isVoidable())
        return;

    if (element.kind == Element::anyRun)
        while (! elements.empty() && elements.back().isVoidable())
            elements.pop_back();

    if (element.kind != Element::anyRun && ! element.isVoidable())
        part.minLength += element.kind != Element::stringSet ? 1 : element.lengths.empty() ? 0 : (int) element.lengths.front();

    elements.push_back (std::move (element));
}

bool OscAddressMatcher::matches (const juce::String& address) const
{
    if (! valid || ! isPlainAddress (address))
        return false;

    if (! hasWildcards)
        return plainText == address.trimCharactersAtEnd ("/");

    const auto targets = splitIntoParts (address);

    if (targets.size() != parts.size())
        return false;

    if (isExhausted())
        return false;

    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (matchesPart (parts[i], targets[i]))
            continue;

        if (isExhausted())
            logTooMuchWork (plainText);

        return false;
    }

    return true;
}

bool OscAddressMatcher::matchesPart (const Part& part, const std::string& target) const
{
    const int length = (int) target.size();

    if (! part.possible || part.minLength > length)
        return false;

    const size_t numWords = (size_t) (length + 1 + 63) / 64;
    workLeft -= 128 + length;

    // For each character, the positions where the target has it.
    std::vector<Positions> characterPositions (128);

    for (int i = 0; i < length; ++i)
    {
        auto& positions = characterPositions[(size_t) (unsigned char) target[(size_t) i] & 127];

        if (positions.empty())
            positions.assign (numWords, 0);

        setPosition (positions, i);
    }

    Positions reached (numWords, 0), next (numWords, 0);
    setPosition (reached, 0);
    const std::string_view text (target);

    for (auto& element : part.elements)
    {
        if (workLeft < 0)
            return false;

        workLeft -= (juce::int64) numWords;

        switch (element.kind)
        {
            case Element::literal:
            {
                const auto& positions = characterPositions[(size_t) (unsigned char) element.character & 127];

                for (size_t w = 0; w < numWords; ++w)
                    reached[w] &= positions.empty() ? 0 : positions[w];

                advanceByOne (reached, length);
                break;
            }

            case Element::anyCharacter:
                advanceByOne (reached, length);
                break;

            case Element::anyRun:
                workLeft -= length;
                fillFromFirst (reached, length);
                break;

            case Element::characterSet:
                workLeft -= length;

                for (int i = 0; i < length; ++i)
                    if (hasPosition (reached, i) && element.members[(size_t) (unsigned char) target[(size_t) i] & 127] == element.negated)
                        reached[(size_t) i >> 6] &= ~(one << (i & 63));

                advanceByOne (reached, length);
                break;

            case Element::stringSet:
                next = reached;

                if (! element.matchesEmpty)
                    std::fill (next.begin(), next.end(), 0);

                for (int i = 0; i < length; ++i)
                {
                    if (! hasPosition (reached, i))
                        continue;

                    for (auto size : element.lengths)
                    {
                        if (i + (int) size > length)
                            break;

                        workLeft -= (juce::int64) size + 1;

                        if (std::binary_search (element.strings.begin(), element.strings.end(), text.substr ((size_t) i, size)))
                            setPosition (next, i + (int) size);
                    }
                }

                std::swap (reached, next);
                break;
        }

        if (isEmpty (reached))
            return false;
    }

    return hasPosition (reached, length);
}
