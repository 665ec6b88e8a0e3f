#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "cues/CueListManager.h"
#include "cues/AddCue.h"
#include "cues/CueMidiTrigger.h"
#include "cues/CueOscTrigger.h"
#include "cues/CueTCTrigger.h"
#include "cues/MidiShowControlMessage.h"

using namespace velmora::test;

namespace
{
    const juce::uint8 showControlGo12[] = { 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x31, 0x32, 0x00, 0xf7 };

    juce::MidiMessage sysex (std::initializer_list<juce::uint8> bytes)
    {
        const std::vector<juce::uint8> data (bytes);
        return juce::MidiMessage (data.data(), (int) data.size());
    }

    struct CueTriggerTest  : public ::testing::Test
    {
        Cue* addMidiTriggeredCue (CueGroup& group, const juce::String& number, const juce::MidiMessage& m)
        {
            auto* cue = addCue (group, number);
            cue->getMidiTrigger().setMessage (m);
            cue->getMidiTrigger().setActive (true);
            return cue;
        }

        /** Counts the GOs of each cue; they must come on the message thread. */
        struct FireCounter  : public CueListListener
        {
            explicit FireCounter (CueListManager& m) : manager (m) {}

            void cueListChanged (int type, int value) override
            {
                EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

                if (type == CueListListener::cueFired)
                {
                    fired.add ((juce::uint32) value);
                    firedCues.add (manager.getActiveCue());
                }
            }

            int count (const Cue* cue) const     { return (int) std::count (fired.begin(), fired.end(), cue->getUid()); }

            /** By the cue itself, for cues that share an id. */
            int countCue (const Cue* cue) const  { return (int) std::count (firedCues.begin(), firedCues.end(), cue); }

            CueListManager& manager;
            juce::Array<juce::uint32> fired;
            juce::Array<Cue*> firedCues;
        };

        /** Feeds the messages to the list as its MIDI device would, then a message that fires the
            sentinel cue; GOs keep their order, so once the sentinel fired for that message every
            earlier one has. The sentinel is the list's first cue: messages that fire it themselves (a
            GO to the next cue with none next) say how often, or the wait would end at their fire,
            before the engine had even taken the rest. */
        void sendMidi (CueList& target, std::initializer_list<juce::MidiMessage> messages, int sentinelFiresAmongThem = 0)
        {
            const auto until = counter.count (sentinel) + sentinelFiresAmongThem + 1;

            for (const auto& m : messages)
                target.handleIncomingMidiMessage (nullptr, m);

            list.handleIncomingMidiMessage (nullptr, sentinelMessage);
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return counter.count (sentinel) >= until; }, 20000));
        }

        void SetUp() override
        {
            sentinel = addMidiTriggeredCue (list, "sentinel", sentinelMessage);
            manager.addCueListListener (&counter);
        }

        void TearDown() override     { manager.removeCueListListener (&counter); }

        DataModule::Ptr dataModule { new DataModule() };
        CueListManager& manager { dataModule->getCueListManager() };
        CueList& list { *manager.addCueList() };
        FireCounter counter { manager };
        const juce::MidiMessage sentinelMessage { juce::MidiMessage::noteOn (16, 127, (juce::uint8) 1) };
        Cue* sentinel = nullptr;
    };
}

//==============================================================================
TEST_F (CueTriggerTest, ANewCueHasInactiveDefaultTriggers)
{
    Cue cue (0);
    EXPECT_EQ (cue.getCueNumber(), "");
    EXPECT_EQ (cue.getDefaultName(), "");
    EXPECT_EQ (cue.getPreWait() + cue.getPostWait() + cue.getFadeTime(), 0);
    EXPECT_FALSE (cue.getMidiTrigger().isActive() || cue.getOscTrigger().isActive() || cue.getTimecodeTrigger().isActive());
    EXPECT_EQ (cue.getOscTrigger().getAddress(), "/");
    EXPECT_EQ (cue.getTimecodeTrigger().getFrameRate(), 30);
    EXPECT_EQ (cue.getMidiTrigger().getMessage().getRawDataSize(), 2);
    EXPECT_EQ (cue.getMidiTrigger().getOwnerId(), cue.getUid());
}

