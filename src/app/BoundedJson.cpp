/*
 * Turns outside text into a juce::var by running cheap whole-text checks first, so the recursive
 * framework parser only sees input whose depth is bounded.
 */
#include "app/BoundedJson.h"

namespace
{
    bool nestsTooDeep (const std::string& text)
    {
        int depth = 0, deepest = 0;

        BoundedJson::walkStructure (text, [&] (size_t, char c)
        {
            if (c == '[' || c == '{')
                deepest = std::max (deepest, ++depth);
            else if (c == ']' || c == '}')
                --depth;

            // Stops the walk at the first bracket past the limit: the 33rd nested "[" makes
            // deepest 33, while "[][]" never exceeds 1.
            return deepest <= BoundedJson::maxDepth;
        });

        return deepest > BoundedJson::maxDepth;
    }
}

juce::var BoundedJson::parse (const std::string& text, juce::String& problem)
{
    problem.clear();

    // Zero bytes are ruled out first because isValidString stops at one and would leave the rest
    // unchecked.
    if (text.find ('\0') != std::string::npos)
        problem = "holds a zero byte";
    else if (! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()))
        problem = "is not UTF-8 text";
    else if (nestsTooDeep (text))
        problem = "nests more than " + juce::String (maxDepth) + " deep";

    if (problem.isNotEmpty())
        return {};

    juce::var value;
    const auto result = juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size()), value);

    if (result.failed())
    {
        problem = "is not JSON (" + result.getErrorMessage() + ")";
        return {};
    }

    // Empty text also arrives here as a void var, so only problem tells failure.
    return value;
}
