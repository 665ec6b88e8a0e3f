/*
 * Tests the layer that lists and opens MIDI ports, against a real JACK server started for each
 * fixture test. A test client named "tester" plays the outside world: what it sends must reach a
 * RecordingMidiCallback through an input port, and what an output port sends must turn up in the
 * tester's recording. Most checks wait for the expected count, let some more server cycles pass,
 * and then compare exactly, so that surplus messages show as well. Further tests cover closing
 * ports and clients, the loss of the server, bad identifiers and a missing server.
 */
#include "engine/MidiPortLayer.h"
#include "engine/RecordingMidiCallback.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using velmora::test::JackTestClient;
using velmora::test::JackTestServer;
using velmora::test::Subprocess;

namespace
{
    // Whatever else was on its way has arrived after these many more server cycles.
    constexpr int settleCycles = 8;

    // Only a safety net: the tests wait for what they expect, however long a busy machine takes.
    constexpr int waitMs = 20000;

    // Name and identifier must match on the same entry: the port "tester:midi_in_1" has to carry
    // the identifier "jack:tester:midi_in_1".
    bool contains (const juce::Array<MidiPortInfo>& ports, const juce::String& name)
    {
        for (auto& port : ports)
            if (port.name == name && port.identifier == "jack:" + name)
                return true;

        return false;
    }

    bool anyStartsWith (const juce::Array<MidiPortInfo>& ports, const juce::String& prefix)
    {
        for (auto& port : ports)
            if (port.name.startsWith (prefix))
                return true;

        return false;
    }

    // The same length and seed give the same bytes, so a test can build the expected message again
    // instead of keeping it. The mask keeps each byte below 0x80, as data inside a system
    // exclusive message must be; with seed 3 the bytes begin 3, 8, 13. The finished message is two
    // bytes longer than length, for its start and end bytes.
    juce::MidiMessage makeSysex (int length, int seed)
    {
        juce::HeapBlock<juce::uint8> data ((size_t) length);

        for (int i = 0; i < length; ++i)
            data[i] = (juce::uint8) ((seed + i * 5) & 0x7f);

        return juce::MidiMessage::createSysExMessage (data, length);
    }

    std::vector<juce::MidiMessage> messagesOf (const std::vector<RecordingMidiCallback::Call>& calls)
    {
        std::vector<juce::MidiMessage> messages;

        for (auto& call : calls)
            messages.push_back (call.message);

        return messages;
    }

    std::vector<juce::MidiMessage> messagesOf (const std::vector<JackTestClient::RecordedMidi>& recorded)
    {
        std::vector<juce::MidiMessage> messages;

        for (auto& event : recorded)
            messages.push_back (event.message);

        return messages;
    }

    // The assertion on the sizes leaves only this function, before the loop could index past the
    // shorter list; the calling test goes on. Within the loop the lengths are compared before
    // memcmp, so no bytes beyond a message are read.
    void expectSameMessages (const std::vector<juce::MidiMessage>& actual, const std::vector<juce::MidiMessage>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_TRUE (actual[i].getRawDataSize() == expected[i].getRawDataSize()
                          && std::memcmp (actual[i].getRawData(), expected[i].getRawData(),
                                          (size_t) expected[i].getRawDataSize()) == 0)
                << "message " << i << ": " << actual[i].getDescription() << " instead of " << expected[i].getDescription();
    }

    // Mixes raw sizes of 1 byte (clock), 3 bytes and 122 bytes (the system exclusive message), so
    // a path that assumes a fixed message size fails.
    const std::vector<juce::MidiMessage> mixedMessages {
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
        juce::MidiMessage::controllerEvent (2, 7, 99),
        makeSysex (120, 3),
        juce::MidiMessage::midiClock(),
        juce::MidiMessage::pitchWheel (16, 12345),
        juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0)
    };
}

