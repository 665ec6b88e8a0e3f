/*
 * Checks a bounded queue that passes MIDI messages from one writer to one reader. Messages are
 * numbered through channel and controller value, so order and loss show when they are popped. The
 * tests cover the empty and the full queue, wrapping round the end of its storage, system
 * exclusive messages, and a writer and a reader on separate threads.
 */
#include <gtest/gtest.h>

#include "engine/AuxMidiInput.h"
#include "engine/MidiMessageFifo.h"

#include <thread>

namespace
{
    // Offers 16 channels times 128 values, so numbers repeat after 2048. Number 300 becomes
    // channel 3 with value 44, which midiMessageFifoNumberOf turns back into (3 - 1) * 128 + 44.
    juce::MidiMessage midiMessageFifoNumbered (int i)
    {
        return juce::MidiMessage::controllerEvent (1 + (i / 128) % 16, 7, i % 128);
    }

    int midiMessageFifoNumberOf (const juce::MidiMessage& m)
    {
        return (m.getChannel() - 1) * 128 + m.getControllerValue();
    }

    TEST (MidiMessageFifo, StartsEmpty)
    {
        MidiMessageFifo fifo;
        juce::MidiMessage out;

        EXPECT_EQ (fifo.getNumWaiting(), 0);
        EXPECT_FALSE (fifo.pop (out));
    }

    TEST (MidiMessageFifo, Holds1023MessagesInOrderAndDropsTheNextOne)
    {
        MidiMessageFifo fifo;

        for (int i = 0; i < 1023; ++i)
            ASSERT_TRUE (fifo.push (midiMessageFifoNumbered (i)));

        EXPECT_EQ (fifo.getNumWaiting(), 1023);

        // The full queue drops the new message and keeps every unread one.
        EXPECT_FALSE (fifo.push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
        EXPECT_EQ (fifo.getNumWaiting(), 1023);

        juce::MidiMessage out;

        for (int i = 0; i < 1023; ++i)
        {
            ASSERT_TRUE (fifo.pop (out));
            ASSERT_EQ (midiMessageFifoNumberOf (out), i);
        }

        EXPECT_EQ (fifo.getNumWaiting(), 0);
    }

    TEST (MidiMessageFifo, KeepsOrderAcrossTheEndOfTheSlots)
    {
        MidiMessageFifo fifo;
        juce::MidiMessage out;

        // Filling and emptying 1000 places moves the read and write positions close to the end, so
        // the 600 messages that follow run past it: 1000 + 600 is more than the 1023 the queue
        // holds.
        for (int i = 0; i < 1000; ++i)
            fifo.push (midiMessageFifoNumbered (i));

        while (fifo.pop (out)) {}

        for (int i = 0; i < 600; ++i)
            ASSERT_TRUE (fifo.push (midiMessageFifoNumbered (i)));

        for (int i = 0; i < 600; ++i)
        {
            ASSERT_TRUE (fifo.pop (out));
            ASSERT_EQ (midiMessageFifoNumberOf (out), i);
        }
    }

    TEST (MidiMessageFifo, CarriesSystemExclusiveWhole)
    {
        MidiMessageFifo fifo;
        const juce::uint8 body[] = { 0x7e, 0x7f, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 };
        const auto sysex = juce::MidiMessage::createSysExMessage (body, (int) sizeof (body));

        fifo.push (sysex);
        juce::MidiMessage out;
        ASSERT_TRUE (fifo.pop (out));
        ASSERT_EQ (out.getRawDataSize(), sysex.getRawDataSize());
        EXPECT_EQ (std::memcmp (out.getRawData(), sysex.getRawData(), (size_t) sysex.getRawDataSize()), 0);
    }

    // One writer and one reader at full speed: every message arrives once, in order; the writer retries
    // when the reader falls behind.
    TEST (MidiMessageFifo, OneWriterAndOneReaderLoseNothing)
    {
        MidiMessageFifo fifo;
        constexpr int total = 200000;
        std::atomic<bool> stop { false };

        std::thread writer ([&fifo, &stop]
        {
            // A refused push is retried with the same number, so a full queue delays the writer
            // but loses nothing. The stop flag is looked at only after a refusal, the one case in
            // which the writer could wait for ever.
            for (int i = 0; i < total; ++i)
                while (! fifo.push (midiMessageFifoNumbered (i % 2048)))
                {
                    if (stop)
                        return;

                    std::this_thread::yield();
                }
        });

        juce::MidiMessage out;
        int received = 0, firstWrong = -1;

        // A message out of order, or messages that stop coming, end the test and the writer with it.
        for (auto lastArrival = juce::Time::getMillisecondCounter();
             received < total && firstWrong < 0 && juce::Time::getMillisecondCounter() - lastArrival < 20000;)
        {
            if (fifo.getNumWaiting() > 0 && fifo.pop (out))
            {
                // Numbers are compared modulo 2048, so a loss of exactly 2048 messages would look
                // right here; the check of the total catches it. firstWrong keeps the position of
                // the first mismatch and ends the loop.
                if (midiMessageFifoNumberOf (out) != received % 2048)
                    firstWrong = received;

                ++received;
                lastArrival = juce::Time::getMillisecondCounter();
            }
        }

        // Must come before the join: if the reader gave up early, the writer may be facing a full
        // queue that nobody empties.
        stop = true;
        writer.join();
        EXPECT_EQ (firstWrong, -1) << "message " << firstWrong << " came out of order";
        EXPECT_EQ (received, total) << "no message came for 20 s";
        EXPECT_EQ (fifo.getNumWaiting(), 0);
    }

    TEST (AuxMidiInput, GivesItsOwnerAQueue)
    {
        AuxMidiInput input;
        // The queue is fetched anew for the push and for the pop, so this passes only if both
        // calls return the same queue and not a copy.
        input.getAuxMidiFifo().push (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90));

        juce::MidiMessage out;
        ASSERT_TRUE (input.getAuxMidiFifo().pop (out));
        EXPECT_TRUE (out.isNoteOn());
        EXPECT_EQ (out.getChannel(), 2);
    }
}
