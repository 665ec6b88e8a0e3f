// The MIDI panel on the real engine: a JACK test client plays into the program's MIDI input, which the
// panel routes into a chain holding the in-tree note plug-in; the chain's MIDI thru sends what it
// receives on to the program's MIDI output, which the client records. Filter, key zone and modifiers
// set in the panel's sections shape what arrives on the wire. Runs on a private JACK dummy server.

#include "../../processors/ChainRig.h"
#include "../../processors/TestPluginTypes.h"

#include "engine/JackMidiFixture.h"
#include "engine/Router.h"
#include "processors/MidiProperties.h"
#include "ui/plugins/MidiFilterEditor.h"
#include "ui/plugins/PluginMidiRoutingEditor.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

using namespace velmora::test;

namespace
{
    struct MidiEditorsJackTest  : public JackMidiFixture
    {
        MidiEditorsJackTest() : JackMidiFixture ({ 0, 0, 1, 1 }) {}

        /** The notes (on and off) that reached the client since the last call. */
        std::vector<juce::MidiMessage> takeNotes()
        {
            std::vector<juce::MidiMessage> notes;

            for (auto& recorded : tester.getRecordedMidi())
                if (recorded.message.isNoteOnOrOff())
                    notes.push_back (recorded.message);

            tester.startRecording();
            return notes;
        }

        /** Plays each note on and off, then a marker on a channel that passes, and waits until the marker
            is back: by then everything played before it has passed the graph. */
        std::vector<juce::MidiMessage> play (std::initializer_list<int> notes, int channel = 1, int markerChannel = 1,
                                             bool release = true)
        {
            takeNotes();

            for (auto note : notes)
            {
                EXPECT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100)));

                if (release)
                    EXPECT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOff (channel, note)));
            }

            EXPECT_TRUE (tester.sendMidi (0, juce::MidiMessage::controllerEvent (markerChannel, 20, 1)));
            EXPECT_TRUE (JackTestClient::waitFor ([&]
            {
                for (auto& recorded : tester.getRecordedMidi())
                    if (recorded.message.isControllerOfType (20))
                        return true;

                return false;
            }, waitMs));

            return takeNotes();
        }

        static std::vector<int> noteOnNumbers (const std::vector<juce::MidiMessage>& notes)
        {
            std::vector<int> numbers;

            for (auto& n : notes)
                if (n.isNoteOn())
                    numbers.push_back (n.getNoteNumber());

            return numbers;
        }
    };
}

TEST_F (MidiEditorsJackTest, SettingsMadeInThePanelShapeTheMidiOnTheWire)
{
    auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestNoteLevel");
    ASSERT_NE (type, nullptr) << "The in-tree test plug-ins are not built in "
                              << processortest::getTestPluginsFolder().getFullPathName();

    UiComponent main (dataModule);
    processortest::ChainRig rig (*dataModule, 2, 2, JackTestServer::periodFrames);
    auto notes = dataModule->getProcessorManager().createPlugin (*type, 0, rig.chain.get(), false);
    ASSERT_NE (notes, nullptr);
    rig.chain->addProcessor (notes, -1);

    PluginMidiRoutingEditor editor (main.getPluginWindowManager(), *dataModule, core().getRouter());
    main.getPluginWindowManager().selectProcessor (rig.chain->getUid());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor.getShownProcessor() == rig.chain.get(); }, waitMs));

    // Routed in the panel: the client's output (input 10) into the chain, the chain to output 64.
    editor.inputChosen (10, false);
    editor.outputChosen (64, false);
    editor.midiThruCheck.setToggleState (true, juce::sendNotificationSync);
    waitForNewGraph (tester);
    ASSERT_TRUE (tester.waitUntilMidiInputConnected (0));
    EXPECT_EQ (noteOnNumbers (play ({ 60 })), std::vector<int> { 60 });

    auto& props = rig.chain->getMidiProperties();

    // A filter rule typed in the editor removes its note from the next block on.
    {
        MidiFilterEditor filterEditor (props.filter, {});
        filterEditor.buttonClicked (&filterEditor.addButton);
        filterEditor.sliderMessageNr.setValue (61.0, juce::sendNotificationSync);
    }
    editor.filterTab.buttonClicked (&editor.filterTab.powerButton);
    EXPECT_EQ (noteOnNumbers (play ({ 61, 62 })), std::vector<int> { 62 });
    editor.filterTab.buttonClicked (&editor.filterTab.powerButton);

    // The key zone's lower bound, learned by playing it.
    editor.keyZoneTab.buttonClicked (&editor.keyZoneTab.powerButton);
    editor.keyZoneTab.buttonClicked (&editor.keyZoneTab.keyZoneStartButton);
    play ({ 50 });
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor.keyZoneTab.labelActiveZone.getText() == "D3 - G9"; }, waitMs));
    EXPECT_EQ (noteOnNumbers (play ({ 40, 55 })), std::vector<int> { 55 });
    editor.keyZoneTab.buttonClicked (&editor.keyZoneTab.powerButton);

    // Transpose and channel change.
    editor.modifiersTab.buttonClicked (&editor.modifiersTab.powerButton);
    editor.modifiersTab.transposeSlider.setValue (12.0, juce::sendNotificationSync);
    editor.modifiersTab.channelChosen (3);
    const auto moved = play ({ 55 }, 1, 1);
    ASSERT_EQ (noteOnNumbers (moved), std::vector<int> { 67 });
    EXPECT_EQ (moved.front().getChannel(), 3);

    // The channel chooser: only channel 2 passes.
    editor.modifiersTab.buttonClicked (&editor.modifiersTab.powerButton);
    editor.channelChosen (2, false);
    EXPECT_TRUE (noteOnNumbers (play ({ 64 }, 1, 2)).empty());
    EXPECT_EQ (noteOnNumbers (play ({ 65 }, 2, 2)), std::vector<int> { 65 });

    // Thru switched off releases the notes held, at the next block.
    EXPECT_EQ (noteOnNumbers (play ({ 70 }, 2, 2, false)), std::vector<int> { 70 });
    ASSERT_TRUE (props.keyboardState.isNoteOn (2, 70));
    editor.midiThruCheck.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return ! props.keyboardState.isNoteOn (2, 70); }, waitMs));

    main.getPluginWindowManager().selectProcessor (0);
    dispatchMessages();
}
