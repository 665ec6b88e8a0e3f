#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>
#include <vector>

/**
    The names from files and frames of outside that the framework's global string pool holds, counted
    for the whole process.

    The pool is one sorted array for the process, and it makes room for a name by moving every name
    after it. A budget on the names of one file (DistinctNames) is not enough: a file whose names
    all sort before those an earlier file left in the pool moves all of those for each of its own,
    and the framework sweeps names no one holds any more only every 30 seconds. So before names from
    outside are entered, the names of earlier ones that no one holds are dropped from the pool at
    once, and new names are admitted only while the moves of held names they cost stay within
    maxMoves, and the names held with them within maxHeldNames.

    @code
    if (auto pooled = ForeignNamePool::enter (sortedNames))
        readWithThem();
    @endcode

    Any thread.
*/
class ForeignNamePool
{
public:
    /** Twice what one file may hold: room for the program's own names besides a file's. */
    static constexpr int maxHeldNames = 131072;

    /** The most held names that one admission's new names may move (each new name moves every held
        name after it): about a second of the message thread on a busy machine. */
    static constexpr juce::int64 maxMoves = juce::int64 (1) << 28;

    /** Pools the names, which must be distinct, non-empty, well-formed UTF-8 and in ascending order
        of their bytes, in that order; the pool keeps them while the returned list lives. Nothing, and
        nothing pooled, when they would take the pool beyond its bounds. */
    static std::optional<std::vector<juce::Identifier>> enter (const std::vector<std::string_view>& sortedNames);

    /** The names from outside that something besides the pool still holds. */
    static int getNumHeldNames();
};
