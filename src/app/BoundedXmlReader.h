#pragma once

#include <juce_core/juce_core.h>

/**
    Reads XML that the program did not write itself in this run (the per-user files, channel set-up
    files) without trusting it.

    The framework's parser descends one call per nested element, so a file of a few hundred kilobytes
    of nested tags overflows the stack. This reader refuses a file above its size limit, bytes that are not
    UTF-8 text, and text whose elements nest deeper than maxDepth, all before the framework's parser sees
    the text. The depth is measured by one pass with a counter, following the parser's own reading of
    tags, comments and quoted values; anything that pass does not understand is refused as damaged.

    The same pass counts attributes against a budget for each element and one for the whole text:
    their readers (a value tree made from the XML, a search by name) cost time with the square of an
    element's attributes, so a file of a few megabytes could hold the program for minutes. It also
    counts the distinct names of elements and attributes, which cost time with the square of their
    number when they enter the framework's string pool in the wrong order. Each kind of file gets
    budgets far above what the program writes into it.

    @code
    juce::String problem;
    if (auto xml = BoundedXmlReader::readFile (file, problem))
        use (*xml);
    else if (problem.isNotEmpty())
        report (problem);
    @endcode
*/
class BoundedXmlReader
{
public:
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
    static constexpr int maxDepth = 64;

    /** How many attributes a text may hold. The defaults suit the per-user files, whose elements carry
        a few attributes each (a plug-in's description has about twenty). */
    struct Budget
    {
        int attributesPerElement = 1024;
        int attributes = 1000000;

        /** Of element and attribute names together: each distinct one enters the framework's global
            string pool (see DistinctNames). */
        int distinctNames = 65536;

        /** Of the lookups of an attribute among those before it in its element, n (n - 1) / 2 for an
            element of n attributes, over all elements: what making a value tree of the XML costs. */
        juce::int64 attributeLookups = 8000000000;

        /** The largest file that readFile reads. */
        juce::int64 fileBytes = maxFileBytes;
    };

    /** For files that become value trees with an attribute for each of a plug-in's parameters or of a
        project's processors: chains (with their snapshots), plug-in settings and snapshot filter
        presets. Their attributes in all are held by the lookups only, and a file may be as large as
        a project: a chain's snapshots hold each plug-in's state chunk. */
    static Budget valueTreeBudget();

    /** The document element of a file; nullptr with an empty problem when there is no file (nothing or
        a folder at its place), and
        nullptr with a problem in words when it cannot be read or is damaged.
    */
    static std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, juce::String& problem);
    static std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, juce::String& problem, Budget budget);

    /** The document element of the text, or nullptr with a problem in words. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& problem);
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& problem, Budget budget);

    /** The same without the reason, for text that may or may not be XML. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Budget budget);

    /** An empty text when the elements nest at most maxDepth deep, the attributes keep to the budget
        and the text has the form the framework's parser accepts, else the reason.
    */
    static juce::String checkStructure (const juce::String& text, Budget budget);
};
