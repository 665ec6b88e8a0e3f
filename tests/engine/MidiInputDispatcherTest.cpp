/*
 * Drives a dispatcher that takes MIDI messages from posting threads and delivers them to callbacks
 * on one MIDI thread. PostingPort plays the back-end: its send posts a message and then wakes that
 * thread, while a RecordingMidiCallback keeps the thread, source and message of what arrives.
 * Messages carry a number inside a controller event, so loss, repetition and wrong order can be
 * read from the recorded calls. The later tests delete ports while their messages are still queued
 * and fill the dispatcher's slots.
 */
#include "engine/MidiInputDispatcher.h"
#include "engine/RecordingMidiCallback.h"
#include "support/JackTestClient.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

using velmora::test::JackTestClient;

namespace
{
    /** An input port whose messages the test hands in itself, as a back-end would. */
    class PostingPort  : public MidiInputPort
    {
    public:
        PostingPort (MidiInputDispatcher& dispatcher, Callback& callback, const juce::String& name = "port")
            : MidiInputPort ({ name, "test:" + name }, callback, dispatcher)
        {
        }

        using MidiInputPort::isRegistered;

        // Hands back the result of post, false meaning the message was refused, so a caller can
        // retry or assert. The wake comes after the post, so that the woken thread finds the
        // message, and it happens after a refusal too.
        bool send (const juce::MidiMessage& message, double timestampSeconds = 0)
        {
            auto posted = post (timestampSeconds, message.getRawData(), message.getRawDataSize());
            wakeMidiThread();
            return posted;
        }
    };

    // Splits the number over two 7-bit fields: 300 becomes controller 3 with value 44, and
    // numberOf gives (3 - 1) * 128 + 44 = 300 again. Controller numbers end at 127, so the pair
    // holds for 0 to 16255.
    juce::MidiMessage numbered (int number)
    {
        return juce::MidiMessage::controllerEvent (1, number / 128 + 1, number % 128);
    }

    int numberOf (const juce::MidiMessage& message)
    {
        return (message.getControllerNumber() - 1) * 128 + message.getControllerValue();
    }
}

TEST (MidiInputDispatcherTest, MessagesOfEveryPortReachTheirCallbacksOnOneThreadInOrder)
{
    MidiInputDispatcher dispatcher;
    RecordingMidiCallback callback;
    PostingPort first (dispatcher, callback, "first"), second (dispatcher, callback, "second");
    constexpr int perPort = 1000;
    std::atomic<juce::Thread::ThreadID> senderThreads[2] {};
    std::atomic<int> refusedFor5s { 0 };

    // A dispatcher that stops taking messages ends the senders.
    auto sendAll = [&] (PostingPort& port, int index)
    {
        senderThreads[index] = juce::Thread::getCurrentThreadId();

        // The inner loop has no step of its own: its condition sends, and the body runs only after
        // a refusal. The same number is therefore offered until it is taken, which keeps each
        // sender's order, and the 5 s start afresh for each message.
        for (int i = 0; i < perPort; ++i)
            for (const auto giveUp = juce::Time::getMillisecondCounter() + 5000; ! port.send (numbered (i), 1000.0 + i);)
            {
                if (juce::Time::getMillisecondCounter() > giveUp)
                {
                    ++refusedFor5s;
                    return;
                }

                std::this_thread::yield();
            }
    };

    std::thread firstSender (sendAll, std::ref (first), 0), secondSender (sendAll, std::ref (second), 1);
    firstSender.join();
    secondSender.join();
    EXPECT_EQ (refusedFor5s.load(), 0) << "the dispatcher took no message for 5 s";

    ASSERT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() >= 2 * perPort; }, 5000));
    auto calls = callback.getCalls();
    ASSERT_EQ (calls.size(), (size_t) (2 * perPort));

    const auto midiThread = calls.front().thread;
    EXPECT_NE (midiThread, juce::Thread::getCurrentThreadId());
    EXPECT_NE (midiThread, senderThreads[0].load());
    EXPECT_NE (midiThread, senderThreads[1].load());
    // Holds the number expected next from each port. A port seen for the first time starts at 0,
    // so its first message has to be number 0.
    std::map<MidiInputPort*, int> next;

    for (auto& call : calls)
    {
        EXPECT_EQ (call.thread, midiThread);
        auto& expected = next[call.source];
        EXPECT_EQ (numberOf (call.message), expected);
        EXPECT_EQ (call.message.getTimeStamp(), 1000.0 + expected);
        // Carries on from the number that came, not from the one expected, so a single gap is
        // reported once: 0, 1, 3, 4 fails at 3 and passes again at 4.
        expected = numberOf (call.message) + 1;
    }

    EXPECT_EQ (next[&first], perPort);
    EXPECT_EQ (next[&second], perPort);
}

