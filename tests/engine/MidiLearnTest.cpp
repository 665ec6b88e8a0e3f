/*
 * Exercises the hand-over of one MIDI message from the thread that offers it to a learner waiting
 * for it. startLearning ties a learner, a mode and an optional button to a sender; offerMessage
 * then catches the first acceptable message and ends the listening, and the learner gets it later
 * through learned on the message thread. Tests that need no real message loop call deliver to run
 * that second step at once. The last ones offer from other threads and delete learners while
 * offers keep coming.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "app/ThreadWriteCalls.h"
#include "engine/MidiLearnerObject.h"
#include "engine/MidiLearnerSender.h"

#include <atomic>
#include <thread>

namespace
{
    // Stores message and mode side by side: modes[i] is the mode with which received[i] was
    // delivered.
    class RecordingLearner  : public MidiLearnerObject
    {
    public:
        void learned (const juce::MidiMessage& message, int mode) override
        {
            received.add (message);
            modes.add (mode);
        }

        juce::Array<juce::MidiMessage> received;
        juce::Array<int> modes;
    };

    // Members are destroyed in reverse order, so the learner goes first, while the sender and the
    // button it may still be tied to exist.
    class MidiLearnFixture  : public ::testing::Test
    {
    protected:
        MidiLearnFixture()
        {
            button.setButtonText ("Learn");
        }

        // The sender announces a catch on the message thread; here, at once.
        void deliver()                              { sender.announceCatch(); sender.dispatchPendingMessages(); }

        MidiLearnerSender sender;
        juce::TextButton button;
        RecordingLearner learner;
    };

    const auto noteOn60 = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    TEST_F (MidiLearnFixture, IgnoresClockAndTakesTheNextAcceptedMessage)
    {
        learner.startLearning (&sender, 11, &button);
        EXPECT_EQ (button.getButtonText(), "Listening..");
        EXPECT_TRUE (button.getToggleState());
        EXPECT_TRUE (sender.isListening());

        // These are the status bytes of MIDI clock, active sensing and time code quarter frame.
        // Devices send them unprompted, so taking one would end the learn before the user has
        // touched a control.
        for (auto status : { 0xf8, 0xfe, 0xf1 })
            EXPECT_FALSE (sender.offerMessage (juce::MidiMessage (status, 0, 0))) << status;

        deliver();
        EXPECT_TRUE (learner.received.isEmpty());
        EXPECT_TRUE (learner.isLearning());

        // The catch ends the listening at once, before anything is delivered. That is why the next
        // offer is refused although the learner has not been called yet.
        EXPECT_TRUE (sender.offerMessage (juce::MidiMessage::controllerEvent (2, 7, 99)));
        EXPECT_FALSE (sender.isListening());
        EXPECT_FALSE (sender.offerMessage (noteOn60));      // the learn has ended
        // Delivery is what calls learned, ends the learner's own learning state and gives the
        // button its old text and toggle state back. The mode can still be read afterwards.
        deliver();

        ASSERT_EQ (learner.received.size(), 1);
        EXPECT_TRUE (learner.received[0].isController());
        EXPECT_EQ (learner.received[0].getControllerValue(), 99);
        EXPECT_EQ (learner.modes[0], 11);
        EXPECT_EQ (learner.getLearnMode(), 11);
        EXPECT_EQ (button.getButtonText(), "Learn");
        EXPECT_FALSE (button.getToggleState());
        EXPECT_FALSE (learner.isLearning());
    }

    TEST_F (MidiLearnFixture, StoppingBeforeAnyMessageDeliversNothing)
    {
        learner.startLearning (&sender, 10, &button);
        // Stopping has to undo both sides: the button gets its text back and the sender no longer
        // accepts offers, so the later deliver finds nothing to hand over.
        learner.stopLearning();

        EXPECT_EQ (button.getButtonText(), "Learn");
        EXPECT_FALSE (button.getToggleState());
        EXPECT_FALSE (sender.isListening());
        EXPECT_FALSE (sender.offerMessage (noteOn60));
        deliver();
        EXPECT_TRUE (learner.received.isEmpty());
    }

    TEST_F (MidiLearnFixture, ALaterLearnerBecomesTheOnlyReceiver)
    {
        RecordingLearner second;
        learner.startLearning (&sender, 11, &button);
        // The sender serves one learner at a time, so this call replaces the first one. Passing
        // nullptr shows that a learn works without a button.
        second.startLearning (&sender, 12, nullptr);

        sender.offerMessage (noteOn60);
        deliver();

        EXPECT_TRUE (learner.received.isEmpty());
        ASSERT_EQ (second.received.size(), 1);
        EXPECT_EQ (second.modes[0], 12);
    }

    // The earlier learner's stop must not end the learn that replaced it.
    TEST_F (MidiLearnFixture, StoppingAReplacedLearnerLeavesTheNewLearnRunning)
    {
        RecordingLearner second;
        learner.startLearning (&sender, 11, &button);
        second.startLearning (&sender, 12, nullptr);
        learner.stopLearning();

        EXPECT_TRUE (sender.isListening());
        EXPECT_TRUE (sender.offerMessage (noteOn60));
        deliver();
        EXPECT_EQ (second.received.size(), 1);
    }

    TEST_F (MidiLearnFixture, AcceptsSystemExclusiveWhole)
    {
        const juce::uint8 body[] = { 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0x11, 0x22, 0x33 };
        // createSysExMessage adds the start and end bytes, so the ten body bytes make a message of
        // 12. The size is asserted before the bytes are compared, which keeps memcmp inside both
        // buffers.
        const auto sysex = juce::MidiMessage::createSysExMessage (body, (int) sizeof (body));

        learner.startLearning (&sender, 10, nullptr);
        EXPECT_TRUE (sender.offerMessage (sysex));
        deliver();

        ASSERT_EQ (learner.received.size(), 1);
        ASSERT_EQ (learner.received[0].getRawDataSize(), sysex.getRawDataSize());
        EXPECT_EQ (std::memcmp (learner.received[0].getRawData(), sysex.getRawData(), (size_t) sysex.getRawDataSize()), 0);
    }

    // A change message without a newly caught message must not hand the previous learn over again.
    TEST_F (MidiLearnFixture, AChangeMessageWithoutANewMessageDeliversNothing)
    {
        learner.startLearning (&sender, 1, nullptr);
        sender.offerMessage (noteOn60);
        deliver();
        ASSERT_EQ (learner.received.size(), 1);

        // The new learn has mode 2 and has caught nothing yet. If the sender kept the note of the
        // first learn, the change message would deliver it a second time and end this learn.
        learner.startLearning (&sender, 2, nullptr);
        sender.sendChangeMessage();
        deliver();

        EXPECT_EQ (learner.received.size(), 1);
        EXPECT_TRUE (learner.isLearning());
    }

    // A processor's sender is offered its input on the audio thread, which must not post a message:
    // posting takes the message queue's lock and writes to its pipe. The catch still reaches the learner.
    TEST_F (MidiLearnFixture, AnOfferFromTheAudioThreadWritesNothingAndTheCatchStillArrives)
    {
        learner.startLearning (&sender, 3, &button);
        long before = -1, after = -1;
        auto taken = false;

        std::thread audio ([&]
        {
            // Both counts are read on the offering thread itself, directly around the offer, so
            // writes made by other threads do not enter the comparison.
            before = velmora::test::countWriteCallsOfThisThread();
            taken = sender.offerMessage (noteOn60);
            after = velmora::test::countWriteCallsOfThisThread();
        });
        audio.join();

        // Without this check, two failed readings of -1 each would compare equal and the test
        // would pass without having measured anything.
        ASSERT_GE (before, 0) << "the kernel keeps no count of system calls";
        EXPECT_TRUE (taken);
        EXPECT_EQ (after, before);

        // deliver is not used here, because it would announce the catch by hand. Dispatching
        // ordinary messages shows that the catch gets to the message thread without help from the
        // offering thread.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! learner.received.isEmpty(); }, 20000));
        EXPECT_EQ (learner.received[0].getNoteNumber(), 60);
        EXPECT_EQ (learner.modes[0], 3);
        EXPECT_EQ (button.getButtonText(), "Learn");

        // A second learn after the first one's hand-over is announced as well.
        learner.startLearning (&sender, 4, nullptr);
        std::thread ([this] { sender.offerMessage (juce::MidiMessage::controllerEvent (1, 20, 5)); }).join();
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return learner.received.size() == 2; }, 20000));
        EXPECT_TRUE (learner.received[1].isController());
    }

    TEST_F (MidiLearnFixture, ADeletedLearnerIsNoLongerOffered)
    {
        {
            // The learner leaves this scope while still learning, so its destruction alone must
            // withdraw it from the sender. A pointer left behind would be used by the next offer.
            RecordingLearner shortLived;
            shortLived.startLearning (&sender, 10, nullptr);
        }

        EXPECT_EQ (sender.getLearner(), nullptr);
        EXPECT_FALSE (sender.offerMessage (noteOn60));
        EXPECT_FALSE (sender.isListening());
    }

    // Learners start, stop and go away on the message thread while the MIDI thread keeps offering.
    TEST_F (MidiLearnFixture, OffersFromTheMidiThreadMeetLearnersComingAndGoing)
    {
        std::atomic<bool> stop { false };
        std::atomic<int> taken { 0 };

        std::thread midiThread ([&]
        {
            while (! stop.load())
                if (sender.offerMessage (noteOn60))
                    ++taken;
        });

        for (int i = 0; i < 2000; ++i)
        {
            auto temporary = std::make_unique<RecordingLearner>();
            temporary->startLearning (&sender, 10, nullptr);

            // Now and then the learner goes away with a caught message that it never took.
            if (i % 10 == 0)
                for (int spins = 0; temporary->isLearning() && spins < 1000000; ++spins)
                    std::this_thread::yield();

            // Even rounds stop the learner and then delete it; odd rounds delete it while it may
            // still be learning. Both ways out thus meet the concurrent offers, and rounds 0, 10,
            // 20 and so on first give the MIDI thread time for a catch.
            if (i % 2 == 0)
                temporary->stopLearning();

            temporary.reset();
        }

        stop = true;
        // The join comes before the last delivery, so no offer can arrive any more while the final
        // state is checked.
        midiThread.join();
        deliver();

        // At least one offer must have been taken; otherwise the two threads never met and the
        // loop tested nothing.
        EXPECT_GT (taken.load(), 0);
        EXPECT_EQ (sender.getLearner(), nullptr);
    }
}
