// The MIDI controller without MIDI ports: input values, learning, feedback bytes, the feedback hold,
// its queue, its devices and its tree. Real ports through JACK are in MidiControllerJackTest.cpp.

#include "controllers/MidiControllerTestKit.h"

#include "app/DispatchMessages.h"
#include "app/FileChooserAnswerer.h"
#include "engine/MidiInputDevice.h"

namespace
{
    using namespace controllertest;
    using velmora::test::ChangeCounter;
    using juce::MidiMessage;

    class MidiControllerTest  : public MidiControllerFixture
    {
    protected:
        // The initialiser runs while the fixture is being constructed, before SetUp, so the base
        // fixture must already be able to add a controller from its constructor on. GoogleTest
        // builds a new fixture for each test, so no controls or settings carry over.
        MidiController& controller { addMidiController() };
    };

    // Builds a message from its exact bytes, for cases where the wire form itself matters. A
    // note-on with velocity 0 is { 0x90, 60, 0 }, and a pitch bend has its low seven bits first: {
    // 0xe0, 0x00, 0x40 } is 0x40 * 128 + 0 = 8192.
    MidiMessage rawMessage (std::initializer_list<juce::uint8> bytes)
    {
        const std::vector<juce::uint8> data (bytes);
        return MidiMessage (data.data(), (int) data.size());
    }

    //==============================================================================
    TEST_F (MidiControllerTest, AMatchingMessageGivesItsValueAndOthersGiveNothing)
    {
        // Input values run from 0 to 1, so -1 cannot be mistaken for an expected one. It is copied
        // into the table and never computed, which makes the exact comparison below reliable.
        constexpr float none = -1.0f;

        struct Case { const char* what; int style; MidiMessage learned; MidiMessage incoming; float expected; };

        // The learned value byte does not scale a knob: velocity 100 learned and 64 played gives
        // 64/127. A note-off gives 0 whatever its release velocity, here 90. A program change
        // matches by channel for a knob, which takes the program number as its value (9/127), but
        // a button wants the very program it learned and then gives 1. Channel pressure matches
        // only with the same pressure and gives 0. Pitch bend uses all 14 bits: 8192/16383.
        const Case cases[] = {
            { "note-on, any velocity",       VmControl::knob,   MidiMessage::noteOn (1, 60, (juce::uint8) 100), MidiMessage::noteOn (1, 60, (juce::uint8) 64), 64.0f / 127.0f },
            { "note-on with velocity 0",     VmControl::knob,   MidiMessage::noteOn (1, 60, (juce::uint8) 100), rawMessage ({ 0x90, 60, 0 }), 0.0f },
            { "note-off of the same note",   VmControl::knob,   MidiMessage::noteOn (1, 60, (juce::uint8) 100), MidiMessage::noteOff (1, 60, (juce::uint8) 90), 0.0f },
            { "another note",                VmControl::knob,   MidiMessage::noteOn (1, 60, (juce::uint8) 100), MidiMessage::noteOn (1, 61, (juce::uint8) 64), none },
            { "another channel",             VmControl::knob,   MidiMessage::noteOn (1, 60, (juce::uint8) 100), MidiMessage::noteOn (2, 60, (juce::uint8) 64), none },
            { "a note-off learned",          VmControl::knob,   MidiMessage::noteOff (1, 60, (juce::uint8) 0),  MidiMessage::noteOn (1, 60, (juce::uint8) 127), 1.0f },
            { "control change, any value",   VmControl::knob,   MidiMessage::controllerEvent (1, 7, 0),         MidiMessage::controllerEvent (1, 7, 99), 99.0f / 127.0f },
            { "another controller",          VmControl::knob,   MidiMessage::controllerEvent (1, 7, 0),         MidiMessage::controllerEvent (1, 8, 99), none },
            { "program change, a knob",      VmControl::knob,   MidiMessage::programChange (1, 5),              MidiMessage::programChange (1, 9), 9.0f / 127.0f },
            { "program change, a button",    VmControl::button, MidiMessage::programChange (1, 5),              MidiMessage::programChange (1, 5), 1.0f },
            { "another program, a button",   VmControl::button, MidiMessage::programChange (1, 5),              MidiMessage::programChange (1, 6), none },
            { "pitch bend",                  VmControl::knob,   MidiMessage::pitchWheel (1, 0),                 rawMessage ({ 0xe0, 0x00, 0x40 }), 8192.0f / 16383.0f },
            { "the same channel pressure",   VmControl::knob,   MidiMessage::channelPressureChange (1, 40),     MidiMessage::channelPressureChange (1, 40), 0.0f },
            { "another channel pressure",    VmControl::knob,   MidiMessage::channelPressureChange (1, 40),     MidiMessage::channelPressureChange (1, 41), none },
            { "a start message learned",     VmControl::knob,   MidiMessage::midiStart(),                       MidiMessage::midiStart(), none },
            { "a system exclusive learned",  VmControl::knob,   MidiMessage::createSysExMessage ("\x01\x02", 2), MidiMessage::createSysExMessage ("\x01\x02", 2), none },
        };

        // Each case adds its own control and removes it at the end, so no control from an earlier
        // row is there to answer a later message.
        for (const auto& c : cases)
        {
            auto& control = addLearned (controller, c.style, c.learned);
            ValueRecorder recorder;
            control.addControlListener (&recorder);

            // The recorder is read straight after this call, with no tick or message loop in
            // between, so the message has been handled by the time it returns.
            receive (controller, c.incoming);

            if (c.expected == none)
                EXPECT_TRUE (recorder.values.empty()) << c.what;
            else
                EXPECT_EQ (recorder.values, std::vector<float> { c.expected }) << c.what;

            // The recorder dies at the end of this pass, so it must be detached first, and while
            // the control still exists: after removeControl the reference must not be used again.
            control.removeControlListener (&recorder);
            controller.removeControl (&control);
        }
    }