TEST (MidiInputDispatcherTest, NoCallbackRunsOnceThePortIsDeleted)
{
    MidiInputDispatcher dispatcher;
    RecordingMidiCallback callback, probeCallback;
    auto port = std::make_unique<PostingPort> (dispatcher, callback);
    PostingPort probe (dispatcher, probeCallback, "probe");
    std::atomic<bool> deleted { false };
    std::atomic<int> callsAfterDeletion { 0 }, callsInProgress { 0 };

    // Slow calls, so that a backlog is being delivered while the port goes.
    callback.onCall = [&] (const RecordingMidiCallback::Call& call)
    {
        ++callsInProgress;
        juce::Thread::sleep (1);

        // Once deleted is set, the source pointer is not followed any more. Before that the port
        // has to outlive the call that names it, so deletion must wait for a running call.
        if (deleted || call.source->getInfo().name != "port")
            ++callsAfterDeletion;

        --callsInProgress;
    };

    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (port->send (numbered (i)));

    ASSERT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() >= 10; }, 5000));
    // The flag is set only after reset has returned, so a call that finishes during the deletion
    // does not count as late.
    port.reset();
    deleted = true;
    const auto callsAtDeletion = callback.getNumCalls();

    EXPECT_EQ (callsInProgress.load(), 0);

    // The queue is taken in order: once a message sent now has arrived, the port's backlog is gone.
    ASSERT_TRUE (probe.send (numbered (0)));
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return probeCallback.getNumCalls() == 1; }, 20000));
    EXPECT_EQ (callsAfterDeletion.load(), 0);
    EXPECT_EQ (callback.getNumCalls(), callsAtDeletion);
    // Fewer than 200 calls shows that messages were still waiting when the port went. Had all been
    // delivered by then, the checks above would prove nothing.
    EXPECT_LT (callsAtDeletion, (size_t) 200);
}

TEST (MidiInputDispatcherTest, MessagesLeftByADeletedPortNeverReachTheNextPortInItsSlot)
{
    MidiInputDispatcher dispatcher;
    RecordingMidiCallback oldCallback, newCallback, blockingCallback;
    juce::WaitableEvent release;

    // The blocker holds the MIDI thread, so that the old port's messages are still queued when the
    // new port takes the old port's slot.
    blockingCallback.onCall = [&] (const RecordingMidiCallback::Call&) { release.wait (5000); };

    auto oldPort = std::make_unique<PostingPort> (dispatcher, oldCallback, "old");
    PostingPort blocker (dispatcher, blockingCallback, "blocker");

    // The MIDI thread must be held before the old port sends. Otherwise its messages could be
    // delivered at once, and oldCallback would not stay empty.
    ASSERT_TRUE (blocker.send (numbered (0)));
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return blockingCallback.getNumCalls() == 1; }, 5000));

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (oldPort->send (numbered (i)));

    oldPort.reset();
    PostingPort newPort (dispatcher, newCallback, "new");
    // 99 lies outside the old port's numbers 0 to 9, so a leftover message that reached
    // newCallback would be recognised.
    ASSERT_TRUE (newPort.send (numbered (99)));
    release.signal();

    // The old port's messages were queued before the new port's one, so they have been taken by now.
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return newCallback.getNumCalls() >= 1; }, 5000));

    auto calls = newCallback.getCalls();
    ASSERT_EQ (calls.size(), (size_t) 1);
    EXPECT_EQ (numberOf (calls.front().message), 99);
    EXPECT_EQ (oldCallback.getNumCalls(), (size_t) 0);
}

TEST (MidiInputDispatcherTest, APortBeyondTheLastSlotReceivesNothingAndFreedSlotsAreUsedAgain)
{
    MidiInputDispatcher dispatcher;
    RecordingMidiCallback callback;
    std::vector<std::unique_ptr<PostingPort>> ports;

    while (ports.size() < 256)
    {
        ports.push_back (std::make_unique<PostingPort> (dispatcher, callback));
        ASSERT_TRUE (ports.back()->isRegistered()) << ports.size();
    }

    PostingPort extra (dispatcher, callback);
    EXPECT_FALSE (extra.isRegistered());
    EXPECT_FALSE (extra.send (numbered (1)));

    // Erasing the element deletes that port and so frees one of the 256 slots, which late can then
    // take although extra was turned away.
    ports.erase (ports.begin() + 100);
    PostingPort late (dispatcher, callback);
    EXPECT_TRUE (late.isRegistered());
    EXPECT_TRUE (late.send (numbered (2)));
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() == 1; }, 5000));
}
