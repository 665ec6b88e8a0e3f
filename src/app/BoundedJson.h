#pragma once

#include <juce_core/juce_core.h>

#include <string>

/**
    Reads JSON that comes from outside the program (the test connection, the plug-in image service)
    without trusting it.

    The framework's JSON parser descends one call per nested array or object, so a text of a hundred
    thousand "[" overflows the stack. The nesting is measured first, in one pass with a counter, and a
    text nested deeper than maxDepth is refused before the parser sees it; so is a text with a zero byte
    (where the parser would stop) or one that is not UTF-8.

    Stateless; any thread.
*/
class BoundedJson
{
public:
    static constexpr int maxDepth = 32;

    /** The parsed value, or a void var with the reason as a clause ("nests more than 32 deep"). */
    static juce::var parse (const std::string& text, juce::String& problem);

    /** Calls visit (index, character) for each character outside strings, until it returns false. The
        parser takes both quote characters for strings and a backslash for an escape, so every span it
        reads as a string is skipped here as well. */
    template <typename Visitor>
    static void walkStructure (const std::string& text, Visitor&& visit)
    {
        char quote = 0;

        for (size_t i = 0; i < text.size(); ++i)
        {
            const auto c = text[i];

            if (quote != 0)
            {
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    quote = 0;

                continue;
            }

            if (c == '"' || c == '\'')
                quote = c;

            if (! visit (i, c))
                return;
        }
    }
};
