// The MIDI devices with real MIDI between processes: the program's engine on a private JACK dummy
// server, and a test client whose MIDI outputs are the program's input ports and whose MIDI inputs
// are its output ports.

#include "engine/JackMidiFixture.h"
#include "app/ProjectManager.h"
#include "engine/MidiLearnerObject.h"
#include "engine/MidiLearnerSender.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace velmora::test;

namespace
{
    /** A listener that keeps what it hears, in order, with what the beat clock reported by then. */
    class RecordingListener  : public MidiListener
    {
    public:
        struct Call
        {
            juce::String listener;
            juce::MidiMessage message;
            juce::Thread::ThreadID thread;
            double clockBpm;
        };

        RecordingListener (juce::String listenerName, std::vector<Call>& sharedCalls, juce::CriticalSection& sharedLock)
            : name (std::move (listenerName)), calls (sharedCalls), lock (sharedLock) {}

        void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage& message) override
        {
            const juce::ScopedLock sl (lock);
            calls.push_back ({ name, message, juce::Thread::getCurrentThreadId(),
                               clock != nullptr ? clock->getBpm() : 0.0 });
        }

        const MidiBeatClockListener* clock = nullptr;

    private:
        const juce::String name;
        std::vector<Call>& calls;
        juce::CriticalSection& lock;
    };

    juce::MidiMessage note (int number)     { return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100); }
}

//==============================================================================
/** The engine on the JACK dummy device with the devices of an empty project made for the test client's
    ports: inputs 10 and 11 from its "midi_out_1" and "midi_out_2", outputs 64 and 65 to its
    "midi_in_1" and "midi_in_2". */
class MidiDevicesJackTest  : public JackMidiFixture
{
protected:
    explicit MidiDevicesJackTest (JackTestClient::Ports ports = { 0, 0, 2, 2 })  : JackMidiFixture (ports) {}

    GraphProcessor& transport()         { return core().getGraphProcessor(); }

    std::shared_ptr<MidiInputDevice> input (int id)     { return handler().getInputDeviceById (id); }
    std::shared_ptr<MidiOutputDevice> output (int id)   { return handler().getOutputDeviceById (id); }

    /** What the test client's MIDI input has received so far. */
    std::vector<juce::MidiMessage> receivedOn (int testerInput)
    {
        std::vector<juce::MidiMessage> messages;

        for (auto& recorded : tester.getRecordedMidi())
            if (recorded.input == testerInput)
                messages.push_back (recorded.message);

        return messages;
    }

    bool waitForReceived (int testerInput, size_t count)
    {
        return JackTestClient::waitFor ([&] { return receivedOn (testerInput).size() >= count; }, waitMs);
    }

    std::vector<RecordingListener::Call> getCalls()
    {
        const juce::ScopedLock sl (callLock);
        return calls;
    }

    bool waitForCalls (size_t count)
    {
        return JackTestClient::waitFor ([&] { return getCalls().size() >= count; }, waitMs);
    }

    /** Nothing more arrives for a while: counted in the server's cycles, which a busy machine
        stretches as much as the program's own work. */
    void settle()
    {
        ASSERT_TRUE (tester.waitForCycles (16)) << "the server stopped";
        ASSERT_TRUE (deliverPendingMessages());
    }

    juce::CriticalSection callLock;
    std::vector<RecordingListener::Call> calls;
    RecordingListener a { "A", calls, callLock }, b { "B", calls, callLock }, c { "C", calls, callLock };
};

//==============================================================================
class MidiDevicesWithTwoInputsAndOneOutputTest  : public MidiDevicesJackTest
{
protected:
    MidiDevicesWithTwoInputsAndOneOutputTest()  : MidiDevicesJackTest ({ 0, 0, 1, 2 }) {}
};