//==============================================================================
/** A private JACK server, a test client "tester" with two MIDI inputs and two MIDI outputs, and the
    port layer as JACK client "Velmora".
*/
class MidiPortLayerJackTest  : public ::testing::Test
{
protected:
    // The order matters. The server must be the default of this process before openJack, which is
    // given no server name, while the tester is told the name directly. The client name is
    // asserted because tests look for ports such as "Velmora:from tester/midi_out_1", which a
    // renamed client would not have.
    void SetUp() override
    {
        ASSERT_TRUE (server.start()) << server.getError();
        server.makeDefaultForThisProcess();
        ASSERT_TRUE (tester.open (server.getName(), "tester", { 0, 0, 2, 2 })) << tester.getError();
        ASSERT_TRUE (layer.openJack ("Velmora")) << layer.getJackError();
        ASSERT_EQ (layer.getJackClientName(), "Velmora");
    }

    // Directions swap between the two sides: an output of the tester is an input for the layer.
    // Index 0 is the port "tester:midi_out_1". On failure the null pointer is returned after a
    // recorded failure, so the caller still has to check it.
    std::unique_ptr<MidiInputPort> openInputFromTester (int output, MidiInputPort::Callback& portCallback)
    {
        auto port = layer.openInput ("jack:" + tester.getMidiOutputName (output), portCallback);
        EXPECT_NE (port, nullptr) << layer.getJackError();
        return port;
    }

    // A null port skips the wait, since no connection would ever appear, and is returned for the
    // caller to check.
    std::unique_ptr<MidiOutputPort> openOutputToTester (int input)
    {
        auto port = layer.openOutput ("jack:" + tester.getMidiInputName (input));
        EXPECT_NE (port, nullptr) << layer.getJackError();

        // What is sent before the server runs the new connection goes nowhere.
        EXPECT_TRUE (port == nullptr || tester.waitUntilMidiInputConnected (input));
        return port;
    }

    /** Opens input from the tester's first MIDI output and output to its first MIDI input. */
    void openInputAndOutput()
    {
        // A fatal assertion in here leaves only this function. Tests therefore call it inside
        // ASSERT_NO_FATAL_FAILURE, so that they do not go on with a null port.
        input = openInputFromTester (0, callback);
        output = openOutputToTester (0);
        ASSERT_NE (input, nullptr);
        ASSERT_NE (output, nullptr);
    }

    // The order of these members is also the order of teardown, reversed: the ports go before the
    // callback they call and before the layer that opened them, then the tester, and the server
    // last.
    JackTestServer server;
    JackTestClient tester;
    MidiPortLayer layer;
    RecordingMidiCallback callback;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
};

TEST_F (MidiPortLayerJackTest, ListsTheOtherClientsMidiPortsByFullNameButNotItsOwn)
{
    ASSERT_NO_FATAL_FAILURE (openInputAndOutput());

    auto inputs = layer.getAvailableInputs();
    auto outputs = layer.getAvailableOutputs();

    EXPECT_TRUE (contains (inputs, "tester:midi_out_1"));
    EXPECT_TRUE (contains (inputs, "tester:midi_out_2"));
    EXPECT_FALSE (contains (inputs, "tester:midi_in_1"));
    EXPECT_TRUE (contains (outputs, "tester:midi_in_1"));
    EXPECT_TRUE (contains (outputs, "tester:midi_in_2"));
    EXPECT_FALSE (contains (outputs, "tester:midi_out_1"));

    // The program's own ports exist on the server, for other clients, but are not offered to itself.
    EXPECT_TRUE (tester.getPortNames (true, false).contains ("Velmora:from tester/midi_out_1"));
    // The program names its ports after the port at the other end, with the colon turned into a
    // slash: "tester:midi_in_1" becomes "to tester/midi_in_1" under the client "Velmora".
    EXPECT_TRUE (tester.getPortNames (true, true).contains ("Velmora:to tester/midi_in_1"));
    EXPECT_FALSE (anyStartsWith (inputs, "Velmora:"));
    EXPECT_FALSE (anyStartsWith (outputs, "Velmora:"));
}

