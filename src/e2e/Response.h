#pragma once

#include <juce_core/juce_core.h>

namespace vadozurev::e2e
{

/** The answer to a command: a success, optionally with data entries, or a failure with an error text.

    @code
    return Response::ok ({ { "path", path }, { "project", projectName } });
    return Response::fail ("Plugin could not be loaded");
    @endcode
*/
class Response
{
public:
    static Response ok (const juce::NamedValueSet& data = {});

    /** Errors often repeat an argument of the command, which may be megabytes long: an error above
        maxErrorLength characters is cut there and ends with an ellipsis. */
    static Response fail (const juce::String& error);

    static constexpr int maxErrorLength = 1000;

    /** A copy with one more data entry (or a replaced one). */
    Response withData (const juce::Identifier& key, const juce::var& value) const;

    bool isSuccess() const noexcept                      { return success; }
    const juce::String& getError() const noexcept        { return error; }
    const juce::NamedValueSet& getData() const noexcept  { return data; }

    /** The response message for the command of that uuid: "data" on success, "error" on failure. */
    juce::var toMessage (const juce::var& uuid) const;

private:
    Response (bool success, const juce::NamedValueSet& data, const juce::String& error);

    bool success;
    juce::NamedValueSet data;
    juce::String error;
};

} // namespace vadozurev::e2e