TEST_F (MidiDevicesWithTwoInputsAndOneOutputTest, AnEmptyProjectWithoutADefaultSetupHasADeviceInUseOnEveryPort)
{
    auto& inputs = handler().getInputDevices();
    auto& outputs = handler().getOutputDevices();
    ASSERT_EQ (inputs.getNumDevices(), 2);
    ASSERT_EQ (outputs.getNumDevices(), 1);

    struct Expected { MidiDeviceProcessor* device; int id; const char* port; int index; };
    const Expected expected[] = {
        { inputs.getDeviceProcessor (0),  10, "tester:midi_out_1", 0 },
        { inputs.getDeviceProcessor (1),  11, "tester:midi_out_2", 1 },
        { outputs.getDeviceProcessor (0), 64, "tester:midi_in_1",  0 },
    };

    for (auto& e : expected)
    {
        EXPECT_EQ (e.device->getId(), e.id);
        EXPECT_TRUE (e.device->isEnabled()) << e.id;
        EXPECT_EQ (e.device->getName(), e.port) << "an empty label takes the port's name";
        EXPECT_EQ (e.device->getHardwareName(), e.port);
        EXPECT_EQ (e.device->getHardwareIndex(), e.index);
        EXPECT_EQ (core().getRouter().getNodeForId (e.id)->processor.get(), e.device);
    }

    EXPECT_TRUE (output (64)->isReady());
    EXPECT_TRUE (input (10)->hasOpenPort());

    // The hardware menu offers a device its own port and the ports no other device uses.
    auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return items;
    };

    EXPECT_EQ (itemsOf (inputs.getHardwareMenu (0)), juce::StringArray ({ "1 No Device", "2 tester:midi_out_1" }));

    inputs.chooseHardware (0, 1);
    EXPECT_EQ (input (10)->getHardwareIndex(), -1);
    EXPECT_FALSE (input (10)->hasOpenPort());
    EXPECT_EQ (input (10)->getHardwareName(), "No Device");
    EXPECT_EQ (input (10)->getName(), "tester:midi_out_1") << "the name stays";
    EXPECT_EQ (inputs.getNumDevices(), 2);

    EXPECT_EQ (itemsOf (inputs.getHardwareMenu (1)),
               juce::StringArray ({ "1 No Device", "2 tester:midi_out_1", "3 tester:midi_out_2" }));

    // Another port keeps the name a device already has.
    inputs.chooseHardware (1, 2);
    EXPECT_EQ (input (11)->getHardwareName(), "tester:midi_out_1");
    EXPECT_EQ (input (11)->getName(), "tester:midi_out_2");
}

//==============================================================================
TEST_F (MidiDevicesJackTest, ThruIsImmediateAndListenersHearEachMessageLastRegisteredFirst)
{
    // Without the graph running, what reaches the thru output cannot have come through a block.
    core().stopAudioEngine();

    handler().getInputDevices().chooseThru (0, 64);
    handler().getOutputDevices().toggleUse (0);
    ASSERT_FALSE (output (64)->isEnabled()) << "thru ignores the output's switch";

    for (auto* listener : { &a, &b, &c, &a })
        input (10)->addMidiListener (listener);

    const auto messages = { note (60), juce::MidiMessage::controllerEvent (2, 7, 99), note (61) };

    for (auto& m : messages)
        ASSERT_TRUE (tester.sendMidi (0, m));

    ASSERT_TRUE (waitForReceived (0, 3));
    ASSERT_TRUE (waitForCalls (9));
    settle();

    auto received = receivedOn (0);
    ASSERT_EQ (received.size(), 3u);
    EXPECT_TRUE (received[1].isControllerOfType (7) && received[1].getChannel() == 2);
    EXPECT_TRUE (receivedOn (1).empty());

    const auto heard = getCalls();
    ASSERT_EQ (heard.size(), 9u);
    const char* order[] = { "C", "B", "A" };

    for (size_t i = 0; i < heard.size(); ++i)
    {
        EXPECT_EQ (heard[i].listener, order[i % 3]) << i;
        EXPECT_EQ (heard[i].thread, heard[0].thread) << "one MIDI thread";
        EXPECT_TRUE (heard[i].message.getRawDataSize() > 0 && heard[i].message.getTimeStamp() > 0.0);
    }

    EXPECT_NE (heard[0].thread, juce::Thread::getCurrentThreadId());
    EXPECT_TRUE (heard[3].message.isControllerOfType (7));
}

TEST_F (MidiDevicesJackTest, ADisabledInputPassesNothingOnUntilItIsSwitchedOnAgain)
{
    handler().getInputDevices().chooseThru (0, 64);
    input (10)->addMidiListener (&a);
    core().getRouter().connectMidi (10, 65, false);
    waitForNewGraph (tester);

    handler().getInputDevices().toggleUse (0);
    ASSERT_FALSE (input (10)->isEnabled());
    ASSERT_TRUE (tester.sendMidi (0, note (60)));
    settle();

    EXPECT_TRUE (receivedOn (0).empty()) << "thru";
    EXPECT_TRUE (receivedOn (1).empty()) << "graph";
    EXPECT_TRUE (getCalls().empty()) << "listeners";

    handler().getInputDevices().toggleUse (0);
    ASSERT_TRUE (tester.sendMidi (0, note (62)));

    ASSERT_TRUE (waitForReceived (0, 1));
    ASSERT_TRUE (waitForReceived (1, 1));
    ASSERT_TRUE (waitForCalls (1));
    EXPECT_EQ (receivedOn (0).front().getNoteNumber(), 62);
    EXPECT_EQ (receivedOn (1).front().getNoteNumber(), 62);
    EXPECT_EQ (getCalls().front().message.getNoteNumber(), 62);
}

