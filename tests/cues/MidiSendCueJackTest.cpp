// MIDI send cues fired from a cue list reach a MIDI output device as real MIDI: the program's engine
// on a private JACK dummy server, and a test client whose MIDI inputs are the program's output ports.

#include "engine/JackMidiFixture.h"
#include "cues/CueListManager.h"
#include "cues/CueList.h"
#include "cues/MidiSendCue.h"

using namespace velmora::test;

namespace
{
    juce::MemoryBlock bytesOf (const juce::MidiMessage& m)  { return { m.getRawData(), (size_t) m.getRawDataSize() }; }
}

/** Output devices 64 and 65 send to the test client's "midi_in_1" and "midi_in_2". */
class MidiSendCueJackTest  : public JackMidiFixture
{
protected:
    MidiSendCueJackTest() : JackMidiFixture ({ 0, 0, 2, 0 }) {}

    void SetUp() override
    {
        JackMidiFixture::SetUp();

        if (! HasFatalFailure())
            list = dataModule->getCueListManager().addCueList();
    }

    MidiSendCue* addCue (int outputId)
    {
        auto* cue = new MidiSendCue();
        cue->setOutputId (outputId);
        list->insertCue (cue, list->getNumChildren(), false);
        return cue;
    }

    /** Fires the cue and delivers messages until the list has finished it. */
    void fire (Cue* cue)
    {
        list->fireCue (cue, false);
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return list->getNumRunningCues() == 0; }, waitMs));
    }

    std::vector<juce::MemoryBlock> receivedOn (int testerInput)
    {
        std::vector<juce::MemoryBlock> messages;

        for (auto& recorded : tester.getRecordedMidi())
            if (recorded.input == testerInput)
                messages.push_back (bytesOf (recorded.message));

        return messages;
    }

    CueList* list = nullptr;
};

// The main message and then the extra messages leave the chosen device, in order, and only it.
TEST_F (MidiSendCueJackTest, ThePatchChangeLeavesTheChosenOutputInOrder)
{
    const auto bankMsb = juce::MidiMessage::controllerEvent (3, 0, 1);
    const auto bankLsb = juce::MidiMessage::controllerEvent (3, 32, 4);
    const auto program = juce::MidiMessage::programChange (3, 17);

    auto* cue = addCue (65);
    cue->setMessageFormat (MidiSendCue::patchChange);
    cue->setMainMessage (bankMsb);
    cue->setExtraMessage (0, bankLsb);
    cue->setExtraMessage (1, program);

    fire (cue);
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return receivedOn (1).size() >= 3; }, waitMs));

    const std::vector<juce::MemoryBlock> expected { bytesOf (bankMsb), bytesOf (bankLsb), bytesOf (program) };
    EXPECT_EQ (receivedOn (1), expected);
    EXPECT_TRUE (receivedOn (0).empty());
}

// A cue without a destination, or whose device is gone, sends nothing and still ends; raw
// system-exclusive data goes out as stored.
TEST_F (MidiSendCueJackTest, NoDestinationSendsNothingAndRawDataGoesOutAsStored)
{
    auto* nowhere = addCue (0);
    nowhere->setMainMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    auto* missing = addCue (99);
    missing->setMainMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));

    const juce::uint8 sysex[] = { 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, 0x31, 0x00, 0xf7 };
    auto* raw = addCue (64);
    raw->setMessageFormat (MidiSendCue::rawData);
    raw->setMainMessage (juce::MidiMessage (sysex, (int) sizeof (sysex)));

    fire (nowhere);
    fire (missing);
    fire (raw);

    ASSERT_TRUE (JackTestClient::waitFor ([&] { return ! receivedOn (0).empty(); }, waitMs));
    ASSERT_TRUE (tester.waitForCycles (16));

    const std::vector<juce::MemoryBlock> expected { juce::MemoryBlock (sysex, sizeof (sysex)) };
    EXPECT_EQ (receivedOn (0), expected) << "only the raw data, nothing of the cues without a device";
    EXPECT_TRUE (receivedOn (1).empty());
}
