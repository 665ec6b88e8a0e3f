/*
 * Collects messages between flushes under one lock, in two stores: a list where a newer message
 * replaces the older of its kind and key, and a slot for the full project. Taking a batch moves
 * both out, project first, and only then numbers them, so a replaced or cleared message uses up no
 * number.
 */
#include "redundancy/MirroringQueue.h"
#include "app/MirroringIDs.h"

#include <algorithm>

void MirroringQueue::queue (const juce::Identifier& kind, const juce::String& key, const juce::ValueTree& payload)
{
    const juce::ScopedLock sl (lock);

    // Erasing before appending moves the key to the end: A1, B1, then A2 leaves B1, A2.
    pending.erase (std::remove_if (pending.begin(), pending.end(),
                                   [&] (const Message& m) { return m.kind == kind && m.key == key; }),
                   pending.end());

    pending.push_back ({ kind, key, payload.isValid() ? payload.createCopy() : juce::ValueTree() });
}

void MirroringQueue::queueFullProject (const juce::ValueTree& project)
{
    const juce::ScopedLock sl (lock);
    pendingProject = { MirroringIDs::projectData, {}, project };
    projectPending = true;
    // Only what is queued after this point follows the project in the batch.
    pending.clear();
}

std::vector<MirroringQueue::Message> MirroringQueue::takeBatch()
{
    const juce::ScopedLock sl (lock);
    std::vector<Message> batch;
    batch.reserve (pending.size() + 1);

    if (projectPending)
    {
        batch.push_back (std::move (pendingProject));
        pendingProject = {};
        projectPending = false;
    }

    for (auto& message : pending)
        batch.push_back (std::move (message));

    pending.clear();

    for (auto& message : batch)
        message.seq = nextSeq++;

    return batch;
}

MirroringQueue::Message MirroringQueue::takeSingle (const juce::Identifier& kind, const juce::ValueTree& payload)
{
    const juce::ScopedLock sl (lock);
    return { kind, {}, payload, nextSeq++ };
}

void MirroringQueue::clear()
{
    const juce::ScopedLock sl (lock);
    pendingProject = {};
    projectPending = false;
    pending.clear();
}

bool MirroringQueue::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    return ! projectPending && pending.empty();
}
