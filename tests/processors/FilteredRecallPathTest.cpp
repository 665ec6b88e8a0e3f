#include <gtest/gtest.h>

#include "controllers/ControllerTestKit.h"
#include "processors/ContainerTestKit.h"
#include "processors/FakePlugin.h"
#include "processors/MidiFilter.h"
#include "processors/SnapshotFilter.h"
#include "app/SnapshotFilterIDs.h"

// Named, so that its helpers meet no others when test files are compiled together.
namespace filteredrecalltest
{
    using containertest::FakePlugin;
    using containertest::processConstant;
    using juce::MidiMessage;
    using Feedback = std::vector<std::pair<int, float>>;

    constexpr int blockSize = 64;
    constexpr float input = 0.5f;

    /** The state controls a controller can hold of a processor, in the order they are assigned. */
    const int stateControls[] = { VmProcessorBase::enableProcessingControl, VmProcessorBase::bypassProcessingControl,
                                  VmProcessorBase::audioMuteControl, VmProcessorBase::midiMuteControl };

    /** One block of MIDI that each MIDI setting of a processor changes in its own way. */
    std::vector<MidiMessage> playedMidi()
    {
        return { MidiMessage::noteOn (1, 60, (juce::uint8) 100), MidiMessage::controllerEvent (1, 7, 100),
                 MidiMessage::noteOn (16, 62, (juce::uint8) 100), MidiMessage::noteOn (1, 10, (juce::uint8) 100) };
    }

    std::vector<juce::String> describe (const juce::MidiBuffer& buffer)
    {
        std::vector<juce::String> texts;

        for (const auto event : buffer)
            texts.push_back (event.getMessage().getDescription());

        return texts;
    }

    std::vector<juce::String> describe (const std::vector<MidiMessage>& messages)
    {
        juce::MidiBuffer buffer;

        for (const auto& m : messages)
            buffer.addEvent (m, buffer.getNumEvents());

        return describe (buffer);
    }

    /**
        A plug-in of the processor manager whose four state controls are held by a controller: what its
        controls are sent back is logged in order, as (control id, value).
    */
    class AssignedPlugin
    {
    public:
        AssignedPlugin (DataModule& dm, controllertest::RecordingController& controller, ControllerMap& map)
            : processorManager (dm.getProcessorManager()), controls (controller), assignments (map),
              container (std::make_shared<PluginContainer> (dm, std::make_unique<FakePlugin>()))
        {
            container->setUid (9100);
            container->prepareToPlay (containertest::sampleRate, blockSize);
            processorManager.processorAdded (container);

            for (int i = 0; i < (int) std::size (stateControls); ++i)
            {
                auto& control = controller.control (i);
                const auto id = stateControls[i];
                control.onFeedback = [this, &control, id] { log.push_back ({ id, control.feedback.back() }); };
                map.addAssignment (&control, container->getControllableId(), id);
            }

            // Connecting shows each control its present value: not part of what a recall sends.
            takeFeedback();
        }

        ~AssignedPlugin()
        {
            assignments.removeAssignmentsForControllable (container->getControllableId());

            for (int i = 0; i < (int) std::size (stateControls); ++i)
                controls.control (i).onFeedback = nullptr;

            processorManager.processorRemoved (*container);
        }

        Feedback takeFeedback()
        {
            while (container->handleQueuedUpdate()) {}
            return std::exchange (log, {});
        }

        /** Blocks without MIDI for the fades (about 1024 samples) and pending note-offs, then one with
            the played MIDI: its output MIDI and the least and largest sample of its output. */
        std::vector<juce::String> play (float& lowest, float& highest)
        {
            for (int i = 0; i < 2048 / blockSize; ++i)
                processConstant (*container, input, blockSize);

            juce::MidiBuffer midi;

            for (const auto& m : playedMidi())
                midi.addEvent (m, midi.getNumEvents());

            const auto output = processConstant (*container, input, blockSize, midi);
            const auto range = output.findMinMax (0, 0, blockSize);
            lowest = range.getStart();
            highest = range.getEnd();
            return describe (midi);
        }

        ProcessorManager& processorManager;
        controllertest::RecordingController& controls;
        ControllerMap& assignments;
        std::shared_ptr<PluginContainer> container;
        Feedback log;
    };

    class FilteredRecallPathTest  : public controllertest::ControllerFixture {};

    /** A category of the processor settings a snapshot recalls: the stored setting, what the played
        block gives once it is recalled, and what the controller is sent by the recall. */
    struct Category
    {
        const char* flag;
        std::function<void (VmProcessorBase&)> store;
        std::vector<MidiMessage> midiOut;
        bool silent;
        Feedback feedback;
        std::function<bool (VmProcessorBase&)> stateRecalled;
    };

    MidiFilterEntry dropController (int number)
    {
        MidiFilterEntry entry;
        entry.messageType = filterController;
        entry.filterMode = filterOneNumber;
        entry.msgNumber = number;
        return entry;
    }

