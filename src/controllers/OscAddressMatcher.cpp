/*
 * Finds which of a fixed list of OSC addresses a pattern matches. The constructor groups plain
 * addresses by their number of parts and lays the distinct texts of each part side by side, so
 * that one bit set can track places in all of them at once. findMatches looks a plain pattern up
 * directly; one with wildcards goes part by part through matchWildcards, where PartPattern reads
 * the part into elements and moves the set of reached places through them. An address matches when
 * the text of each of its parts does. Results of short wildcard patterns are remembered, the least
 * recently used being dropped first.
 */
#include "controllers/OscAddressMatcher.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>

namespace
{
    /** One bit for each place in the texts of a part laid side by side: a place is before a character
        of a text, or at its end. */
    using Word = juce::uint64;
    using Bits = std::vector<Word>;

    constexpr Word one = 1;

    void setBit (Bits& bits, int place)             { bits[(size_t) place >> 6] |= one << (place & 63); }
    bool hasBit (const Bits& bits, int place)       { return (bits[(size_t) place >> 6] >> (place & 63)) & 1; }

    bool isEmpty (const Bits& bits)
    {
        return std::all_of (bits.begin(), bits.end(), [] (Word w) { return w == 0; });
    }

    void keepOnly (Bits& bits, const Bits& mask)
    {
        for (size_t w = 0; w < bits.size(); ++w)
            bits[w] &= mask[w];
    }

    /** Every bit moves n places on, towards the texts' ends. */
    void moveOn (Bits& bits, int n)
    {
        const int words = n >> 6, shift = n & 63;

        // Going from the last word down, each word reads only itself and lower words that have not
        // been overwritten yet, so the move works in place. Moving by 70 shifts one word and 6
        // bits.
        for (int w = (int) bits.size(); --w >= 0;)
        {
            const int from = w - words;
            Word moved = 0;

            if (from >= 0)
            {
                moved = bits[(size_t) from] << shift;

                // A shift by 64 would be undefined, so a move by whole words takes nothing from
                // the neighbour.
                if (shift != 0 && from > 0)
                    moved |= bits[(size_t) from - 1] >> (64 - shift);
            }

            bits[(size_t) w] = moved;
        }
    }

    /** The bits of source moved n places back, into result. */
    void movedBack (const Bits& source, int n, Bits& result)
    {
        const int words = n >> 6, shift = n & 63, size = (int) source.size();

        for (int w = 0; w < size; ++w)
        {
            const int from = w + words;
            Word moved = from < size ? source[(size_t) from] >> shift : 0;

            if (shift != 0 && from + 1 < size)
                moved |= source[(size_t) from + 1] << (64 - shift);

            result[(size_t) w] = moved;
        }
    }

    // A comma means something only inside braces, so it is not in this list.
    bool isWildcard (char c)
    {
        return std::strchr ("*?[]{}", c) != nullptr;
    }

