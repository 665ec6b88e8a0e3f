#pragma once

#include <juce_core/juce_core.h>

/**
    Checks an LV2 bundle's descriptions before the LV2 library reads them in this process.

    The library's reader descends once per nested blank node or list, so a description of a few hundred
    kilobytes of "[" overflows the stack, and it opens whatever a description names, so one that is a
    FIFO blocks for good. It reads the manifest, and later every file that an "rdfs:seeAlso" of a read
    file names, wherever it lies. A bundle passes when each of its top-level "*.ttl" files and each file
    those name through "rdfs:seeAlso", and those in turn, lies inside the bundle (links resolved) and is
    a regular file within maxFileBytes whose blank nodes and lists nest at most maxDepth deep and that
    defines every prefix it uses (the library reads a plug-in's files with the prefixes of the ones read
    before) and declares no dynamic manifest (whose library the library would load at once), and all of
    them are at most maxFiles files of maxBundleBytes together. Each file is read once, and parsed for
    what it names only once its nesting passed. Any thread.
*/
struct Lv2BundleCheck
{
    static constexpr int maxDepth = 64;
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;
    static constexpr int maxFiles = 4096;
    static constexpr juce::int64 maxBundleBytes = 64 * 1024 * 1024;

    /** Empty when the bundle folder passes; otherwise what is wrong with it, as a clause. */
    static juce::String check (const juce::File& bundle);

    /** Empty when the Turtle text nests at most maxDepth deep; otherwise the reason. */
    static juce::String checkNesting (juce::InputStream& text);
};