TEST_F (MidiPortLayerJackTest, AnInputReceivesWhatAnotherClientSendsWhole)
{
    input = openInputFromTester (0, callback);
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->getInfo().name, "tester:midi_out_1");

    for (auto& message : mixedMessages)
        ASSERT_TRUE (tester.sendMidi (0, message));

    // Waiting only for the expected number would miss duplicates. The extra cycles let them
    // arrive, and the comparison that follows demands the exact count.
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() >= mixedMessages.size(); }, waitMs));
    ASSERT_TRUE (tester.waitForCycles (settleCycles));

    auto calls = callback.getCalls();
    expectSameMessages (messagesOf (calls), mixedMessages);

    for (auto& call : calls)
        EXPECT_EQ (call.source, input.get());
}

TEST_F (MidiPortLayerJackTest, InputsOfEveryPortArriveOnOneMidiThreadWithTimestampsOnTheMillisecondClock)
{
    auto first = openInputFromTester (0, callback);
    auto second = openInputFromTester (1, callback);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Three clocks inside one cycle, then two more 4 and 20 cycles later.
    const int positions[] = { 0, 64, 192, 4 * 256, 20 * 256 };
    juce::MidiBuffer clocks;

    for (auto position : positions)
        clocks.addEvent (juce::MidiMessage::midiClock(), position);

    // Read before anything is played, which makes it a lower bound for the stamps. The check below
    // still leaves 10 ms of room.
    const auto sentSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
    ASSERT_GE (tester.playMidi (0, clocks), 0);
    ASSERT_GE (tester.playMidi (1, clocks), 0);

    // Five clocks on each of two outputs make ten calls. They share one callback and are told
    // apart by their source further down.
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() >= 10; }, waitMs));
    auto calls = callback.getCalls();
    const auto midiThread = calls.front().thread;
    EXPECT_NE (midiThread, juce::Thread::getCurrentThreadId());
    std::map<MidiInputPort*, std::vector<double>> times;

    for (auto& call : calls)
    {
        EXPECT_EQ (call.thread, midiThread);
        EXPECT_TRUE (call.message.isMidiClock());

        // Stamped on the clock the receiver reads: no later than the call, not before the sending.
        const auto stamp = call.message.getTimeStamp();
        EXPECT_LE (stamp, call.receivedSeconds);
        EXPECT_GT (stamp, sentSeconds - 0.01);
        EXPECT_LT (call.receivedSeconds - stamp, 0.5);
        times[call.source].push_back (stamp);
    }

    ASSERT_EQ (times.size(), (size_t) 2);

    for (auto& [port, stamps] : times)
    {
        ASSERT_EQ (stamps.size(), (size_t) 5);

        // Within a cycle the stamps keep the events' distances in frames; later cycles come later.
        EXPECT_NEAR (stamps[1] - stamps[0], 64.0 / 48000.0, 1.0e-9);
        // 192 frames at 48000 frames a second are 4 ms. The tolerance of a nanosecond requires
        // stamps worked out from the frame positions; reading the clock once for each event would
        // not be that exact.
        EXPECT_NEAR (stamps[2] - stamps[0], 192.0 / 48000.0, 1.0e-9);
        EXPECT_GT (stamps[3], stamps[2]);
        EXPECT_GT (stamps[4], stamps[3]);
    }
}

TEST_F (MidiPortLayerJackTest, AnOutputReachesAnotherClientWhole)
{
    output = openOutputToTester (0);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getInfo().name, "tester:midi_in_1");

    for (auto& message : mixedMessages)
        ASSERT_TRUE (output->sendMessageNow (message));

    juce::MidiBuffer block;
    // The positions 0 and 17 are not checked on arrival. Only the order and the bytes are, so the
    // two messages are simply appended to the expected list.
    block.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 1), 0);
    block.addEvent (makeSysex (300, 9), 17);
    ASSERT_TRUE (output->sendBlockOfMessagesNow (block));

    auto expected = mixedMessages;
    expected.push_back (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 1));
    expected.push_back (makeSysex (300, 9));

    ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getRecordedMidi().size() >= expected.size(); }, waitMs));
    ASSERT_TRUE (tester.waitForCycles (settleCycles));

    auto recorded = tester.getRecordedMidi();
    expectSameMessages (messagesOf (recorded), expected);

    for (auto& event : recorded)
        EXPECT_EQ (event.input, 0);
}

