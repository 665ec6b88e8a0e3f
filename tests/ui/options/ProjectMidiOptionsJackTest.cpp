// The "Midi" page of the project options over the engine on a private JACK dummy server: a test client
// sends MIDI beat clocks from two outputs at once, into inputs 10 and 11. Only the input chosen in the
// page's combo box drives the tempo and the transport, and "Ignore start/stop commands" takes effect
// from the next clock message.

#include "engine/JackMidiFixture.h"
#include "ui/options/OptionsTestKit.h"

#include "app/ProjectManager.h"
#include "engine/GraphProcessor.h"
#include "ui/options/ProjectMidiOptions.h"

using namespace velmora::test;
using optionstest::findByTestId;

namespace
{
    class ProjectMidiOptionsJackTest  : public JackMidiFixture
    {
    protected:
        static constexpr double chosenBpm = 150.0, laterBpm = 130.0, otherBpm = 90.0;

        /** The timing clocks of that many beats at the tempo, after the command (start or stop) if any. */
        static juce::MidiBuffer clocks (double bpm, int beats, const juce::MidiMessage* command = nullptr)
        {
            juce::MidiBuffer events;
            const auto samplesPerClock = JackTestServer::sampleRate * 60.0 / (bpm * 24.0);

            if (command != nullptr)
                events.addEvent (*command, 0);

            for (int i = 0; i < beats * 24; ++i)
                events.addEvent (juce::MidiMessage::midiClock(), 1 + juce::roundToInt (samplesPerClock * i));

            return events;
        }

        ProjectMidiOptionsJackTest() : JackMidiFixture ({ 0, 0, 0, 2 }) {}

        GraphProcessor& graph()     { return core().getGraphProcessor(); }
        bool near (double bpm)      { return std::abs (graph().tempoBpm.load() - bpm) < 1.0; }

        /** Both outputs play their clocks, the chosen input's at its tempo after the command, until the
            condition holds; the tempo is noted at every look. */
        bool playUntil (double bpm, const std::function<bool()>& condition, const juce::MidiMessage* command = nullptr)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

            for (bool first = true; juce::Time::getMillisecondCounter() < deadline; first = false)
            {
                tester.playMidi (0, clocks (otherBpm, 2));
                tester.playMidi (1, clocks (bpm, 2, first ? command : nullptr));

                if (dispatchMessagesUntil ([&] { tempos.add (graph().tempoBpm.load()); return condition(); }, 1000))
                    return true;
            }

            return false;
        }

        juce::Array<double> tempos;
    };
}

TEST_F (ProjectMidiOptionsJackTest, OnlyTheChosenInputsClockSetsTheTempoAndItsStartAndStopFollowTheIgnoreSwitch)
{
    ProjectMidiOptions page (*dataModule);
    auto& combo = *findByTestId<juce::ComboBox> (page, "comboClockDevice");
    auto& ignore = *findByTestId<juce::ToggleButton> (page, "ignoreCommandsButton");

    ASSERT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (combo.getItemId (1), 10);
    EXPECT_EQ (combo.getItemId (2), 11);

    combo.setSelectedId (11, juce::sendNotificationSync);
    EXPECT_EQ (graph().sourceDeviceId.load(), 11);
    EXPECT_TRUE (dataModule->getProjectManager().getProject().changed);

    graph().setActive (true);
    const auto start = juce::MidiMessage::midiStart(), stop = juce::MidiMessage::midiStop();

    ASSERT_TRUE (playUntil (chosenBpm, [this] { return near (chosenBpm) && graph().playing.load(); }, &start))
        << "tempo " << graph().tempoBpm.load();

    // A busy machine can leave a gap between the test's batches of clocks, which reads as a slower tempo
    // for a moment; the other input's clock would settle the tempo on its own.
    for (auto tempo : tempos)
        EXPECT_GE (std::abs (tempo - otherBpm), 1.0) << "the other input's clock set the tempo";

    // Ignored, a stop leaves the transport running (the new tempo shows that the stop before it was
    // read); heeded, it stops it.
    ignore.triggerClick();
    dispatchMessages();
    ASSERT_TRUE (graph().ignoreStartStop.load());
    ASSERT_TRUE (playUntil (laterBpm, [this] { return near (laterBpm); }, &stop));
    EXPECT_TRUE (graph().playing.load());

    ignore.triggerClick();
    dispatchMessages();
    ASSERT_FALSE (graph().ignoreStartStop.load());
    ASSERT_TRUE (playUntil (laterBpm, [this] { return ! graph().playing.load(); }, &stop));
}
