#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vadozurev::e2e
{

/** A command received from the test driver: its type, its arguments ("args") and the "uuid" that the
    response carries back.

    An argument that is missing reads as a void var, an empty text, 0 or false, so handlers need no
    presence checks of their own.
*/
class Command
{
public:
    Command (const juce::String& type, const juce::var& arguments = {}, const juce::var& uuid = {});

    /** The command held by a received message, or nothing when the message is not an object with a
        text "type" and a "uuid".
    */
    static std::optional<Command> fromMessage (const juce::var& message);

    const juce::String& getType() const noexcept     { return type; }
    const juce::var& getUuid() const noexcept        { return uuid; }

    /** The argument of that name, or a void var when it is missing. */
    juce::var getArgument (const juce::Identifier& name) const;

    juce::String getString (const juce::Identifier& name) const;
    int getInt (const juce::Identifier& name) const;
    double getDouble (const juce::Identifier& name) const;
    bool getBool (const juce::Identifier& name) const;

private:
    juce::String type;
    juce::var arguments, uuid;
};

} // namespace vadozurev::e2e