TEST_F (MidiPortLayerJackTest, AMessageLongerThanAJackBufferIsDroppedWithoutHoldingUpTheOthers)
{
    // A JACK MIDI buffer holds 32 kB a cycle.
    output = openOutputToTester (0);
    ASSERT_NE (output, nullptr);

    ASSERT_TRUE (output->sendMessageNow (makeSysex (20000, 1)));
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getRecordedMidi().size() >= 1; }, waitMs));

    // The call still reports success for the message that is too long, so a caller cannot learn
    // from the result that it was dropped. The 20000-byte message before it shows that length
    // alone is no obstacle below the limit.
    ASSERT_TRUE (output->sendMessageNow (makeSysex (40000, 2)));
    ASSERT_TRUE (output->sendMessageNow (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 70)));
    // The second recorded message can only be the note, since the long one never arrives. Its
    // arrival shows that the dropped message does not block the queue behind it.
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getRecordedMidi().size() >= 2; }, waitMs));
    ASSERT_TRUE (tester.waitForCycles (settleCycles));
    expectSameMessages (messagesOf (tester.getRecordedMidi()),
                        { makeSysex (20000, 1), juce::MidiMessage::noteOn (1, 62, (juce::uint8) 70) });
}

TEST_F (MidiPortLayerJackTest, ThreeThreadsSendingThroughOneOutputNeverMixTheirMessages)
{
    // As the graph's thread, the MIDI thread (thru) and the message thread do: each sends numbered
    // system exclusive messages of varying length and short messages that carry the same numbers.
    output = openOutputToTester (0);
    ASSERT_NE (output, nullptr);
    constexpr int numSenders = 3, perSender = 250;

    // Depends on nothing but its two arguments, so the check at the end can rebuild what each
    // sender sent. Odd numbers become notes: number 201 gives note 73 with velocity 2. Adding 1
    // keeps the velocity above 0, because a note-on with velocity 0 counts as a note-off.
    auto makeMessage = [] (int sender, int number)
    {
        if (number % 2 == 1)
            return juce::MidiMessage::noteOn (sender + 1, number % 128, (juce::uint8) (number / 128 + 1));

        juce::HeapBlock<juce::uint8> data;
        // Lengths run from 4, just enough for the four leading bytes, to 93. Sender 1 with number
        // 10 gives 4 + 71 % 90 = 75.
        const auto length = 4 + (number * 7 + sender) % 90;
        data.malloc ((size_t) length);
        data[0] = 0x7d;
        data[1] = (juce::uint8) sender;
        data[2] = (juce::uint8) (number % 128);
        data[3] = (juce::uint8) (number / 128);

        // The filling depends on sender, number and position, so bytes of one message that end up
        // inside another do not match.
        for (int i = 4; i < length; ++i)
            data[i] = (juce::uint8) ((sender * 37 + number + i) & 0x7f);

        return juce::MidiMessage::createSysExMessage (data, length);
    };

    // Holds the senders back until all threads have been created; otherwise the first could be
    // finished before the last one starts, and they would hardly compete for the port.
    std::atomic<bool> go { false };
    std::atomic<int> refusedFor20s { 0 };
    std::vector<std::thread> senders;

    for (int sender = 0; sender < numSenders; ++sender)
    {
        // The sender index is captured by value because the loop changes it while the threads run.
        // What is captured by reference outlives the threads, which are joined below.
        senders.emplace_back ([&, sender]
        {
            while (! go)
                std::this_thread::yield();

            // A port that keeps refusing (its server no longer takes the queue) ends the sender.
            for (int number = 0; number < perSender; ++number)
                for (const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;
                     ! output->sendMessageNow (makeMessage (sender, number));)
                {
                    // The limit applies to one message, not to the whole run. Each refusal is
                    // followed by a short sleep and another try with the same number, so the
                    // sender's order holds.
                    if (juce::Time::getMillisecondCounter() > giveUp)
                    {
                        ++refusedFor20s;
                        return;
                    }

                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
        });
    }

    go = true;

    for (auto& thread : senders)
        thread.join();

    EXPECT_EQ (refusedFor20s.load(), 0) << "the port refused a sender's message for 20 s";
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getRecordedMidi().size() >= numSenders * perSender; }, waitMs))
        << tester.getRecordedMidi().size() << " of " << numSenders * perSender << " arrived";
    ASSERT_TRUE (tester.waitForCycles (settleCycles));

    auto recorded = tester.getRecordedMidi();
    ASSERT_EQ (recorded.size(), (size_t) (numSenders * perSender));
    std::vector<int> next (numSenders, 0);
    int faults = 0;

    for (auto& event : recorded)
    {
        auto& message = event.message;
        // getSysExData starts after the leading status byte, so index 1 is the sender byte written
        // by makeMessage. Notes carry the sender as channel minus 1.
        const auto sender = message.isSysEx() ? (int) message.getSysExData()[1] : message.getChannel() - 1;

        // A garbled message can name a sender that does not exist. It is counted and skipped,
        // because the index would lie outside next.
        if (! juce::isPositiveAndBelow (sender, numSenders))
        {
            ++faults;
            continue;
        }

        // Each sender's messages must arrive in the order it sent them, while the senders may
        // interleave freely. The whole message is compared, so a mixed-up body counts as a fault
        // even if its header is right.
        auto expected = makeMessage (sender, next[(size_t) sender]);

        if (message.getRawDataSize() != expected.getRawDataSize()
             || std::memcmp (message.getRawData(), expected.getRawData(), (size_t) expected.getRawDataSize()) != 0)
            ++faults;

        ++next[(size_t) sender];
    }

    EXPECT_EQ (faults, 0);

    for (auto count : next)
        EXPECT_EQ (count, perSender);
}