// Triggers register with the list their cue stands in while active, also when the cue was switched on
// before it was inserted; switching off removes them.
TEST_F (CueTriggerTest, ActiveTriggersRegisterWithTheirList)
{
    auto* group = new CueGroup();
    auto* cue = new Cue (0);
    group->insertCue (cue, 0, false);
    cue->getOscTrigger().setActive (true);
    EXPECT_FALSE (list.hasTrigger (&cue->getOscTrigger()));

    list.insertCue (group, 1, false);
    EXPECT_TRUE (list.hasTrigger (&cue->getOscTrigger())) << "registered when its group joined the list";

    cue->getOscTrigger().setActive (false);
    EXPECT_FALSE (list.hasTrigger (&cue->getOscTrigger()));
}

//==============================================================================
TEST_F (CueTriggerTest, OscAddressesAreCleanedAndMatchExactly)
{
    Cue cue (0);
    auto& trigger = cue.getOscTrigger();

    struct Case { const char* text; const char* stored; };

    for (auto& c : { Case { "cue/1/", "/cue/1" }, Case { "/a*b?", "/ab" }, Case { "", "/" },
                     Case { "/x/{y}[z]", "/x/yz" }, Case { "go//", "/go" } })
    {
        trigger.setAddress (c.text);
        EXPECT_EQ (trigger.getAddress(), c.stored) << c.text;
    }

    trigger.setAddress ("/go");
    trigger.setAddress ("/bad name#");
    EXPECT_EQ (trigger.getAddress(), "/go") << "an address the OSC rules reject keeps the old one";

    auto* fired = addCue (list, "1");
    fired->getOscTrigger().setAddress ("/go");
    fired->getOscTrigger().setActive (true);

    for (auto* address : { "/go/", "/GO", "/go/x", "/g" })
        list.handleOscAddress (address);

    list.oscMessageReceived (juce::OSCMessage (juce::OSCAddressPattern ("/GO")));
    EXPECT_EQ (counter.count (fired), 0);

    list.handleOscAddress ("/go");
    EXPECT_EQ (counter.count (fired), 1);
    EXPECT_EQ (list.getCurrentCue(), fired);
    EXPECT_EQ (list.getNextCue(), nullptr) << "triggers do not move the next mark unless the list says so";

    list.setTriggersSetNext (true);
    list.oscMessageReceived (juce::OSCMessage (juce::OSCAddressPattern ("/go")));
    EXPECT_EQ (list.getNextCue(), nullptr) << "the last cue: nothing after it";
    EXPECT_TRUE (list.takeChangedFlag());
}

//==============================================================================
// A timecode trigger fires on the first frame of its four-frame window that arrives, once per pass.
TEST_F (CueTriggerTest, TimecodeFiresOncePerPassWithinItsWindow)
{
    auto* cue = addCue (list, "1");
    cue->getTimecodeTrigger().setPosition (1, 0, 10, 5);
    cue->getTimecodeTrigger().setActive (true);

    auto frame = [this] (int h, int m, int s, int f)
    {
        LTCreader::Timecode tc;
        tc.hours = h; tc.minutes = m; tc.seconds = s; tc.frames = f;
        list.timecodeReceived (tc);
    };

    struct Case { int firstFrame, lastFrame, fires; const char* what; };

    for (auto& c : { Case { 0, 4, 0, "before the window" },
                     Case { 9, 12, 0, "after the window" },
                     Case { 4, 12, 1, "a pass through the window fires once" },
                     Case { 7, 7, 1, "a frame late in the window" },
                     Case { 8, 8, 1, "the window's last frame" } })
    {
        const auto before = counter.count (cue);

        for (int f = c.firstFrame; f <= c.lastFrame; ++f)
            frame (1, 0, 10, f);

        frame (2, 0, 0, 0);   // far away: the hold-off runs out
        frame (2, 0, 0, 0);
        frame (2, 0, 0, 0);
        EXPECT_EQ (counter.count (cue) - before, c.fires) << c.what;
    }

    const auto before = counter.count (cue);
    frame (1, 0, 11, 5);
    frame (0, 0, 10, 5);
    EXPECT_EQ (counter.count (cue), before) << "another second or hour";
}

