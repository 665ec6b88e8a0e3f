/*
 * Checks with tables of raw payloads how MessageParser treats text from a peer. Parsing must give
 * either an object and no problem text, or a problem text and no object; the search for a uuid
 * must also work on text too damaged to parse. The two tests share no state.
 */
#include "app/BoundedJson.h"
#include "e2e/MessageParser.h"

#include <gtest/gtest.h>

using vadozurev::e2e::MessageParser;

TEST (E2eMessageParser, NestingIsMeasuredOutsideStringsBeforeParsing)
{
    const auto limit = BoundedJson::maxDepth;
    auto nestedArgs = [] (int depth)
    {
        // The object itself is the first level, so depth - 1 lists go inside it: a depth of 3
        // gives "args":[[]]. The depth must be at least 1, as 0 would wrap to a huge size_t.
        return R"({"type":"t","uuid":"u","args":)" + std::string ((size_t) depth - 1, '[') + std::string ((size_t) depth - 1, ']') + "}";
    };

    struct Case { const char* what; std::string payload; bool accepted; };

    // The zero byte is appended as a char, because a payload built from a C string alone would end
    // before it.
    const Case cases[] = {
        { "at the limit",                nestedArgs (limit),                                true },
        { "one past the limit",          nestedArgs (limit + 1),                            false },
        { "100,000 brackets",            std::string (100000, '['),                         false },
        { "brackets in strings",         R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[","b":'{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{'})", true },
        { "an escaped quote ends none",  R"({"a":"\")" + std::string (100, '[') + R"("})", true },
        { "an array",                    "[1,2]",                                           false },
        { "a zero byte",                 std::string (R"({"a":")") + '\0' + R"("})",        false },
        { "not UTF-8",                   "{\"a\":\"\xff\"}",                                false },
    };

    for (auto& c : cases)
    {
        juce::String problem;
        auto message = MessageParser::parse (c.payload, problem);
        EXPECT_EQ (message.isObject(), c.accepted) << c.what << ": " << problem;
        EXPECT_EQ (problem.isEmpty(), c.accepted) << c.what;
    }
}

TEST (E2eMessageParser, TheUuidOfTheOuterObjectIsFoundInARefusedPayload)
{
    struct Case { std::string payload; juce::var uuid; };

    const Case cases[] = {
        { R"({"type":"t","uuid":"a-1","args":)" + std::string (1000, '['), "a-1" },
        { R"({ "uuid" : 17, "args": {"x": "y")", 17 },
        { R"({"type":"uuid","args":{"uuid":"inner"},"uuid":"outer")", "outer" },
        { R"({"args":{"uuid":"inner"}})", {} },
        { R"({"uuid":["a"]})", {} },
        { R"({"uuid":"unterminated)", {} },
        { R"({"uuid":"with \"escape\""})", "with \"escape\"" },
        { "no JSON at all", {} },
    };

    for (auto& c : cases)
    {
        auto uuid = MessageParser::findUuid (c.payload);
        // The type counts as well as the value: 17 must come back as a number, not as the text
        // "17". Void on both sides means that no uuid was found.
        EXPECT_TRUE (uuid.equalsWithSameType (c.uuid) || (uuid.isVoid() && c.uuid.isVoid())) << c.payload << " -> " << uuid.toString();
    }
}
