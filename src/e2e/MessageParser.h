#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vadozurev::e2e
{

/** Turns a frame's payload into a message without trusting it.

    The payload is read as bounded JSON (too deep, a zero byte, not UTF-8 or not JSON is refused with
    the reason) and must be an object.

    A refused payload may still name the command it was meant to be: findUuid() reads the "uuid" of
    its outer object from the text alone, so that the sender gets a failure instead of no answer.
*/
class MessageParser
{
public:
    /** The message (a JSON object), or a void var with the reason in problem. */
    static juce::var parse (const std::string& payload, juce::String& problem);

    /** The value of the outer object's "uuid" key when it is a string or a number; void otherwise. */
    static juce::var findUuid (const std::string& payload);
};

} // namespace vadozurev::e2e