//==============================================================================
// MIDI from a device goes through the list's queue to the engine, and the GOs it decides are carried
// out on the message thread.
TEST_F (CueTriggerTest, MidiTriggersMatchTheirLearnedMessage)
{
    auto* controller = addMidiTriggeredCue (list, "1", juce::MidiMessage::controllerEvent (1, 7, 100));
    auto* note = addMidiTriggeredCue (list, "2", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    auto* nothingLearned = addCue (list, "3");
    nothingLearned->getMidiTrigger().setActive (true);

    sendMidi (list, { juce::MidiMessage::controllerEvent (1, 7, 99), juce::MidiMessage::controllerEvent (2, 7, 100),
                      juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 60),
                      juce::MidiMessage::programChange (1, 3), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) });
    EXPECT_EQ (counter.count (controller) + counter.count (note) + counter.count (nothingLearned), 0);

    sendMidi (list, { juce::MidiMessage::controllerEvent (1, 7, 100), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1) });
    EXPECT_EQ (counter.count (controller), 1);
    EXPECT_EQ (counter.count (note), 1);
    EXPECT_LT (counter.fired.indexOf (controller->getUid()), counter.fired.indexOf (note->getUid()))
        << "GOs keep the order of their messages";

    // A list that takes MIDI only while armed drops it otherwise.
    auto& other = *manager.addCueList();
    auto* otherCue = addMidiTriggeredCue (other, "1", juce::MidiMessage::controllerEvent (1, 7, 100));
    // The engine takes the lists in their order within a tick, so a GO of this later list may follow the
    // sentinel's of that tick: a second round of the sentinel comes after it.
    other.setArmedMidi (true);
    sendMidi (other, { juce::MidiMessage::controllerEvent (1, 7, 100) });
    sendMidi (list, {});
    EXPECT_EQ (counter.count (otherCue), 0);
    other.setArmedMidi (false);
    sendMidi (other, { juce::MidiMessage::controllerEvent (1, 7, 100) });
    sendMidi (list, {});
    EXPECT_EQ (counter.count (otherCue), 1);

    // The editor's duplicate warning knows a controller by its number alone.
    EXPECT_EQ (list.findDuplicateMidiTrigger (note, juce::MidiMessage::controllerEvent (1, 7, 5)), &controller->getMidiTrigger());
    EXPECT_EQ (list.findDuplicateMidiTrigger (controller, juce::MidiMessage::controllerEvent (1, 7, 5)), nullptr);
}

//==============================================================================
TEST_F (CueTriggerTest, ShowControlMessagesAreDecoded)
{
    MidiShowControlMessage m;
    ASSERT_TRUE (m.parse (juce::MidiMessage (showControlGo12, (int) sizeof (showControlGo12))));
    EXPECT_EQ (m.deviceId, 5);
    EXPECT_EQ (m.commandFormat, 1);
    EXPECT_EQ (m.command, MidiShowControlMessage::goCommand);
    EXPECT_EQ (m.qNumber, "12");
    EXPECT_EQ (m.qList, "");

    ASSERT_TRUE (m.parse (sysex ({ 0xf0, 0x7f, 0x7f, 0x02, 0x01, 0x01, 0x33, 0x00, 0x32, 0x00, 0x61, 0x62, 0xf7 })));
    EXPECT_EQ (m.qNumber, "3");
    EXPECT_EQ (m.qList, "2");
    EXPECT_EQ (m.qPath, "ab");

    ASSERT_TRUE (m.parse (sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0xf7 })));
    EXPECT_EQ (m.qNumber, "") << "a GO without a number";

    for (auto& notShowControl : { sysex ({ 0xf0, 0x7f, 0x05, 0x03, 0x01, 0x01, 0xf7 }), sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0xf7 }),
                                  sysex ({ 0xf0, 0x7e, 0x05, 0x02, 0x01, 0x01, 0xf7 }), juce::MidiMessage::noteOn (1, 1, 1.0f) })
        EXPECT_FALSE (m.parse (notShowControl));
}

