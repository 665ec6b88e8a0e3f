#pragma once

#include <juce_core/juce_core.h>

#include <optional>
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
    file the budget admits costs time in step with its names. The pool's order is that of the decoded
    characters, which is the order of the bytes only for well-formed UTF-8: a name that is not (an
    overlong form, a surrogate, a stray byte) is refused.

    The pool is the whole process's, so what one file may add also depends on the names that earlier
    files left there (ForeignNamePool).

    @code
    DistinctNames names (limits.maxDistinctNames);

    while (nextName (start, length))
        if (auto problem = names.add (start, length); problem.isNotEmpty())
            return problem;

    const auto pooled = names.enterIntoPool();

    if (! pooled)
        return "too many new names";

    auto tree = juce::ValueTree::readFromData (data, size);
    @endcode

    The names are views into the text being read, which must outlive this object. Any thread.
*/
class DistinctNames
{
public:
    explicit DistinctNames (int maxNames);

    /** Empty when the name is taken in; else, as a clause, why not: it is not well-formed UTF-8, or
        it is one more distinct name than the budget allows. */
    juce::String add (const char* start, size_t numBytes);

    int size() const noexcept                   { return (int) names.size(); }

    /** Each name pooled, in ascending order; the pool keeps them while the returned list lives, which
        should be until the framework's reader has made its own. Nothing when the names new to the
        pool would cost it too much time now (ForeignNamePool). */
    std::optional<std::vector<juce::Identifier>> enterIntoPool() const;

    /** The problem to report when enterIntoPool() gave nothing. */
    static const juce::String tooManyNewNames;

    /** True for well-formed UTF-8 (RFC 3629): no overlong form, surrogate or value above U+10FFFF. */
    static bool isWellFormedUtf8 (const char* start, size_t numBytes) noexcept;

private:
    const int maxNames;
    std::unordered_set<std::string_view> names;

    JUCE_DECLARE_NON_COPYABLE (DistinctNames)
};