    std::vector<Category> categories()
    {
        const auto played = playedMidi();
        const auto& note60 = played[0];
        const auto& volume = played[1];
        const auto& note62On16 = played[2];
        const auto& note10 = played[3];

        return {
            { "audioMute", [] (VmProcessorBase& p) { p.setAudioMuted (true, false); },
              played, true, { { VmProcessorBase::audioMuteControl, 1.0f } },
              [] (VmProcessorBase& p) { return p.isAudioMuted(); } },

            // A recalled MIDI mute is stored without telling the controller.
            { "midiMute", [] (VmProcessorBase& p) { p.setMidiMuted (true, false, false); },
              {}, false, {},
              [] (VmProcessorBase& p) { return p.isMidiMuted(); } },

            { "midiModifers", [] (VmProcessorBase& p) { p.getMidiProperties().modifiers.enabled = true;
                                                        p.getMidiProperties().modifiers.transpose = 5; },
              { MidiMessage::noteOn (1, 65, (juce::uint8) 100), volume, MidiMessage::noteOn (16, 67, (juce::uint8) 100),
                MidiMessage::noteOn (1, 15, (juce::uint8) 100) }, false, {},
              [] (VmProcessorBase& p) { return p.getMidiProperties().modifiers.enabled.load()
                                               && p.getMidiProperties().modifiers.transpose.load() == 5; } },

            { "midiFilter", [] (VmProcessorBase& p) { p.getMidiProperties().filter.enabled = true;
                                                      p.getMidiProperties().filter.setEntries ({ dropController (7) }); },
              { note60, note62On16, note10 }, false, {},
              [] (VmProcessorBase& p) { return p.getMidiProperties().filter.enabled.load(); } },

            { "midiKeyZone", [] (VmProcessorBase& p) { p.getMidiProperties().keyZone.enabled = true;
                                                       p.getMidiProperties().keyZone.setLowerNote (20); },
              { note60, volume, note62On16 }, false, {},
              [] (VmProcessorBase& p) { return p.getMidiProperties().keyZone.enabled.load(); } },

            { "midiPatch", [] (VmProcessorBase& p) { p.getMidiProperties().setMidiChannels ({ 1 }); },
              { note60, volume, note10 }, false, {},
              [] (VmProcessorBase& p) { return p.getMidiProperties().getMidiChannels() == juce::Array<int> ({ 1 }); } },

            // Bypass is recalled before enable, each telling the controller.
            { "bypassProcessing", [] (VmProcessorBase& p) { p.setBypassed (true, false); p.setProcessingEnabled (false, false); },
              played, false, { { VmProcessorBase::bypassProcessingControl, 1.0f }, { VmProcessorBase::enableProcessingControl, 0.0f } },
              [] (VmProcessorBase& p) { return p.isBypassed() && ! p.isProcessingEnabled(); } },
        };
    }

    // Each category is recalled from a global snapshot's settings into a plug-in whose state controls
    // a controller holds: with no flag set, and with the flags of the other categories, the played
    // block comes out as the stored setting makes it and the controller is sent what the row says;
    // with its own flag set, the plug-in plays as before and the controller is sent nothing.
    TEST_F (FilteredRecallPathTest, EachCategoryIsRecalledUnlessItsFlagIsSetAndTellsTheControllerWhatItSays)
    {
        auto& controller = addController ((int) std::size (stateControls));

        for (const auto& row : categories())
        {
            auto source = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<FakePlugin>());
            row.store (*source);
            PluginSettingsContainer stored;
            stored.captureFromProcessor (*source);

            struct Variant { const char* what; std::function<void (SnapshotFilter&)> setFlags; bool recalled; };

            const Variant variants[] = {
                { "no flag", [] (SnapshotFilter&) {}, true },
                { "the other categories' flags", [&] (SnapshotFilter& f) {
                      for (const auto& c : categories())
                          f.setGlobalFilterFlag (c.flag, juce::String (c.flag) == row.flag ? 0 : 1); }, true },
                { "its own flag", [&] (SnapshotFilter& f) { f.setGlobalFilterFlag (row.flag, 1); }, false },
            };

            for (const auto& variant : variants)
            {
                SCOPED_TRACE (juce::String (row.flag) + ", " + variant.what);
                AssignedPlugin plugin (getDataModule(), controller, activeMap());
                SnapshotFilter filter;
                variant.setFlags (filter);

                stored.applyWithFilter (*plugin.container, filter);

                EXPECT_EQ (row.stateRecalled (*plugin.container), variant.recalled);
                EXPECT_EQ (plugin.takeFeedback(), variant.recalled ? row.feedback : Feedback())
                    << "what the recall tells the controller";

                float lowest = 0.0f, highest = 0.0f;
                const auto midiOut = plugin.play (lowest, highest);
                EXPECT_EQ (midiOut, describe (variant.recalled ? row.midiOut : playedMidi()));

                const auto silent = variant.recalled && row.silent;
                EXPECT_FLOAT_EQ (lowest, silent ? 0.0f : input);
                EXPECT_FLOAT_EQ (highest, silent ? 0.0f : input);
                EXPECT_TRUE (plugin.takeFeedback().empty()) << "playing sends nothing";
            }
        }
    }
}
