// Cue triggers and MIDI Show Control with real MIDI between processes: the program's engine on a
// private JACK dummy server, and a test client whose MIDI output is the program's MIDI input 10.

#include "engine/JackMidiFixture.h"
#include "cues/CueListManager.h"
#include "cues/AddCue.h"
#include "cues/CueMidiTrigger.h"
#include "engine/MidiHandler.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiLearnerObject.h"
#include "engine/MidiLearnerSender.h"

using namespace velmora::test;

namespace
{
    struct FireRecorder  : public CueListListener
    {
        void cueListChanged (int type, int value) override
        {
            if (type == CueListListener::cueFired)
                fired.add ((juce::uint32) value);
        }

        juce::Array<juce::uint32> fired;
    };

    /** A plain cue that notes when its action ran. */
    struct TimedCue  : public Cue
    {
        TimedCue() : Cue (0) {}

        bool perform (CueListManager&, DataModule&) override
        {
            performedMs = juce::Time::getMillisecondCounterHiRes();
            return true;
        }

        std::atomic<double> performedMs { 0 };
    };
}

class CueMidiJackTest  : public JackMidiFixture
{
protected:
    CueListManager& manager()      { return dataModule->getCueListManager(); }

    CueMidiJackTest() : JackMidiFixture ({ 0, 0, 0, 1 }) {}

    void SetUp() override
    {
        JackMidiFixture::SetUp();

        if (! HasFatalFailure())
            manager().addCueListListener (&recorder);
    }

    void TearDown() override
    {
        if (dataModule != nullptr)
            manager().removeCueListListener (&recorder);

        JackMidiFixture::TearDown();
    }

    bool waitForFires (int count)
    {
        return dispatchMessagesUntil ([&] { return recorder.fired.size() >= count; }, waitMs);
    }

    FireRecorder recorder;
};

// A learned note and a MIDI Show Control GO sent by another JACK client fire their cues through the
// list's MIDI device, the engine and the message thread; a list on no device hears nothing.
TEST_F (CueMidiJackTest, ANoteAndAShowControlGoFromAnotherClientFireTheirCues)
{
    auto& list = *manager().addCueList();
    auto& deaf = *manager().addCueList();
    auto* noteCue = addCue (list, "1");
    auto* twelve = addCue (list, "12");
    auto* deafCue = addCue (deaf, "1");

    for (auto* cue : { noteCue, deafCue })
    {
        cue->getMidiTrigger().setMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        cue->getMidiTrigger().setActive (true);
    }

    list.setMidiTriggerDevice (10);
    manager().mscEnabled = true;
    manager().mscDeviceId = 5;

    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)));
    ASSERT_TRUE (waitForFires (1));
    EXPECT_EQ (recorder.fired.getFirst(), noteCue->getUid());

    const juce::uint8 go12[] = { 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x31, 0x32, 0x00, 0xf7 };
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage (go12, (int) sizeof (go12))));
    ASSERT_TRUE (waitForFires (2));
    EXPECT_EQ (recorder.fired[1], twelve->getUid());
    EXPECT_EQ (list.getCurrentCue(), twelve);

    // Moved to no device, the list hears nothing more; the marker note shows the engine went on.
    list.setMidiTriggerDevice (CueList::noMidiDevice);
    deaf.setMidiTriggerDevice (10);
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)));
    ASSERT_TRUE (waitForFires (3));
    EXPECT_EQ (recorder.fired[2], deafCue->getUid());
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (recorder.fired.size(), 3);
}

// A burst that decides more GOs than the queue to the message thread holds (a sequencer's run of notes
// while the message thread is busy drawing) fires its cue for every note once the message thread
// catches up: the engine leaves what does not fit for its next ticks instead of dropping it.
TEST_F (CueMidiJackTest, ABurstOfTriggersLongerThanTheGoQueueFiresEveryOneOnceTheMessageThreadCatchesUp)
{
    auto& list = *manager().addCueList();
    auto* cue = addCue (list, "1");
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    cue->getMidiTrigger().setMessage (note);
    cue->getMidiTrigger().setActive (true);
    list.setMidiTriggerDevice (10);

    constexpr int numNotes = 2 * 255 + 100;
    juce::MidiBuffer burst;

    for (int i = 0; i < numNotes; ++i)
        burst.addEvent (note, i / 8);

    struct Counter  : public MidiListener
    {
        void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override   { ++received; }
        std::atomic<int> received { 0 };
    } counter;

    auto device = handler().getInputDeviceById (10);
    ASSERT_NE (device, nullptr);
    device->addMidiListener (&counter);
    ASSERT_GE (tester.playMidi (0, burst), 0);

    // The message thread stays away while every note arrives and the engine fills the queue of GOs as
    // far as it goes, and a few ticks more.
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return counter.received.load() == numNotes && manager().getRoomForGos() <= 1; }, waitMs))
        << counter.received.load() << " notes arrived";
    juce::Thread::sleep (10 * CueListManager::enginePeriodMs);
    device->removeMidiListener (&counter);

    EXPECT_TRUE (waitForFires (numNotes)) << recorder.fired.size() << " of " << numNotes << " fired";
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (recorder.fired.size(), numNotes) << "fired more often than played";
}

