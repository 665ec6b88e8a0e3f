// MIDI controllers and a Mackie Control surface with real MIDI between processes: the program's engine
// on a private JACK dummy server, and a test client that plays the controller or surface: its MIDI
// outputs feed the program's inputs 10 and 11, its MIDI inputs record the program's outputs 64 and 65.

#include "controllers/MidiControllerJackKit.h"

#include "app/SettingsKeys.h"

using namespace velmora::test;
using namespace controllertest;
using juce::MidiMessage;

class MidiControllerJackTest  : public MidiControllerJackFixture
{
protected:
    /** Gives the control a feedback value; the message reaches both outputs of the test client. */
    void expectFeedbackOnBothOutputs (VmControl& control, float value, const Bytes& expected)
    {
        control.setFeedbackValue (value);
        ASSERT_TRUE (waitForReceived (0, 1));
        ASSERT_TRUE (waitForReceived (1, 1));
        settle();

        for (int input : { 0, 1 })
            EXPECT_EQ (receivedOn (input), (std::vector<Bytes> { expected })) << input;
    }
};

//==============================================================================
TEST_F (MidiControllerJackTest, AControlLearnsDrivesItsParameterAndSendsItsValueBack)
{
    auto& controller = addController<MidiController> (10, 64);
    auto& control = *controller.addControl (VmControl::knob);
    control.learning = true;

    ASSERT_TRUE (tester.sendMidi (0, MidiMessage::midiClock()));
    ASSERT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (2, 7, 100)));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! control.learning; }, waitMs));
    EXPECT_EQ (bytesOf (static_cast<MidiControl&> (control).getLearnedMessage()), (Bytes { 0xb1, 7, 100 }));

    // The assignment shows the parameter's present value on the device, once.
    auto& knobs = addProcessor();
    knobs.values[5] = 0.5f;
    ASSERT_NE (manager().getActiveMap()->addAssignment (&control, knobs.getControllableId(), 5), nullptr);
    ASSERT_TRUE (waitForReceived (0, 1));
    settle();
    EXPECT_EQ (receivedOn (0), (std::vector<Bytes> { { 0xb1, 7, 64 } }));

    // Input from the device moves the parameter, whose change comes back as feedback.
    tester.startRecording();
    ASSERT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (2, 7, 90)));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return std::abs (knobs.values[5] - 90.0f / 127.0f) < 1.0e-6f; }, waitMs));
    ASSERT_TRUE (waitForReceived (0, 1));
    settle();

    EXPECT_EQ (receivedOn (0), (std::vector<Bytes> { { 0xb1, 7, 90 } }));
    EXPECT_TRUE (receivedOn (1).empty()) << "only the chosen output";
}

// "Don't send while receiving" on a fader that drives nothing: a touch on the device sends nothing back
// while the fader was never given a value; feedback that comes while the device still sends goes out
// once the hold is over, and a later touch without feedback ends with that latest value again.
TEST_F (MidiControllerJackTest, AFaderHeldWhileReceivingSendsItsLatestFeedbackWhenTheHoldEnds)
{
    auto& controller = addController<MidiController> (10, 64);
    auto& control = *static_cast<MidiControl*> (controller.addControl (VmControl::fader));
    control.learnMessage (MidiMessage::controllerEvent (1, 7, 0));
    control.noFeedbackOnInput = true;

    ValueRecorder recorder;
    control.addControlListener (&recorder);
    tester.startRecording();

    auto touch = [&] (size_t inputs)
    {
        ASSERT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (1, 7, 0x50)));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return recorder.values.size() >= inputs; }, waitMs));
        ASSERT_GE (control.feedbackHoldTicks, 2) << "the hold runs";
    };

    touch (1);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return control.feedbackHoldTicks == 0; }, waitMs));
    settle();
    EXPECT_TRUE (receivedOn (0).empty()) << "never given a value";

    const std::vector<Bytes> quarter { { 0xb0, 7, 32 } };

    touch (2);
    auto value = 0.25f;
    control.setFeedbackValue (value);
    ASSERT_TRUE (waitForReceived (0, 1));
    EXPECT_EQ (control.feedbackHoldTicks, 0) << "not before the hold ends";
    settle();
    EXPECT_EQ (receivedOn (0), quarter);

    tester.startRecording();
    touch (3);
    ASSERT_TRUE (waitForReceived (0, 1));
    EXPECT_EQ (control.feedbackHoldTicks, 0) << "not before the hold ends";
    settle();
    EXPECT_EQ (receivedOn (0), quarter);

    control.removeControlListener (&recorder);
}

