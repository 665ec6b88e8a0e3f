#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <unordered_set>
#include <vector>

/**
    The distinct names (of trees, properties, elements, attributes) that a reader's first pass meets,
    counted against a budget and entered into the framework's string pool before its reader runs.

    Every name the framework reads becomes an Identifier, kept once in one global pool: a sorted array
    that makes room for a new name by moving every name after it. Names that arrive in descending
    order therefore cost time with the square of their number, and a file of a few megabytes could
    hold the program for minutes. A budget on the distinct names of one file keeps that pool small,
    and entering them in ascending order puts each one after the names entered before it, so that a
    file the budget admits costs time in step with its names.

    @code
    DistinctNames names (limits.maxDistinctNames);

    while (nextName (start, length))
        if (! names.add (start, length))
            return "too many names";

    const auto pooled = names.enterIntoPool();
    auto tree = juce::ValueTree::readFromData (data, size);
    @endcode

    The names are views into the text being read, which must outlive this object. Any thread.
*/
class DistinctNames
{
public:
    explicit DistinctNames (int maxNames);

    /** False when this name is one more distinct name than the budget allows. */
    bool add (const char* start, size_t numBytes);

    int size() const noexcept                   { return (int) names.size(); }

    /** Each name pooled, in ascending order; the pool keeps them while the returned list lives, which
        should be until the framework's reader has made its own. */
    std::vector<juce::Identifier> enterIntoPool() const;

private:
    const int maxNames;
    std::unordered_set<std::string_view> names;

    JUCE_DECLARE_NON_COPYABLE (DistinctNames)
};
