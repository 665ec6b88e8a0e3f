/*
 * Checks the helpers the other JACK tests stand on: private servers, the lock those servers share
 * and the clients that play and record on them. The server tests start and stop servers directly
 * and probe the lock through a file descriptor of their own. The client tests share a fixture that
 * wires a sender to a receiver, so what one plays returns as the other's recording, with frame
 * times that can be compared. Arrival is awaited by polling for a condition, since the recording
 * fills while the test thread goes on.
 */
#include "support/JackServerLock.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using velmora::test::JackTestClient;
using velmora::test::JackTestServer;

TEST (JackTestServerTest, ServersSideBySideHaveNamesOfTheirOwnAndStopCleanly)
{
    JackTestServer first, second;
    ASSERT_TRUE (first.start()) << first.getError();
    ASSERT_TRUE (second.start()) << second.getError();
    EXPECT_NE (first.getName(), second.getName());

    // Declared after the servers, so it is destroyed before them, also when an assertion leaves
    // the test early.
    JackTestClient client;
    ASSERT_TRUE (client.open (second.getName(), "probe", {})) << client.getError();
    EXPECT_EQ (client.getSampleRate(), (double) JackTestServer::sampleRate);
    client.close();

    first.stop();
    EXPECT_FALSE (first.isRunning());
    EXPECT_TRUE (second.isRunning());
    // The same client object is used again after close(); the refusal has to name the server that
    // was asked for.
    EXPECT_FALSE (client.open (first.getName(), "probe", {}));
    EXPECT_TRUE (client.getError().contains (first.getName()));
}

namespace
{
    /** Whether another holder (here a second open of the lock file) could take the servers' lock now. */
    bool anotherProcessCouldStartServers()
    {
        // flock() locks belong to the open file description, so a second open of the file
        // conflicts with a lock this same process holds, just as another process's would.
        const auto descriptor = ::open (velmora::test::JackServerLock::getPath().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

        if (descriptor < 0)
            return false;

        // LOCK_NB makes the probe answer at once instead of waiting for the holder. If it does get
        // the lock, the close below gives it up again.
        const auto free = ::flock (descriptor, LOCK_EX | LOCK_NB) == 0;
        ::close (descriptor);
        return free;
    }
}

// A program under test that lost its server opens the next server of that name: while it runs, the
// lock stays with its test, whether its server started before or after it.
TEST (JackTestServerTest, AKeeperHoldsTheServersLockUntilItGoesAlsoAfterItsServerStopped)
{
    for (const auto keeperFirst : { true, false })
    {
        SCOPED_TRACE (keeperFirst ? "keeper before the server" : "keeper after the server");
        // Lives outside the inner block, so that it outlasts the server in both orders.
        std::unique_ptr<velmora::test::JackServerLock::Keeper> keeper;

        {
            if (keeperFirst)
                keeper = std::make_unique<velmora::test::JackServerLock::Keeper>();

            JackTestServer server;
            ASSERT_TRUE (server.start()) << server.getError();

            if (! keeperFirst)
                keeper = std::make_unique<velmora::test::JackServerLock::Keeper>();

            EXPECT_FALSE (anotherProcessCouldStartServers());
        }

        // The server was destroyed at the end of the block; the keeper alone holds the lock now.
        EXPECT_FALSE (anotherProcessCouldStartServers());
        keeper.reset();
        // Asks about this process rather than probing the file: once released, the lock may be
        // taken at once by another test process, and the probe would then fail.
        EXPECT_FALSE (velmora::test::JackServerLock::isHeldByThisProcess());
    }
}

TEST (JackTestServerTest, AServerThatCannotStartFailsWithTheReason)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", "/nonexistent", 1);

    JackTestServer server;
    // The result is kept and checked further down, because PATH is changed for the whole process
    // and has to be restored before anything else looks for a program.
    const auto started = server.start();
    ::setenv ("PATH", path.toRawUTF8(), 1);

    EXPECT_FALSE (started);
    EXPECT_TRUE (server.getError().contains ("not found")) << server.getError();
}

//==============================================================================
class JackTestClientTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start()) << server.getError();
        // The port counts are audio inputs, audio outputs, MIDI inputs, MIDI outputs: the sender
        // has one output of each kind, the receiver the matching inputs.
        ASSERT_TRUE (sender.open (server.getName(), "sender", { 0, 1, 0, 1 })) << sender.getError();
        ASSERT_TRUE (receiver.open (server.getName(), "receiver", { 1, 0, 1, 0 })) << receiver.getError();
        ASSERT_TRUE (sender.connect (sender.getAudioOutputName (0), receiver.getAudioInputName (0)));
        ASSERT_TRUE (sender.connect (sender.getMidiOutputName (0), receiver.getMidiInputName (0)));
    }

    // Stays ahead of the clients: members are destroyed in reverse order, so the clients go while
    // their server still exists.
    JackTestServer server;
    JackTestClient sender, receiver;
};

TEST_F (JackTestClientTest, NamesItsPortsAndSeesTheServersPorts)
{
    EXPECT_EQ (sender.getClientName(), "sender");
    EXPECT_EQ (sender.getAudioOutputName (0), "sender:audio_out_1");
    EXPECT_EQ (receiver.getMidiInputName (0), "receiver:midi_in_1");

    // The first flag selects MIDI ports instead of audio; false as the second lists the ports that
    // take a signal, which is why the sender's own MIDI output is absent below.
    EXPECT_TRUE (sender.getPortNames (false, false).contains ("system:playback_1"));
    EXPECT_TRUE (sender.getPortNames (true, false).contains ("receiver:midi_in_1"));
    EXPECT_FALSE (sender.getPortNames (true, false).contains ("sender:midi_out_1"));
    EXPECT_FALSE (sender.connect ("sender:no_such_port", "receiver:midi_in_1"));
}