// A control assigned to a parameter before it learned anything gives its feedback as the empty
// message F0 F7, to the chosen output or to every output.
TEST_F (MidiControllerJackTest, AControlThatLearnedNothingSendsTheEmptyMessage)
{
    auto& controller = addController<MidiController> (10, 64);
    auto& control = *controller.addControl (VmControl::knob);
    auto& knobs = addProcessor();
    tester.startRecording();

    // Feedback once as the assignment connects.
    ASSERT_NE (manager().getActiveMap()->addAssignment (&control, knobs.getControllableId(), 5), nullptr);
    ASSERT_TRUE (waitForReceived (0, 1));
    settle();
    EXPECT_EQ (receivedOn (0), (std::vector<Bytes> { { 0xf0, 0xf7 } }));
    EXPECT_TRUE (receivedOn (1).empty()) << "only the chosen output";

    tester.startRecording();
    controller.setMidiOutput (MidiController::allMidiDevicesId);
    expectFeedbackOnBothOutputs (control, 0.5f, { 0xf0, 0xf7 });
}

TEST_F (MidiControllerJackTest, EveryInputIsHeardAndFeedbackGoesToEveryOutput)
{
    auto& controller = addController<MidiController> (MidiController::allMidiDevicesId, MidiController::allMidiDevicesId);
    auto& control = *static_cast<MidiControl*> (controller.addControl (VmControl::fader));
    control.learnMessage (MidiMessage::pitchWheel (1, 0));

    ValueRecorder recorder;
    control.addControlListener (&recorder);

    ASSERT_TRUE (tester.sendMidi (0, MidiMessage (0xe0, 0x00, 0x40)));
    ASSERT_TRUE (tester.sendMidi (1, MidiMessage (0xe0, 0x7f, 0x7f)));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return recorder.values.size() >= 2; }, waitMs));
    EXPECT_EQ (recorder.values.size(), 2u);

    expectFeedbackOnBothOutputs (control, 0.5f, { 0xe0, 0x7f, 0x3f });
    control.removeControlListener (&recorder);
}

TEST_F (MidiControllerJackTest, AMackieSurfaceIsGreetedShownTheProductAndItsRingsAndSaidGoodbyeTo)
{
    auto& surface = addController<MackieMCU> (10, 64);

    // Greeting, then about 550 ms later the name and version, then about 1 s later both name lines,
    // once.
    ASSERT_TRUE (waitForReceived (0, 4 + 2 + 16));
    settle();

    auto received = receivedOn (0);
    ASSERT_EQ (received.size(), 22u);
    EXPECT_EQ (std::vector<Bytes> (received.begin(), received.begin() + 4), mackieGreeting);
    EXPECT_EQ (received[4], lcdWrite (56, juce::String ("Velmora").paddedRight (' ', 56)));
    EXPECT_EQ (received[5], lcdWrite (0, SettingsKeys::applicationVersionText.paddedRight (' ', 56)));

    for (size_t i = 6; i < received.size(); ++i)
        EXPECT_EQ (received[i].size(), 5u + 2u + 7u + 1u) << "a cell " << i;

    // A turn of the second encoder's knob, through its relative mode, and the value's ring back.
    tester.startRecording();
    auto& encoder = *static_cast<MidiControl*> (surface.getControls()[49]);
    ValueRecorder recorder;
    encoder.addControlListener (&recorder);
    ASSERT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (1, 0x11, 0x01)));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! recorder.values.empty(); }, waitMs));
    encoder.removeControlListener (&recorder);

    auto value = 0.5f;
    encoder.setFeedbackValue (value);
    ASSERT_TRUE (waitForReceived (0, 2));

    // Goodbye.
    manager().removeController (&surface);
    ASSERT_TRUE (waitForReceived (0, 2 + 17));
    settle();

    received = receivedOn (0);
    ASSERT_EQ (received.size(), 19u);
    EXPECT_EQ (received[0], (Bytes { 0xb0, 0x11, 0x40 }));
    EXPECT_EQ (received[1], (Bytes { 0xb0, 0x31, 0x05 }));
    EXPECT_EQ (received[2], lcdWrite (0, "       "));
    EXPECT_EQ (received[3], lcdWrite (56, "       "));
    EXPECT_EQ (received.back(), lcdWrite (0, "Seeyou "));
}