TEST_F (MidiDevicesJackTest, AfterEveryPortWasClosedTheProgramsClientCarriesMidiAgain)
{
    auto& inputs = handler().getInputDevices();
    auto& outputs = handler().getOutputDevices();

    // With every device on "No Device" the program's client has no port left (and rests).
    for (int row = 0; row < 2; ++row)
    {
        inputs.chooseHardware (row, 1);
        outputs.chooseHardware (row, 1);
    }

    const auto programPorts = [&]
    {
        juce::StringArray own;

        for (auto outputsOfClients : { false, true })
            for (auto& name : tester.getPortNames (true, outputsOfClients))
                if (! name.startsWith ("tester:"))
                    own.add (name);

        return own;
    };

    EXPECT_EQ (programPorts(), juce::StringArray()) << programPorts().joinIntoString (", ");

    inputs.chooseHardware (0, 2);      // the test client's first output
    outputs.chooseHardware (0, 2);     // its first input
    inputs.chooseThru (0, 64);
    ASSERT_EQ (input (10)->getHardwareName(), "tester:midi_out_1");
    ASSERT_TRUE (output (64)->isReady());
    EXPECT_EQ (programPorts().size(), 2);

    ASSERT_TRUE (tester.sendMidi (0, note (60)));
    ASSERT_TRUE (waitForReceived (0, 1));
    EXPECT_EQ (receivedOn (0).front().getNoteNumber(), 60);
}

//==============================================================================
TEST_F (MidiDevicesJackTest, MidiLeavesThroughOutputPortsByRouteAuxInputAndFeedbackWhateverTheirUseSwitch)
{
    handler().getOutputDevices().toggleUse (0);
    handler().getOutputDevices().toggleUse (1);
    core().getRouter().connectMidi (11, 64, false);
    waitForNewGraph (tester);

    // Routed from input 11 through the graph.
    ASSERT_TRUE (tester.sendMidi (1, note (64)));
    ASSERT_TRUE (waitForReceived (0, 1));
    EXPECT_EQ (receivedOn (0).front().getNoteNumber(), 64);

    // Pushed into output 65's aux input on the message thread, sent with its next block.
    output (65)->getAuxMidiFifo().push (juce::MidiMessage::controllerEvent (3, 10, 20));
    output (65)->getAuxMidiFifo().push (juce::MidiMessage::programChange (3, 5));
    ASSERT_TRUE (waitForReceived (1, 2));
    EXPECT_TRUE (receivedOn (1)[0].isControllerOfType (10));
    EXPECT_TRUE (receivedOn (1)[1].isProgramChange());

    // Feedback to all devices.
    handler().sendToAllOutputDevices (juce::MidiMessage::controllerEvent (1, 1, 1));
    ASSERT_TRUE (waitForReceived (0, 2));
    ASSERT_TRUE (waitForReceived (1, 3));
    EXPECT_TRUE (receivedOn (0)[1].isControllerOfType (1));
    EXPECT_TRUE (receivedOn (1)[2].isControllerOfType (1));
}

TEST_F (MidiDevicesJackTest, AClosedOutputSendsNothingAndWhatWasQueuedLeavesInOrderWhenItOpensAgain)
{
    auto& outputs = handler().getOutputDevices();
    outputs.chooseHardware (1, 1);     // "No Device"
    ASSERT_FALSE (output (65)->isReady());
    EXPECT_EQ (output (65)->getHardwareName(), "No Device");

    handler().sendToAllOutputDevices (note (1));

    for (int i = 0; i < 3; ++i)
        output (65)->getAuxMidiFifo().push (note (10 + i));

    ASSERT_TRUE (waitForReceived (0, 1));
    settle();
    EXPECT_TRUE (receivedOn (1).empty());

    outputs.chooseHardware (1, 3);     // the test client's second input again
    ASSERT_TRUE (output (65)->isReady());
    ASSERT_TRUE (waitForReceived (1, 3));
    settle();

    const auto received = receivedOn (1);
    ASSERT_EQ (received.size(), 3u);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (received[(size_t) i].getNoteNumber(), 10 + i);

    // A port past the end of the list leaves the device without one, and without a listed name.
    output (65)->setHardwareDevice (7);
    EXPECT_EQ (output (65)->getHardwareIndex(), -2);
    EXPECT_EQ (output (65)->getHardwareName(), "");
    EXPECT_FALSE (output (65)->isReady());
}

