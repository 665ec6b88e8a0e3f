// The MIDI lamp on a real instrument plug-in: notes from another JACK client reach the in-tree note
// plug-in through the program's MIDI input and a chain, on a private JACK dummy server.

#include "../../processors/ChainRig.h"
#include "../../processors/TestPluginTypes.h"

#include "engine/JackMidiFixture.h"
#include "engine/Router.h"
#include "ui/panels/MIDILedMeter.h"

using namespace velmora::test;

namespace
{
    struct MIDILedMeterJackTest  : public JackMidiFixture
    {
        MIDILedMeterJackTest() : JackMidiFixture ({ 0, 0, 0, 1 }) {}
    };
}

TEST_F (MIDILedMeterJackTest, LitWhileNotesArriveThenFadingOut)
{
    auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestNoteLevel");
    ASSERT_NE (type, nullptr) << "The in-tree test plug-ins are not built in "
                              << processortest::getTestPluginsFolder().getFullPathName();

    processortest::ChainRig rig (*dataModule, 2, 2, JackTestServer::periodFrames);
    auto notes = dataModule->getProcessorManager().createPlugin (*type, 0, rig.chain.get(), false);
    ASSERT_NE (notes, nullptr);
    rig.chain->addProcessor (notes, -1);

    // The tester's MIDI output is the program's MIDI input 10.
    using Router = AudioEngine::Router;
    ASSERT_TRUE (core().getRouter().addConnection (10, (int) rig.chain->getUid(), Router::midiChannelIndex, Router::midiChannelIndex, true));
    waitForNewGraph (tester);

    MIDILedMeter lamp;
    lamp.setSize (10, 10);
    lamp.setSource (notes.get());

    // Lit while notes keep coming (the lamp's own 100 ms timer reads the plug-in's activity).
    int note = 0;
    ASSERT_TRUE (dispatchMessagesUntil ([&]
    {
        tester.sendMidi (0, juce::MidiMessage::noteOn (1, 60 + (note++ % 12), (juce::uint8) 100));
        return lamp.isActive();
    }, waitMs));
    EXPECT_EQ (lamp.getHoldCounter(), MIDILedMeter::holdTicks);

    // Silence: the lamp goes out and fades through the hold ticks to the unlit drawing.
    juce::Array<int> holds;
    ASSERT_TRUE (dispatchMessagesUntil ([&]
    {
        if (! lamp.isActive())
            holds.addIfNotAlreadyThere (lamp.getHoldCounter());

        return lamp.getHoldCounter() == 0;
    }, waitMs));

    EXPECT_FALSE (lamp.isActive());
    EXPECT_TRUE (holds.contains (5)) << "it faded tick by tick";
    EXPECT_TRUE (holds.contains (1));

    // Out, the lamp stops its timer; the next note wakes it through the plug-in's audio thread.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! lamp.isTicking(); }, waitMs));
    tester.sendMidi (0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return lamp.isActive(); }, waitMs));
    EXPECT_TRUE (lamp.isTicking());
}
