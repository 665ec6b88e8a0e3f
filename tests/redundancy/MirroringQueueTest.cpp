/*
 * Checks how changes are gathered between two sends. Messages wait under their kind and key, a
 * newer one replaces an older one with the same pair, and takeBatch() hands out what is left and
 * empties the queue. A full project makes the messages queued before it needless.
 */
#include "redundancy/MirroringQueue.h"
#include "app/MirroringIDs.h"

#include <gtest/gtest.h>

namespace
{
    juce::ValueTree state (double gain)
    {
        juce::ValueTree tree (MirroringIDs::processorState);
        tree.setProperty ("outGain", gain, nullptr);
        return tree;
    }

    // Writes each message as kind:key, with =gain if it has one, so order and content can be
    // compared as one string.
    juce::StringArray describe (const std::vector<MirroringQueue::Message>& batch)
    {
        juce::StringArray texts;
        for (auto& m : batch)
            texts.add (m.kind.toString() + ":" + m.key + (m.payload.hasProperty ("outGain") ? "=" + m.payload["outGain"].toString() : ""));
        return texts;
    }
}

TEST (MirroringQueueTest, SameKindAndKeyCoalesceToTheLatestAtItsPosition)
{
    MirroringQueue queue;
    queue.queue (MirroringIDs::processorState, "100", state (0.1));
    queue.queue (MirroringIDs::transport, {}, juce::ValueTree (MirroringIDs::transport));
    queue.queue (MirroringIDs::processorState, "200", state (0.2));

    // The replacement moves to the end: "100" was queued first, yet comes out last and with the
    // final value 50.
    for (int i = 1; i <= 50; ++i)
        queue.queue (MirroringIDs::processorState, "100", state (i));

    const auto batch = queue.takeBatch();
    EXPECT_EQ (describe (batch).joinIntoString (" "), "Transport: ProcessorState:200=0.2 ProcessorState:100=50.0");
    EXPECT_TRUE (queue.isEmpty());

    for (size_t i = 1; i < batch.size(); ++i)
        EXPECT_GT (batch[i].seq, batch[i - 1].seq);
}

TEST (MirroringQueueTest, FullProjectGoesFirstAndSupersedesWhatCameBefore)
{
    MirroringQueue queue;
    queue.queue (MirroringIDs::processorState, "100", state (0.5));
    queue.queueFullProject (juce::ValueTree (MirroringIDs::projectData));
    queue.queue (MirroringIDs::transport, {}, juce::ValueTree (MirroringIDs::transport));

    const auto batch = queue.takeBatch();
    EXPECT_EQ (describe (batch).joinIntoString (" "), "ProjectData: Transport:");
    EXPECT_LT (batch[0].seq, batch[1].seq);
}

TEST (MirroringQueueTest, PayloadsAreCopiesAndSequenceNumbersSurviveClearing)
{
    MirroringQueue queue;
    auto payload = state (0.25);
    queue.queue (MirroringIDs::processorState, "1", payload);
    // Changed after queueing but before takeBatch(), so a queue that merely kept a reference would
    // hand out 4.0.
    payload.setProperty ("outGain", 4.0, nullptr);
    const auto first = queue.takeBatch();
    EXPECT_EQ ((double) first[0].payload["outGain"], 0.25) << "later model changes do not alter a queued message";
    EXPECT_EQ (first[0].seq, 1);

    queue.queue (MirroringIDs::transport, {}, {});
    queue.clear();
    EXPECT_TRUE (queue.takeBatch().empty());

    queue.queue (MirroringIDs::transport, {}, {});
    const auto later = queue.takeBatch();
    // Numbers are given out by takeBatch(), not by queue(), so clearing leaves no gap for the
    // receiver.
    EXPECT_EQ (later[0].seq, 2) << "a message cleared before it went out used no number";
    EXPECT_FALSE (later[0].payload.isValid());
}
