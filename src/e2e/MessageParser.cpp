/*
 * Reads a payload in two ways. The strict way parses the whole text and hands back a message only
 * if no problem was reported and the result is an object. The tolerant way needs no valid
 * document: it walks the structure, tracks nesting depth, and parses just the one value after a
 * matching key, so it can still find an identifier in text the strict way refused.
 */
#include "e2e/MessageParser.h"

#include "app/BoundedJson.h"

namespace vadozurev::e2e
{

namespace
{
    size_t skipSpace (const std::string& text, size_t i)
    {
        // The cast to unsigned char keeps bytes from 0x80 up from turning into negative character
        // codes.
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
                // Steps over the escaped character, so the inner quote in "a\"b" does not end the
                // string.
                if (text[j] == '\\')
                    ++j;
                else if (text[j] == '"')
                    return j + 1;
            }

            return std::string::npos;
        }

        // Only gathers number characters; a run such as 1-2 passes here and is left to the JSON
        // parser. For true, null or a bracket the run is empty, which gives npos.
        auto end = text.find_first_not_of ("-+.0123456789eE", i);
        end = end == std::string::npos ? text.size() : end;
        return end > i ? end : std::string::npos;
    }
}

juce::var MessageParser::parse (const std::string& payload, juce::String& problem)
{
    auto message = BoundedJson::parse (payload, problem);

    if (problem.isNotEmpty())
        problem = "the message " + problem;
    else if (message.getDynamicObject() == nullptr)    // an array counts as an object to the var
        problem = "the message is not a JSON object";

    return problem.isEmpty() ? message : juce::var();
}

juce::var MessageParser::findUuid (const std::string& payload)
{
    static const std::string key ("\"uuid\"");
    int depth = 0;
    juce::var uuid;

    BoundedJson::walkStructure (payload, [&] (size_t i, char c)
    {
        if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
        else if (c == '"' && depth == 1 && payload.compare (i, key.size(), key) == 0)
        {
            // In {"uuid" : 7} the key is at 1, the colon at 8 and the value from 10 to 11, giving
            // the token [7].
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