// Every project load and new project closes the program's MIDI ports and makes them again. A client
// reading an output port meanwhile must find a valid buffer in every cycle (libjack reports a source it
// cannot read as "invalid source buffer") and get each message once: never again from a port on its way
// out. Messages go out all along, from a thread of their own, so that a port's last cycles carry some.
TEST_F (MidiDevicesJackTest, AClientReadingAnOutputAcrossProjectResetsGetsValidBuffersAndEachMessageOnce)
{
    static std::atomic<int> invalidBuffers;
    invalidBuffers = 0;
    const auto reportError = jack_error_callback;
    jack_set_error_function ([] (const char* text)
    {
        if (juce::String (text).contains ("invalid"))
            ++invalidBuffers;
    });

    // A second source on the reader's input, as a synthesizer fed by a keyboard too has: libjack then
    // mixes its sources, and checks each one's buffer.
    ASSERT_TRUE (tester.connect (tester.getMidiOutputName (1), tester.getMidiInputName (0)));

    // The output device the sender feeds: the one of the project that is open.
    std::mutex targetLock;
    std::shared_ptr<MidiOutputDevice> target = output (64);
    std::atomic<int> sent { 0 };
    std::atomic<bool> sending { true };

    // Each message of its own: the note and the velocity count up.
    std::thread sender ([&]
    {
        for (int i = 0; sending.load() && i < 127 * 128; ++i)
        {
            std::shared_ptr<MidiOutputDevice> device;

            {
                const std::lock_guard<std::mutex> lock (targetLock);
                device = target;
            }

            if (device != nullptr)
                device->sendMessageNow (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) (1 + i / 128)));

            sent = i + 1;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // The reader takes its time before it reads, as one with work of its own does: the program's ports
    // come and go while it is in its cycle.
    std::thread slowReader ([&]
    {
        while (sending.load())
        {
            tester.delayCycle (tester.getFrameTime() + JackTestServer::periodFrames, 2);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    auto& projects = dataModule->getProjectManager();

    for (int reset = 0; reset < 30; ++reset)
    {
        auto closed = false;
        projects.closeProject (false, [&closed] (bool) { closed = true; });
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return closed; }, waitMs));
        ASSERT_TRUE (output (64) != nullptr && output (64)->isReady()) << "reset " << reset;

        {
            const std::lock_guard<std::mutex> lock (targetLock);
            target = output (64);
        }

        const auto heard = receivedOn (0).size();
        EXPECT_TRUE (waitForReceived (0, heard + 3)) << "the new port carries MIDI";
    }

    sending = false;
    sender.join();
    slowReader.join();
    settle();
    jack_set_error_function (reportError);
    EXPECT_EQ (invalidBuffers.load(), 0);

    const auto received = receivedOn (0);
    ASSERT_GT (received.size(), 24u);
    const auto number = [] (const juce::MidiMessage& m) { return (m.getVelocity() - 1) * 128 + m.getNoteNumber(); };
    auto repeats = 0;

    for (size_t i = 1; i < received.size(); ++i)
        if (number (received[i]) <= number (received[i - 1]))
            ++repeats;

    EXPECT_EQ (repeats, 0) << "of " << received.size() << " messages, " << sent.load() << " sent";
}

//==============================================================================
TEST_F (MidiDevicesJackTest, RemovingListenersAndDevicesWhileMidiFlowsIsSafe)
{
    handler().getInputDevices().chooseThru (0, 64);
    std::atomic<bool> sending { true };

    struct Sender
    {
        ~Sender()  { running = false; thread.join(); }

        std::atomic<bool>& running;
        std::thread thread;
    } sender { sending, std::thread ([&]
    {
        for (int i = 0; sending.load(); ++i)
        {
            tester.sendMidi (0, note (i % 128));
            tester.sendMidi (1, note (i % 128));
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }) };

    // A listener that was removed is never called once the removal has returned.
    auto heardAfterRemoval = 0;

    for (int round = 0; round < 50; ++round)
    {
        handler().addListenerToAllInputs (&a);
        handler().addListenerToAllInputs (&b);
        juce::Thread::sleep (2);
        handler().removeListenerFromAllInputs (&a);
        const auto heardBefore = getCalls().size();
        juce::Thread::sleep (2);

        const auto heard = getCalls();

        for (auto i = heardBefore; i < heard.size(); ++i)
            heardAfterRemoval += heard[i].listener == "A" ? 1 : 0;

        handler().removeListenerFromAllInputs (&b);
    }

    EXPECT_EQ (heardAfterRemoval, 0);

    EXPECT_GT (getCalls().size(), 50u) << "MIDI flowed meanwhile";
    EXPECT_GT (receivedOn (0).size(), 10u) << "and went through thru";

    // The thru output and then both inputs go while messages keep coming.
    handler().addListenerToAllInputs (&c);
    handler().removeOutputDevice (output (64));
    handler().removeInputDevice (input (10));
    handler().removeInputDevice (input (11));
    const auto heardAtEnd = getCalls().size();
    settle();

    EXPECT_EQ (getCalls().size(), heardAtEnd);
    EXPECT_EQ (core().getRouter().getNodeForId (10), nullptr);
    EXPECT_EQ (core().getRouter().getNodeForId (64), nullptr);
}

//==============================================================================
TEST_F (MidiDevicesJackTest, TheBeatClockOfTheChosenInputDrivesTheTransport)
{
    auto& clock = static_cast<MidiBeatClockListener&> (transport());
    a.clock = &clock;

    // Registered before the clock, so it is called after it and sees what each clock measured.
    input (10)->addMidiListener (&a);
    core().setMidiClockInputDevice (10);
    ASSERT_EQ (clock.sourceDeviceId.load(), 10);
    ASSERT_TRUE (input (10)->hasMidiListener (&clock));
    clock.setActive (true);

    // A delay holds up the cycle of the last clock, and with it the program's client, which hears the tester.
    auto playClocks = [&] (int framesApart, int lastCycleDelayMs = 0)
    {
        juce::MidiBuffer events;
        events.addEvent (juce::MidiMessage::midiStart(), 0);

        for (int i = 0; i < 7; ++i)
            events.addEvent (juce::MidiMessage::midiClock(), 1 + i * framesApart);

        const auto before = getCalls().size();
        const auto start = tester.playMidi (0, events);

        if (lastCycleDelayMs > 0)
            tester.delayCycle (start + 1 + 6 * framesApart, lastCycleDelayMs);

        const auto arrived = start >= 0 && waitForCalls (before + 8);
        EXPECT_TRUE (arrived) << framesApart;

        auto heard = getCalls();
        heard.erase (heard.begin(), heard.begin() + (long) (arrived ? before : heard.size()));
        return heard;
    };

    // 150 BPM first, so that the 120 of the second run shows when it is measured.
    const auto first = playClocks (800);
    const auto run = playClocks (1000);    // 20.8333 ms at 48 kHz
    ASSERT_EQ (first.size(), 8u);
    ASSERT_EQ (run.size(), 8u);

    for (size_t i = 1; i < 7; ++i)
        EXPECT_EQ (run[i].clockBpm, first[7].clockBpm) << "clock " << i << " measures nothing yet";

    // The seventh clock measures six intervals, timed by the port's stamps.
    const auto stampedMs = (run[7].message.getTimeStamp() - run[1].message.getTimeStamp()) * 1000.0;
    EXPECT_NEAR (run[7].clockBpm, 15000.0 / stampedMs, 1e-6) << "up to the rounding of the listener's own arithmetic";
    EXPECT_LT (run[7].clockBpm, first[7].clockBpm) << "clocks further apart measure a slower tempo";

    ASSERT_TRUE (JackTestClient::waitFor ([&] { dispatchMessages(); return transport().playing.load(); }, waitMs));
    EXPECT_NEAR (transport().tempoBpm.load(), run[7].clockBpm, 1e-9);

    // A cycle that a busy machine runs late moves none of its clocks: the tempo stays the one their frames
    // carry, 150 BPM, where a clock stamped 20 ms late would measure 125. The delay stays well inside the
    // lag the stamps allow, so that a busy machine's own lateness on top of it does not reach that bound.
    const auto late = playClocks (800, 20);
    ASSERT_EQ (late.size(), 8u);
    EXPECT_NEAR (late[7].clockBpm, 150.0, 1.0);

    auto sendAndSettle = [&] (const juce::MidiMessage& m)
    {
        const auto before = getCalls().size();
        ASSERT_TRUE (tester.sendMidi (0, m));
        ASSERT_TRUE (waitForCalls (before + 1));
        ASSERT_TRUE (deliverPendingMessages());
    };

    sendAndSettle (juce::MidiMessage::midiStop());
    EXPECT_FALSE (transport().playing.load());
    sendAndSettle (juce::MidiMessage::midiContinue());
    EXPECT_TRUE (transport().playing.load());

    // No clock source: the input no longer drives the transport.
    core().setMidiClockInputDevice (-1);
    EXPECT_EQ (clock.sourceDeviceId.load(), -1);
    EXPECT_FALSE (input (10)->hasMidiListener (&clock));
    sendAndSettle (juce::MidiMessage::midiStop());
    EXPECT_TRUE (transport().playing.load());
}

// A message that completes a learn reaches the input's other listeners as well: a MIDI Start played
// while a trigger learns is learned, and it starts the transport that follows the input's clock.
TEST_F (MidiDevicesJackTest, AMessageThatCompletesALearnStillReachesTheBeatClock)
{
    core().setMidiClockInputDevice (10);
    static_cast<MidiBeatClockListener&> (transport()).setActive (true);
    ASSERT_FALSE (transport().playing.load());

    struct Learner  : public MidiLearnerObject
    {
        void learned (const juce::MidiMessage& message, int) override    { received.add (message); }
        juce::Array<juce::MidiMessage> received;
    } learner;

    auto& sender = handler().getLearnSender();
    learner.startLearning (&sender, 11, nullptr);
    handler().addListenerToAllInputs (&sender);

    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::midiStart()));
    EXPECT_TRUE (JackTestClient::waitFor ([&] { dispatchMessages(); return transport().playing.load(); }, waitMs))
        << "the Start that completed the learn did not reach the beat clock";
    ASSERT_TRUE (JackTestClient::waitFor ([&] { dispatchMessages(); return learner.received.size() == 1; }, waitMs));
    EXPECT_TRUE (learner.received[0].isMidiStart());
    EXPECT_FALSE (learner.isLearning());

    settle();
    EXPECT_TRUE (transport().playing.load()) << "the transport stopped again";
}

