/*
 * Collects the names of one input as views, without copying them, and later hands them to the
 * process-wide pool in sorted order. Names pass through add() first, where the encoding check
 * guarantees the byte order that enterIntoPool() sorts by.
 */
#include "app/DistinctNames.h"
#include "app/ForeignNamePool.h"

#include <algorithm>

const juce::String DistinctNames::tooManyNewNames ("it holds more names new to the program than it can take in now");

DistinctNames::DistinctNames (int maxNumNames)
    : maxNames (maxNumNames)
{
}

juce::String DistinctNames::add (const char* start, size_t numBytes)
{
    if (! isWellFormedUtf8 (start, numBytes))
        return "a name is not UTF-8 text";

    // A repeated name leaves the set as it was. The name that breaks the budget stays in: with a
    // budget of 2, the third distinct name makes the size 3, and every later well-formed name is
    // refused too, even a repeated one.
    names.insert (std::string_view (start, numBytes));

    return size() <= maxNames ? juce::String()
                              : "it holds more than " + juce::String (maxNames) + " distinct names";
}

std::optional<std::vector<juce::Identifier>> DistinctNames::enterIntoPool() const
{
    // Byte order is the pool's order for well-formed UTF-8, which compares code points.
    std::vector<std::string_view> sorted;
    sorted.reserve (names.size());

    // The empty name counts towards the budget but is left out here, as enter() requires non-empty
    // names.
    for (auto name : names)
        if (! name.empty())
            sorted.push_back (name);

    std::sort (sorted.begin(), sorted.end());
    return ForeignNamePool::enter (sorted);
}

bool DistinctNames::isWellFormedUtf8 (const char* start, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (start);
    const auto* end = bytes + numBytes;

    while (bytes < end)
    {
        const auto lead = *bytes++;

        if (lead < 0x80)
            continue;

        // The lead byte fixes the number of continuation bytes and the range the second one may take,
        // which excludes overlong forms, surrogates and values above U+10FFFF.
        int numExtra = 0;
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       { numExtra = 1; }
        else if (lead == 0xe0)                  { numExtra = 2; low = 0xa0; }
        else if (lead == 0xed)                  { numExtra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  { numExtra = 2; }
        else if (lead == 0xf0)                  { numExtra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  { numExtra = 3; }
        else if (lead == 0xf4)                  { numExtra = 3; high = 0x8f; }
        else                                    { return false; }

        // The length test comes first, so a sequence cut off at the end is refused without reading
        // past it. For E0 80 80, low is A0 and the second byte 80 falls below it: an overlong
        // form, refused.
        if (end - bytes < numExtra || *bytes < low || *bytes > high)
            return false;

        for (int i = 0; i < numExtra; ++i)
            if ((bytes[i] & 0xc0) != 0x80)
                return false;

        bytes += numExtra;
    }

    return true;
}