    TEST_F (MidiControllerTest, AControlThatLearnedNothingAnswersNoMessage)
    {
        auto& control = *static_cast<MidiControl*> (controller.addControl (VmControl::knob));
        ValueRecorder recorder;
        control.addControlListener (&recorder);

        // A default MidiMessage is itself the empty system exclusive F0 F7, the same bytes the
        // control holds while it has learned nothing. Equal bytes must still not count as a match.
        for (const auto& m : { MidiMessage(), MidiMessage::controllerEvent (1, 7, 5), MidiMessage::noteOn (1, 60, 1.0f) })
            receive (controller, m);

        EXPECT_TRUE (recorder.values.empty());
        // The control was not in learning mode, so the messages that passed have not been taken
        // over as its learned message either.
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), (Bytes { 0xf0, 0xf7 }));
        control.removeControlListener (&recorder);
    }

    //==============================================================================
    TEST_F (MidiControllerTest, LearningControlsTakeTheNextMessageButNotClockSensingOrTimeCode)
    {
        auto& first = *static_cast<MidiControl*> (controller.addControl (VmControl::knob));
        auto& second = *static_cast<MidiControl*> (controller.addControl (VmControl::fader));
        ValueRecorder recorderOfFirst, recorderOfSecond;
        first.addControlListener (&recorderOfFirst);
        second.addControlListener (&recorderOfSecond);
        // Two controls learn at the same time, to show that one message serves them both and that
        // the first control does not use it up.
        first.learning = second.learning = true;

        // Messages a device may send without a control being touched: clock, active sensing
        // (0xfe), a time code quarter frame, the song position and a full time code frame, which
        // is a system exclusive. If one of them ended learning, a device that sends clock would be
        // learned before the user moves anything.
        const MidiMessage ignored[] = {
            MidiMessage::midiClock(),
            rawMessage ({ 0xfe }),
            MidiMessage::quarterFrame (1, 2),
            MidiMessage::songPositionPointer (4),
            MidiMessage::fullFrame (1, 2, 3, 4, MidiMessage::fps25),
        };

        for (const auto& m : ignored)
        {
            receive (controller, m);
            // Both flags are checked after each message, so a failure names, in hex, the message
            // that ended learning too early.
            EXPECT_TRUE (first.learning && second.learning) << juce::String::toHexString (m.getRawData(), m.getRawDataSize());
        }

        // Channel 3 becomes the low half of the status byte counted from 0, so the learned bytes
        // start with 0xb0 + 2 = 0xb2.
        receive (controller, MidiMessage::controllerEvent (3, 21, 64));

        for (auto* control : { &first, &second })
        {
            EXPECT_FALSE (control->learning);
            EXPECT_EQ (bytesOf (control->getLearnedMessage()), (Bytes { 0xb2, 21, 64 }));
        }

        // Both received the learned message's own value in the tick that learned it.
        EXPECT_EQ (recorderOfFirst.values, std::vector<float> { 64.0f / 127.0f });
        // A new fader starts with expCurve set, so its value is not simply 64/127 like the knob's.
        // Here it matters only that exactly one value came.
        EXPECT_EQ (recorderOfSecond.values.size(), 1u);

        first.removeControlListener (&recorderOfFirst);
        second.removeControlListener (&recorderOfSecond);
    }

    TEST_F (MidiControllerTest, NewControlsAndButtonsThatLearnTakeTheirSettingsFromStyleAndMessage)
    {
        struct Case { int style; const char* name; bool expCurve; };

        // Style 7 stands for a number outside the three named styles: it is kept as given, and the
        // control gets the general name "Control". Only the fader starts with the exponential
        // curve.
        for (const auto& c : { Case { VmControl::knob, "Knob", false }, Case { VmControl::fader, "Fader", true },
                               Case { VmControl::button, "Button", false }, Case { 7, "Control", false } })
        {
            auto* control = controller.addControl (c.style);
            EXPECT_NE (dynamic_cast<MidiControl*> (control), nullptr);
            EXPECT_EQ (control->name, c.name);
            EXPECT_EQ (control->controlStyle, c.style);
            EXPECT_EQ (control->getTransform().expCurve, c.expCurve) << c.name;
            // This holds for the button too: a new button does not toggle yet. Toggle is switched
            // on when it learns a message, as the buttons below show.
            EXPECT_FALSE (control->getTransform().Toggle) << c.name;
        }

        // The learned velocity becomes the top of the button's input range: 100/127, about 0.787.
        // Pads and keys seldom reach 127, and without this a press as hard as the learned one
        // would stop short of the full output.
        auto& noteButton = addLearned (controller, VmControl::button, MidiMessage::noteOn (1, 36, (juce::uint8) 100));
        EXPECT_TRUE (noteButton.getTransform().Toggle);
        EXPECT_FLOAT_EQ (noteButton.getTransform().MaxInpValue, 100.0f / 127.0f);

        // A matching program change gives a button the value 1 whatever the program number, so the
        // input range stays at 1 and is not cut down to 3/127.
        auto& programButton = addLearned (controller, VmControl::button, MidiMessage::programChange (1, 3));
        EXPECT_TRUE (programButton.getTransform().Toggle);
        EXPECT_FLOAT_EQ (programButton.getTransform().MaxInpValue, 1.0f);

        // The same note as the button's, learned by a knob: neither Toggle nor the input range
        // changes, because a knob needs the whole range of velocities.
        auto& noteKnob = addLearned (controller, VmControl::knob, MidiMessage::noteOn (1, 36, (juce::uint8) 100));
        EXPECT_FALSE (noteKnob.getTransform().Toggle);
        EXPECT_FLOAT_EQ (noteKnob.getTransform().MaxInpValue, 1.0f);

        // A press with the learned velocity gives the full output.
        ValueRecorder recorder;
        // The press arrives as 100/127 and the range ends at 100/127, so the quotient is 1. The
        // knob above has learned the same note and also hears it, but the recorder is attached to
        // the button alone.
        noteButton.addControlListener (&recorder);
        receive (controller, MidiMessage::noteOn (1, 36, (juce::uint8) 100));
        ASSERT_EQ (recorder.values.size(), 1u);
        EXPECT_FLOAT_EQ (recorder.values[0], 1.0f);
        noteButton.removeControlListener (&recorder);
    }

    //==============================================================================
    TEST_F (MidiControllerTest, FeedbackIsRebuiltFromTheLearnedMessage)
    {
        controller.setMidiOutput (64);

        struct Case { const char* what; MidiMessage learned; float value; Bytes expected; };

        // The status byte and the note or controller number come from the learned message, and the
        // value replaces the last data byte. Seven-bit values round to nearest with halves to
        // even: 0.5 * 127 = 63.5 gives 64, 2.5 gives 2 and 3.5 gives 4. Pitch bend differs: 0.5 *
        // 16383 = 8191.5 goes out as 8191, which is 0x3f * 128 + 0x7f, where halves to even would
        // give 8192. A program change has a single data byte, so the learned program 5 gives way
        // to 127.
        const Case cases[] = {
            { "control change, a half",        MidiMessage::controllerEvent (3, 7, 0),  0.5f,            { 0xb2, 7, 64 } },
            { "control change, full",          MidiMessage::controllerEvent (3, 7, 0),  1.0f,            { 0xb2, 7, 127 } },
            { "control change, zero",          MidiMessage::controllerEvent (3, 7, 0),  0.0f,            { 0xb2, 7, 0 } },
            { "2.5 rounds to the even 2",      MidiMessage::controllerEvent (1, 1, 0),  2.5f / 127.0f,   { 0xb0, 1, 2 } },
            { "3.5 rounds to the even 4",      MidiMessage::controllerEvent (1, 1, 0),  3.5f / 127.0f,   { 0xb0, 1, 4 } },
            { "note-on",                       MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.5f, { 0x90, 60, 64 } },
            { "note-off keeps its kind",       MidiMessage::noteOff (2, 60, (juce::uint8) 0),  1.0f, { 0x81, 60, 127 } },
            { "program change",                MidiMessage::programChange (2, 5),       1.0f,            { 0xc1, 127 } },
            { "pitch bend, a half",            MidiMessage::pitchWheel (1, 0),          0.5f,            { 0xe0, 0x7f, 0x3f } },
            { "pitch bend, full",              MidiMessage::pitchWheel (4, 0),          1.0f,            { 0xe3, 0x7f, 0x7f } },
        };

        for (const auto& c : cases)
        {
            auto& control = addLearned (controller, VmControl::knob, c.learned);
            auto value = c.value;
            control.setFeedbackValue (value);

            // Taking what was sent also empties the record, so each case sees its own message
            // alone, and a second message for one value would fail the comparison.
            EXPECT_EQ (takeSent (64), std::vector<Bytes> { c.expected }) << c.what;
            controller.removeControl (&control);
        }
    }

    // Note feedback is written into the learned message itself, not into a copy: the learned 80 3C
    // 00 becomes 80 3C 7F after a value of 1. What is saved afterwards therefore holds the last
    // feedback velocity. Matching is not affected, since it looks at the note and channel and not
    // at the velocity.
    TEST_F (MidiControllerTest, NoteFeedbackStaysInTheLearnedMessageAndItsStoredData)
    {
        controller.setMidiOutput (64);
        auto& control = addLearned (controller, VmControl::button, MidiMessage::noteOff (1, 60, (juce::uint8) 0));

        auto value = 1.0f;
        control.setFeedbackValue (value);
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), (Bytes { 0x80, 60, 127 }));

        juce::ValueTree tree ("HardwareControl");
        control.writeToTree (tree);
        const auto* data = tree.getProperty ("MidiData").getBinaryData();
        // getBinaryData gives null when the property is absent or holds another type, and the next
        // check reads through the pointer, so the test has to stop here in that case.
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (Bytes (static_cast<const juce::uint8*> (data->getData()), static_cast<const juce::uint8*> (data->getData()) + data->getSize()),
                   (Bytes { 0x80, 60, 127 }));
    }

    // A control that learned nothing, or a kind that carries no value, sends the empty message F0 F7.
    TEST_F (MidiControllerTest, AControlWithoutAValueToCarrySendsTheEmptyMessage)
    {
        controller.setMidiOutput (64);
        auto& unlearned = *static_cast<MidiControl*> (controller.addControl (VmControl::knob));
        auto& pressure = addLearned (controller, VmControl::knob, MidiMessage::channelPressureChange (1, 40));

        // The two controls get there differently: one has no learned message, the other has one
        // whose kind takes no feedback value. Each sends one message, hence two equal entries
        // below.
        for (auto* control : { &unlearned, &pressure })
        {
            auto value = 0.5f;
            control->setFeedbackValue (value);
        }

        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xf0, 0xf7 }, { 0xf0, 0xf7 } }));
        EXPECT_TRUE (takeSent (65).empty());
        EXPECT_EQ (bytesOf (unlearned.getLearnedMessage()), (Bytes { 0xf0, 0xf7 })) << "still matches nothing";
    }

    TEST_F (MidiControllerTest, FeedbackGoesToTheChosenOutputOnly)
    {
        auto& control = addLearned (controller, VmControl::knob, MidiMessage::controllerEvent (1, 7, 0));
        // Sends the full value each time. The control has no feedback hold switched on, so
        // whatever goes out does so within the call and can be checked at once.
        auto send = [&] { auto value = 1.0f; control.setFeedbackValue (value); };

        controller.setMidiOutput (65);
        send();
        EXPECT_TRUE (takeSent (64).empty());
        EXPECT_EQ (takeSent (65).size(), 1u);

        // None of these ids belongs to an output device. The feedback is dropped without an error,
        // and it does not fall back to the output chosen before. The id is still stored and
        // reported, so a setting for an absent device is not lost.
        for (auto noDevice : { -1, 0, 99 })
        {
            controller.setMidiOutput (noDevice);
            send();
            EXPECT_TRUE (takeSent (64).empty() && takeSent (65).empty()) << noDevice;
            EXPECT_EQ (controller.getMidiOutputId(), noDevice);
        }

        // An input device's id is a node but no output.
        controller.setMidiOutput (10);
        send();
        EXPECT_TRUE (takeSent (64).empty() && takeSent (65).empty());
    }

    // The controller holds its output device: one removed on its own stays held, closed, and a device
    // added under the id later takes nothing until the output is set again. A setup read (a loaded
    // project or default, a new project) makes every device anew, and the feedback goes to the one
    // made under the id.
    TEST_F (MidiControllerTest, FeedbackGoesToTheDeviceASetupReadMakesUnderTheOutputId)
    {
        auto& control = addLearned (controller, VmControl::knob, MidiMessage::controllerEvent (1, 7, 0));
        auto send = [&] { auto value = 1.0f; control.setFeedbackValue (value); };
        controller.setMidiOutput (64);

        // Kept so that the device can still be looked at after its removal, when the handler no
        // longer finds it under id 64.
        auto removed = handler().getOutputDeviceById (64);
        handler().removeOutputDevice (removed);
        // The new device takes over the id, but the controller is not told to look it up again. An
        // id is turned into a device when the output is set, not each time a value is sent.
        handler().addOutputDevice (-1, 64, "Out 64", true);
        send();
        EXPECT_TRUE (takeSent (64).empty()) << "a device added on its own";
        // The message did not vanish: it went into the queue of the old device, where nothing
        // takes it out any more. One waiting message is the one send() above.
        EXPECT_EQ (removed->getAuxMidiFifo().getNumWaiting(), 1) << "the held device, whose port is closed";

        juce::ValueTree setup (MidiDeviceSetupIDs::midiDeviceSetup);
        handler().writeDeviceSetup (setup);
        // Fetched before the setup is read back, so that the check after it proves a new device
        // stands under id 64 and the old one was not kept.
        const auto before = handler().getOutputDeviceById (64);
        handler().readDeviceSetup (setup, false);
        ASSERT_NE (handler().getOutputDeviceById (64), before);

        // The same value as before is sent again and does go out, so a repeated value is not held
        // back. No setMidiOutput call was needed after the setup was read: the controller found
        // the new device by its stored id.
        send();
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 7, 127 } }));
        EXPECT_TRUE (takeSent (65).empty());
        EXPECT_EQ (controller.getMidiOutputId(), 64);
    }

    //==============================================================================
    /** "Don't send while receiving": counted in timer ticks. */
    class FeedbackHoldTest  : public MidiControllerTest
    {
    protected:
        // The control is a member with an initialiser, so it exists and has learned its message
        // before this body runs, and the controller of the base class exists before that. Both can
        // therefore be used here.
        FeedbackHoldTest()
        {
            controller.setMidiOutput (64);
            control.noFeedbackOnInput = true;
        }

        void feedback (float value)             { control.setFeedbackValue (value); }
        // Controller 7 on channel 1 is what the control has learned, so this counts as input for
        // it and starts or restarts its hold. The value 30 differs from the bytes the tests expect
        // as feedback.
        void input()                            { receive (controller, MidiMessage::controllerEvent (1, 7, 30)); }

        /** The number of ticks until something is sent, or -1 within ten ticks; what went out is kept
            in sentAtTick. */
        int ticksUntilSent()
        {
            // The ticks are made by calling the timer callback directly, so the count does not
            // depend on real time. Ten ticks outlast the hold of four, so after a result of -1 no
            // earlier hold is left running.
            for (int tick = 1; tick <= 10; ++tick)
            {
                controller.timerCallback();
                // Overwritten at each tick, so after a return it holds what that one tick sent,
                // and after -1 it is empty.
                sentAtTick = takeSent (64);

                if (! sentAtTick.empty())
                    return tick;
            }

            return -1;
        }

        std::vector<Bytes> sentAtTick;

        MidiControl& control { addLearned (controller, VmControl::knob, MidiMessage::controllerEvent (1, 7, 0)) };
    };

    TEST_F (FeedbackHoldTest, FeedbackDuringInputIsHeldAndTheLatestGoesOutAtTheFourthTickAfterTheLastInput)
    {
        // 0.2 * 127 = 25.4, sent as 25. With no hold running the setting alone delays nothing.
        feedback (0.2f);
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 7, 25 } })) << "no input yet: at once";

        // The first input holds 0.4 back. One tick passes, the second input starts the count anew,
        // and 0.6 replaces 0.4. Had the second input not restarted the hold, the value would go
        // out after three more ticks and not four.
        input();
        feedback (0.4f);
        controller.timerCallback();
        input();                                // the hold starts again
        feedback (0.6f);
        EXPECT_TRUE (takeSent (64).empty());

        EXPECT_EQ (ticksUntilSent(), 4);
        EXPECT_EQ (control.feedbackHoldTicks, 0);
        // The value sent at the end of the hold is not repeated on later ticks, although the
        // control still knows it.
        EXPECT_EQ (ticksUntilSent(), -1) << "sent once";

        // The value held last, whichever came in between.
        input();
        feedback (0.6f);
        feedback (0.8f);
        controller.timerCallback();
        controller.timerCallback();
        controller.timerCallback();
        EXPECT_TRUE (takeSent (64).empty());
        controller.timerCallback();
        // Three ticks bring nothing and the fourth sends 0.8 * 127 = 101.6, rounded to 102. The
        // 0.6 given first is never sent.
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 7, 102 } }));
    }

    // A hold without feedback in it ends by sending the latest value the control was given before it;
    // a control that was never given one is not moved.
    TEST_F (FeedbackHoldTest, AHoldWithoutFeedbackInItSendsTheLatestValueGivenBefore)
    {
        // The hold runs out here like any other, but there is no value to send. Sending 0 instead
        // would drive a motor fader to the bottom at its first touch.
        input();
        EXPECT_EQ (ticksUntilSent(), -1) << "never given a value";

        feedback (0.2f);
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 7, 25 } }));
        // No feedback comes during this hold, yet 25 goes out again at its end: the user has moved
        // the device away from the value, and this brings it back.
        input();
        EXPECT_EQ (ticksUntilSent(), 4);
        EXPECT_EQ (sentAtTick, (std::vector<Bytes> { { 0xb0, 7, 25 } }));
        EXPECT_EQ (ticksUntilSent(), -1) << "sent once";

        // Feedback after the third tick goes out at once, and the hold's end sends it once more.
        input();
        controller.timerCallback();
        controller.timerCallback();
        controller.timerCallback();
        EXPECT_TRUE (takeSent (64).empty());
        // After three ticks the hold is in its last step, where feedback is no longer held back,
        // so 0.5 goes out at once as 64. The fourth tick still ends the hold and sends the latest
        // value, so the device gets the same message twice.
        feedback (0.5f);
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 7, 64 } }));
        EXPECT_EQ (ticksUntilSent(), 1);
        EXPECT_EQ (sentAtTick, (std::vector<Bytes> { { 0xb0, 7, 64 } }));
        EXPECT_EQ (ticksUntilSent(), -1);
    }

    TEST_F (FeedbackHoldTest, AControlWithoutTheSettingSendsEveryValueAtOnce)
    {
        // Undoes what the fixture's constructor switched on. The input then starts no hold: both
        // values go out in order, neither replaces the other, and no later tick sends the last one
        // again.
        control.noFeedbackOnInput = false;
        input();
        feedback (0.2f);
        feedback (1.0f);
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 7, 25 }, { 0xb0, 7, 127 } }));
        EXPECT_EQ (ticksUntilSent(), -1);
    }

    //==============================================================================
    TEST_F (MidiControllerTest, AFullQueueDropsTheNewMessagesAndKeepsTheWaitingOnes)
    {
        auto& control = addLearned (controller, VmControl::knob, MidiMessage::controllerEvent (1, 7, 0));
        ValueRecorder recorder;
        control.addControlListener (&recorder);

        // The queue takes one message fewer than its capacity. Filling it to exactly this number
        // is what makes the next messages the first ones to be dropped.
        constexpr int room = MidiMessageFifo::capacity - 1;

        // Called directly, as a MIDI input would, the controller only queues the message. The
        // values stay within 0 to 99, so their order can be checked and none equals the 127 of the
        // surplus messages below.
        for (int i = 0; i < room; ++i)
            controller.handleIncomingMidiMessage (nullptr, MidiMessage::controllerEvent (1, 7, i % 100));

        for (int i = 0; i < 5; ++i)
            controller.handleIncomingMidiMessage (nullptr, MidiMessage::controllerEvent (1, 7, 127));

        // One tick empties the whole queue, however many messages wait in it. The count must be
        // exact before the loop below uses it as an index range.
        controller.timerCallback();
        ASSERT_EQ (recorder.values.size(), (size_t) room);

        for (int i = 0; i < room; ++i)
            ASSERT_FLOAT_EQ (recorder.values[(size_t) i], (float) (i % 100) / 127.0f) << i;

        // Drained, it takes messages again.
        receive (controller, MidiMessage::controllerEvent (1, 7, 127));
        // The queue was full a moment ago. A 127 arriving now shows that the drop was for lack of
        // room and that draining made the room usable again.
        EXPECT_FLOAT_EQ (recorder.values.back(), 1.0f);
        control.removeControlListener (&recorder);
    }

    //==============================================================================
    TEST_F (MidiControllerTest, TheControllerListensToTheChosenInputOrToEveryInputPresent)
    {
        // The device is used without a null check, so this may be asked only about ids that have
        // an input device at that moment.
        auto listensTo = [&] (int id) { return handler().getInputDeviceById (id)->hasMidiListener (&controller); };
        ChangeCounter changes (controller);

        controller.setMidiInput (10);
        EXPECT_TRUE (listensTo (10));
        EXPECT_FALSE (listensTo (11));
        EXPECT_EQ (changes.take(), 1);

        controller.setMidiInput (11);
        // Choosing another input must also leave the one before. A listener left behind would let
        // the old device go on moving the controls.
        EXPECT_FALSE (listensTo (10));
        EXPECT_TRUE (listensTo (11));

        controller.setMidiInput (MidiController::allMidiDevicesId);
        EXPECT_TRUE (listensTo (10) && listensTo (11));

        // A device added later is heard only once the input is set again.
        auto later = handler().addInputDevice (-1, 12, {}, true);
        // "All inputs" is worked out when it is set, from the devices present then; it is not a
        // standing subscription. Setting the same id again is therefore not skipped as unchanged,
        // but goes through the devices once more.
        EXPECT_FALSE (later->hasMidiListener (&controller));
        controller.setMidiInput (MidiController::allMidiDevicesId);
        EXPECT_TRUE (later->hasMidiListener (&controller));

        // With -1 the controller leaves every input it had joined, the one added later included,
        // and listens to none.
        controller.setMidiInput (-1);
        EXPECT_FALSE (listensTo (10) || listensTo (11) || later->hasMidiListener (&controller));
        EXPECT_EQ (controller.getMidiInputId(), -1);

        controller.setMidiInput (12);
        EXPECT_TRUE (later->hasMidiListener (&controller));
        EXPECT_FALSE (listensTo (10) || listensTo (11));

        handler().removeInputDevice (later);
    }

    TEST_F (MidiControllerTest, ADeletedControllerLeavesEveryInput)
    {
        controller.setMidiInput (MidiController::allMidiDevicesId);
        // The address as the devices know it, taken while the controller is still alive. After the
        // removal it serves for comparison only and must not be followed, and the fixture's
        // controller reference must not be used either.
        MidiListener* listener = &controller;

        manager().removeController (&controller);

        for (int id : { 10, 11 })
            EXPECT_FALSE (handler().getInputDeviceById (id)->hasMidiListener (listener)) << id;
    }

    //==============================================================================
    TEST_F (MidiControllerTest, TheTreeKeepsDevicesAsUnsignedNumbersAndTheLearnedMessages)
    {
        controller.name = "Desk";
        // -1 is the hard case for the tree: stored as an unsigned 32-bit number it becomes
        // 4294967295 (2^32 - 1), and it has to come back as -1.
        controller.setMidiInput (-1);
        controller.setMidiOutput (65);
        addLearned (controller, VmControl::knob, MidiMessage::controllerEvent (2, 7, 0)).noFeedbackOnInput = true;
        addLearned (controller, VmControl::button, MidiMessage::noteOn (1, 36, (juce::uint8) 100));

        juce::ValueTree tree ("VMController");
        controller.writeToTree (tree);

        EXPECT_EQ (tree.getProperty ("ControllerType").toString(), "Midi Controller");
        // Read as 64 bits on purpose: a 32-bit read could not tell the stored 4294967295 from -1.
        EXPECT_EQ ((juce::int64) tree.getProperty ("MidiInputId"), (juce::int64) 4294967295);
        EXPECT_EQ ((juce::int64) tree.getProperty ("MidiOutputId"), (juce::int64) 65);
        EXPECT_EQ ((int) tree.getProperty ("MidiControllerType"), 0);

        // The controller's own keys follow the common ones.
        const auto numKeys = tree.getNumProperties();
        // The checks below count back from the last property, so fewer than three would give a
        // negative index. Counting from the end leaves the number of common keys before them open.
        ASSERT_GE (numKeys, 3);
        EXPECT_EQ (tree.getPropertyName (numKeys - 3).toString(), "MidiInputId");
        EXPECT_EQ (tree.getPropertyName (numKeys - 1).toString(), "MidiControllerType");

        const auto control = tree.getChildWithName ("Controls").getChild (0);
        EXPECT_EQ (control.getPropertyName (control.getNumProperties() - 1).toString(), "MidiData");

        auto* restored = dynamic_cast<MidiController*> (manager().createControllerFromTree (tree, true));
        ASSERT_NE (restored, nullptr);
        // Stopped so that its timer cannot fire by itself; this test needs no tick from the
        // restored controller.
        restored->stopTimer();

        EXPECT_EQ (restored->name, "Desk");
        EXPECT_EQ (restored->getMidiInputId(), -1);
        EXPECT_EQ (restored->getMidiOutputId(), 65);
        ASSERT_EQ (restored->getControls().size(), 2);
        EXPECT_EQ (bytesOf (midiControl (*restored, 0).getLearnedMessage()), (Bytes { 0xb1, 7, 0 }));
        EXPECT_TRUE (midiControl (*restored, 0).noFeedbackOnInput);
        EXPECT_EQ (bytesOf (midiControl (*restored, 1).getLearnedMessage()), (Bytes { 0x90, 36, 100 }));
        EXPECT_EQ (midiControl (*restored, 1).controlStyle, VmControl::button);
        // The control comes back under the id it was saved with, so whatever refers to the control
        // by id can still find it.
        EXPECT_EQ (midiControl (*restored, 1).getId(), controller.getControls()[1]->getId());

        // The restored output is in use.
        auto value = 1.0f;
        // No output was set on the restored controller by the test. Bytes arriving at 65 show that
        // the stored id was also connected to its device and not merely read back.
        midiControl (*restored, 0).setFeedbackValue (value);
        EXPECT_EQ (takeSent (65), (std::vector<Bytes> { { 0xb1, 7, 127 } }));
    }

    TEST_F (MidiControllerTest, StoredMidiDataThatIsNoWholeMessageGivesTheEmptyMessage)
    {
        struct Case { const char* what; juce::var data; Bytes expected; };

        const juce::uint8 oneByte[] = { 0xb0 };
        // The first byte is below 0x80 and so cannot begin a message. Taken as it stands, it would
        // leave the control with a message that has no kind or channel.
        const juce::uint8 noStatus[] = { 0x07, 0x10, 0x20 };
        // A note-on needs two data bytes after its status, and the velocity is missing here. The
        // bytes must be refused as a whole, since reading the message would otherwise run past the
        // end of the data.
        const juce::uint8 tooShort[] = { 0x90, 0x3c };
        const juce::uint8 note[] = { 0x91, 0x3c, 0x40 };

        // The first three rows are binary blocks that hold no whole message, and they replace the
        // learned message with F0 F7. The last row holds a string and so no block at all: it
        // leaves B0 01 00, learned just before, as it was.
        const Case cases[] = {
            { "one byte",             juce::var (oneByte, sizeof (oneByte)),   { 0xf0, 0xf7 } },
            { "no status byte",       juce::var (noStatus, sizeof (noStatus)), { 0xf0, 0xf7 } },
            { "a note cut short",     juce::var (tooShort, sizeof (tooShort)), { 0xf0, 0xf7 } },
            { "a whole note",         juce::var (note, sizeof (note)),         { 0x91, 0x3c, 0x40 } },
            { "no block: unchanged",  juce::var ("text"),                      { 0xb0, 0x01, 0x00 } },
        };

        for (const auto& c : cases)
        {
            // Learned anew for each case, so that "emptied" and "left unchanged" give different
            // bytes and the table can tell them apart.
            auto& control = addLearned (controller, VmControl::knob, MidiMessage::controllerEvent (1, 1, 0));
            juce::ValueTree tree ("HardwareControl");
            tree.setProperty ("MidiData", c.data, nullptr);
            control.restoreFromTree (tree);
            EXPECT_EQ (bytesOf (control.getLearnedMessage()), c.expected) << c.what;
        }
    }

    //==============================================================================
    TEST_F (MidiControllerTest, TheFileDialogsSaveAControllerAndLoadItAgainAsANewOne)
    {
        if (! velmora::test::FileChooserAnswerer::isAvailable())
            GTEST_SKIP() << "the desktop offers file dialogs of its own";

        controller.name = "Desk";
        controller.setMidiOutput (64);
        addLearned (controller, VmControl::knob, MidiMessage::controllerEvent (1, 74, 0));
        // Provides an unused path but does not create the file, so its existence below proves that
        // the save wrote it. The file is deleted when this object goes.
        const juce::TemporaryFile file (".ctrl2");

        {
            // The block ends this answerer's life before the next one is made, so each dialog has
            // its own and the recorded titles do not mix.
            velmora::test::FileChooserAnswerer answerer (file.getFile().getFullPathName());
            controller.userSaveToFile();
            // The dialog is answered through the message loop, so the file is not there yet when
            // userSaveToFile returns. The wait ends as soon as the file appears, and fails after
            // ten seconds.
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return file.getFile().existsAsFile(); }, 10000));
            EXPECT_EQ (answerer.titles, juce::StringArray ("Save Controller"));
        }

        {
            velmora::test::FileChooserAnswerer answerer (file.getFile().getFullPathName());
            manager().userLoadControllerFile();
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return manager().getControllers().size() == 2; }, 10000));
            EXPECT_EQ (answerer.titles, juce::StringArray ("Load Controller From File"));
        }

        ASSERT_EQ (manager().getControllers().size(), 2);
        // The loaded controller is appended after the one that was saved, so it is at index 1. The
        // saved one stays as it is and is not replaced.
        auto* loaded = dynamic_cast<MidiController*> (manager().getControllers()[1]);
        ASSERT_NE (loaded, nullptr);
        loaded->stopTimer();
        EXPECT_EQ (loaded->name, "Desk");
        // Name, output and learned message come from the file, but the uid must not: the original
        // is still present, and two controllers with one uid could not be told apart.
        EXPECT_NE (loaded->getUid(), controller.getUid());
        EXPECT_EQ (loaded->getMidiOutputId(), 64);
        ASSERT_EQ (loaded->getControls().size(), 1);
        EXPECT_EQ (bytesOf (midiControl (*loaded, 0).getLearnedMessage()), (Bytes { 0xb0, 74, 0 }));
    }
}
