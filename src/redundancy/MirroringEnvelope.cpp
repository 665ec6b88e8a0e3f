/*
 * Wraps a payload tree in an envelope tree for sending and unwraps received bytes again. write
 * does not check the kind, while read accepts a message only after the bounded reader, the kind
 * list and the payload lookup have all passed, in that order.
 */
#include "redundancy/MirroringEnvelope.h"
#include "app/BoundedTreeReader.h"
#include "app/MirroringIDs.h"

namespace
{
    const juce::Identifier typeIdProperty ("TypeId");
    const juce::Identifier seqProperty ("Seq");

    // Holds addresses, not copies, so the list does not depend on the identifiers being
    // constructed before it.
    const juce::Identifier* const knownKinds[] = {
        &MirroringIDs::projectData, &MirroringIDs::routing, &MirroringIDs::processorState,
        &MirroringIDs::transport, &MirroringIDs::nextCue, &MirroringIDs::pluginParams,
        &MirroringIDs::globalSnapshotRecall, &MirroringIDs::globalSnapshotChanged,
        &MirroringIDs::keepAlive, &MirroringIDs::projectTooLarge
    };
}

juce::MemoryBlock MirroringEnvelope::write (const juce::Identifier& kind, juce::int64 seq, const juce::ValueTree& payload)
{
    juce::ValueTree envelope (MirroringIDs::sessionSyncerData);
    envelope.setProperty (typeIdProperty, kind.toString(), nullptr);
    envelope.setProperty (seqProperty, seq, nullptr);

    // A ValueTree can have only one parent, so a copy is attached and the caller's tree stays
    // where it is.
    if (payload.isValid())
        envelope.appendChild (payload.createCopy(), nullptr);

    juce::MemoryOutputStream out (256);
    envelope.writeToStream (out);
    return out.getMemoryBlock();
}

bool MirroringEnvelope::isKnownKind (const juce::String& kind)
{
    for (auto* known : knownKinds)
        if (kind == known->toString())
            return true;

    return false;
}

std::optional<MirroringEnvelope::Message> MirroringEnvelope::read (const void* data, size_t numBytes)
{
    const auto result = BoundedTreeReader::read (data, numBytes, MirroringIDs::sessionSyncerData);

    if (result.status != BoundedTreeReader::ok)
        return std::nullopt;

    const auto kind = result.tree[typeIdProperty].toString();

    // A missing "TypeId" reads as an empty text and ends here too, before an Identifier is made
    // from received text.
    if (! isKnownKind (kind))
        return std::nullopt;

    Message message;
    message.kind = juce::Identifier (kind);
    // The child's type must equal the announced kind; a known kind with another kind's payload is
    // refused.
    message.payload = result.tree.getChildWithName (message.kind);

    if (! message.payload.isValid())
        return std::nullopt;

    // A missing "Seq" is not refused and reads as 0.
    message.seq = (juce::int64) result.tree[seqProperty];
    return message;
}