// A GO for cue "12" is obeyed by a program whose device id is 5 or 127 (every id), with MIDI Show
// Control on, by the lists that received it and whose number it names.
TEST_F (CueTriggerTest, ShowControlGoFiresTheNamedCue)
{
    auto* twelve = addCue (list, "12");
    const juce::MidiMessage go12 (showControlGo12, (int) sizeof (showControlGo12));

    struct Case { bool enabled; int ownId; int fires; };

    for (auto& c : { Case { true, 5, 1 }, Case { true, 127, 1 }, Case { true, 6, 0 }, Case { false, 5, 0 } })
    {
        manager.mscEnabled = c.enabled;
        manager.mscDeviceId = c.ownId;
        const auto before = counter.count (twelve);
        sendMidi (list, { go12 });
        EXPECT_EQ (counter.count (twelve) - before, c.fires) << c.ownId;
    }

    manager.mscEnabled = true;
    manager.mscDeviceId = 5;
    const auto before = counter.count (twelve);
    sendMidi (list, { sysex ({ 0xf0, 0x7f, 0x7f, 0x02, 0x01, 0x01, 0x31, 0x32, 0x00, 0xf7 }) });
    EXPECT_EQ (counter.count (twelve), before) << "a GO to every device is not one to device 5";
    EXPECT_EQ (manager.getLastShowControlMessage().deviceId, 127);

    list.setListNumber ("1");
    sendMidi (list, { sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x31, 0x32, 0x00, 0x32, 0xf7 }) });
    EXPECT_EQ (counter.count (twelve), before) << "a GO for list 2";
    sendMidi (list, { sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x31, 0x32, 0x00, 0x31, 0xf7 }) });
    EXPECT_EQ (counter.count (twelve), before + 1) << "a GO for list 1";

    // "0" without a cue numbered so: the next cue, advancing. With none next, the first cue, which
    // is the sentinel.
    list.setNextCue (nullptr);
    const auto sentinelFires = counter.count (sentinel);
    sendMidi (list, { sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x30, 0xf7 }) }, 1);
    EXPECT_EQ (counter.count (sentinel), sentinelFires + 2) << "the first cue was made next and fired";
    EXPECT_EQ (list.getNextCue(), twelve) << "advancing";
    sendMidi (list, { sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x30, 0xf7 }) });
    EXPECT_EQ (counter.count (twelve), before + 2);
    EXPECT_EQ (list.getNextCue(), nullptr);

    const auto fires = counter.fired.size();
    sendMidi (list, { sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x39, 0xf7 }), sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0xf7 }) });
    EXPECT_EQ (counter.fired.size(), fires + 1) << "an unknown number or none fires nothing but the sentinel";
}

// A MIDI trigger fires its own cue, also when a file gave that cue the id of another one, or none.
TEST_F (CueTriggerTest, AMidiTriggerFiresItsOwnCueWhateverIdItWasRead)
{
    auto* first = addCue (list, "1");
    auto* twin = addMidiTriggeredCue (list, "2", juce::MidiMessage::controllerEvent (1, 20, 1));
    auto* withoutId = addMidiTriggeredCue (list, "3", juce::MidiMessage::controllerEvent (1, 21, 1));
    list.setNextCue (first);

    juce::ValueTree twinTree ("Cue");
    twin->writeToValueTree (twinTree);
    twinTree.setProperty ("CueUid", (juce::int64) first->getUid(), nullptr);
    twin->readFromValueTree (twinTree);

    juce::ValueTree treeWithoutId ("Cue");
    withoutId->writeToValueTree (treeWithoutId);
    treeWithoutId.removeProperty ("CueUid", nullptr);
    withoutId->readFromValueTree (treeWithoutId);

    ASSERT_EQ (twin->getUid(), first->getUid());
    ASSERT_EQ (withoutId->getUid(), 0u);

    sendMidi (list, { juce::MidiMessage::controllerEvent (1, 20, 1), juce::MidiMessage::controllerEvent (1, 21, 1) });
    EXPECT_EQ (counter.countCue (twin), 1);
    EXPECT_EQ (counter.countCue (withoutId), 1);
    EXPECT_EQ (counter.countCue (first), 0) << "neither the cue with the same id nor the next cue fires";
    EXPECT_EQ (list.getNextCue(), first);
}

// The cue number of a show-control GO is looked up on the message thread when the GO is carried out,
// where the cues are edited: an edit made after the engine took the message counts.
TEST_F (CueTriggerTest, AShowControlGoIsResolvedWhereTheCuesAreEdited)
{
    manager.mscEnabled = true;
    manager.mscDeviceId = 5;
    auto* renumbered = addCue (list, "8");

    list.handleIncomingMidiMessage (nullptr, sysex ({ 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x37, 0xf7 }));

    // The engine decodes the message under the manager's lock; no message is delivered meanwhile.
    auto taken = false;

    for (int waited = 0; ! taken && waited < 20000; ++waited)
    {
        {
            const juce::ScopedLock sl (manager.getLock());
            taken = manager.getLastShowControlMessage().qNumber == "7";
        }

        if (! taken)
            juce::Thread::sleep (1);
    }

    ASSERT_TRUE (taken);
    renumbered->setCueNumber ("7");
    sendMidi (list, {});
    EXPECT_EQ (counter.count (renumbered), 1);
}

