#include "app/DistinctNames.h"

#include <algorithm>

DistinctNames::DistinctNames (int maxNumNames)
    : maxNames (maxNumNames)
{
}

bool DistinctNames::add (const char* start, size_t numBytes)
{
    names.insert (std::string_view (start, numBytes));
    return size() <= maxNames;
}

std::vector<juce::Identifier> DistinctNames::enterIntoPool() const
{
    // Byte order is the pool's order for UTF-8, which compares code points.
    std::vector<std::string_view> sorted (names.begin(), names.end());
    std::sort (sorted.begin(), sorted.end());

    std::vector<juce::Identifier> pooled;
    pooled.reserve (sorted.size());

    // Made as the framework's readers make them, so that theirs find these in the pool.
    for (auto name : sorted)
        if (! name.empty())
            pooled.emplace_back (juce::String::fromUTF8 (name.data(), (int) name.size()));

    return pooled;
}
