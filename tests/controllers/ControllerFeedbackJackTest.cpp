// What a MIDI fader box is sent back through real MIDI ports: feedback is where the control would have to
// stand to set the parameter's value, so that a control given back the value it set stays where the hand
// left it, and every other control on the parameter shows where it would set it.

#include "controllers/MidiControllerJackKit.h"

#include "processors/ChainRig.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/TestPluginTypes.h"

using namespace controllertest;
using juce::MidiMessage;

namespace
{
    class ControllerFeedbackJackTest  : public MidiControllerJackFixture
    {
    protected:
        void TearDown() override
        {
            if (dataModule != nullptr)
            {
                manager().clear();
                auto& processorManager = dataModule->getProcessorManager();
                processorManager.getChainManager().removeAllChains();

                for (const auto& plugin : juce::Array<std::shared_ptr<VmProcessorBase>> (processorManager.getPlugins()))
                    processorManager.removeProcessor (plugin);
            }

            MidiControllerJackFixture::TearDown();
        }

        /** The controller values (CC number to values, in order) the box was sent since recording began. */
        std::map<int, std::vector<int>> controllerValues()
        {
            std::map<int, std::vector<int>> values;

            for (const auto& m : receivedOn (0))
                if (m.size() == 3 && m[0] == 0xb0)
                    values[m[1]].push_back (m[2]);

            return values;
        }

        /** Sends the control change from the box, and waits for the feedback of every one of the
            controllers to come back and then for a while longer. Returns what came back for each. */
        std::map<int, std::vector<int>> move (int controller, int value, std::initializer_list<int> answering)
        {
            tester.startRecording();
            EXPECT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (1, controller, value)));

            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&]
            {
                const auto values = controllerValues();
                return std::all_of (answering.begin(), answering.end(), [&] (int cc) { return values.count (cc) > 0; });
            }, waitMs)) << "CC " << controller << " at " << value;

            settle();
            return controllerValues();
        }
    };

    constexpr int outputGain = VmProcessorBase::outputGainControl;

    // The fader box's CC 8, a fader with its curve, on a chain's output gain with Reverse and the output
    // limited to 0 to 0.5: wherever it is moved, it is sent that position back (before, 127 every time).
    TEST_F (ControllerFeedbackJackTest, AFaderWithReverseAndALimitedOutputIsSentBackWhereItWasMoved)
    {
        auto& box = addController<MidiController> (10, 64);
        auto& fader = addLearned (box, VmControl::fader, MidiMessage::controllerEvent (1, 8, 0));
        auto chain = processortest::addStereoChain (dataModule->getProcessorManager().getChainManager(), "Chain 1");

        auto& transform = manager().getActiveMap()->addAssignment (&fader, chain->getControllableId(), outputGain)->getTransform();
        transform.Reverse = true;
        transform.MaxOpValue = 0.5f;
        ASSERT_TRUE (waitForReceived (0, 1)) << "the link shows its value as it is made";
        settle();

        for (int value : { 0, 32, 64, 96, 127, 64 })
        {
            SCOPED_TRACE ("CC 8 at " + std::to_string (value));
            auto back = move (8, value, { 8 });

            // The gain the fader sets: its curve, reversed, into 0 to 0.5 of the control range (0 to 4).
            const auto position = (float) value / 127.0f;
            EXPECT_NEAR (chain->getOutputGain(), (1.0f - position * position) * 0.5f * 4.0f, 1.0e-4f);
            EXPECT_EQ (back[8], std::vector<int> { value }) << "once, at the fader's own position";
        }
    }

    // Two controls of the box on the test plug-in's first parameter: CC 7 plain, CC 9 with Reverse and the
    // output limited to 0 to 0.5. CC 7 moved to 0, 32, 64 sets the parameter to 0, 0.252, 0.504; CC 9 is
    // sent the positions at which it would set those itself: 127, 63 and 0 (0.504 lies beyond its reach,
    // and 0 is the nearest it comes). Every message sent for a move says the same.
    TEST_F (ControllerFeedbackJackTest, EveryControlOnAParameterIsSentThePositionAtWhichItWouldSetIt)
    {
        const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

        if (gainType == nullptr)
            GTEST_SKIP() << "the in-tree test plug-ins were not built";

        auto plugin = dataModule->getProcessorManager().createPlugin (*gainType, 0, nullptr, false);
        ASSERT_NE (plugin, nullptr);

        auto& box = addController<MidiController> (10, 64);
        auto& plain = addLearned (box, VmControl::knob, MidiMessage::controllerEvent (1, 7, 0));
        auto& limited = addLearned (box, VmControl::knob, MidiMessage::controllerEvent (1, 9, 0));

        auto& map = *manager().getActiveMap();
        ASSERT_NE (map.addAssignment (&plain, plugin->getControllableId(), 0), nullptr);
        auto& transform = map.addAssignment (&limited, plugin->getControllableId(), 0)->getTransform();
        transform.Reverse = true;
        transform.MaxOpValue = 0.5f;
        ASSERT_TRUE (waitForReceived (0, 2)) << "the links show their values as they are made";
        settle();

        struct Step { int moved; float parameter; int limitedShows; };
        const Step steps[] = { { 0, 0.0f, 127 }, { 32, 32.0f / 127.0f, 63 }, { 64, 64.0f / 127.0f, 0 } };

        for (const auto& step : steps)
        {
            SCOPED_TRACE ("CC 7 at " + std::to_string (step.moved));
            auto back = move (7, step.moved, { 7, 9 });

            EXPECT_NEAR (plugin->getParameterValue (0), step.parameter, 1.0e-4f);

            for (auto shown : back[7])
                EXPECT_EQ (shown, step.moved) << "the moved control";

            for (auto shown : back[9])
                EXPECT_EQ (shown, step.limitedShows) << "the control with Reverse and the limit";
        }
    }
}
