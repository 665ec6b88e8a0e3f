#pragma once

#include <juce_core/juce_core.h>

/**
    This machine's id on the discovery port: 32 random hexadecimal digits created once and kept in a
    file of the per-user folder. Every instance on one host would share the system's own device id, so
    each user folder (and so each instance in a test) has its own.
*/
class PeerIdentity
{
public:
    /** The name of the file in the per-user folder. */
    static constexpr const char* fileName = "peer-id.txt";

    /** The id stored in the file; a missing or damaged file gets a new id, written back. When the file
        cannot be written the new id still serves this run. */
    static juce::String loadOrCreate (const juce::File& file);

    /** loadOrCreate on the file in the per-user folder. */
    static juce::String loadOrCreate();

    static bool isWellFormed (const juce::String& id);
};
