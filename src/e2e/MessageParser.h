#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vadozurev::e2e
{

/** Turns a frame's payload into a message without trusting it.

    The framework's JSON parser descends one call per nested array or object, so a payload of a
    hundred thousand "[" would overflow the stack: the nesting is measured first, in one pass with a
    counter, and a payload nested deeper than maxDepth is refused before the parser sees it. A payload
    with a zero byte (where the parser would stop), one that is not UTF-8, not JSON or not an object is
    refused too, with the reason.

    A refused payload may still name the command it was meant to be: findUuid() reads the "uuid" of
    its outer object from the text alone, so that the sender gets a failure instead of no answer.
*/
class MessageParser
{
public:
    static constexpr int maxDepth = 32;

    /** The message (a JSON object), or a void var with the reason in problem. */
    static juce::var parse (const std::string& payload, juce::String& problem);

    /** The value of the outer object's "uuid" key when it is a string or a number; void otherwise. */
    static juce::var findUuid (const std::string& payload);
};

} // namespace vadozurev::e2e