TEST_F (MidiPortLayerJackTest, AnyClientCanConnectToTheProgramsOwnPorts)
{
    ASSERT_NO_FATAL_FAILURE (openInputAndOutput());

    // Connected from outside, beside the port each was opened on.
    ASSERT_TRUE (tester.connect (tester.getMidiOutputName (1), "Velmora:from tester/midi_out_1"));
    ASSERT_TRUE (tester.connect ("Velmora:to tester/midi_in_1", tester.getMidiInputName (1)));

    // Sent from the tester's second output, although the input was opened on the first. It can
    // reach the callback only through the connection made from outside.
    ASSERT_TRUE (tester.sendMidi (1, juce::MidiMessage::noteOn (5, 70, (juce::uint8) 90)));
    ASSERT_TRUE (output->sendMessageNow (juce::MidiMessage::controllerEvent (6, 1, 2)));

    ASSERT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() >= 1; }, waitMs));
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getRecordedMidi().size() >= 2; }, waitMs));

    EXPECT_TRUE (callback.getCalls().front().message.isNoteOn());
    EXPECT_EQ (callback.getCalls().front().message.getChannel(), 5);

    auto recorded = tester.getRecordedMidi();
    ASSERT_EQ (recorded.size(), (size_t) 2);
    // One message was sent and two were recorded. Different inputs show that each connection
    // carried it once, and not one connection twice.
    EXPECT_NE (recorded[0].input, recorded[1].input);

    for (auto& event : recorded)
        EXPECT_TRUE (event.message.isControllerOfType (1));
}

TEST_F (MidiPortLayerJackTest, TwoDevicesOnOnePortEachGetAPortOfTheirOwn)
{
    RecordingMidiCallback firstCallback, secondCallback;
    auto first = openInputFromTester (0, firstCallback);
    // Two ports of one JACK client cannot share a name, so the second input opened on the same
    // source gets " 2" added.
    auto second = openInputFromTester (0, secondCallback);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto ownInputs = tester.getPortNames (true, false);
    EXPECT_TRUE (ownInputs.contains ("Velmora:from tester/midi_out_1"));
    EXPECT_TRUE (ownInputs.contains ("Velmora:from tester/midi_out_1 2"));

    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 80)));
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return firstCallback.getNumCalls() == 1 && secondCallback.getNumCalls() == 1; }, waitMs));
}