    /** The parts of an address or a pattern, as the framework splits them: empty ones left out. */
    std::vector<std::string_view> splitIntoParts (std::string_view text)
    {
        // "/a//b/" gives "a" and "b". The views point into the text, which has to outlive them.
        std::vector<std::string_view> parts;

        for (size_t start = 0; start < text.size();)
        {
            const auto end = std::min (text.find ('/', start), text.size());

            if (end > start)
                parts.push_back (text.substr (start, end - start));

            start = end + 1;
        }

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

//==============================================================================
/** The distinct texts of one part of the addresses that have as many parts, laid side by side. */
struct OscAddressMatcher::Texts
{
    // The texts must be distinct, since each one's id is its position. "ab" and "c" start at
    // places 0 and 3 and take 5 places, because each text also has an end place. No character is
    // recorded there, which keeps matches from running on into the next text.
    explicit Texts (std::vector<std::string> distinct)  : texts (std::move (distinct))
    {
        for (auto& text : texts)
        {
            idOf.emplace (text, (int) starts.size());
            starts.push_back (numPlaces);
            numPlaces += (int) text.size() + 1;
            longest = juce::jmax (longest, (int) text.size());
        }

        const auto numWords = (size_t) (numPlaces + 63) / 64;
        first.assign (numWords, 0);
        characters.assign (numWords, 0);

        for (size_t i = 0; i < texts.size(); ++i)
        {
            setBit (first, starts[i]);

            for (size_t c = 0; c < texts[i].size(); ++c)
            {
                auto& places = at[(size_t) (unsigned char) texts[i][c] & 127];

                if (places.empty())
                    places.assign (numWords, 0);

                setBit (places, starts[i] + (int) c);
                setBit (characters, starts[i] + (int) c);
            }
        }

        for (size_t c = 0; c < at.size(); ++c)
            if (! at[c].empty())
                present.push_back ((int) c);

        // For a "*": the places that lie 1, 2, 4 ... places after another place of the same text.
        for (int step = 1; step <= longest; step *= 2)
        {
            // A place moved on by step that lands among the first step places of a text came from
            // an earlier text, so those are left out. For "ab" at 0 and "c" at 3, step 1 keeps 1,
            // 2 and 4; step 2 keeps only 2.
            auto& places = sameText.emplace_back (numWords, 0);

            for (size_t i = 0; i < texts.size(); ++i)
                for (int p = starts[i] + step; p <= starts[i] + (int) texts[i].size(); ++p)
                    setBit (places, p);
        }
    }

    std::vector<std::string> texts;
    std::unordered_map<std::string, int> idOf;
    std::vector<int> starts;
    int numPlaces = 0, longest = 0;
    Bits first, characters;
    std::array<Bits, 128> at;       // the places before each character; empty for one in no text
    std::vector<int> present;       // the characters some text holds
    std::vector<Bits> sameText;
};

/** The addresses with one number of parts. */
struct OscAddressMatcher::Shape
{
    std::vector<Texts> parts;
    std::vector<int> addressIndices;
    std::vector<std::vector<int>> textIds;     // for each of those addresses, the id of each part's text
};

//==============================================================================
/** One part of a pattern with wildcards, read once. */
class OscAddressMatcher::PartPattern
{
public:
    /** For texts of at most longest characters. */
    PartPattern (std::string_view text, int longest)
    {
        for (size_t i = 0; i < text.size() && valid;)
            i = parseElement (text, i, longest);

        // "a?{bc,d}" needs at least 1 + 1 + 1 = 3 characters, so with longest 2 it cannot match;
        // "*" and sets that may take nothing count 0.
        possible = possible && minLength <= longest;
    }

    bool isValid() const noexcept       { return valid; }

    /** Sets matched[i] for each text it matches; false when it matches none. */
    bool match (const Texts& texts, std::vector<char>& matched) const
    {
        if (! possible)
            return false;

        // reached holds the places up to which the elements so far can match, in all texts at
        // once, starting with each text's first place. For "a*" with "ab" at 0 and "b" at 3, {0,
        // 3} becomes {1} after "a" and {1, 2} after "*". Place 2 is the end of "ab", so only that
        // text matches.
        auto reached = texts.first;
        Bits scratch (reached.size()), occurs (reached.size()), next (reached.size());
        // Starts above the 0 in setUnchangedSince, so no set counts as already tried.
        juce::uint64 numChanges = 1;
        std::vector<juce::uint64> setUnchangedSince (stringSets.size(), 0);

        for (auto& element : elements)
        {
            switch (element.kind)
            {
                case literal:
                {
                    const auto& places = texts.at[(size_t) (unsigned char) element.character & 127];

                    if (places.empty())
                        return false;

                    // Keeping only places before this character drops the end places, so moving on
                    // by one stays inside the same text.
                    keepOnly (reached, places);
                    moveOn (reached, 1);
                    break;
                }

                case anyCharacter:
                    keepOnly (reached, texts.characters);
                    moveOn (reached, 1);
                    break;

                case characterSet:
                {
                    std::fill (scratch.begin(), scratch.end(), 0);

                    // Only characters some text holds are visited: the others have an empty set
                    // with no words to read.
                    for (auto c : texts.present)
                        if (characterSets[(size_t) element.index][(size_t) c])
                            for (size_t w = 0; w < scratch.size(); ++w)
                                scratch[w] |= texts.at[(size_t) c][w];

                    keepOnly (reached, scratch);
                    moveOn (reached, 1);
                    break;
                }

                // Doubling steps cover each length: with longest 5 the steps 1, 2 and 4 together
                // reach up to 7 places on. The mask drops what has crossed into a later text.
                case anyRun:
                    // Every place of a text from the first reached one on.
                    for (size_t k = 0, step = 1; k < texts.sameText.size(); ++k, step *= 2)
                    {
                        scratch = reached;
                        moveOn (scratch, (int) step);

                        for (size_t w = 0; w < reached.size(); ++w)
                            reached[w] |= scratch[w] & texts.sameText[k][w];
                    }

                    break;

                case stringSet:
                {
                    // A set that changed nothing changes nothing again until something else does: a
                    // long run of the same few optional strings costs no more than a short one.
                    auto& unchangedSince = setUnchangedSince[(size_t) element.index];

                    // The continue goes to the next element, past the count and the empty test
                    // below; reached has not changed, and it was not empty.
                    if (unchangedSince == numChanges)
                        continue;

                    const auto& set = stringSets[(size_t) element.index];

                    if (set.matchesEmpty)
                        next = reached;
                    else
                        std::fill (next.begin(), next.end(), 0);

                    for (auto& alternative : set.alternatives)
                    {
                        if (! findOccurrences (texts, alternative, occurs, scratch))
                            continue;

                        // From each place reached where the alternative begins, go on by its
                        // length; the results of all alternatives are joined in next.
                        keepOnly (occurs, reached);
                        moveOn (occurs, (int) alternative.size());

                        for (size_t w = 0; w < next.size(); ++w)
                            next[w] |= occurs[w];
                    }

                    // Compared before the swap, while reached is still what the set was given.
                    // numChanges stays as it is, so a repeat of the set is skipped until another
                    // element raises it.
                    if (next == reached)
                        unchangedSince = numChanges;
                    else
                        ++numChanges;

                    std::swap (reached, next);
                    break;
                }
            }

            if (element.kind != stringSet)
                ++numChanges;

            if (isEmpty (reached))
                return false;
        }

        bool any = false;

        // A text matches only when its end place is reached, so "a" does not match "ab".
        for (size_t i = 0; i < texts.texts.size(); ++i)
            if (hasBit (reached, texts.starts[i] + (int) texts.texts[i].size()))
            {
                matched[i] = 1;
                any = true;
            }

        return any;
    }

private:
    enum Kind : juce::uint8 { literal, anyCharacter, anyRun, characterSet, stringSet };

    struct Element
    {
        Kind kind;
        char character;
        int index;      // of its set
    };

    struct StringSet
    {
        std::vector<std::string> alternatives;     // sorted, each once
        bool matchesEmpty = false;
        size_t shortest = 0;                       // of the alternatives
    };

    /** Reads the element at i; returns where the next one starts. */
    size_t parseElement (std::string_view text, size_t i, int longest)
    {
        const auto c = text[i++];

        if (c == '?')
            return append ({ anyCharacter, 0, 0 }), i;

        if (c == '*')
            return append ({ anyRun, 0, 0 }), i;

        if (c == '[')
            return parseCharacterSet (text, i);

        if (c == '{')
            return parseStringSet (text, i, longest);

        append ({ literal, c, 0 });
        return i;
    }

    size_t parseCharacterSet (std::string_view text, size_t i)
    {
        const auto end = text.find (']', i);

        if (end == std::string_view::npos)
        {
            valid = false;
            return text.size();
        }

        bool negated = false;

        if (i < end && text[i] == '!')
        {
            negated = true;
            ++i;
        }

        std::bitset<128> members;
        // first is the place after any "!", so a "-" there, or one just before the "]", is a plain
        // character.
        const auto first = i;

        for (; i < end; ++i)
        {
            const bool isRange = text[i] == '-' && i > first && i + 1 < end;

            if (! isRange)
            {
                members.set ((size_t) (unsigned char) text[i] & 127);
                continue;
            }

            // "a-z": the first end is in the set already.
            for (int member = (unsigned char) text[i - 1]; member <= (unsigned char) text[i + 1] && member < 128; ++member)
                members.set ((size_t) member);

            // The range has taken its last character too, so in "a-c" the loop goes on after the
            // "c". A range written backwards, such as "c-a", adds nothing beyond the "c".
            ++i;
        }

        characterSets.push_back (negated ? ~members : members);
        append ({ characterSet, 0, (int) characterSets.size() - 1 });
        return end + 1;
    }

    size_t parseStringSet (std::string_view text, size_t i, int longest)
    {
        const auto end = text.find ('}', i);

        if (end == std::string_view::npos)
        {
            valid = false;
            return text.size();
        }

        StringSet set;

        for (;;)
        {
            // The last alternative ends at the brace. "{ab,,c}" gives "ab" and "c" and sets
            // matchesEmpty for the gap between the commas.
            const auto comma = std::min (text.find (',', i), end);

            // An alternative longer than every text can match none of them.
            if (comma == i)
                set.matchesEmpty = true;
            else if (comma - i <= (size_t) longest)
                set.alternatives.emplace_back (text.substr (i, comma - i));

            i = comma + 1;

            if (comma == end)
                break;
        }

        // "{}" takes no character: it changes nothing.
        if (set.alternatives.empty() && set.matchesEmpty)
            return end + 1;

        // Every alternative was too long and none is empty, so no text can match the part.
        if (set.alternatives.empty())
            possible = false;

        // Sorting and removing repeats gives "{b,a,b}" and "{a,b}" the same key in
        // stringSetIndices.
        std::sort (set.alternatives.begin(), set.alternatives.end());
        set.alternatives.erase (std::unique (set.alternatives.begin(), set.alternatives.end()), set.alternatives.end());
        set.shortest = std::numeric_limits<size_t>::max();

        for (auto& alternative : set.alternatives)
            set.shortest = std::min (set.shortest, alternative.size());

        // The same set written again is the same set: what is known of one holds for the other.
        auto known = stringSetIndices.find ({ set.matchesEmpty, set.alternatives });

        if (known == stringSetIndices.end())
        {
            // The index is taken before the push, so it is where the set will stand; append reads
            // the set by it and must come after.
            known = stringSetIndices.emplace (std::make_pair (set.matchesEmpty, set.alternatives), (int) stringSets.size()).first;
            stringSets.push_back (std::move (set));
        }

        append ({ stringSet, 0, known->second });
        return end + 1;
    }

    bool isVoidable (const Element& element) const
    {
        return element.kind == anyRun || (element.kind == stringSet && stringSets[(size_t) element.index].matchesEmpty);
    }

    void append (Element element)
    {
        // Beside a "*", an element that may take nothing adds nothing: "**", "*{,x}" and "{,x}*" are "*".
        if (! elements.empty() && elements.back().kind == anyRun && isVoidable (element))
            return;

        // Removing these leaves minLength right, because an element that may take nothing never
        // added to it.
        if (element.kind == anyRun)
            while (! elements.empty() && isVoidable (elements.back()))
                elements.pop_back();

        if (element.kind == stringSet && ! isVoidable (element))
            minLength += (int) juce::jmin ((size_t) std::numeric_limits<int>::max() / 2, stringSets[(size_t) element.index].shortest);
        else if (element.kind != anyRun && element.kind != stringSet)
            ++minLength;

        elements.push_back (element);
    }

    /** The places where the alternative begins in some text, into occurs; false when there are none
        for certain. */
    static bool findOccurrences (const Texts& texts, const std::string& alternative, Bits& occurs, Bits& scratch)
    {
        // There is a first character to read: parseStringSet records an empty alternative as
        // matchesEmpty instead.
        const auto& first = texts.at[(size_t) (unsigned char) alternative[0] & 127];

        if (first.empty())
            return false;

        // Starts from the places of the first character and keeps those with each next character
        // the right distance on. For "ab" in "cab" at 0, "a" is at 1 and "b" at 2; moved back by 1
        // that is 1, so the alternative begins at 1.
        occurs = first;

        for (size_t c = 1; c < alternative.size(); ++c)
        {
            const auto& places = texts.at[(size_t) (unsigned char) alternative[c] & 127];

            if (places.empty())
                return false;

            movedBack (places, (int) c, scratch);
            keepOnly (occurs, scratch);
        }

        return true;
    }

    std::vector<Element> elements;
    std::vector<std::bitset<128>> characterSets;
    std::vector<StringSet> stringSets;
    std::map<std::pair<bool, std::vector<std::string>>, int> stringSetIndices;
    int minLength = 0;
    bool possible = true, valid = true;
};

//==============================================================================
OscAddressMatcher::OscAddressMatcher (const juce::StringArray& list)  : addresses (list)
{
    std::vector<std::vector<std::vector<std::string>>> partsOfShape;  // for each shape, each address's parts
    std::vector<std::vector<int>> indicesOfShape;

    for (int i = 0; i < addresses.size(); ++i)
    {
        if (! isPlainAddress (addresses[i]))
            continue;

        const auto text = addresses[i].toStdString();
        // Trailing slashes go from the key because OSCAddressPattern drops them from the text that
        // findMatches looks up. Several addresses can share a key, and all their indices are kept.
        plainAddresses[addresses[i].trimCharactersAtEnd ("/").toStdString()].push_back (i);

        std::vector<std::string> parts;

        for (auto part : splitIntoParts (text))
            parts.emplace_back (part);

        if (partsOfShape.size() <= parts.size())
        {
            partsOfShape.resize (parts.size() + 1);
            indicesOfShape.resize (parts.size() + 1);
        }

        indicesOfShape[parts.size()].push_back (i);
        partsOfShape[parts.size()].push_back (std::move (parts));
    }

    shapes.resize (partsOfShape.size());

    // Entry 0 stays null, as do numbers of parts no address has; matchWildcards tests for that.
    for (size_t numParts = 1; numParts < partsOfShape.size(); ++numParts)
    {
        if (partsOfShape[numParts].empty())
            continue;

        auto shape = std::make_unique<Shape>();
        shape->addressIndices = indicesOfShape[numParts];

        for (size_t p = 0; p < numParts; ++p)
        {
            std::vector<std::string> distinct;

            for (auto& parts : partsOfShape[numParts])
                distinct.push_back (parts[p]);

            // Texts takes its ids from positions, so repeats have to go first. Addresses "/a/x"
            // and "/a/y" leave "a" once for part 0 and "x" and "y" for part 1.
            std::sort (distinct.begin(), distinct.end());
            distinct.erase (std::unique (distinct.begin(), distinct.end()), distinct.end());
            shape->parts.emplace_back (std::move (distinct));
        }

        for (auto& parts : partsOfShape[numParts])
        {
            auto& ids = shape->textIds.emplace_back();

            for (size_t p = 0; p < numParts; ++p)
                ids.push_back (shape->parts[p].idOf.at (parts[p]));
        }

        shapes[numParts] = std::move (shape);
    }
}

OscAddressMatcher::~OscAddressMatcher() = default;

bool OscAddressMatcher::matches (const juce::OSCAddressPattern& pattern, const juce::String& address)
{
    // The temporary matcher owns the list referred to and lives until the whole expression is
    // done, so empty is asked in time.
    return ! OscAddressMatcher (juce::StringArray (address)).findMatches (pattern).empty();
}

// The returned reference is good until the next call, which may overwrite lastResult or drop a
// remembered result. Indices come in the order of the address list.
const std::vector<int>& OscAddressMatcher::findMatches (const juce::OSCAddressPattern& pattern) const
{
    static const std::vector<int> none;
    const auto text = pattern.toString().toStdString();

    if (! pattern.containsWildcards())
    {
        const auto found = plainAddresses.find (text);
        return found != plainAddresses.end() ? found->second : none;
    }

    // Long patterns are matched anew each time and kept only in lastResult, which bounds the
    // memory the remembered ones take.
    if (text.size() > longestRemembered)
        return lastResult = matchWildcards (pattern.toString());

    if (const auto known = rememberedByPattern.find (text); known != rememberedByPattern.end())
    {
        // Moves the entry to the front as the most recently used; splice leaves the iterators held
        // in rememberedByPattern valid.
        remembered.splice (remembered.begin(), remembered, known->second);
        return known->second->second;
    }

    remembered.emplace_front (text, matchWildcards (pattern.toString()));
    rememberedByPattern[text] = remembered.begin();

    if (remembered.size() > numRemembered)
    {
        // The key is read from the oldest entry, so the map entry goes before the list entry.
        rememberedByPattern.erase (remembered.back().first);
        remembered.pop_back();
    }

    return remembered.front().second;
}

std::vector<int> OscAddressMatcher::matchWildcards (const juce::String& pattern) const
{
    const auto text = pattern.toStdString();
    const auto parts = splitIntoParts (text);

    // Only addresses with as many parts can match, as no wildcard reaches across a "/".
    if (parts.size() >= shapes.size() || shapes[parts.size()] == nullptr)
        return {};

    const auto& shape = *shapes[parts.size()];
    std::vector<std::vector<char>> matched;

    for (size_t p = 0; p < parts.size(); ++p)
    {
        const auto& texts = shape.parts[p];
        auto& matchedHere = matched.emplace_back (texts.texts.size(), 0);

        if (std::none_of (parts[p].begin(), parts[p].end(), isWildcard))
        {
            const auto found = texts.idOf.find (std::string (parts[p]));

            if (found == texts.idOf.end())
                return {};

            matchedHere[(size_t) found->second] = 1;
            continue;
        }

        const PartPattern partPattern (parts[p], texts.longest);

        if (! partPattern.isValid() || ! partPattern.match (texts, matchedHere))
            return {};
    }

    std::vector<int> result;

    // The parts were matched on their own, so each address is now checked through its text ids:
    // all of its parts must be marked.
    for (size_t a = 0; a < shape.addressIndices.size(); ++a)
    {
        bool all = true;

        for (size_t p = 0; p < parts.size() && all; ++p)
            all = matched[p][(size_t) shape.textIds[a][p]] != 0;

        if (all)
            result.push_back (shape.addressIndices[a]);
    }

    return result;
}
