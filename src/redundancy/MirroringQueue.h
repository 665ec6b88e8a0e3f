#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/**
    The primary's mirroring messages waiting for the next flush.

    A message replaces the pending one of the same kind and key and moves to the end, so one flush
    sends each key once, with its latest payload. A full project fills a slot of its own that goes out
    ahead of everything and discards what was queued before it, which it supersedes. Sequence numbers
    are given when messages are taken for sending, in the order they go out, from the first number on
    and only ever growing, across clears too: the numbers on one link always increase, and a backup
    can refuse a message whose number is not above the last it applied on that link.

    Any thread; one lock guards everything.
*/
class MirroringQueue
{
public:
    struct Message
    {
        juce::Identifier kind;
        juce::String key;
        juce::ValueTree payload;    ///< a deep copy taken when queued; invalid for none
        juce::int64 seq = 0;
    };

    explicit MirroringQueue (juce::int64 firstSeq = 1) : nextSeq (firstSeq) {}

    /** Queues a copy of the payload under kind and key. */
    void queue (const juce::Identifier& kind, const juce::String& key, const juce::ValueTree& payload);

    /** Fills the full-project slot and discards every pending message. */
    void queueFullProject (const juce::ValueTree& project);

    /** Everything pending, the full project first, numbered in that order, and empties the queue. */
    std::vector<Message> takeBatch();

    /** A message that bypasses the queue, numbered after everything taken so far. */
    Message takeSingle (const juce::Identifier& kind, const juce::ValueTree& payload);

    /** Drops everything pending; the sequence numbers go on. */
    void clear();

    bool isEmpty() const;

private:
    juce::CriticalSection lock;
    bool projectPending = false;
    Message pendingProject;
    std::vector<Message> pending;
    juce::int64 nextSeq = 1;
};