//==============================================================================
TEST_F (MidiDevicesJackTest, AStoredSetupFindsItsPortsByNameWhereverTheyAreListed)
{
    auto& inputs = handler().getInputDevices();
    inputs.chooseThru (1, 65);
    input (11)->setName ("Pads");

    juce::ValueTree setup ("MidiDevices");
    handler().writeDeviceSetup (setup);

    // The ports as another machine listed them: the first input's port now comes second.
    auto storedInputs = setup.getChildWithName (MidiDeviceSetupIDs::midiInputDevices);
    storedInputs.getChild (0).setProperty (MidiDeviceSetupIDs::hwIndex, 1, nullptr);
    storedInputs.getChild (1).setProperty (MidiDeviceSetupIDs::hwIndex, 0, nullptr);
    auto gone = storedInputs.getChild (0).createCopy();
    gone.setProperty (MidiDeviceSetupIDs::id, 12, nullptr);
    gone.setProperty (MidiDeviceSetupIDs::hwName, "elsewhere:midi_out", nullptr);
    storedInputs.appendChild (gone, nullptr);

    handler().readDeviceSetup (setup, true);

    ASSERT_EQ (inputs.getNumDevices(), 3);
    EXPECT_EQ (input (10)->getHardwareIndex(), 0);
    EXPECT_EQ (input (10)->getHardwareName(), "tester:midi_out_1");
    EXPECT_EQ (input (11)->getHardwareIndex(), 1);
    EXPECT_EQ (input (11)->getName(), "Pads");
    EXPECT_EQ (input (11)->getThruDevice(), output (65));
    EXPECT_EQ (input (12)->getHardwareIndex(), -2);
    EXPECT_EQ (input (12)->getHardwareName(), "No Device");
    EXPECT_EQ (output (64)->getHardwareName(), "tester:midi_in_1");

    // The reopened ports work: thru from the second input reaches the second output.
    ASSERT_TRUE (tester.sendMidi (1, note (70)));
    ASSERT_TRUE (waitForReceived (1, 1));

    // Written again, the missing port is no longer named.
    juce::ValueTree again ("MidiDevices");
    handler().writeDeviceSetup (again);
    EXPECT_EQ (again.getChild (0).getChild (2)[MidiDeviceSetupIDs::hwName].toString(), "No Device");
    EXPECT_EQ ((int) again.getChild (0).getChild (2)[MidiDeviceSetupIDs::hwIndex], -2);
}