TEST_F (MidiPortLayerJackTest, ClosingAnInputWhileMidiFlowsEndsItsCallsAndRemovesItsJackPort)
{
    input = openInputFromTester (0, callback);
    ASSERT_NE (input, nullptr);

    std::atomic<bool> closed { false };
    std::atomic<int> callsAfterClosing { 0 };
    // Installed before the first clock is played, so it is in place before any call can come in.
    callback.onCall = [&] (const RecordingMidiCallback::Call&) { if (closed) ++callsAfterClosing; };

    // A clock every 48 frames for a second.
    juce::MidiBuffer clocks;

    // Makes 1000 clocks. The test goes on after 50 calls, so most of the stream is still to come
    // when the input is closed.
    for (int position = 0; position < 48000; position += 48)
        clocks.addEvent (juce::MidiMessage::midiClock(), position);

    ASSERT_GE (tester.playMidi (0, clocks), 0);
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() >= 50; }, waitMs));

    // The flag is set only after reset has returned: a call that overlaps the closing is allowed,
    // one that starts later is counted. The cycles waited afterwards give such a call the chance
    // to happen.
    input.reset();
    closed = true;
    ASSERT_TRUE (tester.waitForCycles (settleCycles));

    EXPECT_EQ (callsAfterClosing.load(), 0);
    EXPECT_FALSE (tester.getPortNames (true, false).contains ("Velmora:from tester/midi_out_1"));
}

TEST_F (MidiPortLayerJackTest, PortsOutliveTheServerAndTheClientAsDeadPorts)
{
    ASSERT_NO_FATAL_FAILURE (openInputAndOutput());

    tester.close();
    server.stop();
    // The layer learns of the server's end by itself and some time later, so the state is polled
    // instead of being checked straight after the stop.
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return ! layer.isJackOpen(); }, waitMs));

    EXPECT_FALSE (anyStartsWith (layer.getAvailableInputs(), "tester:"));
    // A dead output still reports success and the message goes nowhere, so a sender that retries
    // after a refusal does not get stuck on it.
    EXPECT_TRUE (output->sendMessageNow (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)));

    // The client is closed while both ports still exist, and they are deleted afterwards. This
    // order shows that a port does not need its client in order to be destroyed.
    layer.closeJack();
    input.reset();
    output.reset();
    EXPECT_EQ (callback.getNumCalls(), (size_t) 0);
}

TEST_F (MidiPortLayerJackTest, AClosedClientLeavesItsPortsDeadAndListsNoJackPorts)
{
    ASSERT_NO_FATAL_FAILURE (openInputAndOutput());

    // Unlike in the test before, the server and the tester keep running, so anything that still
    // arrived would be recorded on either side.
    layer.closeJack();
    EXPECT_FALSE (layer.isJackOpen());
    EXPECT_FALSE (anyStartsWith (layer.getAvailableInputs(), "tester:"));
    EXPECT_FALSE (anyStartsWith (layer.getAvailableOutputs(), "tester:"));
    EXPECT_EQ (layer.openInput ("jack:" + tester.getMidiOutputName (1), callback), nullptr);
    EXPECT_FALSE (tester.getPortNames (true, false).contains ("Velmora:from tester/midi_out_1"));

    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)));
    // The result is left unchecked; what counts is that nothing shows up in the tester's
    // recording.
    output->sendMessageNow (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));
    ASSERT_TRUE (tester.waitForCycles (settleCycles));
    EXPECT_EQ (callback.getNumCalls(), (size_t) 0);
    EXPECT_TRUE (tester.getRecordedMidi().empty());

    // A client opened again offers the ports anew; the dead ports stay dead.
    ASSERT_TRUE (layer.openJack ("Velmora")) << layer.getJackError();
    EXPECT_TRUE (contains (layer.getAvailableInputs(), "tester:midi_out_1"));
}

