/*
 * Holds a command's outcome as a value and turns it into the JSON object that answers it;
 * withData() changes a copy, so calls can be chained on a result.
 */
#include "e2e/Response.h"

namespace vadozurev::e2e
{

Response::Response (bool wasSuccessful, const juce::NamedValueSet& dataToUse, const juce::String& errorText)
    : success (wasSuccessful), data (dataToUse), error (errorText)
{
}

Response Response::ok (const juce::NamedValueSet& data)   { return { true, data, {} }; }
Response Response::fail (const juce::String& error)
{
    if (error.length() <= maxErrorLength)
        return { false, {}, error };

    // One place is kept for the ellipsis: an error of 1500 characters becomes its first 999 plus
    // the ellipsis, 1000 in all.
    return { false, {}, error.substring (0, maxErrorLength - 1) + juce::String::charToString (0x2026) };
}

Response Response::withData (const juce::Identifier& key, const juce::var& value) const
{
    auto copy = *this;
    copy.data.set (key, value);
    return copy;
}

juce::var Response::toMessage (const juce::var& uuid) const
{
    auto message = std::make_unique<juce::DynamicObject>();
    message->setProperty ("type", "response");
    message->setProperty ("uuid", uuid);
    message->setProperty ("success", success);

    if (success)
    {
        // A success without entries still gets a "data" object, an empty one.
        auto dataObject = std::make_unique<juce::DynamicObject>();

        for (auto& entry : data)
            dataObject->setProperty (entry.name, entry.value);

        message->setProperty ("data", dataObject.release());
    }
    else
    {
        message->setProperty ("error", error);
    }

    // The var shares ownership by reference count, so the unique_ptr has to let go here.
    return message.release();
}

} // namespace vadozurev::e2e
