/*
 * Turns a parsed message into a command with a type, a uuid and optional arguments, which the
 * getters then read by name. fromMessage() rejects anything that lacks the first two.
 */
#include "e2e/Command.h"

namespace vadozurev::e2e
{

Command::Command (const juce::String& typeToUse, const juce::var& argumentsToUse, const juce::var& uuidToUse)
    : type (typeToUse), arguments (argumentsToUse), uuid (uuidToUse)
{
}

std::optional<Command> Command::fromMessage (const juce::var& message)
{
    auto* object = message.getDynamicObject();

    if (object == nullptr)
        return std::nullopt;

    auto typeValue = object->getProperty ("type");
    auto uuidValue = object->getProperty ("uuid");

    // The type must be a string, but the uuid may be any value that is present. Missing "args" are
    // accepted and stay void.
    if (! typeValue.isString() || uuidValue.isVoid() || uuidValue.isUndefined())
        return std::nullopt;

    return Command (typeValue.toString(), object->getProperty ("args"), uuidValue);
}

juce::var Command::getArgument (const juce::Identifier& name) const
{
    if (auto* object = arguments.getDynamicObject())
        return object->getProperty (name);

    return {};
}

// An absent argument is a void var, which converts to an empty string, 0 or false; only
// getArgument() can tell it from a real zero.
juce::String Command::getString (const juce::Identifier& name) const   { return getArgument (name).toString(); }
int Command::getInt (const juce::Identifier& name) const               { return (int) getArgument (name); }
double Command::getDouble (const juce::Identifier& name) const         { return (double) getArgument (name); }
bool Command::getBool (const juce::Identifier& name) const             { return (bool) getArgument (name); }

} // namespace vadozurev::e2e
