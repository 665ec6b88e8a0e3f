#pragma once

#include <juce_core/juce_core.h>

/**
    Checks an LV2 bundle's descriptions before the LV2 library reads them in this process.

    The library's reader descends once per nested blank node or list, so a manifest of a few hundred
    kilobytes of "[" overflows the stack, and it opens whatever the bundle names, so a manifest that is
    a FIFO blocks for good. A bundle passes when each of its "*.ttl" files is a regular file within
    maxFileBytes whose blank nodes and lists nest at most maxDepth deep; the check itself reads each
    file once, in pieces, with a counter. Any thread.
*/
struct Lv2BundleCheck
{
    static constexpr int maxDepth = 64;
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** Empty when the bundle folder passes; otherwise what is wrong with it, as a clause. */
    static juce::String check (const juce::File& bundle);

    /** Empty when the Turtle text nests at most maxDepth deep; otherwise the reason. */
    static juce::String checkNesting (juce::InputStream& text);
};