// A note from another client fires a cue with a pre-wait. The GO hands the cue to the engine, whose next
// tick takes its first step and so starts the pre-wait: while the engine is kept from its tick (the
// message thread holds the engine's lock) for longer than the pre-wait, the fired cue is not taken up,
// and its pre-wait counts from the tick that comes once the engine is let go.
TEST_F (CueMidiJackTest, ANotesCueIsTakenUpAtTheEnginesNextTickAfterItsGo)
{
    constexpr double preWaitMs = 300.0, lateMarginMs = 1500.0;
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    auto& list = *manager().addCueList();
    auto* cue = new TimedCue();
    cue->setPreWait ((juce::int64) preWaitMs);
    list.insertCue (cue, 0, false);
    cue->getMidiTrigger().setMessage (note);
    cue->getMidiTrigger().setActive (true);
    list.setMidiTriggerDevice (10);

    // The engine decides the GO at a tick; the message thread, not running meanwhile, carries it out below.
    ASSERT_TRUE (tester.sendMidi (0, note));
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return manager().getRoomForGos() < CueListManager::maxQueuedGos; }, waitMs));

    double releasedMs = 0;

    {
        const juce::ScopedLock engineKeptOut (manager().getLock());
        ASSERT_TRUE (waitForFires (1));
        EXPECT_EQ (list.getCurrentCue(), cue);
        EXPECT_TRUE (cue->isInRun());
        EXPECT_FALSE (cue->isRunning()) << "taken up at the GO";

        // Not a wait for an event: the engine is held off past the pre-wait's length.
        juce::Thread::sleep ((int) preWaitMs + 100);
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (cue->performedMs.load(), 0.0);
        releasedMs = juce::Time::getMillisecondCounterHiRes();
    }

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cue->performedMs > 0; }, waitMs)) << "the pre-wait never ends";
    EXPECT_GE (cue->performedMs - releasedMs, preWaitMs) << "the pre-wait counted from the GO";
    EXPECT_LT (cue->performedMs - releasedMs, preWaitMs + lateMarginMs);
}

// The note that teaches a cue's trigger (as the trigger page learns it) reaches the list as well: it
// fires another cue whose trigger is that note, but not the trigger it has just taught, even where the
// trigger holds the note before the list takes it. The next such note fires both.
TEST_F (CueMidiJackTest, TheNoteThatTeachesATriggerFiresOtherTriggersButNotThatOne)
{
    auto& list = *manager().addCueList();
    auto* taught = addCue (list, "1");
    auto* other = addCue (list, "2");
    other->getMidiTrigger().setMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    for (auto* cue : { taught, other })
        cue->getMidiTrigger().setActive (true);

    list.setMidiTriggerDevice (10);

    struct TriggerLearner  : public MidiLearnerObject
    {
        void learned (const juce::MidiMessage& message, int) override
        {
            cue->getMidiTrigger().setMessage (message);
            ++count;
        }

        Cue* cue = nullptr;
        int count = 0;
    } learner;

    learner.cue = taught;
    auto& sender = handler().getLearnSender();
    learner.startLearning (&sender, 11, nullptr);
    handler().addListenerToAllInputs (&sender);

    {
        // The engine waits for the list's lock until the trigger has learned the note.
        const juce::ScopedLock sl (manager().getLock());
        ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return learner.count == 1; }, waitMs));
    }

    EXPECT_TRUE (taught->getMidiTrigger().getMessage().isNoteOn());
    ASSERT_TRUE (waitForFires (1)) << "the list did not hear the note that taught the trigger";
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (recorder.fired, juce::Array<juce::uint32> (other->getUid()));

    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)));
    ASSERT_TRUE (waitForFires (3));
    EXPECT_EQ (recorder.fired.size(), 3) << "the taught trigger fired from the note that taught it";
    EXPECT_TRUE (recorder.fired.contains (taught->getUid()));
    EXPECT_EQ (learner.count, 1);
}
