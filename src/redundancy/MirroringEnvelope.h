#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/**
    The tree around every mirroring message: "SessionSyncerData" with the kind's name as "TypeId", the
    sequence number as "Seq" (64-bit) and the payload, a tree of the kind's type, as its only child.

    Reading goes through the bounded tree reader: the bytes come from the network and must hold exactly
    one envelope within fixed limits. Only the kinds a backup knows are accepted, and only with their
    payload.

    Stateless; any thread.
*/
class MirroringEnvelope
{
public:
    struct Message
    {
        juce::Identifier kind;
        juce::int64 seq = 0;
        juce::ValueTree payload;
    };

    /** The envelope's bytes in the framework's binary tree form; no child when the payload is invalid. */
    static juce::MemoryBlock write (const juce::Identifier& kind, juce::int64 seq, const juce::ValueTree& payload);

    /** The message, or nothing for bytes that are no single envelope, an unknown kind or a kind without
        its payload. */
    static std::optional<Message> read (const void* data, size_t numBytes);

    /** The kinds a backup reads: those it applies, the primary's keep-alive and its notice of a project
        too large to mirror. */
    static bool isKnownKind (const juce::String& kind);
};
