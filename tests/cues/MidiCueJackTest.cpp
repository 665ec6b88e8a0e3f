// MIDI mute and MIDI route cues on the program's engine with a private JACK dummy server: notes from a
// test client pass through a chain whose MIDI thru is on, and the cues decide whether and where they
// come out.

#include "engine/JackMidiFixture.h"
#include "processors/ChainRig.h"

#include "cues/CueListManager.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/MidiProperties.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

using namespace velmora::test;

/** The tester's MIDI output feeds input 10; outputs 64 and 65 send to the tester's two MIDI inputs.
    Input 10 feeds a chain with MIDI thru, whose MIDI goes to output 64. */
class MidiCueJackTest  : public JackMidiFixture
{
protected:
    MidiCueJackTest() : JackMidiFixture ({ 0, 0, 2, 1 }) {}

    static constexpr int midi = AudioEngine::Router::midiChannelIndex;

    void SetUp() override
    {
        JackMidiFixture::SetUp();

        if (HasFatalFailure())
            return;

        chain = processortest::addStereoChain (dataModule->getProcessorManager().getChainManager(), "Keys");
        chain->getMidiProperties().midiThru = true;
        chainId = (int) chain->getUid();

        ASSERT_TRUE (core().getRouter().addConnection (10, chainId, midi, midi, true));
        ASSERT_TRUE (core().getRouter().addConnection (chainId, 64, midi, midi, true));
        waitForNewGraph (tester);
    }

    void TearDown() override
    {
        if (chain != nullptr)
            dataModule->getProcessorManager().getChainManager().removeAllChains();

        chain.reset();
        JackMidiFixture::TearDown();
    }

    /** GO and the action, as the engine hands it to the message thread. */
    void run (Cue& cue)
    {
        cue.start (*dataModule);
        cue.begin (*dataModule);
        ASSERT_TRUE (cue.perform (dataModule->getCueListManager(), *dataModule));
    }

    std::vector<int> notesOn (int testerInput)
    {
        std::vector<int> notes;

        for (auto& recorded : tester.getRecordedMidi())
            if (recorded.input == testerInput && recorded.message.isNoteOn())
                notes.push_back (recorded.message.getNoteNumber());

        return notes;
    }

    bool waitForNote (int testerInput, int note)
    {
        return JackTestClient::waitFor ([&]
        {
            const auto notes = notesOn (testerInput);
            return std::find (notes.begin(), notes.end(), note) != notes.end();
        }, waitMs);
    }

    static juce::MidiMessage note (int number)   { return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100); }

    std::shared_ptr<ProcessorChain> chain;
    int chainId = 0;
};

// A note passes; with the chain MIDI-muted by a cue it does not; unmuted by the next cue it passes
// again. The later note arriving alone shows that the muted one was dropped, not delayed.
TEST_F (MidiCueJackTest, MuteCueStopsAndReleasesTheNotes)
{
    ASSERT_TRUE (tester.sendMidi (0, note (60)));
    ASSERT_TRUE (waitForNote (0, 60));

    MidiMuteCue mute;
    mute.setMuteStates ({ { chain->getUid(), true } });
    run (mute);
    ASSERT_TRUE (tester.sendMidi (0, note (61)));

    MidiMuteCue unmute;
    unmute.setMuteStates ({ { chain->getUid(), false } });
    ASSERT_TRUE (tester.waitForCycles (16));
    run (unmute);
    ASSERT_TRUE (tester.sendMidi (0, note (62)));
    ASSERT_TRUE (waitForNote (0, 62));

    EXPECT_EQ (notesOn (0), (std::vector<int> { 60, 62 }));
    EXPECT_TRUE (notesOn (1).empty());
}

// The route cue replaces the chain's MIDI connections by its patch: the notes then leave through
// output 65 instead of 64.
TEST_F (MidiCueJackTest, RouteCueMovesTheNotesToAnotherOutput)
{
    MidiRouteCue route;
    route.setPluginId (chain->getUid());
    route.getMidiProps().midiThru = true;
    route.getMidiPatch().addConnection (10, midi, (juce::uint32) chainId, midi);
    route.getMidiPatch().addConnection ((juce::uint32) chainId, midi, 65, midi);

    run (route);
    EXPECT_FALSE (core().getRouter().getConnections().contains ({ chainId, midi, 64, midi }));
    waitForNewGraph (tester);

    ASSERT_TRUE (tester.sendMidi (0, note (64)));
    ASSERT_TRUE (waitForNote (1, 64));
    EXPECT_TRUE (notesOn (0).empty());
}