TEST_F (MidiPortLayerJackTest, PortsThatAreNotThereDoNotOpen)
{
    // Covers an empty string, a missing or unknown prefix, prefixes without a name, and ports that
    // do not exist. "jack:tester:midi_in_1" does exist but has the wrong direction for an input.
    for (auto identifier : { "", "tester:midi_out_1", "jack:", "jack:nobody:out", "jack:tester:midi_in_1",
                             "alsa:", "alsa:9999-9", "midi:tester:midi_out_1" })
    {
        SCOPED_TRACE (identifier);
        EXPECT_EQ (layer.openInput (identifier, callback), nullptr);
    }

    // Here "jack:tester:midi_out_1" is the existing port with the wrong direction.
    for (auto identifier : { "", "tester:midi_in_1", "jack:nobody:in", "jack:tester:midi_out_1", "alsa:9999-9" })
    {
        SCOPED_TRACE (identifier);
        EXPECT_EQ (layer.openOutput (identifier), nullptr);
    }
}

TEST_F (MidiPortLayerJackTest, AnOutsideProgramFeedsAnInput)
{
    // jack_midiseq plays note 60 at the start of each half second and releases it 6000 frames later.
    Subprocess sequencer;
    Subprocess::Options options;
    options.command = { "jack_midiseq", "sequencer", "24000", "0", "60", "6000" };
    // The sequencer runs as a separate process and chooses its server by this variable. Without
    // it, it could join another server, and its port would never be listed here.
    options.environment["JACK_DEFAULT_SERVER"] = server.getName();
    ASSERT_TRUE (sequencer.start (options)) << sequencer.getError();

    // Its port is listed as soon as it exists, but takes connections only once its client is active.
    ASSERT_TRUE (JackTestClient::waitFor ([&]
    {
        // Opening is itself the condition that is polled: a try that comes too early gives null
        // and is repeated, and the first success stays in the fixture's input.
        input = layer.openInput ("jack:sequencer:out", callback);
        return input != nullptr;
    }, waitMs)) << layer.getJackError();

    ASSERT_TRUE (JackTestClient::waitFor ([&] { return callback.getNumCalls() >= 5; }, waitMs));
    auto calls = callback.getCalls();
    input.reset();

    // Asked to leave, it closes its client; a killed client would hold the server a while.
    sequencer.sendSignal (SIGTERM);
    EXPECT_TRUE (sequencer.waitForExit (5000).has_value());

    // Starts at 1 because each call is compared with the one before it. Only the alternation of
    // note-on and note-off is required, not which comes first, since the input may join in the
    // middle of a note.
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_EQ (calls[i].message.getNoteNumber(), 60);
        EXPECT_NE (calls[i].message.isNoteOn(), calls[i - 1].message.isNoteOn());
        EXPECT_GT (calls[i].message.getTimeStamp(), calls[i - 1].message.getTimeStamp());
    }
}

//==============================================================================
TEST (MidiPortLayerTest, WithoutAJackServerOpeningJackFailsWithAReasonAndListsNoJackPorts)
{
    ::setenv ("JACK_DEFAULT_SERVER", ("velmora-test-absent-" + juce::Uuid().toString()).toRawUTF8(), 1);
    // Created after the variable names a server with a fresh UUID in its name, so a JACK server
    // that happens to run on the machine is not found by openJack.
    MidiPortLayer layer;

    EXPECT_FALSE (layer.openJack ("Velmora"));
    EXPECT_FALSE (layer.isJackOpen());
    EXPECT_TRUE (layer.getJackError().isNotEmpty());

    // The lists need not be empty, as ports of another kind may exist on the machine. Only
    // identifiers beginning with "jack:" are ruled out.
    for (auto& port : layer.getAvailableInputs())
        EXPECT_FALSE (port.identifier.startsWith ("jack:"));

    for (auto& port : layer.getAvailableOutputs())
        EXPECT_FALSE (port.identifier.startsWith ("jack:"));
}
