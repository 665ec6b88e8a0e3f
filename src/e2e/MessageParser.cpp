#include "e2e/MessageParser.h"

namespace vadozurev::e2e
{

namespace
{
    // Walks the text outside strings; the parser takes both quote characters for strings and a
    // backslash for an escape, so every span it reads as a string is skipped here as well.
    template <typename Visitor>
    void walkStructure (const std::string& text, Visitor&& visit)
    {
        char quote = 0;

        for (size_t i = 0; i < text.size(); ++i)
        {
            auto c = text[i];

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

    int measureDepth (const std::string& text)
    {
        int depth = 0, deepest = 0;

        walkStructure (text, [&] (size_t, char c)
        {
            if (c == '[' || c == '{')
                deepest = std::max (deepest, ++depth);
            else if (c == ']' || c == '}')
                --depth;

            return deepest <= MessageParser::maxDepth;
        });

        return deepest;
    }

    size_t skipSpace (const std::string& text, size_t i)
    {
        while (i < text.size() && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) text[i]))
            ++i;

        return i;
    }

    // The end of the string or number that starts at i, or npos.
    size_t findEndOfValue (const std::string& text, size_t i)
    {
        if (i >= text.size())
            return std::string::npos;

        if (text[i] == '"')
        {
            for (auto j = i + 1; j < text.size(); ++j)
            {
                if (text[j] == '\\')
                    ++j;
                else if (text[j] == '"')
                    return j + 1;
            }

            return std::string::npos;
        }

        auto end = text.find_first_not_of ("-+.0123456789eE", i);
        end = end == std::string::npos ? text.size() : end;
        return end > i ? end : std::string::npos;
    }
}

juce::var MessageParser::parse (const std::string& payload, juce::String& problem)
{
    problem.clear();

    if (payload.find ('\0') != std::string::npos)
        problem = "the message holds a zero byte";
    else if (! juce::CharPointer_UTF8::isValidString (payload.data(), (int) payload.size()))
        problem = "the message is not UTF-8 text";
    else if (measureDepth (payload) > maxDepth)
        problem = "the message nests more than " + juce::String (maxDepth) + " deep";

    if (problem.isNotEmpty())
        return {};

    juce::var message;
    auto result = juce::JSON::parse (juce::String::fromUTF8 (payload.data(), (int) payload.size()), message);

    if (result.failed())
        problem = "the message is not JSON (" + result.getErrorMessage() + ")";
    else if (message.getDynamicObject() == nullptr)    // an array counts as an object to the var
        problem = "the message is not a JSON object";

    return problem.isEmpty() ? message : juce::var();
}

juce::var MessageParser::findUuid (const std::string& payload)
{
    static const std::string key ("\"uuid\"");
    int depth = 0;
    juce::var uuid;

    walkStructure (payload, [&] (size_t i, char c)
    {
        if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
        else if (c == '"' && depth == 1 && payload.compare (i, key.size(), key) == 0)
        {
            auto colon = skipSpace (payload, i + key.size());

            if (colon < payload.size() && payload[colon] == ':')
            {
                auto start = skipSpace (payload, colon + 1);
                auto end = findEndOfValue (payload, start);

                if (end != std::string::npos)
                {
                    // In an array, as the parser reads only objects and arrays at the top.
                    auto token = "[" + payload.substr (start, end - start) + "]";
                    juce::var array;

                    if (token.find ('\0') == std::string::npos
                         && juce::CharPointer_UTF8::isValidString (token.data(), (int) token.size())
                         && juce::JSON::parse (juce::String::fromUTF8 (token.data(), (int) token.size()), array).wasOk()
                         && array.size() == 1
                         && (array[0].isString() || array[0].isInt() || array[0].isInt64() || array[0].isDouble()))
                        uuid = array[0];
                }
            }

            // A text "uuid" that is a value rather than the key: go on looking.
            return uuid.isVoid();
        }

        return true;
    });

    return uuid;
}

} // namespace vadozurev::e2e
