#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Reads a value tree from the framework's binary stream form (ValueTree::writeToStream) when, and
    only when, the bytes hold exactly one complete tree within fixed limits.

    The framework's own reader trusts its input: it recurses once per nested tree or array, reserves
    whatever a count announces and reads on past the end of the data. Projects, templates, snapshot
    files and trees that arrive over the network come from outside the program, so every one of them is
    read here. A first pass walks the bytes without recursion, on an explicit stack, and checks each
    count against the bytes left, the nesting of trees and of arrays, the number of properties of a
    tree, the number of trees, values and distinct names in all, and that the tree ends exactly where
    the bytes do.
    Only bytes that pass reach the framework's reader, which then builds the same tree it would have
    built anyway.

    @code
    const auto result = BoundedTreeReader::readFile (file, ProjectIDs::velmoraProjectFile);

    if (result.status == BoundedTreeReader::damaged)
        tellTheUser (result.problem);
    @endcode

    Stateless; any thread.
*/
class BoundedTreeReader
{
public:
    /** What a stream may hold at most.

        The framework's reader costs time with the square of a tree's properties (each one is looked
        up among those before it): the properties of a tree, and those lookups over all trees, are
        budgeted far above what the program writes (a plug-in snapshot has one property per parameter;
        a project holds one for each parameter of each plug-in in each global snapshot) and far below
        what would hold the message thread for long.
    */
    struct Limits
    {
        juce::int64 maxBytes = juce::int64 (1) << 30;
        int maxTreeDepth = 256;
        int maxArrayDepth = 64;
        int maxPropertiesPerTree = 16384;
        int maxProperties = 16000000;

        /** The framework reader's lookups of a name among the properties before it, n (n - 1) / 2 for a
            tree of n properties, over all trees: a few seconds of reading at the most. 200 global
            snapshots of 16 instruments of 2,000 parameters each take 6.4e9. */
        juce::int64 maxPropertyLookups = 8000000000;

        int maxTrees = 1000000;
        int maxValues = 16000000;

        /** Each distinct name of a tree or property enters the framework's global string pool (see
            DistinctNames); the program writes a few hundred besides one for each parameter of its
            largest plug-in. */
        int maxDistinctNames = 65536;
    };

    enum Status
    {
        ok,
        unreadable,     ///< the file could not be opened or read
        otherKind,      ///< the bytes do not begin with a tree of the expected type
        damaged         ///< a tree of that type, but incomplete, with bytes after it, or beyond a limit
    };

    struct Result
    {
        Status status = unreadable;
        juce::ValueTree tree;       ///< valid only with status ok
        juce::String problem;       ///< for damaged: what is wrong, as a clause ("it ends too early")
    };

    /** Reads the bytes as one tree. With a valid rootType, bytes whose tree has another type are
        otherKind; without one, any tree is accepted. */
    static Result read (const void* data, size_t numBytes, const juce::Identifier& rootType, const Limits& limits);
    static Result read (const void* data, size_t numBytes, const juce::Identifier& rootType);

    /** Reads the whole file as one tree; a file above the size limit is damaged without being read,
        anything but a regular file (a folder, a FIFO) unreadable without being opened. */
    static Result readFile (const juce::File& file, const juce::Identifier& rootType, const Limits& limits);
    static Result readFile (const juce::File& file, const juce::Identifier& rootType);

    /** Reads only the root of the file's tree: its type and properties, without its children. What
        follows the properties is never read, so a file damaged only there reads as ok. For a look at a
        file (a listing's description) that costs what its root holds, not what the whole file does. */
    static Result readFileRoot (const juce::File& file, const juce::Identifier& rootType, const Limits& limits);
    static Result readFileRoot (const juce::File& file, const juce::Identifier& rootType);

private:
    class Walk;
};