TEST_F (JackTestClientTest, MidiArrivesWholeAtTheFramesItWasPlayedAt)
{
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    events.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 100);
    events.addEvent (juce::MidiMessage::noteOff (1, 60), 1000);

    // Returns the frame at which the buffer's position 0 is played, negative on failure. With a
    // start of 5000 the three events are due at 5000, 5100 and 6000.
    const auto start = sender.playMidi (0, events);
    ASSERT_GE (start, 0);
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return receiver.getRecordedMidi().size() >= 3; }, 5000));

    auto recorded = receiver.getRecordedMidi();
    ASSERT_EQ (recorded.size(), (size_t) 3);
    EXPECT_TRUE (recorded[0].message.isNoteOn());
    EXPECT_TRUE (recorded[1].message.isSysEx());
    // The size counts the ten data bytes without the F0 and F7 that enclose them on the wire.
    EXPECT_EQ (recorded[1].message.getSysExDataSize(), (int) sizeof (sysex));
    EXPECT_TRUE (recorded[2].message.isNoteOff());

    EXPECT_EQ (recorded[0].frame, start);
    EXPECT_EQ (recorded[1].frame - recorded[0].frame, 100);
    EXPECT_EQ (recorded[2].frame - recorded[0].frame, 1000);
}

TEST_F (JackTestClientTest, AudioPlayedOnOneClientIsRecordedOnAnother)
{
    // One period of a 375 Hz sine.
    juce::AudioBuffer<float> sine (1, 128);

    // The 128 samples hold exactly one period, so looping them gives no jump at the seam. The peak
    // of 0.5 falls on sample 32.
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 128.0f));

    // The dummy server keeps only roughly to the wall clock, so the recordings are measured in frames.
    auto recordUntil = [this] (int numFrames)
    {
        EXPECT_TRUE (JackTestClient::waitFor ([&] { return receiver.getRecordedAudio (0).getNumSamples() >= numFrames; }, 10000));
        // Stopped before the copy is taken, so the recording no longer grows; it may be longer
        // than numFrames.
        receiver.stopRecording();
        return receiver.getRecordedAudio (0);
    };

    sender.playAudio (0, sine, true);
    receiver.startRecording();
    auto recorded = recordUntil (12000);
    EXPECT_NEAR (recorded.getMagnitude (0, 0, recorded.getNumSamples()), 0.5f, 0.01f);
    // A sine's RMS is its peak over the square root of two, here about 0.354. The tolerance allows
    // for a recording cut in mid-period.
    EXPECT_NEAR (recorded.getRMSLevel (0, 0, recorded.getNumSamples()), 0.5f / std::sqrt (2.0f), 0.01f);

    // Played once, the signal comes once and silence follows.
    sender.playAudio (0, juce::AudioBuffer<float>(), false);
    // Recording starts before the single play, so that its first samples are not missed.
    receiver.startRecording();
    sender.playAudio (0, sine, false);
    // 4096 frames are 32 times the signal's length, enough for an unwanted repetition to show.
    recorded = recordUntil (4096);
    int numSounding = 0;

    for (int i = 0; i < recorded.getNumSamples(); ++i)
        numSounding += recorded.getSample (0, i) != 0.0f ? 1 : 0;

    // Sample 0 of the sine is exactly zero, so a single play gives at most 127 sounding samples,
    // while a second one would take the count well past 128.
    EXPECT_GE (numSounding, 120);
    EXPECT_LE (numSounding, 128);
    EXPECT_NEAR (recorded.getMagnitude (0, 0, recorded.getNumSamples()), 0.5f, 0.01f);
}

TEST_F (JackTestClientTest, StartingToRecordForgetsWhatCameBeforeAndStoppingHoldsWhatCameSince)
{
    ASSERT_TRUE (sender.sendMidi (0, juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)));
    // The first note has to be in before the restart; arriving later, it would count as part of
    // the new recording.
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return receiver.getRecordedMidi().size() == 1; }, 5000));

    receiver.startRecording();
    EXPECT_TRUE (receiver.getRecordedMidi().empty());
    ASSERT_TRUE (sender.sendMidi (0, juce::MidiMessage::noteOn (1, 2, (juce::uint8) 1)));
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return receiver.getRecordedMidi().size() == 1; }, 5000));
    EXPECT_EQ (receiver.getRecordedMidi().front().message.getNoteNumber(), 2);

    receiver.stopRecording();
    ASSERT_TRUE (sender.sendMidi (0, juce::MidiMessage::noteOn (1, 3, (juce::uint8) 1)));
    // A note that should not be recorded cannot be waited for, so eight cycles pass instead, in
    // which it would have arrived.
    ASSERT_TRUE (receiver.waitForCycles (8));
    EXPECT_EQ (receiver.getRecordedMidi().size(), (size_t) 1);
}

TEST (JackTestClientWaitTest, WaitingEndsWithTheConditionOrFalseAfterTheTimeOut)
{
    auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (JackTestClient::waitFor ([] { return false; }, 100));
    // The counter is unsigned, so the difference stays right even if it wraps around in between.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 100u);

    int calls = 0;
    // True at the third call alone: a wait that asked once more after success would see 4 and run
    // into its time-out.
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return ++calls == 3; }, 5000));
}