//==============================================================================
// Triggers are stored in their cue's element and come back active and registered; the MIDI trigger
// keeps its raw bytes, too few of which mean nothing learned.
TEST_F (CueTriggerTest, TriggersRoundTripThroughTheCueElement)
{
    auto* cue = addCue (list, "1");
    cue->getMidiTrigger().setMessage (juce::MidiMessage::controllerEvent (3, 7, 100));
    cue->getMidiTrigger().setActive (true);
    cue->getOscTrigger().setAddress ("/scene/2");
    cue->getTimecodeTrigger().setPosition (1, 2, 3, 4);
    cue->getTimecodeTrigger().setFrameRate (25);
    cue->getTimecodeTrigger().setActive (true);

    juce::ValueTree written ("VMCue");
    cue->writeToValueTree (written);
    written = juce::ValueTree::fromXml (written.toXmlString());
    EXPECT_EQ (written.getChildWithName ("TcTrigger")["tc_framerate"].toString(), "25");
    EXPECT_EQ ((juce::int64) written.getChildWithName ("OscTrigger")["cueId"], (juce::int64) cue->getUid());

    auto& other = *manager.addCueList();
    auto* copy = new Cue (0);
    other.insertCue (copy, 0, false);
    copy->readFromValueTree (written);

    EXPECT_TRUE (copy->getMidiTrigger().getMessage().isController());
    EXPECT_EQ (copy->getMidiTrigger().getMessage().getControllerValue(), 100);
    EXPECT_EQ (copy->getOscTrigger().getAddress(), "/scene/2");
    EXPECT_FALSE (copy->getOscTrigger().isActive());
    EXPECT_TRUE (other.hasTrigger (&copy->getMidiTrigger()));
    EXPECT_TRUE (other.hasTrigger (&copy->getTimecodeTrigger()));

    juce::ValueTree tooShort ("VMCue");
    tooShort.appendChild (juce::ValueTree ("MidiTrigger", { { "triggerMessage", juce::var (juce::MemoryBlock ("\x90", 1)) } }), nullptr);
    copy->readFromValueTree (tooShort);
    EXPECT_EQ (copy->getMidiTrigger().getMessage().getRawDataSize(), 2);
    EXPECT_EQ (copy->getOscTrigger().getAddress(), "/") << "no stored trigger: the default address";
    EXPECT_EQ (copy->getTimecodeTrigger().getFrameRate(), 30);
}

// Removing a cue takes it and its nested cues out of the engine; deleting it unregisters exactly
// their triggers, while the triggers of every other cue stay.
TEST_F (CueTriggerTest, RemovingACueReleasesOnlyItsOwnTriggers)
{
    auto* group = new CueGroup();
    list.insertCue (group, 1, false);
    auto* nested = addCue (*group, "2.1");
    auto* kept = addCue (list, "3");

    for (auto* cue : { nested, kept })
    {
        cue->getOscTrigger().setAddress ("/go");
        cue->getOscTrigger().setActive (true);
    }

    list.fireCue (group, false);
    list.fireCue (kept, false);
    list.removeCue (group, false);
    EXPECT_EQ (list.getNumRunningCues(), 1);
    EXPECT_TRUE (list.hasTrigger (&nested->getOscTrigger())) << "only taken out, not deleted";

    list.insertCue (group, 1, false);
    list.removeCue (group, true);
    EXPECT_EQ (list.getNumChildren(), 2);
    EXPECT_TRUE (list.hasTrigger (&kept->getOscTrigger()));

    list.handleOscAddress ("/go");
    EXPECT_EQ (counter.count (kept), 2);
    EXPECT_EQ (counter.fired.size(), 3) << "the deleted cue's trigger is gone";

    const auto changes = list.getNumChildren();
    Cue stranger (0);
    list.removeCue (&stranger, false);
    EXPECT_EQ (list.getNumChildren(), changes);
}
