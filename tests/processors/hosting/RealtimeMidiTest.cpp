#include <gtest/gtest.h>

#include "ThreadAllocationCounter.h"

#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "engine/MidiMessageFifo.h"
#include "processors/GlobalSnapshotList.h"

#include <cstring>
#include <vector>

namespace
{
    /** A system exclusive message as long as a control surface's display text. */
    juce::MidiMessage displayText (int numChars, juce::uint8 firstChar)
    {
        std::vector<juce::uint8> body ((size_t) numChars + 5, 0);
        const juce::uint8 header[] = { 0x00, 0x00, 0x66, 0x14, 0x12 };
        std::copy (std::begin (header), std::end (header), body.begin());

        for (int i = 0; i < numChars; ++i)
            body[(size_t) i + 5] = (juce::uint8) (firstChar + i % 32);

        return juce::MidiMessage::createSysExMessage (body.data(), (int) body.size());
    }

    // What a surface's display or a MIDI send cue hands to an output device, which the audio thread
    // sends with its next block: the long messages pass through preallocated storage, round the
    // store's end included, and arrive whole.
    TEST (RealtimeMidi, SystemExclusivePassesTheQueueWithoutAllocation)
    {
        static void* volatile allocated = nullptr;
        ASSERT_EQ (ThreadAllocationCounter::countAllocations ([] { allocated = std::malloc (64); std::free (allocated); }), 1)
            << "the counter counts";

        MidiMessageFifo fifo;
        juce::MidiBuffer block;
        block.ensureSize (4096);
        bool allWhole = true;
        int messages = 0;

        std::vector<juce::MidiMessage> sent { displayText (56, 0x41), displayText (91, 0x61), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 99) };
        int total = 0;

        const auto used = ThreadAllocationCounter::countAllocations ([&]
        {
            // Enough rounds of odd-sized messages to wrap the byte store several times.
            for (int round = 0; round < 6 * MidiMessageFifo::longMessageBytes / 100; ++round)
            {
                const auto& message = sent[(size_t) round % sent.size()];

                if (! fifo.push (message) || ! fifo.popInto (block, 0))
                {
                    allWhole = false;
                    return;
                }

                for (const auto metadata : block)
                    allWhole = allWhole && metadata.numBytes == message.getRawDataSize()
                                        && std::memcmp (metadata.data, message.getRawData(), (size_t) metadata.numBytes) == 0;

                block.clear();
                ++messages;
                total += message.getRawDataSize();
            }
        });

        EXPECT_EQ (used, 0);
        EXPECT_TRUE (allWhole);
        EXPECT_GT (total, 2 * MidiMessageFifo::longMessageBytes);
        EXPECT_EQ (messages, 6 * MidiMessageFifo::longMessageBytes / 100);
    }

    // A full byte store drops the long message and keeps what waits; short messages still pass.
    TEST (RealtimeMidi, AFullByteStoreDropsOnlyTheNewLongMessage)
    {
        MidiMessageFifo fifo;
        const auto text = displayText (100, 0x41);
        int queued = 0;

        while (fifo.push (text))
            ++queued;

        EXPECT_EQ (queued, (MidiMessageFifo::longMessageBytes - 1) / text.getRawDataSize()) << "one byte of the store stays free";
        EXPECT_TRUE (fifo.push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 99)));

        juce::MidiMessage out;

        for (int i = 0; i < queued; ++i)
        {
            ASSERT_TRUE (fifo.pop (out));
            ASSERT_EQ (out.getRawDataSize(), text.getRawDataSize());
            ASSERT_EQ (std::memcmp (out.getRawData(), text.getRawData(), (size_t) text.getRawDataSize()), 0);
        }

        ASSERT_TRUE (fifo.pop (out));
        EXPECT_TRUE (out.isNoteOn());
        EXPECT_FALSE (fifo.pop (out));
    }

    // The global snapshots' MIDI triggers take system exclusive from the MIDI thread without
    // allocating, and the message still reaches the trigger timer.
    TEST (RealtimeMidi, SnapshotTriggersTakeSystemExclusiveWithoutAllocation)
    {
        DataModule::Ptr dataModule { new DataModule() };
        GlobalSnapshotList list { *dataModule };
        juce::String name ("Marker");
        auto* marker = list.addNewSnapshot (name);
        const auto markerMessage = juce::MidiMessage::programChange (16, 9);
        list.setMidiTrigger (markerMessage, marker);
        list.clearActiveSnapshot();

        const auto text = displayText (100, 0x41);
        EXPECT_EQ (ThreadAllocationCounter::countAllocations ([&]
        {
            for (int i = 0; i < 20; ++i)
                list.handleIncomingMidiMessage (nullptr, text);

            list.handleIncomingMidiMessage (nullptr, markerMessage);
        }), 0);

        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return list.getActiveSnapshot() == marker; }, 10000));
    }
}
