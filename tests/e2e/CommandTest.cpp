/*
 * Pins down what a Command accepts from parsed JSON and what a Response turns into. A message
 * becomes a command only if it passes the checks in fromMessage; its arguments are then read
 * leniently, by conversion and with empty defaults. Responses are built by ok or fail and take the
 * uuid of their command last, in toMessage.
 */
#include "e2e/Command.h"
#include "e2e/Response.h"

#include <gtest/gtest.h>

using vadozurev::e2e::Command;
using vadozurev::e2e::Response;

TEST (E2eCommand, OnlyObjectsWithATextTypeAndAUuidAreCommands)
{
    struct Case { const char* json; bool isCommand; };

    const Case cases[] = {
        { R"({"type":"quit","uuid":"1","args":{}})", true },
        { R"({"type":"quit","uuid":7})", true },                 // args may be missing, the uuid a number
        { R"({"type":"quit"})", false },
        { R"({"uuid":"1","args":{}})", false },
        { R"({"type":5,"uuid":"1"})", false },
        { R"({"type":"quit","uuid":null})", false },
        { R"(["quit","1"])", false },
        { R"("quit")", false },
    };

    // The JSON text is printed on failure, as it is the only thing that tells the cases apart.
    for (auto& c : cases)
        EXPECT_EQ (Command::fromMessage (juce::JSON::parse (c.json)).has_value(), c.isCommand) << c.json;
}

TEST (E2eCommand, ArgumentsReadAsTextNumberOrFlagAndMissingOnesAsEmpty)
{
    auto command = Command::fromMessage (juce::JSON::parse (
        R"({"type":"t","uuid":"u","args":{"text":"abc","number":12,"numeric text":"34","flag":true,"word":"true"}})"));
    // Fatal, since the optional is dereferenced from here on.
    ASSERT_TRUE (command.has_value());

    EXPECT_EQ (command->getType(), "t");
    EXPECT_EQ (command->getUuid().toString(), "u");
    EXPECT_EQ (command->getString ("text"), "abc");
    EXPECT_EQ (command->getString ("number"), "12");
    EXPECT_EQ (command->getInt ("number"), 12);
    // Text converts to a number and a number to text: "34" reads as 34, and 12 above reads as
    // "12".
    EXPECT_EQ (command->getInt ("numeric text"), 34);
    EXPECT_TRUE (command->getBool ("flag"));
    EXPECT_TRUE (command->getBool ("word"));

    // Only getArgument tells a missing argument from an empty one: getInt gives 0 for both a
    // missing number and a real 0.
    EXPECT_TRUE (command->getArgument ("missing").isVoid());
    EXPECT_EQ (command->getString ("missing"), "");
    EXPECT_EQ (command->getInt ("missing"), 0);
    EXPECT_FALSE (command->getBool ("missing"));

    // Arguments that are not an object read as missing, too.
    Command withoutObject ("t", juce::var ("not an object"));
    EXPECT_EQ (withoutObject.getString ("text"), "");
}

TEST (E2eResponse, SuccessCarriesDataAndFailureCarriesError)
{
    // This one goes through JSON text and back, so it also shows that the message can be
    // serialised; the other two are inspected as they are.
    auto success = juce::JSON::toString (Response::ok ({ { "count", 3 } }).withData ("name", "x").toMessage ("id-1"), true);
    auto empty = Response::ok().toMessage (5);
    auto failure = Response::fail ("Plugin could not be loaded").toMessage ("id-2");

    auto parsed = juce::JSON::parse (success);
    EXPECT_EQ (parsed["type"].toString(), "response");
    EXPECT_EQ (parsed["uuid"].toString(), "id-1");
    EXPECT_TRUE ((bool) parsed["success"]);
    EXPECT_EQ ((int) parsed["data"]["count"], 3);
    EXPECT_EQ (parsed["data"]["name"].toString(), "x");
    EXPECT_FALSE (parsed.hasProperty ("error"));

    EXPECT_TRUE (empty["data"].isObject());     // a success always has a data object, even an empty one
    // The uuid comes back as the number it was given, not only as text.
    EXPECT_EQ ((int) empty["uuid"], 5);

    EXPECT_FALSE ((bool) failure["success"]);
    EXPECT_EQ (failure["error"].toString(), "Plugin could not be loaded");
    EXPECT_FALSE (failure.hasProperty ("data"));
}
