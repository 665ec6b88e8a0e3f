/*
 * Checks that a bounded event queue hands back whole events in push order, refuses what doesn't
 * fit, and copes with several writers and one reader. Reading takes two calls: peek fills a header
 * and leaves the event queued, then pop copies out the bytes and removes it. The payloads come
 * from a formula, so a reader can rebuild the expected bytes from the header alone.
 */
#include "engine/MidiEventQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // The step of 7 is odd, so the pattern repeats only after 256 bytes, and a shifted or torn
    // copy shows up as a mismatch.
    std::vector<juce::uint8> makeBytes (int size, int seed)
    {
        std::vector<juce::uint8> bytes ((size_t) size);

        for (int i = 0; i < size; ++i)
            bytes[(size_t) i] = (juce::uint8) ((seed * 31 + i * 7) & 0xff);

        return bytes;
    }

    std::vector<juce::uint8> popBytes (MidiEventQueue& queue, MidiEventQueue::Header& header)
    {
        EXPECT_TRUE (queue.peek (header));
        std::vector<juce::uint8> bytes ((size_t) header.size);
        queue.pop (bytes.data());
        return bytes;
    }
}

TEST (MidiEventQueueTest, EventsOfEverySizeComeOutWholeAndInOrderAcrossManyRounds)
{
    // Sizes around the slot boundaries, so that long events wrap around the ring's end.
    const int sizes[] = { 1, 2, 3, 39, 40, 41, 95, 96, 97, 200, 600 };
    MidiEventQueue queue (32);
    // The seed also serves as tag and timestamp. Halves are exact in a double, so the timestamps
    // can be compared with plain equality.
    int seed = 0;

    for (int round = 0; round < 20; ++round)
    {
        for (auto size : sizes)
        {
            SCOPED_TRACE ("size " + std::to_string (size) + ", round " + std::to_string (round));
            auto bytes = makeBytes (size, ++seed);
            ASSERT_TRUE (queue.push (seed, seed * 0.5, bytes.data(), size));

            MidiEventQueue::Header header;
            auto out = popBytes (queue, header);
            EXPECT_EQ (header.tag, seed);
            EXPECT_EQ (header.timestamp, seed * 0.5);
            EXPECT_EQ (out, bytes);
            EXPECT_FALSE (queue.peek (header));
        }
    }
}

TEST (MidiEventQueueTest, AFullQueueRefusesUntilTheReaderMakesRoom)
{
    MidiEventQueue queue (4);
    const juce::uint8 note[] = { 0x90, 60, 100 };

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (queue.push (i, 0, note, 3));

    EXPECT_FALSE (queue.push (4, 0, note, 3));

    MidiEventQueue::Header header;
    ASSERT_TRUE (queue.peek (header));
    EXPECT_EQ (header.tag, 0);
    // Only the order of the tags matters here, so no buffer is passed for the bytes.
    queue.pop (nullptr);

    EXPECT_TRUE (queue.push (4, 0, note, 3));

    for (int expected = 1; expected <= 4; ++expected)
    {
        ASSERT_TRUE (queue.peek (header));
        EXPECT_EQ (header.tag, expected);
        queue.pop (nullptr);
    }

    EXPECT_FALSE (queue.peek (header));
}

TEST (MidiEventQueueTest, RefusesEmptyEventsAndEventsLongerThanTheWholeQueue)
{
    MidiEventQueue queue (4);
    // One byte over the limit, so the same buffer serves the empty, the too long and the longest
    // accepted push.
    auto longest = makeBytes (queue.getMaxEventSize() + 1, 1);

    EXPECT_FALSE (queue.push (0, 0, longest.data(), 0));
    EXPECT_FALSE (queue.push (0, 0, longest.data(), (int) longest.size()));
    EXPECT_TRUE (queue.push (0, 0, longest.data(), queue.getMaxEventSize()));

    MidiEventQueue::Header header;
    auto out = popBytes (queue, header);
    // The popped event is one byte shorter than the buffer, so only its own range is compared.
    EXPECT_TRUE (std::equal (out.begin(), out.end(), longest.begin()));
}

TEST (MidiEventQueueTest, WritersOnManyThreadsNeverMixTheirEvents)
{
    // A small ring, so that the writers keep finding it full and racing for the same slots.
    constexpr int numWriters = 4, eventsPerWriter = 20000;
    MidiEventQueue queue (64);
    std::atomic<bool> go { false }, stop { false };
    std::vector<std::thread> writers;

    for (int writer = 0; writer < numWriters; ++writer)
    {
        writers.emplace_back ([&, writer]
        {
            // Holds the early threads back until all are started, so that they compete from the
            // first event.
            while (! go)
                std::this_thread::yield();

            for (int sequence = 0; sequence < eventsPerWriter; ++sequence)
            {
                // Size and seed depend only on writer and sequence: writer 2 at sequence 100 sends
                // 1 + 1302 % 150 = 103 bytes with seed 40100.
                auto bytes = makeBytes (1 + (sequence * 13 + writer) % 150, writer * eventsPerWriter + sequence);

                while (! queue.push (writer, sequence, bytes.data(), (int) bytes.size()))
                {
                    // Without this exit, a writer facing a full queue would spin forever once the
                    // reader has given up, and join would hang.
                    if (stop)
                        return;

                    std::this_thread::yield();
                }
            }
        });
    }

    go = true;
    std::vector<int> nextSequence (numWriters, 0);
    int received = 0, faults = 0;

    // Events that stop coming end the test, and the writers with it.
    for (auto lastArrival = juce::Time::getMillisecondCounter();
         received < numWriters * eventsPerWriter && juce::Time::getMillisecondCounter() - lastArrival < 20000;)
    {
        MidiEventQueue::Header header;

        if (! queue.peek (header))
        {
            std::this_thread::yield();
            continue;
        }

        std::vector<juce::uint8> bytes ((size_t) header.size);
        queue.pop (bytes.data());
        ++received;
        lastArrival = juce::Time::getMillisecondCounter();

        const auto writer = header.tag;
        const auto sequence = (int) header.timestamp;

        // The range check must come first, because the tag indexes nextSequence. A fault doesn't
        // advance the count, so after one lost event all later ones from that writer are faults
        // too.
        if (! juce::isPositiveAndBelow (writer, numWriters) || sequence != nextSequence[(size_t) writer]
             || bytes != makeBytes (1 + (sequence * 13 + writer) % 150, writer * eventsPerWriter + sequence))
            ++faults;
        else
            ++nextSequence[(size_t) writer];
    }

    stop = true;

    for (auto& thread : writers)
        thread.join();

    EXPECT_EQ (received, numWriters * eventsPerWriter) << "no event came for 20 s";
    EXPECT_EQ (faults, 0);

    for (auto count : nextSequence)
        EXPECT_EQ (count, eventsPerWriter);
}
